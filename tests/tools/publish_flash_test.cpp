// ssdt-publish on whole flash images: every volume found installed as its own and named by its
// offset, the table found inside an LZMA section of a nested volume and installed byte for byte
// as from --aml, a damaged volume reported while the others run; and GGGT regions named with a
// prefix or a path, which the driver leaves alone, named by their table offset.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/uefi/acpi_table_format.h"
#include "driver/ssdt_table.h"
#include "host/firmware/volume_file.h"
#include "testing/flash_images.h"
#include "testing/program_run.h"
#include "testing/test_files.h"
#include "tools/publish/table_report.h"

namespace {

using Bytes = std::vector<uint8_t>;
using testing_flash::Erased;
using testing_flash::Flash;
using testing_flash::VolumeImageFile;

constexpr EFI_GUID OtherFile = {
    0x5A5A0001, 0x1111, 0x2222, {0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA}};
constexpr EFI_GUID ImageFileA = {
    0x5A5A0002, 0x1111, 0x2222, {0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA}};
constexpr EFI_GUID ImageFileB = {
    0x5A5A0003, 0x1111, 0x2222, {0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA}};

using testing_flash::FileOf;
using testing_flash::VolumeOf;

// An SSDT with GGGT regions the driver leaves alone for their names (\GGGT, ^GGGT, \_SB_.GGGT)
// and one it patches, each with a DWordPrefix offset and a WordPrefix length.
Bytes PathNamedTable() {
  Bytes Table(36, 0);
  std::memcpy(Table.data(), "SSDT", 4);
  Table[8] = 2;
  auto Region = [&](Bytes Name) {
    Bytes Term = {0x5B, 0x80};
    Term.insert(Term.end(), Name.begin(), Name.end());
    Bytes Rest = {0x00, 0x0C, 0x00, 0x00, 0xFF, 0xFF, 0x0B, 0x10, 0x00};
    Term.insert(Term.end(), Rest.begin(), Rest.end());
    Table.insert(Table.end(), Term.begin(), Term.end());
  };
  Region({'\\', 'G', 'G', 'G', 'T'});
  Region({'^', 'G', 'G', 'G', 'T'});
  Region({'\\', 0x2E, '_', 'S', 'B', '_', 'G', 'G', 'G', 'T'});
  Region({'G', 'G', 'G', 'T'});
  Table[4] = uint8_t(Table.size());
  uint8_t Sum = 0;
  for (uint8_t Byte : Table) {
    Sum = uint8_t(Sum + Byte);
  }
  Table[9] = uint8_t(-Sum);
  return Table;
}

Bytes ReadFile(const std::string& Path) {
  auto Data = host::ReadImageFile(Path);
  EXPECT_TRUE(Data.Ok()) << Data.Message();
  return Data.Ok() ? Data.Value() : Bytes{};
}

// The table with what depends on where the area lies cleared: each GGGT region's offset value
// and the checksum.
Bytes WithoutArea(Bytes Table) {
  for (const publish::RegionFinding& Region : publish::FindProcessorRegions(Table, {})) {
    uint64_t Value = Region.TermOffset + AmlOpRegion::OpcodeBefore + AmlOpRegion::RegionOffset + 1;
    for (uint64_t Index = 0; Index < 4 && Value + Index < Table.size(); ++Index) {
      Table[Value + Index] = 0;
    }
  }
  if (Table.size() > AcpiTableHeader::Checksum) {
    Table[AcpiTableHeader::Checksum] = 0;
  }
  return Table;
}

class PublishFlashTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    Folder = std::make_unique<testing_files::TemporaryFolder>("ssdt_flash");
    Dir = Folder->Path();
    Bytes Aml = ReadFile(EXAMPLE_AML);
    // The table's raw section inside an LZMA section of the SSDT file, in a volume that an LZMA
    // section of another volume holds; that volume after padding and a volume without the file.
    Bytes Inner = VolumeOf({FileOf(
        SsdtFileGuid, {host::SectionLayout::LzmaCompressed({host::SectionLayout::Raw(Aml)})})});
    Bytes Damaged = VolumeOf({FileOf(OtherFile, {host::SectionLayout::Raw("damaged")})});
    Damaged[0x48 + 0x18 + 4] ^= 0x01;
    Bytes Outer = VolumeOf(
        {VolumeImageFile(ImageFileA, Damaged, false), VolumeImageFile(ImageFileB, Inner, true)});
    Bytes First = VolumeOf({FileOf(OtherFile, {host::SectionLayout::Raw("no table here")})});
    Write("flash.bin", Flash({First, Erased(0x3000), Outer}, 0x10000));
    Write("example.aml", Aml);
    Write("paths.aml", PathNamedTable());
  }
  static void TearDownTestSuite() { Folder.reset(); }

  static void Write(const std::string& Name, const Bytes& Data) {
    ASSERT_TRUE(host::WriteImageFile(Dir + "/" + Name, Data).Ok());
  }
  static testing_run::ProgramRun Run(const std::string& Arguments) {
    testing_run::RunOptions Merged;
    Merged.MergeErrors = true;
    return testing_run::RunProgram(SSDT_PUBLISH, Arguments, Merged);
  }
  static std::unique_ptr<testing_files::TemporaryFolder> Folder;
  static std::string Dir;
};
std::unique_ptr<testing_files::TemporaryFolder> PublishFlashTest::Folder;
std::string PublishFlashTest::Dir;

TEST_F(PublishFlashTest, RunsTheDriverOnAWholeFlashImage) {
  auto Flashed = Run(Dir + "/flash.bin --table-out " + Dir + "/flash.table");
  ASSERT_EQ(Flashed.Exit, 0) << Flashed.Output;
  const std::string Flash = Dir + "/flash.bin";
  const std::string Shown[] = {
      "  1  " + Flash + ", volume at offset 0x0: FvLength 0x1000, 1 file(s)\n",
      "  2  " + Flash + ", volume at offset 0x4000: FvLength 0x2000, 2 file(s)\n",
      "  3  " + Flash +
          ", volume at offset 0x4000, inner volume at offset 0x4 of the data decompressed from "
          "the section at 0x1080: FvLength 0x1000, 1 file(s), holds the SSDT file\n",
      // The damaged volume inside the second is named, and the others still run.
      "warning: " + Flash +
          ", volume at offset 0x4000, inner volume at offset 0x64: offset 0x48: file checksum "
          "mismatch; not installed\n",
      "ReadFile DEADBEEF-DEAD-DEAD-DEAD-DEADBEEF0000 on volume 3: EFI_SUCCESS",
      "(section header at offset 0x0 of the data decompressed from the section at 0x60)",
      "returned EFI_SUCCESS",
  };
  for (const std::string& Line : Shown) {
    EXPECT_NE(Flashed.Output.find(Line), std::string::npos) << "missing: " << Line << "\n"
                                                            << Flashed.Output;
  }
  // Byte for byte what the same AML installs when given alone.
  auto Alone = Run("--aml " + Dir + "/example.aml --table-out " + Dir + "/alone.table");
  ASSERT_EQ(Alone.Exit, 0) << Alone.Output;
  EXPECT_EQ(WithoutArea(ReadFile(Dir + "/flash.table")),
            WithoutArea(ReadFile(Dir + "/alone.table")));
}

TEST_F(PublishFlashTest, RefusesAFileWithoutAVolume) {
  Write("erased.bin", Erased(0x2000));
  auto Refused = Run(Dir + "/erased.bin");
  EXPECT_EQ(Refused.Exit, 2);
  EXPECT_NE(Refused.Output.find(Dir + "/erased.bin: offset 0x28: no volume signature \"_FVH\"; no "
                                      "other 8-byte-aligned offset holds a volume header"),
            std::string::npos)
      << Refused.Output;
}

TEST_F(PublishFlashTest, NamesRegionsLeftAloneForTheirNames) {
  auto Report = Run("--aml " + Dir + "/paths.aml");
  ASSERT_EQ(Report.Exit, 0) << Report.Output;
  const std::string Shown[] = {
      "OperationRegion \\GGGT at table offset 0x24: left alone",
      "warning: region \\GGGT at table offset 0x24: GGGT is written with the prefix \\; the "
      "driver patches only a region named by the bare segment GGGT and leaves this one alone",
      "warning: region ^GGGT at table offset 0x34: GGGT is written with the prefix ^;",
      "warning: region \\_SB_.GGGT at table offset 0x44: GGGT is a segment of the longer name "
      "path \\_SB_.GGGT;",
      "OperationRegion at table offset 0x59: patched",
  };
  for (const std::string& Line : Shown) {
    EXPECT_NE(Report.Output.find(Line), std::string::npos) << "missing: " << Line << "\n"
                                                           << Report.Output;
  }
}

} // namespace
