// The substitute's own promises: tracked pool, failure injection, handles.
#include <gtest/gtest.h>

#include "base/saved_tables.h"
#include "host/firmware/firmware.h"

namespace {

// Each test builds a host::Firmware on its stack and then calls boot services through the global
// SavedBootServices. Constructing the object points the saved tables at it, and destroying it
// leaves no current firmware, so it must be alive for every service call. Behind the table sit a
// pool that tracks blocks and records bad frees, an injector that counts calls and fails chosen
// ones, and a database of handles. The tests drive a service through the table and then ask the
// matching part what it saw.
constexpr EFI_GUID SomeProtocol = {0x12345678, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};

TEST(HostFirmware, InstallsItselfAsTheSavedTables) {
  {
    // The inner scope ends the object's life before the last check, which needs the firmware
    // already destroyed.
    host::Firmware Firmware;
    EXPECT_EQ(SavedSystemTable, Firmware.SystemTable());
    EXPECT_EQ(SavedBootServices, SavedSystemTable->BootServices);
    EXPECT_EQ(host::Firmware::Current(), &Firmware);
  }
  EXPECT_EQ(host::Firmware::Current(), nullptr);
}

TEST(HostFirmware, UnprovidedServicesAnswerUnsupported) {
  host::Firmware Firmware;
  // The entry can be called and answers with a status, so code reaching a service the substitute
  // lacks gets an error to handle instead of a jump through a null pointer.
  EXPECT_EQ(SavedBootServices->Stall(), EFI_UNSUPPORTED);
  EXPECT_EQ(SavedBootServices->CreateEventEx(), EFI_UNSUPPORTED);
}

TEST(HostFirmware, ReportsLeaksDoubleAndForeignFrees) {
  host::Firmware Firmware;
  void* Block = nullptr;
  ASSERT_EQ(SavedBootServices->AllocatePool(EfiBootServicesData, 16, &Block), EFI_SUCCESS);
  EXPECT_NE(Firmware.Leaks(), "");
  // The type given here is left out of the report: the block is still allocated, yet nothing is
  // listed because it is of that type.
  EXPECT_EQ(Firmware.Leaks(EfiBootServicesData), "");
  EXPECT_EQ(SavedBootServices->FreePool(Block), EFI_SUCCESS);
  EXPECT_EQ(Firmware.Leaks(), "");
  // The pool still recognises the address after its release, so a second free is told apart from a
  // free of memory it never handed out.
  EXPECT_EQ(SavedBootServices->FreePool(Block), EFI_INVALID_PARAMETER);
  int OnTheStack = 0;
  EXPECT_EQ(SavedBootServices->FreePool(&OnTheStack), EFI_INVALID_PARAMETER);
  // The entries are read by index next, so the count must hold first. They stand in the order of
  // the bad calls: the double free, then the address on the stack.
  ASSERT_EQ(Firmware.Pool().Problems().size(), 2u);
  EXPECT_NE(Firmware.Pool().Problems()[0].find("double"), std::string::npos);
  EXPECT_NE(Firmware.Pool().Problems()[1].find("foreign"), std::string::npos);
}

TEST(HostFirmware, FailsTheNthCallOnly) {
  host::Firmware Firmware;
  // Calls are numbered from 1, so the first allocation succeeds, the second fails and the third
  // succeeds again.
  Firmware.Injector().Fail("AllocatePool", 2, EFI_OUT_OF_RESOURCES);
  void* Blocks[3] = {};
  EXPECT_EQ(SavedBootServices->AllocatePool(EfiBootServicesData, 1, &Blocks[0]), EFI_SUCCESS);
  EXPECT_EQ(SavedBootServices->AllocatePool(EfiBootServicesData, 1, &Blocks[1]),
            EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(SavedBootServices->AllocatePool(EfiBootServicesData, 1, &Blocks[2]), EFI_SUCCESS);
  // The failed call is counted like the others.
  EXPECT_EQ(Firmware.Injector().Calls("AllocatePool"), 3u);
  // The second call allocated nothing, so two blocks are left to free.
  SavedBootServices->FreePool(Blocks[0]);
  SavedBootServices->FreePool(Blocks[2]);
}

// Each failable service, failed once through the typed injector: the status is the injected
// one and the call is counted under its operation. The services' own arguments are good.
TEST(HostFirmware, FailsEveryBootServiceItCounts) {
  using Op = host::FailableOperation;
  // Call is a plain function pointer, which the lambdas can become because they capture nothing.
  // They look up SavedBootServices when they run, so the table can be built before any firmware
  // exists.
  struct Case {
    Op Operation;
    EFI_STATUS (*Call)();
  };
  // FreePool is left to the test below, since its injected failure still does the work of the
  // service.
  const Case Cases[] = {
      {Op::AllocatePages,
       [] {
         EFI_PHYSICAL_ADDRESS Page = 0;
         return SavedBootServices->AllocatePages(AllocateAnyPages, EfiBootServicesData, 1, &Page);
       }},
      {Op::FreePages, [] { return SavedBootServices->FreePages(0x1000, 1); }},
      {Op::AllocatePool,
       [] {
         void* Block = nullptr;
         return SavedBootServices->AllocatePool(EfiBootServicesData, 8, &Block);
       }},
      {Op::InstallProtocolInterface,
       [] {
         EFI_HANDLE Handle = nullptr;
         // Static, so that the address handed to the service stays valid after the lambda returns.
         static int Interface;
         return SavedBootServices->InstallProtocolInterface(&Handle, &SomeProtocol, 0, &Interface);
       }},
      {Op::HandleProtocol,
       [] {
         void* Interface = nullptr;
         return SavedBootServices->HandleProtocol(nullptr, &SomeProtocol, &Interface);
       }},
      {Op::LocateHandleBuffer,
       [] {
         UINTN Count = 0;
         EFI_HANDLE* Handles = nullptr;
         return SavedBootServices->LocateHandleBuffer(AllHandles, nullptr, nullptr, &Count,
                                                      &Handles);
       }},
      {Op::LocateProtocol,
       [] {
         void* Interface = nullptr;
         return SavedBootServices->LocateProtocol(&SomeProtocol, nullptr, &Interface);
       }},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(host::RowOf(C.Operation).Name);
    // A new firmware for each row starts with empty tallies, so the count of 1 below belongs to
    // this row alone.
    host::Firmware Firmware;
    Firmware.Injector().Fail(C.Operation, 1, EFI_ACCESS_DENIED);
    EXPECT_EQ(C.Call(), EFI_ACCESS_DENIED);
    EXPECT_EQ(Firmware.Injector().Calls(C.Operation), 1u);
    // The enumerator and the name lead to the same tally, whichever of the two was used to set the
    // failure.
    EXPECT_EQ(Firmware.Injector().Calls(host::RowOf(C.Operation).Name), 1u) << "and by name";
    EXPECT_TRUE(Firmware.Pool().Problems().empty()) << "a failed call reaches no service";
  }
}

// An injected FreePool failure still releases the block: only the status says it failed.
TEST(HostFirmware, FailedFreePoolStillReleases) {
  host::Firmware Firmware;
  Firmware.Injector().Fail(host::FailableOperation::FreePool, 1, EFI_DEVICE_ERROR);
  void* Block = nullptr;
  ASSERT_EQ(SavedBootServices->AllocatePool(EfiBootServicesData, 8, &Block), EFI_SUCCESS);
  // The caller sees an error although the block is gone. Code under test that frees again after
  // such a status would free the block twice.
  EXPECT_EQ(SavedBootServices->FreePool(Block), EFI_DEVICE_ERROR);
  EXPECT_EQ(Firmware.Leaks(), "");
}

TEST(HostFirmware, FailsARunOfCallsAndForgetsOnReset) {
  host::Firmware Firmware;
  host::FailureInjector& Injector = Firmware.Injector();
  // The last argument is the length of the run: starting at call 2 and lasting 2 calls, it fails
  // calls 2 and 3, and call 4 goes through.
  Injector.Fail(host::FailableOperation::ReadFile, 2, EFI_DEVICE_ERROR, 2);
  // Enter both counts the call and decides its fate. An empty result lets the operation go on;
  // otherwise it holds the status to return.
  EXPECT_FALSE(Injector.Enter(host::FailableOperation::ReadFile));
  EXPECT_EQ(Injector.Enter(host::FailableOperation::ReadFile), EFI_DEVICE_ERROR);
  EXPECT_EQ(Injector.Enter(host::FailableOperation::ReadFile), EFI_DEVICE_ERROR);
  EXPECT_FALSE(Injector.Enter(host::FailableOperation::ReadFile));
  EXPECT_EQ(Injector.Calls(host::FailableOperation::ReadFile), 4u);
  EXPECT_EQ(Injector.Calls(host::FailableOperation::ReadSection), 0u) << "tallies are apart";
  Injector.Reset();
  EXPECT_EQ(Injector.Calls(host::FailableOperation::ReadFile), 0u);
  EXPECT_FALSE(Injector.Enter(host::FailableOperation::ReadFile));
}

// Each failure that fired is kept with the call after it, which says what the caller did next.
TEST(HostFirmware, KeepsTheFailuresThatFiredAndTheCallAfterEach) {
  using Op = host::FailableOperation;
  host::Firmware Firmware;
  host::FailureInjector& Injector = Firmware.Injector();
  Injector.Fail(Op::FreePool, 2, EFI_DEVICE_ERROR);
  Injector.Fail(Op::InstallAcpiTable, 1, EFI_OUT_OF_RESOURCES);
  for (Op Call : {Op::FreePool, Op::FreePool, Op::AllocatePages, Op::InstallAcpiTable}) {
    (void)Injector.Enter(Call);
  }
  ASSERT_EQ(Injector.Fired().size(), 2u);
  const host::FiredFailure& Free = Injector.Fired()[0];
  EXPECT_EQ(Free.Operation, Op::FreePool);
  EXPECT_EQ(Free.Call, 2u);
  EXPECT_EQ(Free.Status, EFI_DEVICE_ERROR);
  EXPECT_EQ(Free.Next, Op::AllocatePages);
  EXPECT_EQ(Free.NextCall, 1u);
  const host::FiredFailure& Install = Injector.Fired()[1];
  EXPECT_EQ(Install.Operation, Op::InstallAcpiTable);
  EXPECT_FALSE(Install.Next) << "nothing was called after it";
  Injector.Reset();
  EXPECT_TRUE(Injector.Fired().empty());
}

// A name outside the table is a mistake in the test, not an operation that never fails.
TEST(HostFirmwareDeathTest, RefusesAnOperationByAnUnknownName) {
  host::Firmware Firmware;
  // The statement runs in a child process that is expected to die with this message, so the
  // firmware in the test process is unaffected and the second check can use it.
  EXPECT_DEATH(Firmware.Injector().Fail("AllocatePoool", 1, EFI_OUT_OF_RESOURCES),
               "no failable operation is named \"AllocatePoool\"");
  // Stall is a boot service, but it is not among the failable operations; asking for its tally is
  // refused as well, instead of answering 0.
  EXPECT_DEATH(Firmware.Injector().Calls("Stall"), "no failable operation is named \"Stall\"");
}

TEST(HostFirmware, PlacesPoolAndPagesAsAsked) {
  host::Firmware Firmware;
  // The placement applies to a memory type and has to be set before the allocation it should
  // steer.
  Firmware.Pool().SetPlacement(EfiACPIMemoryNVS, host::PoolPlacement::Above4GiB);
  void* High = nullptr;
  ASSERT_EQ(SavedBootServices->AllocatePool(EfiACPIMemoryNVS, 256, &High), EFI_SUCCESS);
  EXPECT_GE(reinterpret_cast<uint64_t>(High), uint64_t(1) << 32);
  // For AllocateMaxAddress the variable is read as well as written: it holds the highest address
  // allowed on entry and the page's address on return.
  EFI_PHYSICAL_ADDRESS Low = 0xFFFFFFFF;
  ASSERT_EQ(SavedBootServices->AllocatePages(AllocateMaxAddress, EfiACPIMemoryNVS, 1, &Low),
            EFI_SUCCESS);
  // The limit covers the last byte of the page, not only its start.
  EXPECT_LE(Low + EfiPageSize - 1, 0xFFFFFFFFu);
  // Pages are tracked by the same pool object as pool blocks, with their memory type.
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
  // A handle without the protocol is put between the two that have it. The lookup must skip it,
  // giving a count of 2, and list the others in the order they were made.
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
  // The handle array was allocated by the service and belongs to the caller, who has to free it.
  SavedBootServices->FreePool(Handles);
}

} // namespace
