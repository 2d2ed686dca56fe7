// The publication flow end to end against the host firmware: real volume images, the ACPI
// table recorder and the substitute's processor, with failures injected by operation name.
// After every run nothing but the area may be left, and the area must be ACPI NVS.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "base/saved_tables.h"
#include "driver/driver_entry.h"
#include "driver/processor_info_area.h"
#include "driver/ssdt_table.h"
#include "host/firmware/acpi_table_recorder.h"
#include "host/firmware/volume_protocol.h"
#include "host/volume/volume_writer.h"
#include "testing/firmware_test.h"

namespace {

using Bytes = std::vector<uint8_t>;

// An SSDT whose body is one GGGT region with placeholders, then Extra bytes. LengthField
// replaces the header's Length when set.
Bytes SsdtTable(const Bytes& Extra = {}, std::optional<uint32_t> LengthField = {}) {
  Bytes Table = {'S', 'S', 'D', 'T', 0,   0,   0, 0, 2, 0, 'P', 'R', 'C', 'S', 'S', 'D', 'F', 'L',
                 'O', 'W', 'T', 'E', 'S', 'T', 1, 0, 0, 0, 'I', 'N', 'T', 'L', 1,   0,   0,   0};
  const Bytes Region = {0x5B, 0x80, 'G',  'G',  'G',  'T',  0x00, 0x0C, 0x00,
                        0x00, 0xFF, 0xFF, 0x0C, 0x55, 0xAA, 0x55, 0xAA};
  Table.insert(Table.end(), Region.begin(), Region.end());
  Table.insert(Table.end(), Extra.begin(), Extra.end());
  uint32_t Length = LengthField.value_or(static_cast<uint32_t>(Table.size()));
  std::memcpy(Table.data() + 4, &Length, 4);
  return Table;
}
constexpr size_t RegionOffsetAt = 36 + 8; // where the region's offset constant lies
constexpr size_t RegionLengthAt = 36 + 13;

uint32_t Word(const Bytes& Table, size_t Offset) {
  uint32_t Value = 0;
  std::memcpy(&Value, Table.data() + Offset, 4);
  return Value;
}

host::FileLayout SsdtFile(std::vector<host::SectionLayout> Sections) {
  host::FileLayout File;
  File.Name = SsdtFileGuid;
  File.Sections = std::move(Sections);
  return File;
}
host::FileLayout OtherFile() {
  host::FileLayout File;
  File.Name = {0x12345678, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};
  File.Sections = {host::SectionLayout::Raw(SsdtTable())};
  return File;
}

// Public members: the rows of the failure table arrange the firmware through them.
class PublishFlowTest : public FirmwareTest {
public:
  PublishFlowTest() {
    KeptType = EfiACPIMemoryNVS;
    Firmware.Pool().SetPlacement(EfiACPIMemoryNVS, host::PoolPlacement::Below4GiB);
    Firmware.Processor().UseMachineCpuid(false);
    Firmware.Processor().SetVendor("GenuineIntel", 0x16);
    Firmware.Processor().SetCpuidLeaf(1, {0x000906EA, 0, 0, 0});
    Firmware.Processor().SetCpuid(0x0B, 0, {0, 2, 0, 0});
    Firmware.Processor().SetCpuid(0x0B, 1, {0, 12, 0, 0});
    Firmware.Processor().SetMsr(0x194, 0xE0000);
  }

  void TearDown() override {
    size_t Areas = 0;
    for (const auto& [Buffer, Block] : Firmware.Pool().LiveBlocks()) {
      Areas += Block.Type == EfiACPIMemoryNVS;
    }
    EXPECT_LE(Areas, 1u) << "more than one ACPI NVS block kept";
    FirmwareTest::TearDown();
  }

  host::HostVolume& AddVolume(std::vector<host::FileLayout> Files) {
    host::VolumeLayout Layout;
    Layout.Files = std::move(Files);
    auto Image = host::BuildVolumeImage(Layout);
    EXPECT_TRUE(Image.Ok()) << Image.Message();
    auto Volume = host::InstallVolumeImage(Firmware, Image.Value(), "test volume");
    EXPECT_TRUE(Volume.Ok()) << Volume.Message();
    return *Volume.Value();
  }
  host::AcpiTableRecorder& AddAcpi() { return Firmware.InstallAcpiTableProtocol(); }
  // One volume whose file holds the table, and the ACPI table protocol.
  host::HostVolume& AddStandard(const Bytes& Table = SsdtTable()) {
    host::HostVolume& Volume = AddVolume({SsdtFile({host::SectionLayout::Raw(Table)})});
    AddAcpi();
    return Volume;
  }
  void Fail(const char* Operation, uint64_t Nth, EFI_STATUS Status) {
    Firmware.Injector().Fail(Operation, Nth, Status);
  }

  host::Firmware& Host() { return Firmware; }
  EFI_STATUS Run() { return DriverEntry(nullptr, Firmware.SystemTable()); }
  uint64_t Calls(const char* Operation) { return Firmware.Injector().Calls(Operation); }

  // The ACPI NVS block the run kept, or nullptr.
  const uint8_t* Area() {
    for (const auto& [Buffer, Block] : Firmware.Pool().LiveBlocks()) {
      if (Block.Type == EfiACPIMemoryNVS) {
        return static_cast<const uint8_t*>(Buffer);
      }
    }
    return nullptr;
  }
  const host::InstalledTable* Installed() {
    auto* Recorder = Firmware.AcpiTables();
    return Recorder != nullptr && Recorder->Tables().size() == 1 ? &Recorder->Tables()[0] : nullptr;
  }
};

// The table is installed with its region on the area, the area is filled, and the result is
// the status of releasing the table buffer.
TEST_F(PublishFlowTest, PublishesThePatchedTable) {
  AddStandard();
  ASSERT_EQ(Run(), EFI_SUCCESS);

  const uint8_t* Area = this->Area();
  ASSERT_NE(Area, nullptr);
  const uint8_t Expected[12] = {'G', 'G', 'G', 'T', 0xEA, 0x06, 0x09, 0x00, 2, 6, 0, 1};
  EXPECT_EQ(std::memcmp(Area, Expected, sizeof Expected), 0);
  const host::InstalledTable* Table = Installed();
  ASSERT_NE(Table, nullptr);
  EXPECT_EQ(Word(Table->Bytes, RegionOffsetAt), reinterpret_cast<uintptr_t>(Area));
  EXPECT_EQ(Word(Table->Bytes, RegionLengthAt), 256u);
  EXPECT_TRUE(Table->ChecksumValid());
  EXPECT_FALSE(Firmware.Pool().Find(Area)->Pages) << "pool below 4 GiB is used as it is";
  EXPECT_EQ(Calls("FreePool"), 2u) << "handle buffer and table buffer, once each";
}

// Pool at or above 4 GiB cannot be named by the 32-bit region offset: it is given back for one
// page of ACPI NVS below 4 GiB, and the region points at that page.
TEST_F(PublishFlowTest, AreaAbove4GiBMovesBelow) {
  Firmware.Pool().SetPlacement(EfiACPIMemoryNVS, host::PoolPlacement::Above4GiB);
  AddStandard();
  ASSERT_EQ(Run(), EFI_SUCCESS);

  const uint8_t* Area = this->Area();
  ASSERT_NE(Area, nullptr);
  const host::PoolBlock* Block = Firmware.Pool().Find(Area);
  EXPECT_TRUE(Block->Pages);
  EXPECT_EQ(Block->Size, 4096u);
  EXPECT_LE(reinterpret_cast<uintptr_t>(Area) + 255, 0xFFFFFFFFu);
  EXPECT_EQ(std::memcmp(Area, "GGGT", 4), 0);
  ASSERT_NE(Installed(), nullptr);
  EXPECT_EQ(Word(Installed()->Bytes, RegionOffsetAt), reinterpret_cast<uintptr_t>(Area));
  EXPECT_EQ(Calls("AllocatePool"), 1u);
  EXPECT_EQ(Calls("AllocatePages"), 1u);
  EXPECT_EQ(Calls("FreePool"), 3u) << "handle buffer, pool area above 4 GiB, table buffer";
}

TEST_F(PublishFlowTest, FileInTheThirdOfThreeVolumes) {
  AddVolume({OtherFile()});
  AddVolume({OtherFile()});
  AddVolume({OtherFile(), SsdtFile({host::SectionLayout::Raw(SsdtTable({0x33}))})});
  AddAcpi();
  ASSERT_EQ(Run(), EFI_SUCCESS);
  EXPECT_EQ(Calls("ReadFile"), 3u);
  EXPECT_EQ(Calls("ReadSection"), 1u);
  EXPECT_EQ(Calls("FreePool"), 2u) << "the handle buffer is released once";
  ASSERT_NE(Installed(), nullptr);
  EXPECT_EQ(Installed()->Bytes.back(), 0x33);
}

// A volume whose ReadFile answers with a warning does not hold the file for the flow.
TEST_F(PublishFlowTest, ReadFileWarningPassesTheVolumeOver) {
  AddVolume({SsdtFile({host::SectionLayout::Raw(SsdtTable({0x11}))})})
      .SetReadFileStatus(EFI_WARN_STALE_DATA);
  AddVolume({SsdtFile({host::SectionLayout::Raw(SsdtTable({0x22}))})});
  AddAcpi();
  ASSERT_EQ(Run(), EFI_SUCCESS);
  ASSERT_NE(Installed(), nullptr);
  EXPECT_EQ(Installed()->Bytes.back(), 0x22);
}

// Raw sections before the table: another table, a section too short to carry a signature;
// non-raw sections do not count as instances.
TEST_F(PublishFlowTest, WalksRawSectionsToTheTable) {
  Bytes Dsdt = SsdtTable();
  std::memcpy(Dsdt.data(), "DSDT", 4);
  AddVolume(
      {SsdtFile({host::SectionLayout::Raw(Dsdt),
                 host::SectionLayout::Leaf(EFI_SECTION_USER_INTERFACE, {'S', 0, 0, 0}),
                 host::SectionLayout::Raw("SSD"), host::SectionLayout::Raw(SsdtTable({0x44}))})});
  AddAcpi();
  ASSERT_EQ(Run(), EFI_SUCCESS);
  EXPECT_EQ(Calls("ReadSection"), 3u) << "instances 0, 1 and 2";
  EXPECT_EQ(Calls("FreePool"), 4u) << "handle buffer, two sections, table";
  ASSERT_NE(Installed(), nullptr);
  EXPECT_EQ(Installed()->Bytes.back(), 0x44);
}

// The install gets the size ReadSection reported, not the header's Length.
TEST_F(PublishFlowTest, InstallsTheSectionSize) {
  Bytes Section = SsdtTable();
  uint32_t Length = static_cast<uint32_t>(Section.size());
  Section.insert(Section.end(), {0xA0, 0xA1, 0xA2, 0xA3, 0xA4});
  AddStandard(Section);
  ASSERT_EQ(Run(), EFI_SUCCESS);
  ASSERT_NE(Installed(), nullptr);
  EXPECT_EQ(Installed()->SizePassed, Section.size());
  EXPECT_EQ(Installed()->Length(), Length);
  EXPECT_TRUE(Installed()->ChecksumValid());
  EXPECT_EQ(Bytes(Installed()->Bytes.end() - 5, Installed()->Bytes.end()),
            Bytes({0xA0, 0xA1, 0xA2, 0xA3, 0xA4}));
}

// One row per way the flow can end: the failure table, the walk's dead ends and the mends.
struct Row {
  const char* Name;
  void (*Arrange)(PublishFlowTest&);
  EFI_STATUS Expected;
  bool Installs;
  bool KeepsArea;
  // Calls that the run must have made, by operation.
  std::vector<std::pair<const char*, uint64_t>> Calls = {};
};

class FailureRowTest : public PublishFlowTest, public ::testing::WithParamInterface<Row> {};

Bytes WithLength(uint32_t Length) {
  return SsdtTable({}, Length);
}

const Row Rows[] = {
    {"NoVolume",
     [](PublishFlowTest& T) { T.AddAcpi(); },
     EFI_NOT_FOUND,
     false,
     false,
     {{"HandleProtocol", 0}, {"LocateProtocol", 0}, {"AllocatePool", 0}}},
    {"LocateHandleBufferFails",
     [](PublishFlowTest& T) {
       T.AddStandard();
       T.Fail("LocateHandleBuffer", 1, EFI_OUT_OF_RESOURCES);
     },
     EFI_OUT_OF_RESOURCES,
     false,
     false,
     {{"HandleProtocol", 0}}},
    // Mend: a success that lists no handle ends as not found, not as success.
    {"LocateHandleBufferSucceedsEmpty",
     [](PublishFlowTest& T) {
       T.AddStandard();
       T.Fail("LocateHandleBuffer", 1, EFI_SUCCESS);
     },
     EFI_NOT_FOUND,
     false,
     false,
     {{"HandleProtocol", 0}, {"ReadFile", 0}}},
    {"HandleProtocolFails",
     [](PublishFlowTest& T) {
       T.AddVolume({OtherFile()});
       T.AddStandard();
       T.Fail("HandleProtocol", 1, EFI_DEVICE_ERROR);
     },
     EFI_DEVICE_ERROR,
     false,
     false,
     {{"HandleProtocol", 1}, {"ReadFile", 0}}},
    {"NoVolumeHoldsTheFile",
     [](PublishFlowTest& T) {
       T.AddVolume({OtherFile()});
       T.AddVolume({OtherFile()});
       T.AddAcpi();
     },
     EFI_NOT_FOUND,
     false,
     false,
     {{"ReadFile", 2}, {"ReadSection", 0}}},
    {"LastReadFileError",
     [](PublishFlowTest& T) {
       T.AddVolume({OtherFile()});
       T.AddVolume({OtherFile()}).SetReadFileStatus(EFI_DEVICE_ERROR);
       T.AddAcpi();
     },
     EFI_DEVICE_ERROR,
     false,
     false,
     {{"ReadFile", 2}}},
    // Mend: the last probe's warning is not a result; the search found nothing.
    {"LastReadFileWarning",
     [](PublishFlowTest& T) { T.AddStandard().SetReadFileStatus(EFI_WARN_STALE_DATA); },
     EFI_NOT_FOUND,
     false,
     false,
     {{"ReadSection", 0}}},
    {"NoSectionIsTheTable",
     [](PublishFlowTest& T) {
       T.AddVolume(
           {SsdtFile({host::SectionLayout::Raw("DSDT...."), host::SectionLayout::Raw("xy")})});
       T.AddAcpi();
     },
     EFI_NOT_FOUND,
     false,
     false,
     {{"ReadSection", 3}, {"LocateProtocol", 0}, {"AllocatePool", 0}}},
    // Mend: a warning on a section that is not the table ends the walk as not found.
    {"SectionWarningWithoutTable",
     [](PublishFlowTest& T) {
       T.AddVolume({SsdtFile({host::SectionLayout::Raw("DSDT...."),
                              host::SectionLayout::Raw(SsdtTable())})})
           .SetReadSectionStatus(0, EFI_WARN_STALE_DATA);
       T.AddAcpi();
     },
     EFI_NOT_FOUND,
     false,
     false,
     {{"ReadSection", 1}, {"LocateProtocol", 0}}},
    // A warning on the table's own section still delivers the table.
    {"SectionWarningWithTable",
     [](PublishFlowTest& T) { T.AddStandard().SetReadSectionStatus(0, EFI_WARN_STALE_DATA); },
     EFI_SUCCESS, true, true},
    {"ReadSectionFails",
     [](PublishFlowTest& T) {
       T.AddStandard();
       T.Fail("ReadSection", 1, EFI_DEVICE_ERROR);
     },
     EFI_DEVICE_ERROR,
     false,
     false,
     {{"LocateProtocol", 0}}},
    {"NoAcpiTableProtocol",
     [](PublishFlowTest& T) { T.AddVolume({SsdtFile({host::SectionLayout::Raw(SsdtTable())})}); },
     EFI_NOT_FOUND,
     false,
     false,
     {{"AllocatePool", 0}}},
    {"LocateProtocolFails",
     [](PublishFlowTest& T) {
       T.AddStandard();
       T.Fail("LocateProtocol", 1, EFI_DEVICE_ERROR);
     },
     EFI_DEVICE_ERROR,
     false,
     false,
     {{"AllocatePool", 0}}},
    {"AreaNotObtained",
     [](PublishFlowTest& T) {
       T.AddStandard();
       T.Fail("AllocatePool", 1, EFI_OUT_OF_RESOURCES);
     },
     EFI_SUCCESS,
     true,
     false,
     {{"AllocatePages", 0}}},
    {"AreaNotObtainedTableReleaseFails",
     [](PublishFlowTest& T) {
       T.AddStandard();
       T.Fail("AllocatePool", 1, EFI_OUT_OF_RESOURCES);
       T.Fail("FreePool", 2, EFI_INVALID_PARAMETER);
     },
     EFI_INVALID_PARAMETER, true, false},
    {"TableReleaseFails",
     [](PublishFlowTest& T) {
       T.AddStandard();
       T.Fail("FreePool", 2, EFI_INVALID_PARAMETER);
     },
     EFI_INVALID_PARAMETER, true, true},
    // Mend: a failed install is the driver's failure; the area stays, the table is released.
    {"InstallFails",
     [](PublishFlowTest& T) {
       T.AddStandard();
       T.Fail("InstallAcpiTable", 1, EFI_OUT_OF_RESOURCES);
     },
     EFI_OUT_OF_RESOURCES,
     false,
     true,
     {{"FreePool", 2}}},
    // Mend: no page below 4 GiB either: as when no area was obtained.
    {"AreaAbove4GiBAndNoPage",
     [](PublishFlowTest& T) {
       T.Host().Pool().SetPlacement(EfiACPIMemoryNVS, host::PoolPlacement::Above4GiB);
       T.AddStandard();
       T.Fail("AllocatePages", 1, EFI_OUT_OF_RESOURCES);
     },
     EFI_SUCCESS,
     true,
     false,
     {{"FreePool", 3}}},
    // Mend: tables whose Length does not fit their section are not touched or installed.
    {"LengthBelowHeader",
     [](PublishFlowTest& T) { T.AddStandard(WithLength(35)); },
     EFI_VOLUME_CORRUPTED,
     false,
     false,
     {{"LocateProtocol", 0}, {"FreePool", 2}}},
    {"LengthZero",
     [](PublishFlowTest& T) { T.AddStandard(WithLength(0)); },
     EFI_VOLUME_CORRUPTED,
     false,
     false,
     {{"LocateProtocol", 0}}},
    {"LengthPastSection",
     [](PublishFlowTest& T) {
       T.AddStandard(WithLength(static_cast<uint32_t>(SsdtTable().size() + 1)));
     },
     EFI_VOLUME_CORRUPTED,
     false,
     false,
     {{"LocateProtocol", 0}, {"FreePool", 2}}},
    {"SectionIsSignatureOnly",
     [](PublishFlowTest& T) {
       T.AddStandard(Bytes{'S', 'S', 'D', 'T'});
     },
     EFI_VOLUME_CORRUPTED,
     false,
     false,
     {{"LocateProtocol", 0}}},
    {"SectionEndsInsideLength",
     [](PublishFlowTest& T) {
       T.AddStandard(Bytes{'S', 'S', 'D', 'T', 0x24, 0});
     },
     EFI_VOLUME_CORRUPTED,
     false,
     false,
     {{"LocateProtocol", 0}}},
};

TEST_P(FailureRowTest, EndsAsTheRowSays) {
  const Row& R = GetParam();
  R.Arrange(*this);
  EXPECT_EQ(Run(), R.Expected);
  for (const auto& [Operation, Count] : R.Calls) {
    EXPECT_EQ(Calls(Operation), Count) << Operation;
  }
  EXPECT_EQ(Area() != nullptr, R.KeepsArea);
  const host::InstalledTable* Table = Installed();
  ASSERT_EQ(Table != nullptr, R.Installs);
  if (Table != nullptr) {
    EXPECT_TRUE(Table->ChecksumValid());
    // The region points at the area when there is one, and keeps its placeholders otherwise.
    uint32_t Offset = Word(Table->Bytes, RegionOffsetAt);
    uint32_t Length = Word(Table->Bytes, RegionLengthAt);
    if (R.KeepsArea) {
      EXPECT_EQ(Offset, reinterpret_cast<uintptr_t>(Area()));
      EXPECT_EQ(Length, 256u);
    } else {
      EXPECT_EQ(Offset, 0xFFFF0000u);
      EXPECT_EQ(Length, 0xAA55AA55u);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, FailureRowTest, ::testing::ValuesIn(Rows),
                         [](const ::testing::TestParamInfo<Row>& Info) {
                           return std::string(Info.param.Name);
                         });

} // namespace
