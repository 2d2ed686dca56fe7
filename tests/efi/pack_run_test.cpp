// ssdt-publish pack and run on the built driver image: a packed volume, dispatched, installs
// the table --image installs for the same AML; the .ffs files hold the PI file and section
// layout field by field; what pack refuses, and what run reports of driver files it cannot run.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/uefi/efi_acpi_table.h"
#include "base/uefi/efi_firmware_volume.h"
#include "driver/ssdt_table.h"
#include "efi/image_files.h"
#include "host/pe/pe_headers.h"
#include "host/support/byte_reader.h"
#include "host/volume/dependency_expression.h"
#include "host/volume/driver_sections.h"
#include "host/volume/volume_writer.h"
#include "testing/program_run.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using testing_run::ShellQuote;

using efi_test::WriteBytes;

const std::string Tool = SSDT_PUBLISH;
const std::string DriverImage = PROCESSORSSDTDXE_FILE;
const std::string FaultProbeImage = FAULTPROBE_FILE;
const std::string ExampleAml = EXAMPLE_AML;
const std::string FixtureDir = FIXTURE_AML_DIR;

testing_run::ProgramRun RunTool(const std::string& Arguments) {
  testing_run::RunOptions Merged;
  Merged.MergeErrors = true;
  return testing_run::RunProgram(Tool, Arguments, Merged);
}

// The area's address as the report gives it: "  0x<16 digits>: 0x<n> bytes of EfiACPIMemoryNVS".
uint64_t AreaAddress(const std::string& Report) {
  std::smatch Match;
  if (!std::regex_search(
          Report, Match,
          std::regex("\n  0x([0-9A-F]{16}): 0x[0-9A-F]+ bytes of EfiACPIMemoryNVS"))) {
    return 0;
  }
  return std::stoull(Match[1].str(), nullptr, 16);
}

// Table with what depends on where the area lay taken out: each region offset that holds the
// area's low 32 bits, and the checksum over them. The count of such offsets goes to Regions.
Bytes WithoutArea(Bytes Table, uint64_t Area, int& Regions) {
  Regions = 0;
  uint8_t Address[4] = {uint8_t(Area), uint8_t(Area >> 8), uint8_t(Area >> 16),
                        uint8_t(Area >> 24)};
  for (size_t At = 36; Area != 0 && At + 4 <= Table.size(); ++At) {
    if (std::memcmp(&Table[At], Address, 4) == 0) {
      std::memset(&Table[At], 0, 4);
      ++Regions;
    }
  }
  if (Table.size() > 9) {
    Table[9] = 0;
  }
  return Table;
}

uint8_t Sum(const Bytes& Data) {
  uint8_t Total = 0;
  for (uint8_t Byte : Data) {
    Total = uint8_t(Total + Byte);
  }
  return Total;
}

struct SameTableCase {
  const char* Name;
  std::string Aml;
  int Regions;             // GGGT regions the driver points at the area
  const char* PackOptions; // more options of pack
};

TEST(PackRun, APackedVolumeInstallsWhatImageInstallsForTheSameAml) {
  const SameTableCase Cases[] = {
      {"the bundled example", ExampleAml, 1, ""},
      {"one region", FixtureDir + "/one_region.aml", 1, ""},
      {"two scopes", FixtureDir + "/two_scopes.aml", 2, ""},
      // The table file's section compressed: the driver reads it through the LZMA section.
      {"two scopes, the table compressed", FixtureDir + "/two_scopes.aml", 2, " --lzma"},
  };
  for (size_t Index = 0; Index < std::size(Cases); ++Index) {
    const SameTableCase& Case = Cases[Index];
    SCOPED_TRACE(Case.Name);
    testing_files::TemporaryFolder Scratch("pack_same_" + std::to_string(Index));
    const fs::path& Folder = Scratch.Path();
    fs::path Volume = Folder / "packed.fv";
    auto Pack = RunTool("pack --driver " + ShellQuote(DriverImage) + " --aml " +
                        ShellQuote(Case.Aml) + Case.PackOptions + " -o " + ShellQuote(Volume));
    ASSERT_EQ(Pack.Exit, 0) << Pack.Output;

    fs::path Dispatched = Folder / "dispatched.bin";
    auto Run = RunTool("run " + ShellQuote(Volume) + " --table-out " + ShellQuote(Dispatched));
    ASSERT_EQ(Run.Exit, 0) << Run.Output;
    EXPECT_NE(Run.Output.find("7C1E3A52-4B9D-4E6F-A1C8-5D2F0B3E9A64 \"ProcessorSsdtDxe\" in " +
                              Volume.string() +
                              "\n    dependencies: true\n    run 1: returned "
                              "EFI_SUCCESS\n"),
              std::string::npos)
        << Run.Output;
    EXPECT_NE(Run.Output.find("result: 1 of 1 driver files run; EFI_SUCCESS"), std::string::npos);

    fs::path Direct = Folder / "direct.bin";
    auto Image = RunTool("--image " + ShellQuote(DriverImage) + " --aml " + ShellQuote(Case.Aml) +
                         " --table-out " + ShellQuote(Direct));
    ASSERT_EQ(Image.Exit, 0) << Image.Output;

    Bytes FromRun = efi_test::ReadFileBytes(Dispatched);
    Bytes FromImage = efi_test::ReadFileBytes(Direct);
    EXPECT_EQ(Sum(FromRun), 0);
    EXPECT_EQ(Sum(FromImage), 0);
    int RunRegions = 0;
    int ImageRegions = 0;
    Bytes RunTable = WithoutArea(FromRun, AreaAddress(Run.Output), RunRegions);
    Bytes ImageTable = WithoutArea(FromImage, AreaAddress(Image.Output), ImageRegions);
    EXPECT_EQ(RunRegions, Case.Regions);
    EXPECT_EQ(ImageRegions, Case.Regions);
    EXPECT_EQ(RunTable, ImageTable);
    EXPECT_EQ(FromRun.size(), efi_test::ReadFileBytes(Case.Aml).size());
  }
}

// A GUID as the file stores it.
Bytes GuidBytes(const EFI_GUID& Guid) {
  Bytes Out(16);
  host::ByteWriter(Out).PutGuid(0, Guid);
  return Out;
}

Bytes Ucs2(const std::string& Text) {
  Bytes Out;
  for (char Character : Text) {
    Out.insert(Out.end(), {uint8_t(Character), 0});
  }
  Out.insert(Out.end(), {0, 0});
  return Out;
}

struct Section {
  uint8_t Type;
  Bytes Data;
};

// The sections of a file's data, each 4-byte aligned from the start of the data; a section whose
// size does not fit is a failed expectation.
std::vector<Section> SectionsOf(const Bytes& File, size_t DataStart) {
  std::vector<Section> Out;
  host::ByteReader Read(File);
  size_t At = DataStart;
  while (At < File.size()) {
    uint32_t Size = Read.U24(At);
    EXPECT_GE(Size, 4u) << "section at " << At;
    EXPECT_LE(At + Size, File.size()) << "section at " << At;
    if (Size < 4 || At + Size > File.size()) {
      break;
    }
    Out.push_back(
        {File[At + 3], Bytes(File.begin() + long(At) + 4, File.begin() + long(At + Size))});
    At = DataStart + host::AlignUp(At + Size - DataStart, 4);
  }
  return Out;
}

// The file header as PI lays it out: name, the two checksums, type, attributes, size and state.
void CheckFileHeader(const Bytes& File, const EFI_GUID& Name, uint8_t Type) {
  ASSERT_GE(File.size(), 24u);
  EXPECT_EQ(Bytes(File.begin(), File.begin() + 16), GuidBytes(Name));
  EXPECT_EQ(File[18], Type);
  EXPECT_EQ(File[19], host::FFS_ATTRIB_CHECKSUM); // a data checksum, the small header
  EXPECT_EQ(host::ByteReader(File).U24(20), File.size());
  // The state bits of a completely written file, inverted for erase polarity 1.
  EXPECT_EQ(File[23], uint8_t(~(host::EFI_FILE_HEADER_CONSTRUCTION | host::EFI_FILE_HEADER_VALID |
                                host::EFI_FILE_DATA_VALID)));
  // The header sums to 0 with the state and the file checksum taken as 0.
  uint8_t HeaderSum = Sum(Bytes(File.begin(), File.begin() + 24));
  EXPECT_EQ(uint8_t(HeaderSum - File[17] - File[23]), 0);
  // The data and the file checksum sum to 0.
  EXPECT_EQ(uint8_t(Sum(Bytes(File.begin() + 24, File.end())) + File[17]), 0);
}

// pack and run with --json: the files written, and the dispatch's drivers, install and result.
TEST(PackRun, JsonSaysWhatPackWroteAndWhatRunDid) {
  testing_files::TemporaryFolder Scratch("pack_json");
  const fs::path& Folder = Scratch.Path();
  const fs::path Volume = Folder / "packed.fv", Files = Folder / "ffs";
  const std::string Pack =
      "pack --json --driver " + ShellQuote(DriverImage) + " --aml " + ShellQuote(ExampleAml);
  testing_run::ProgramRun Packed =
      testing_run::RunProgram(Tool, Pack + " -o " + ShellQuote(Volume));
  ASSERT_EQ(Packed.Exit, 0) << Packed.Errors;
  nlohmann::json Document = nlohmann::json::parse(Packed.Output);
  EXPECT_EQ(Document["volume"], Volume.string());
  EXPECT_EQ(Document["volumeBytes"], fs::file_size(Volume));
  EXPECT_EQ(Document["tableFile"], "DEADBEEF-DEAD-DEAD-DEAD-DEADBEEF0000");
  EXPECT_EQ(Document["ffsFiles"], nlohmann::json::array());

  testing_run::ProgramRun Split =
      testing_run::RunProgram(Tool, Pack + " --ffs-dir " + ShellQuote(Files));
  ASSERT_EQ(Split.Exit, 0) << Split.Errors;
  Document = nlohmann::json::parse(Split.Output);
  ASSERT_EQ(Document["ffsFiles"].size(), 2u);
  for (const nlohmann::json& File : Document["ffsFiles"]) {
    EXPECT_EQ(File["bytes"], fs::file_size(File["path"].get<std::string>()));
  }
  EXPECT_TRUE(Document["volume"].is_null());

  testing_run::ProgramRun Run =
      testing_run::RunProgram(Tool, "run --json " + ShellQuote(Volume.string()));
  ASSERT_EQ(Run.Exit, 0) << Run.Errors;
  Document = nlohmann::json::parse(Run.Output);
  EXPECT_EQ(Document["command"], "run");
  EXPECT_EQ(Document["result"], "1 of 1 driver files run; EFI_SUCCESS");
  ASSERT_EQ(Document["drivers"].size(), 1u);
  EXPECT_EQ(Document["drivers"][0]["name"], "ProcessorSsdtDxe");
  EXPECT_EQ(Document["drivers"][0]["order"], 1);
  EXPECT_EQ(Document["drivers"][0]["status"], "EFI_SUCCESS");
  EXPECT_EQ(Document["install"]["status"], "EFI_SUCCESS");
  EXPECT_EQ(Document["checksum"]["installedSumsToZero"], true);
}

TEST(PackRun, FfsFilesHoldThePiFileAndSectionLayout) {
  testing_files::TemporaryFolder Scratch("pack_ffs");
  const fs::path& Folder = Scratch.Path();
  const EFI_GUID DriverName = {0x01234567, 0x89AB, 0xCDEF, {1, 2, 3, 4, 5, 6, 7, 8}};
  auto Pack =
      RunTool("pack --driver " + ShellQuote(DriverImage) + " --aml " + ShellQuote(ExampleAml) +
              " --name SsdtDriver --version 2.5 --guid 01234567-89ab-cdef-0102-030405060708"
              " --ffs-dir " +
              ShellQuote(Folder / "out"));
  ASSERT_EQ(Pack.Exit, 0) << Pack.Output;

  Bytes Driver =
      efi_test::ReadFileBytes(Folder / "out" / "01234567-89AB-CDEF-0102-030405060708.ffs");
  {
    SCOPED_TRACE("the driver file");
    CheckFileHeader(Driver, DriverName, host::EFI_FV_FILETYPE_DRIVER);
    std::vector<Section> Sections = SectionsOf(Driver, 24);
    ASSERT_EQ(Sections.size(), 4u);
    // PUSH the ACPI table protocol, PUSH the firmware volume protocol, AND, END.
    Bytes Depex = {0x02};
    Bytes Acpi = GuidBytes(EfiAcpiTableProtocolGuid);
    Bytes Fv2 = GuidBytes(EfiFirmwareVolume2ProtocolGuid);
    Depex.insert(Depex.end(), Acpi.begin(), Acpi.end());
    Depex.push_back(0x02);
    Depex.insert(Depex.end(), Fv2.begin(), Fv2.end());
    Depex.insert(Depex.end(), {0x03, 0x08});
    EXPECT_EQ(Sections[0].Type, EFI_SECTION_DXE_DEPEX);
    EXPECT_EQ(Sections[0].Data, Depex);
    EXPECT_EQ(Sections[1].Type, EFI_SECTION_PE32);
    EXPECT_EQ(Sections[1].Data, efi_test::ReadFileBytes(DriverImage));
    EXPECT_EQ(Sections[2].Type, EFI_SECTION_USER_INTERFACE);
    EXPECT_EQ(Sections[2].Data, Ucs2("SsdtDriver"));
    EXPECT_EQ(Sections[3].Type, EFI_SECTION_VERSION);
    Bytes Version = {0, 0}; // build number 0
    Bytes Text = Ucs2("2.5");
    Version.insert(Version.end(), Text.begin(), Text.end());
    EXPECT_EQ(Sections[3].Data, Version);
  }
  Bytes Table =
      efi_test::ReadFileBytes(Folder / "out" / "DEADBEEF-DEAD-DEAD-DEAD-DEADBEEF0000.ffs");
  {
    SCOPED_TRACE("the table file");
    CheckFileHeader(Table, SsdtFileGuid, host::EFI_FV_FILETYPE_FREEFORM);
    std::vector<Section> Sections = SectionsOf(Table, 24);
    ASSERT_EQ(Sections.size(), 1u);
    EXPECT_EQ(Sections[0].Type, EFI_SECTION_RAW);
    EXPECT_EQ(Sections[0].Data, efi_test::ReadFileBytes(ExampleAml));
  }
}

TEST(PackRun, FfsStateFollowsTheErasePolarity) {
  testing_files::TemporaryFolder Scratch("pack_polarity");
  const fs::path& Folder = Scratch.Path();
  auto Pack =
      RunTool("pack --driver " + ShellQuote(DriverImage) + " --aml " + ShellQuote(ExampleAml) +
              " --attributes 0x30407 --ffs-dir " + ShellQuote(Folder));
  ASSERT_EQ(Pack.Exit, 0) << Pack.Output;
  Bytes Table = efi_test::ReadFileBytes(Folder / "DEADBEEF-DEAD-DEAD-DEAD-DEADBEEF0000.ffs");
  ASSERT_GE(Table.size(), 24u);
  EXPECT_EQ(Table[23], host::FileStateValid);
}

// The example with its checksum or its Length changed, and the bytes pack writes for the first.
TEST(PackRun, AWrongChecksumIsFixedWithAWarning) {
  testing_files::TemporaryFolder Scratch("pack_checksum");
  const fs::path& Folder = Scratch.Path();
  Bytes Aml = efi_test::ReadFileBytes(ExampleAml);
  ASSERT_GT(Aml.size(), 36u);
  uint8_t Right = Aml[9];
  Aml[9] = uint8_t(Right + 1);
  WriteBytes(Folder / "bad.aml", Aml);
  auto Pack = RunTool("pack --driver " + ShellQuote(DriverImage) + " --aml " +
                      ShellQuote(Folder / "bad.aml") + " --ffs-dir " + ShellQuote(Folder));
  ASSERT_EQ(Pack.Exit, 0) << Pack.Output;
  char Expected[128];
  std::snprintf(Expected, sizeof Expected,
                "ssdt-publish: warning: %s: offset 0x9: checksum 0x%02X is wrong, packed as 0x%02X",
                (Folder / "bad.aml").c_str(), uint8_t(Right + 1), Right);
  EXPECT_NE(Pack.Output.find(Expected), std::string::npos) << Pack.Output;
  Bytes Table = efi_test::ReadFileBytes(Folder / "DEADBEEF-DEAD-DEAD-DEAD-DEADBEEF0000.ffs");
  ASSERT_EQ(Table.size(), 24 + 4 + Aml.size());
  EXPECT_EQ(Table[24 + 4 + 9], Right);
}

struct RefusalCase {
  const char* Name;
  std::string Driver;
  std::string Aml; // a file name in the folder, or a path
  std::string More;
  const char* Message;
};

TEST(PackRun, RefusesWhatItCannotPack) {
  testing_files::TemporaryFolder Scratch("pack_refusals");
  const fs::path& Folder = Scratch.Path();
  Bytes Aml = efi_test::ReadFileBytes(ExampleAml);
  Bytes Longer = Aml;
  Longer.push_back(0); // a byte past Length
  WriteBytes(Folder / "longer.aml", Longer);
  Bytes Short = Aml;
  Short[4] = uint8_t(Short[4] + 4); // Length past the end of the file
  WriteBytes(Folder / "short.aml", Short);
  Bytes Dsdt = Aml;
  std::memcpy(Dsdt.data(), "DSDT", 4);
  WriteBytes(Folder / "dsdt.aml", Dsdt);
  WriteBytes(Folder / "text.efi", Bytes{'n', 'o', 't', ' ', 'P', 'E'});
  WriteBytes(Folder / "afile", Bytes{});
  Bytes Imports = efi_test::ReadFileBytes(DriverImage);
  const std::string Out = " -o " + ShellQuote(Folder / "v.fv");
  const std::string Path = Folder.string() + "/";
  const RefusalCase Cases[] = {
      // The file holds more than its table.
      {"Length short of the file", DriverImage, Path + "longer.aml", Out,
       "longer.aml: offset 0x4: table Length 0xB1 is not the file's size (0xB2 bytes)"},
      // The table reaches past the file.
      {"Length past the file", DriverImage, Path + "short.aml", Out,
       "short.aml: offset 0x4: table Length 0xB5 reaches past the end of the file (0xB1 bytes)"},
      // Not an SSDT.
      {"another table", DriverImage, Path + "dsdt.aml", Out,
       "dsdt.aml: offset 0x0: signature \"DSDT\" is not \"SSDT\""},
      // An EFI application, not a boot-service driver.
      {"an application", FaultProbeImage, ExampleAml, Out,
       "subsystem 10 is not an EFI boot-service driver (11)"},
      // No PE image at all.
      {"not an image", Path + "text.efi", ExampleAml, Out,
       "text.efi: truncated image: the MS-DOS header"},
      // Nowhere to write.
      {"no output", DriverImage, ExampleAml, "", "pack: -o VOLUME or --ffs-dir DIR is needed"},
      // Malformed options.
      {"a bad GUID", DriverImage, ExampleAml, Out + " --guid 1234", "--guid 1234: not a GUID"},
      {"a block size not a power of two", DriverImage, ExampleAml, Out + " --block-size 3000",
       "--block-size 3000: not a power of two"},
      // run and the plain command refuse a volume with two files of the table's name.
      {"the table file's GUID", DriverImage, ExampleAml,
       Out + " --guid deadbeef-dead-dead-dead-deadbeef0000",
       "--guid deadbeef-dead-dead-dead-deadbeef0000: the table file's GUID"},
      // A volume of 2 GiB, past what the readers take.
      {"a block size past the readers' cap", DriverImage, ExampleAml,
       Out + " --block-size 0x80000000",
       "--block-size 0x80000000: larger than 0x10000000 bytes, the largest volume run and the "
       "plain command read by default"},
      {"the next power of two past the cap", DriverImage, ExampleAml,
       Out + " --block-size 0x20000000", "--block-size 0x20000000: larger than 0x10000000"},
      {"a name beyond ASCII", DriverImage, ExampleAml, Out + " --name \"$(printf '\\303\\251')\"",
       "not a text of printable ASCII characters"},
      {"a version with a tab", DriverImage, ExampleAml, Out + " --version \"$(printf 'a\\tb')\"",
       "--version a\tb: not a text of printable ASCII characters"},
      {"attributes not a number", DriverImage, ExampleAml, Out + " --attributes bogus",
       "--attributes bogus: not a value of 32 bits"},
      {"attributes past 32 bits", DriverImage, ExampleAml, Out + " --attributes 0x100000000",
       "--attributes 0x100000000: not a value of 32 bits"},
      // Outputs under a regular file, which cannot hold a file or a folder.
      {"a volume that cannot be written", DriverImage, ExampleAml,
       " -o " + ShellQuote(Folder / "afile" / "v.fv"), "afile/v.fv: cannot write: Not a directory"},
      {"an .ffs folder that cannot be made", DriverImage, ExampleAml,
       " --ffs-dir " + ShellQuote(Folder / "afile" / "d"),
       "afile/d: cannot create: Not a directory"},
  };
  for (const RefusalCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    auto Pack = RunTool("pack --driver " + ShellQuote(Case.Driver) + " --aml " +
                        ShellQuote(Case.Aml) + Case.More);
    EXPECT_EQ(Pack.Exit, 2) << Pack.Output;
    EXPECT_NE(Pack.Output.find(Case.Message), std::string::npos) << Pack.Output;
    EXPECT_FALSE(fs::exists(Folder / "v.fv"));
  }
}

struct DispatchCase {
  const char* Name;
  Bytes Expression; // the DXE_DEPEX section's data; empty for a file without one
  bool Pe32;
  const char* Report;             // the file's lines after its first
  void (*Edit)(Bytes&) = nullptr; // changes the driver image before it is packed
};

// The driver's first base relocation block claims 64 KiB, far past the relocation directory.
void CutFirstRelocationBlock(Bytes& Image) {
  auto Headers = host::ReadPeHeaders(Image);
  ASSERT_TRUE(Headers) << Headers.Message();
  const uint32_t Rva = Headers->BaseRelocations.Rva;
  for (const host::PeSection& Section : Headers->Sections) {
    if (Rva >= Section.VirtualAddress && Rva - Section.VirtualAddress < Section.RawDataSize) {
      host::ByteWriter(Image).PutU32(Section.RawDataOffset + (Rva - Section.VirtualAddress) + 4,
                                     0x10000);
      return;
    }
  }
  ADD_FAILURE() << "no section holds the base relocations";
}

TEST(PackRun, RunReportsDriverFilesItDoesNotRun) {
  testing_files::TemporaryFolder Scratch("pack_dispatch");
  const fs::path& Folder = Scratch.Path();
  Bytes Image = efi_test::ReadFileBytes(DriverImage);
  const EFI_GUID Nobody = {0x0BAD0BAD, 0x1, 0x2, {3, 4, 5, 6, 7, 8, 9, 10}};
  const EFI_GUID Acpi[] = {EfiAcpiTableProtocolGuid};
  Bytes Before = {0x00};
  Bytes Guid = GuidBytes(Nobody);
  Before.insert(Before.end(), Guid.begin(), Guid.end());
  Before.push_back(0x08);
  const DispatchCase Cases[] = {
      // A protocol nobody installs: never ready.
      {"waits for a protocol", host::EncodeAllOf(std::span(&Nobody, 1)), true,
       "    dependencies: false\n    not run\n"},
      // BEFORE names another file.
      {"BEFORE", Before, true,
       "    dependencies: refused: offset 0x0: BEFORE is not dispatched here: the host orders "
       "drivers by the protocols installed alone\n    not run\n"},
      // Ready, but with nothing to load.
      {"no PE32 section", host::EncodeAllOf(Acpi), false,
       "    dependencies: true\n    not loaded: no PE32 section\n"},
      // The packed driver itself, after the three above in the volume.
      {"the driver", host::EncodeAllOf(Acpi), true,
       "    dependencies: true\n    run 1: returned "
       "EFI_SUCCESS\n"},
      // No dependency section: as TRUE.
      {"no dependency section",
       {},
       true,
       "    dependencies: none\n    run 2: returned EFI_SUCCESS\n"},
      // The loader refuses the image before anything of it runs.
      {"a relocation block cut off", host::EncodeAllOf(Acpi), true,
       "    dependencies: true\n    not loaded: PE32 section at image offset 0x",
       CutFirstRelocationBlock},
  };
  host::VolumeLayout Volume;
  for (size_t Index = 0; Index < std::size(Cases); ++Index) {
    host::FileLayout File;
    File.Name = {uint32_t(0xD0000000 + Index), 0, 0, {}};
    File.Type = host::EFI_FV_FILETYPE_DRIVER;
    if (!Cases[Index].Expression.empty()) {
      File.Sections.push_back(host::DependencySection(Cases[Index].Expression));
    }
    if (Cases[Index].Pe32) {
      Bytes Edited = Image;
      if (Cases[Index].Edit != nullptr) {
        Cases[Index].Edit(Edited);
      }
      File.Sections.push_back(host::Pe32Section(Edited));
    }
    File.Sections.push_back(host::UserInterfaceSection(u"Case"));
    Volume.Files.push_back(std::move(File));
  }
  host::FileLayout Table;
  Table.Name = SsdtFileGuid;
  Table.Sections = {host::SectionLayout::Raw(efi_test::ReadFileBytes(ExampleAml))};
  Volume.Files.push_back(std::move(Table));
  auto Built = host::BuildVolumeImage(Volume);
  ASSERT_TRUE(Built) << Built.Message();
  WriteBytes(Folder / "drivers.fv", Built.Value());

  auto Run = RunTool("run " + ShellQuote(Folder / "drivers.fv"));
  // Four driver files were not run.
  EXPECT_EQ(Run.Exit, 1) << Run.Output;
  for (size_t Index = 0; Index < std::size(Cases); ++Index) {
    SCOPED_TRACE(Cases[Index].Name);
    char Name[64];
    std::snprintf(Name, sizeof Name, "  D%07zX-0000-0000-0000-000000000000 \"Case\" in ", Index);
    std::string Lines = Name + (Folder / "drivers.fv").string() + "\n" + Cases[Index].Report;
    EXPECT_NE(Run.Output.find(Lines), std::string::npos) << Run.Output;
  }
  EXPECT_TRUE(std::regex_search(
      Run.Output, std::regex("base relocation block at RVA 0x[0-9A-F]+ has a bad size 0x10000\n")))
      << Run.Output;
  // Two of the six ran; the first of the others decides the status.
  EXPECT_NE(Run.Output.find("result: 2 of 6 driver files run; EFI_NOT_STARTED"), std::string::npos)
      << Run.Output;
}

TEST(PackRun, RunWithoutDriverFilesRunsNothing) {
  testing_files::TemporaryFolder Scratch("pack_nodriver");
  const fs::path& Folder = Scratch.Path();
  auto Pack =
      RunTool("--aml " + ShellQuote(ExampleAml) + " --table-out " + ShellQuote(Folder / "t.bin"));
  ASSERT_EQ(Pack.Exit, 0) << Pack.Output;
  const std::string Example = EXAMPLE_VOLUME;
  auto Run = RunTool("run " + ShellQuote(Example));
  EXPECT_EQ(Run.Exit, 1) << Run.Output;
  EXPECT_NE(Run.Output.find("  warning: no EFI_FV_FILETYPE_DRIVER file in the volumes\n"),
            std::string::npos)
      << Run.Output;
  EXPECT_NE(Run.Output.find("result: 0 of 0 driver files run; EFI_NOT_FOUND"), std::string::npos);
}

TEST(PackRun, RunRefusesAnEmulatedProcessor) {
  auto Run = RunTool("run --cpu intel " + ShellQuote(std::string(EXAMPLE_VOLUME)));
  EXPECT_EQ(Run.Exit, 2);
  EXPECT_NE(Run.Output.find("--cpu intel: the image runs CPUID natively; only --cpu host goes "
                            "with run"),
            std::string::npos)
      << Run.Output;
}

// A volume packed without EFI_FVB2_READ_STATUS: the substitute denies the driver its table file,
// and the run says so.
TEST(PackRun, AVolumeWithoutReadStatusDeniesTheDriverItsTable) {
  testing_files::TemporaryFolder Scratch("pack_unreadable");
  const fs::path& Folder = Scratch.Path();
  const fs::path Volume = Folder / "locked.fv";
  // The default attributes, 0x30C07, without READ_STATUS (0x4).
  auto Pack =
      RunTool("pack --driver " + ShellQuote(DriverImage) + " --aml " + ShellQuote(ExampleAml) +
              " -o " + ShellQuote(Volume) + " --attributes 0x30C03");
  ASSERT_EQ(Pack.Exit, 0) << Pack.Output;
  auto Run = RunTool("run " + ShellQuote(Volume));
  EXPECT_EQ(Run.Exit, 1) << Run.Output;
  EXPECT_NE(Run.Output.find("  ReadFile DEADBEEF-DEAD-DEAD-DEAD-DEADBEEF0000 on volume 1: "
                            "EFI_ACCESS_DENIED\n"),
            std::string::npos)
      << Run.Output;
  EXPECT_NE(Run.Output.find("    run 1: returned EFI_ACCESS_DENIED\n"), std::string::npos)
      << Run.Output;
  EXPECT_NE(Run.Output.find("  InstallAcpiTable not called"), std::string::npos) << Run.Output;
}

} // namespace
