// The ACPI table protocol of the host firmware: present only when installed, records what is
// installed, checks its arguments, fails on request.
#include <gtest/gtest.h>

#include <vector>

#include "base/saved_tables.h"
#include "host/firmware/acpi_table_recorder.h"
#include "testing/firmware_test.h"

namespace {

// Exercises the protocol the way a driver would, through boot services and the interface's own
// members, and then looks into the recorder to see what was kept. Table makes the input: Size
// bytes of Fill with the signature at offset 0 and Length in little-endian order at offset 4, so
// Size must be at least 8. Length and Size are separate so that a test can make them disagree. The
// checksum is not set, and the installs here succeed without a valid one. Protocol and recorder
// share one list, so an install or uninstall shows up in Tables at once.
std::vector<uint8_t> Table(uint32_t Length, size_t Size, uint8_t Fill = 0x11) {
  std::vector<uint8_t> Bytes(Size, Fill);
  const char Signature[] = "SSDT";
  for (int Index = 0; Index < 4; ++Index) {
    Bytes[Index] = uint8_t(Signature[Index]);
    Bytes[4 + Index] = uint8_t(Length >> (8 * Index));
  }
  return Bytes;
}

class AcpiTables : public FirmwareTest {
protected:
  // The protocol must have been installed first. Otherwise the expectation fails without stopping
  // the test, and the result is the null that Interface starts with.
  EFI_ACPI_TABLE_PROTOCOL* Located() {
    void* Interface = nullptr;
    EXPECT_EQ(SavedBootServices->LocateProtocol(&EfiAcpiTableProtocolGuid, nullptr, &Interface),
              EFI_SUCCESS);
    return static_cast<EFI_ACPI_TABLE_PROTOCOL*>(Interface);
  }
};

TEST_F(AcpiTables, AbsentUntilInstalled) {
  void* Interface = nullptr;
  EXPECT_EQ(SavedBootServices->LocateProtocol(&EfiAcpiTableProtocolGuid, nullptr, &Interface),
            EFI_NOT_FOUND);
  EXPECT_EQ(Firmware.AcpiTables(), nullptr);
  host::AcpiTableRecorder& Recorder = Firmware.InstallAcpiTableProtocol();
  EXPECT_EQ(&Firmware.InstallAcpiTableProtocol(), &Recorder) << "installed once";
  EXPECT_EQ(Located(), Recorder.Protocol());
  void* OnHandle = nullptr;
  // The search by GUID and the recorder's own handle must lead to the same interface.
  EXPECT_EQ(
      SavedBootServices->HandleProtocol(Recorder.Handle(), &EfiAcpiTableProtocolGuid, &OnHandle),
      EFI_SUCCESS);
  EXPECT_EQ(OnHandle, Recorder.Protocol());
}

TEST_F(AcpiTables, RecordsACopyOfEachTableUnderIncreasingKeys) {
  host::AcpiTableRecorder& Recorder = Firmware.InstallAcpiTableProtocol();
  EFI_ACPI_TABLE_PROTOCOL* Acpi = Located();
  std::vector<uint8_t> First = Table(36, 40); // the size passed may exceed Length
  std::vector<uint8_t> Second = Table(48, 48, 0x22);
  UINTN FirstKey = 0;
  UINTN SecondKey = 0;
  ASSERT_EQ(Acpi->InstallAcpiTable(Acpi, First.data(), First.size(), &FirstKey), EFI_SUCCESS);
  ASSERT_EQ(Acpi->InstallAcpiTable(Acpi, Second.data(), Second.size(), &SecondKey), EFI_SUCCESS);
  EXPECT_NE(FirstKey, 0u);
  EXPECT_GT(SecondKey, FirstKey);
  First[20] = 0x99; // the record is a copy
  ASSERT_EQ(Recorder.Tables().size(), 2u);
  const host::InstalledTable& Recorded = Recorder.Tables()[0];
  EXPECT_EQ(Recorded.Key, FirstKey);
  EXPECT_EQ(Recorded.SizePassed, 40u);
  // All 40 bytes passed are kept, not just the 36 that Length covers. The expected value is built
  // afresh because First was changed above.
  EXPECT_EQ(Recorded.Bytes, Table(36, 40));
  EXPECT_EQ(Recorded.Length(), 36u);
  EXPECT_EQ(Recorder.Find(SecondKey)->Bytes, Second);

  // Recorded refers to an entry in the list that this call shortens, so it must not be read from
  // here on.
  ASSERT_EQ(Acpi->UninstallAcpiTable(Acpi, FirstKey), EFI_SUCCESS);
  EXPECT_EQ(Recorder.Find(FirstKey), nullptr);
  EXPECT_EQ(Recorder.Tables().size(), 1u);
  EXPECT_EQ(Acpi->UninstallAcpiTable(Acpi, FirstKey), EFI_NOT_FOUND);
  UINTN ThirdKey = 0;
  ASSERT_EQ(Acpi->InstallAcpiTable(Acpi, Second.data(), Second.size(), &ThirdKey), EFI_SUCCESS);
  EXPECT_GT(ThirdKey, SecondKey) << "keys are not reused";
}

TEST_F(AcpiTables, ChecksArgumentsLikeFirmware) {
  host::AcpiTableRecorder& Recorder = Firmware.InstallAcpiTableProtocol();
  EFI_ACPI_TABLE_PROTOCOL* Acpi = Located();
  std::vector<uint8_t> Good = Table(36, 64);
  UINTN Key = 0;
  const struct Case {
    const char* Name;
    const void* Buffer;
    UINTN Size;
    UINTN* Key;
  } Cases[] = {
      {"no buffer", nullptr, 64, &Key},
      {"no key pointer", Good.data(), 64, nullptr},
      {"size below the 36-byte header", Good.data(), 35, &Key},
      {"size 0", Good.data(), 0, &Key},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(Acpi->InstallAcpiTable(Acpi, C.Buffer, C.Size, C.Key), EFI_INVALID_PARAMETER);
  }
  std::vector<uint8_t> Longer = Table(65, 64); // Length 65 in a 64-byte buffer
  EXPECT_EQ(Acpi->InstallAcpiTable(Acpi, Longer.data(), Longer.size(), &Key),
            EFI_INVALID_PARAMETER);
  EFI_ACPI_TABLE_PROTOCOL Copy = *Acpi; // not the installed interface
  EXPECT_EQ(Copy.InstallAcpiTable(&Copy, Good.data(), Good.size(), &Key), EFI_INVALID_PARAMETER);
  // A wild size (a damaged image's) is refused, not thrown through the image that called.
  EXPECT_EQ(Acpi->InstallAcpiTable(Acpi, Good.data(), UINTN(1) << 62, &Key), EFI_OUT_OF_RESOURCES);
  EXPECT_TRUE(Recorder.Tables().empty());
  EXPECT_EQ(Key, 0u);
}

TEST_F(AcpiTables, MembersPassTheInjector) {
  host::AcpiTableRecorder& Recorder = Firmware.InstallAcpiTableProtocol();
  EFI_ACPI_TABLE_PROTOCOL* Acpi = Located();
  std::vector<uint8_t> Bytes = Table(36, 36);
  // The failure hits only the first call. The recorder stays empty after it, and the same install
  // then succeeds.
  Firmware.Injector().Fail("InstallAcpiTable", 1, EFI_OUT_OF_RESOURCES);
  Firmware.Injector().Fail("UninstallAcpiTable", 1, EFI_DEVICE_ERROR);
  UINTN Key = 0;
  EXPECT_EQ(Acpi->InstallAcpiTable(Acpi, Bytes.data(), Bytes.size(), &Key), EFI_OUT_OF_RESOURCES);
  EXPECT_TRUE(Recorder.Tables().empty());
  ASSERT_EQ(Acpi->InstallAcpiTable(Acpi, Bytes.data(), Bytes.size(), &Key), EFI_SUCCESS);
  // An uninstall that is made to fail must leave the table where it was.
  EXPECT_EQ(Acpi->UninstallAcpiTable(Acpi, Key), EFI_DEVICE_ERROR);
  EXPECT_EQ(Recorder.Tables().size(), 1u);
  // The call that was made to fail counts too.
  EXPECT_EQ(Firmware.Injector().Calls("InstallAcpiTable"), 2u);
}

TEST_F(AcpiTables, ChecksumOfARecordedTable) {
  host::InstalledTable Recorded;
  Recorded.Bytes = Table(36, 36, 0);
  EXPECT_FALSE(Recorded.ChecksumValid());
  uint8_t Sum = 0;
  for (uint8_t Byte : Recorded.Bytes) {
    Sum = uint8_t(Sum + Byte);
  }
  // Byte 9 is still 0 while the sum is taken. The signature adds up to 0x13E and Length adds 0x24,
  // which leaves 0x62 in eight bits, so the checksum becomes 0x9E and the whole table sums to 0.
  Recorded.Bytes[9] = uint8_t(-Sum);
  EXPECT_TRUE(Recorded.ChecksumValid());
  Recorded.Bytes = Table(80, 36, 0); // Length past the bytes
  EXPECT_FALSE(Recorded.ChecksumValid());
}

} // namespace
