// The substitute's own promises: tracked pool, failure injection, handles.
#include <gtest/gtest.h>

#include "base/saved_tables.h"
#include "host/firmware/firmware.h"

namespace {

constexpr EFI_GUID SomeProtocol = {0x12345678, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};

TEST(HostFirmware, InstallsItselfAsTheSavedTables) {
  {
    host::Firmware Firmware;
    EXPECT_EQ(SavedSystemTable, Firmware.SystemTable());
    EXPECT_EQ(SavedBootServices, SavedSystemTable->BootServices);
    EXPECT_EQ(host::Firmware::Current(), &Firmware);
  }
  EXPECT_EQ(host::Firmware::Current(), nullptr);
}

TEST(HostFirmware, UnprovidedServicesAnswerUnsupported) {
  host::Firmware Firmware;
  EXPECT_EQ(SavedBootServices->Stall(), EFI_UNSUPPORTED);
  EXPECT_EQ(SavedBootServices->CreateEventEx(), EFI_UNSUPPORTED);
}

TEST(HostFirmware, ReportsLeaksDoubleAndForeignFrees) {
  host::Firmware Firmware;
  void* Block = nullptr;
  ASSERT_EQ(SavedBootServices->AllocatePool(EfiBootServicesData, 16, &Block), EFI_SUCCESS);
  EXPECT_NE(Firmware.Leaks(), "");
  EXPECT_EQ(Firmware.Leaks(EfiBootServicesData), "");
  EXPECT_EQ(SavedBootServices->FreePool(Block), EFI_SUCCESS);
  EXPECT_EQ(Firmware.Leaks(), "");
  EXPECT_EQ(SavedBootServices->FreePool(Block), EFI_INVALID_PARAMETER);
  int OnTheStack = 0;
  EXPECT_EQ(SavedBootServices->FreePool(&OnTheStack), EFI_INVALID_PARAMETER);
  ASSERT_EQ(Firmware.Pool().Problems().size(), 2u);
  EXPECT_NE(Firmware.Pool().Problems()[0].find("double"), std::string::npos);
  EXPECT_NE(Firmware.Pool().Problems()[1].find("foreign"), std::string::npos);
}

TEST(HostFirmware, FailsTheNthCallOnly) {
  host::Firmware Firmware;
  Firmware.Injector().Fail("AllocatePool", 2, EFI_OUT_OF_RESOURCES);
  void* Blocks[3] = {};
  EXPECT_EQ(SavedBootServices->AllocatePool(EfiBootServicesData, 1, &Blocks[0]), EFI_SUCCESS);
  EXPECT_EQ(SavedBootServices->AllocatePool(EfiBootServicesData, 1, &Blocks[1]),
            EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(SavedBootServices->AllocatePool(EfiBootServicesData, 1, &Blocks[2]), EFI_SUCCESS);
  EXPECT_EQ(Firmware.Injector().Calls("AllocatePool"), 3u);
  SavedBootServices->FreePool(Blocks[0]);
  SavedBootServices->FreePool(Blocks[2]);
}

TEST(HostFirmware, PlacesPoolAndPagesAsAsked) {
  host::Firmware Firmware;
  Firmware.Pool().SetPlacement(EfiACPIMemoryNVS, host::PoolPlacement::Above4GiB);
  void* High = nullptr;
  ASSERT_EQ(SavedBootServices->AllocatePool(EfiACPIMemoryNVS, 256, &High), EFI_SUCCESS);
  EXPECT_GE(reinterpret_cast<uint64_t>(High), uint64_t(1) << 32);
  EFI_PHYSICAL_ADDRESS Low = 0xFFFFFFFF;
  ASSERT_EQ(SavedBootServices->AllocatePages(AllocateMaxAddress, EfiACPIMemoryNVS, 1, &Low),
            EFI_SUCCESS);
  EXPECT_LE(Low + EfiPageSize - 1, 0xFFFFFFFFu);
  EXPECT_EQ(Firmware.Pool().Find(reinterpret_cast<void*>(Low))->Type, EfiACPIMemoryNVS);
  EXPECT_EQ(SavedBootServices->FreePool(High), EFI_SUCCESS);
  EXPECT_EQ(SavedBootServices->FreePages(Low, 1), EFI_SUCCESS);
  EXPECT_EQ(Firmware.Leaks(), "");
}

TEST(HostFirmware, LocatesHandlesByProtocol) {
  host::Firmware Firmware;
  UINTN Count = 0;
  EFI_HANDLE* Handles = nullptr;
  EXPECT_EQ(
      SavedBootServices->LocateHandleBuffer(ByProtocol, &SomeProtocol, nullptr, &Count, &Handles),
      EFI_NOT_FOUND);
  int Interface = 7;
  EFI_HANDLE First = nullptr;
  EFI_HANDLE Second = nullptr;
  ASSERT_EQ(Firmware.Handles().InstallProtocol(&First, SomeProtocol, &Interface), EFI_SUCCESS);
  Firmware.Handles().CreateHandle();
  ASSERT_EQ(Firmware.Handles().InstallProtocol(&Second, SomeProtocol, &Interface), EFI_SUCCESS);
  ASSERT_EQ(
      SavedBootServices->LocateHandleBuffer(ByProtocol, &SomeProtocol, nullptr, &Count, &Handles),
      EFI_SUCCESS);
  ASSERT_EQ(Count, 2u);
  EXPECT_EQ(Handles[0], First);
  EXPECT_EQ(Handles[1], Second);
  void* Found = nullptr;
  EXPECT_EQ(SavedBootServices->HandleProtocol(Second, &SomeProtocol, &Found), EFI_SUCCESS);
  EXPECT_EQ(Found, &Interface);
  EXPECT_EQ(SavedBootServices->LocateProtocol(&SomeProtocol, nullptr, &Found), EFI_SUCCESS);
  SavedBootServices->FreePool(Handles);
}

} // namespace
