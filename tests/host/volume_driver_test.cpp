// The driver's entry point over volumes that hold sections the reader keeps unopened, as real
// platform volumes do (compressed drivers, signed files): the SSDT file is still found around
// them, and a raw section that lies behind one ends the walk with the status ReadSection gives.
#include <gtest/gtest.h>

#include <cstring>

#include "driver/driver_entry.h"
#include "driver/ssdt_table.h"
#include "host/firmware/acpi_table_recorder.h"
#include "host/firmware/volume_protocol.h"
#include "testing/firmware_test.h"
#include "volume_test_support.h"

namespace {

using host::SectionLayout;
using namespace volume_test;

// An SSDT of one GGGT region with placeholders; Tag is its last byte, to tell tables apart.
std::vector<uint8_t> SsdtTable(uint8_t Tag) {
  std::vector<uint8_t> Table(36, 0);
  std::memcpy(Table.data(), "SSDT", 4);
  const std::vector<uint8_t> Region = {0x5B, 0x80, 'G',  'G',  'G',  'T',  0x00, 0x0C, 0x00,
                                       0x00, 0xFF, 0xFF, 0x0C, 0x55, 0xAA, 0x55, 0xAA, Tag};
  Table.insert(Table.end(), Region.begin(), Region.end());
  Table[4] = uint8_t(Table.size());
  return Table;
}

// A compressed DXE driver, as a platform volume carries many: a PE32 image and its name inside
// a compressed section, and a dependency expression in front.
host::FileLayout CompressedDriver(const EFI_GUID& Name) {
  return File(Name,
              {SectionLayout::Leaf(EFI_SECTION_DXE_DEPEX, {0x08}),
               SectionLayout::Compressed(std::vector<uint8_t>(40, 0xC3), 0x2000)},
              host::EFI_FV_FILETYPE_DRIVER);
}

class UnopenedSectionsDriver : public FirmwareTest {
protected:
  UnopenedSectionsDriver() {
    KeptType = EfiACPIMemoryNVS;
    Firmware.Pool().SetPlacement(EfiACPIMemoryNVS, host::PoolPlacement::Below4GiB);
    Firmware.Processor().UseMachineCpuid(false);
    Firmware.Processor().SetVendor("GenuineIntel", 0x16);
    Firmware.Processor().SetCpuidLeaf(1, {0x000906EA, 0, 0, 0});
  }

  const host::ParsedVolume& Install(std::vector<host::FileLayout> Files) {
    host::Result<host::HostVolume*> Volume =
        host::InstallVolumeImage(Firmware, Build(std::move(Files)), "platform.fv");
    EXPECT_TRUE(Volume.Ok()) << Volume.Message();
    Firmware.InstallAcpiTableProtocol();
    return Volume.Value()->Volume();
  }

  EFI_STATUS Run() { return DriverEntry(nullptr, Firmware.SystemTable()); }

  const host::InstalledTable* Installed() {
    auto* Recorder = Firmware.AcpiTables();
    return Recorder != nullptr && Recorder->Tables().size() == 1 ? &Recorder->Tables()[0] : nullptr;
  }
};

TEST_F(UnopenedSectionsDriver, FindsTheTableBetweenCompressedFiles) {
  const host::ParsedVolume& Volume =
      Install({CompressedDriver(FileA),
               File(FileB, {SectionLayout::ProcessingRequired(SignedGuided, {1, 2, 3, 4})}),
               File(SsdtFileGuid, {SectionLayout::Raw(SsdtTable(0x5E))}), CompressedDriver(FileC)});
  ASSERT_EQ(Volume.Notes.size(), 3u);
  EXPECT_TRUE(host::SameGuid(Volume.Notes[0].File, FileA));
  EXPECT_TRUE(host::SameGuid(Volume.Notes[1].File, FileB));
  EXPECT_TRUE(host::SameGuid(Volume.Notes[2].File, FileC));

  ASSERT_EQ(Run(), EFI_SUCCESS);
  const host::InstalledTable* Table = Installed();
  ASSERT_NE(Table, nullptr);
  EXPECT_EQ(Table->Bytes.back(), 0x5E);
  EXPECT_TRUE(Table->ChecksumValid());
  EXPECT_EQ(Firmware.Injector().Calls("ReadSection"), 1u);
}

TEST_F(UnopenedSectionsDriver, TheTableBeforeACompressedSectionOfItsFile) {
  Install({File(SsdtFileGuid, {SectionLayout::Raw(SsdtTable(0x71)),
                               SectionLayout::Compressed({1, 2, 3}, 0x100)})});
  ASSERT_EQ(Run(), EFI_SUCCESS);
  ASSERT_NE(Installed(), nullptr);
  EXPECT_EQ(Installed()->Bytes.back(), 0x71);
}

// Instance 1 cannot be counted past the compressed section: the walk ends there with
// EFI_PROTOCOL_ERROR, which the driver returns; the buffer of instance 0 has been released.
TEST_F(UnopenedSectionsDriver, ATableBehindACompressedSectionEndsTheWalk) {
  std::vector<uint8_t> Dsdt = SsdtTable(0x01);
  std::memcpy(Dsdt.data(), "DSDT", 4);
  Install(
      {File(SsdtFileGuid, {SectionLayout::Raw(Dsdt), SectionLayout::Compressed({1, 2, 3}, 0x100),
                           SectionLayout::Raw(SsdtTable(0x72))})});
  EXPECT_EQ(Run(), EFI_PROTOCOL_ERROR);
  EXPECT_EQ(Firmware.Injector().Calls("ReadSection"), 2u) << "instances 0 and 1";
  EXPECT_EQ(Firmware.Injector().Calls("LocateProtocol"), 0u);
  EXPECT_EQ(Installed(), nullptr);
}

} // namespace
