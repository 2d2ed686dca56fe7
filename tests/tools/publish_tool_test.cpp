// ssdt-publish as a user runs it: the built program with arguments, its exit status and the
// lines a firmware engineer relies on.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "driver/ssdt_table.h"
#include "host/firmware/volume_file.h"
#include "host/volume/volume_writer.h"
#include "testing/flash_images.h"
#include "testing/program_run.h"
#include "testing/test_files.h"
#include "tools/publish/aml_volume.h"

namespace {

using Bytes = std::vector<uint8_t>;

using Outcome = testing_run::ProgramRun;

// Output holds stdout and stderr, interleaved as a user sees them.
Outcome RunTool(const std::string& Arguments) {
  testing_run::RunOptions Merged;
  Merged.MergeErrors = true;
  return testing_run::RunProgram(SSDT_PUBLISH, Arguments, Merged);
}

// An SSDT with one GGGT region whose offset is a BytePrefix constant, the form the driver
// leaves alone, then one it can patch.
Bytes ShortOffsetTable() {
  Bytes Table(36, 0);
  std::memcpy(Table.data(), "SSDT", 4);
  const Bytes Body = {0x5B, 0x80, 'G',  'G',  'G',  'T',  0,    0x0A, 0x10, 0x0C,
                      0x55, 0xAA, 0x55, 0xAA, 0x5B, 0x80, 'G',  'G',  'G',  'T',
                      0,    0x0C, 0,    0,    0xFF, 0xFF, 0x0B, 0x34, 0x12};
  Table.insert(Table.end(), Body.begin(), Body.end());
  Table[4] = static_cast<uint8_t>(Table.size());
  return Table;
}

// An SSDT of Body, its Length the whole.
Bytes TableOf(const Bytes& Body) {
  Bytes Table(36, 0);
  std::memcpy(Table.data(), "SSDT", 4);
  Table.insert(Table.end(), Body.begin(), Body.end());
  Table[4] = static_cast<uint8_t>(Table.size());
  return Table;
}

// The start of a GGGT OperationRegion term in SystemMemory, before its offset.
Bytes Gggt(const Bytes& Rest) {
  Bytes Term = {0x5B, 0x80, 'G', 'G', 'G', 'T', 0x00};
  Term.insert(Term.end(), Rest.begin(), Rest.end());
  return Term;
}

Bytes Joined(Bytes First, const Bytes& Second) {
  First.insert(First.end(), Second.begin(), Second.end());
  return First;
}

// Files of a platform volume besides the SSDT file.
constexpr EFI_GUID CompressedFile = {
    0x5A5A0001, 0x1111, 0x2222, {0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA}};
constexpr EFI_GUID SignedFile = {
    0x5A5A0002, 0x1111, 0x2222, {0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA}};
// UEFI 2.10: EFI_CERT_TYPE_RSA2048_SHA256_GUID.
constexpr EFI_GUID Rsa2048Sha256 = {
    0xA7717414, 0xC616, 0x4977, {0x94, 0x20, 0x84, 0x47, 0x12, 0xA7, 0x35, 0xBF}};

using testing_flash::FileOf;
using testing_flash::VolumeOf;

class PublishToolTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    Folder = std::make_unique<testing_files::TemporaryFolder>("ssdt_publish");
    Dir = Folder->Path();
    auto Example = host::ReadImageFile(EXAMPLE_VOLUME);
    ASSERT_TRUE(Example.Ok()) << Example.Message();

    Bytes Corrupt = Example.Value();
    Corrupt[0x28] ^= 0xFF; // the "_FVH" signature
    Write("corrupt.fv", Corrupt);
    Write("short.aml", Bytes{'S', 'S', 'D', 'T', 0x40, 0, 0, 0});
    Write("short_offset.aml", ShortOffsetTable());
    // iasl's table with GGGT regions in SystemIO, SystemMemory and PCI_Config.
    auto OtherSpaces = host::ReadImageFile(OTHER_SPACES_AML);
    ASSERT_TRUE(OtherSpaces.Ok()) << OtherSpaces.Message();
    Write("other_spaces.aml", OtherSpaces.Value());

    // Offsets the driver cannot write: a name (ADDR), an expression (Add (1, 2)).
    Write("named_offsets.aml",
          TableOf(Joined(Gggt({'A', 'D', 'D', 'R', 0x0C, 1, 2, 3, 4}),
                         Gggt({0x72, 0x0A, 1, 0x0A, 2, 0x00, 0x0C, 1, 2, 3, 4}))));
    // Lengths the driver keeps: a BytePrefix constant, a name (LEN_).
    Write("kept_lengths.aml", TableOf(Joined(Gggt({0x0C, 0, 0, 0xFF, 0xFF, 0x0A, 0x10}),
                                             Gggt({0x0C, 0, 0, 0xFF, 0xFF, 'L', 'E', 'N', '_'}))));
    // The table ends one byte into the region's DWordPrefix length.
    Write("cut_length.aml", TableOf(Gggt({0x0C, 0, 0, 0xFF, 0xFF, 0x0C, 1})));
    // Name (ABCD, 1) and no region.
    Write("no_region.aml", TableOf({0x08, 'A', 'B', 'C', 'D', 0x0A, 1}));

    // A volume whose table claims more bytes than its section holds.
    Bytes Long = ShortOffsetTable();
    Long[4] = 0xF0;
    auto Volume = publish::WrapAmlInVolume(Long, u"Long");
    ASSERT_TRUE(Volume.Ok());
    Write("long_table.fv", Volume.Value());

    // The SSDT file between a compressed file and a signed one; and a table behind a compressed
    // section of its own file.
    host::SectionLayout Compressed = host::SectionLayout::Compressed(Bytes(8, 0xC3), 0x400);
    Write("platform.fv",
          VolumeOf({FileOf(CompressedFile, {Compressed}),
                    FileOf(SsdtFileGuid, {host::SectionLayout::Raw(ShortOffsetTable())}),
                    FileOf(SignedFile, {host::SectionLayout::ProcessingRequired(
                                           Rsa2048Sha256, Bytes(6, 0x51))})}));
    Bytes Dsdt = ShortOffsetTable();
    std::memcpy(Dsdt.data(), "DSDT", 4);
    Write("behind.fv",
          VolumeOf({FileOf(SsdtFileGuid, {host::SectionLayout::Raw(Dsdt), Compressed,
                                          host::SectionLayout::Raw(ShortOffsetTable())})}));
  }
  static void TearDownTestSuite() { Folder.reset(); }

  static void Write(const std::string& Name, const Bytes& Data) {
    ASSERT_TRUE(host::WriteImageFile(Dir + "/" + Name, Data).Ok());
  }
  static std::unique_ptr<testing_files::TemporaryFolder> Folder;
  static std::string Dir;
};
std::unique_ptr<testing_files::TemporaryFolder> PublishToolTest::Folder;
std::string PublishToolTest::Dir;

struct Case {
  const char* Name;
  std::string Arguments; // "@" stands for the test's file folder
  int Exit;
  std::vector<std::string> Shows; // "@" as in Arguments
  std::vector<std::string> Hides = {};
};

std::string InFolder(std::string Text, const std::string& Dir) {
  for (size_t At = 0; (At = Text.find('@', At)) != std::string::npos; At += Dir.size()) {
    Text.replace(At, 1, Dir);
  }
  return Text;
}

const Case Cases[] = {
    {"example",
     "",
     0,
     {"example volume (built in)", "raw section 0", "Signature            \"GGGT\"",
      "OperationRegion at table offset 0x2C: patched",
      "length DWordPrefix 0xAA55AA55 -> 0x00000100", "(table sums to 0x00), after", "table key 1",
      "result: DriverEntry returned EFI_SUCCESS"}},
    {"no area",
     "--fail AllocatePool:1",
     0,
     {"AllocatePool(EfiACPIMemoryNVS): EFI_OUT_OF_RESOURCES", "not patched: the driver had no area",
      "warning: the table went out without an area", "returned EFI_SUCCESS"}},
    {"install fails",
     "--fail InstallAcpiTable:1:EFI_DEVICE_ERROR",
     1,
     {"InstallAcpiTable(0xB1 bytes): EFI_DEVICE_ERROR", "returned EFI_DEVICE_ERROR"}},
    {"msr", "--msr 0xE0000", 0, {"MSR 0x194 = 0x00000000000E0000 (from --msr)"}},
    // The Intel path on any machine: the emulated processor's leaves fill the area, and the
    // register is read.
    {"emulated intel reads the msr",
     "--cpu intel --msr 0xE0000",
     0,
     {"vendor \"GenuineIntel\" (--cpu intel, modelled on a Core i7-8700), highest basic leaf 0x16",
      "MSR 0x194 = 0x00000000000E0000 (from --msr), read by the driver",
      "ProcessorSignature   0x000906EA (family 0x6, model 0x9E, stepping 10)",
      "ThreadsPerCore       2", "CoresPerPackage      6", "Msr194Flag           1"},
     {"not read"}},
    {"emulated intel, flag bits not all set",
     "--cpu intel --msr 0x60000",
     0,
     {"read by the driver", "Msr194Flag           0"},
     {"not read"}},
    {"the largest msr value",
     "--cpu intel --msr 0xFFFFFFFFFFFFFFFF",
     0,
     {"MSR 0x194 = 0xFFFFFFFFFFFFFFFF (from --msr), read by the driver", "Msr194Flag           1"}},
    {"emulated amd leaves the msr alone",
     "--cpu amd --msr 0xE0000",
     0,
     {"vendor \"AuthenticAMD\" (--cpu amd, modelled on a Ryzen 7 3700X), highest basic leaf 0x10",
      "not read by the driver: the processor is AuthenticAMD, not GenuineIntel; --msr has no "
      "effect\n",
      "ProcessorSignature   0x00870F10", "ThreadsPerCore       2", "CoresPerPackage      8",
      "Msr194Flag           0",
      "MSR 0x194 not read: the processor is AuthenticAMD, not GenuineIntel; Msr194Flag stays 0"},
     {"read by the driver\n"}},
    // Without --msr there is no option to call ineffective.
    {"emulated amd without --msr",
     "--cpu amd",
     0,
     {"not read by the driver: the processor is AuthenticAMD, not GenuineIntel\n"},
     {"--msr has no effect"}},
    // Once taken as all ones, as if 0xFFFFFFFFFFFFFFFF had been written.
    {"msr past 64 bits",
     "--msr 0x1FFFFFFFFFFFFFFFF",
     2,
     {"ssdt-publish: --msr 0x1FFFFFFFFFFFFFFFF: does not fit 64 bits"},
     {"on this machine"}},
    {"decimal msr past 64 bits",
     "--msr 18446744073709551616",
     2,
     {"ssdt-publish: --msr 18446744073709551616: does not fit 64 bits"}},
    // Once negated into all ones.
    {"negative msr",
     "--msr -1",
     2,
     {"ssdt-publish: --msr -1: a register value cannot be negative"}},
    {"msr with trailing characters",
     "--msr 0xE0000x",
     2,
     {"ssdt-publish: --msr 0xE0000x: not a number"}},
    // A ceiling is a positive count of bytes; "-1" was once read as no ceiling at all.
    {"negative ceiling",
     "--max-input-size -1",
     2,
     {"ssdt-publish: --max-input-size -1: a size cannot be negative"},
     {"on this machine"}},
    {"ceiling of 0", "--max-input-size 0", 2, {"ssdt-publish: --max-input-size 0: a size of 0"}},
    {"ceiling with trailing characters",
     "--max-input-size 4096k",
     2,
     {"ssdt-publish: --max-input-size 4096k: not a number"}},
    {"ceiling past 64 bits",
     "--max-input-size 0x10000000000000000",
     2,
     {"ssdt-publish: --max-input-size 0x10000000000000000: does not fit 64 bits"}},
    {"ceiling of run", "run @/absent.fv --max-input-size -5", 2, {"--max-input-size -5: "}},
    {"hexadecimal ceiling", "--max-input-size 0x100000", 0, {"returned EFI_SUCCESS"}},
    {"timeout of 0",
     "--timeout 0",
     2,
     {"ssdt-publish: --timeout 0: not a whole number of seconds"}},
    {"fractional timeout", "--timeout 1.5", 2, {"--timeout 1.5: not a whole number of seconds"}},
    {"negative timeout", "run @/absent.fv --timeout -1", 2, {"--timeout -1: not a whole number"}},
    {"unknown cpu",
     "--cpu arm",
     2,
     {"ssdt-publish: --cpu arm: not a processor the substitute emulates"}},
    // The image runs CPUID itself: an emulated processor would be a promise not kept.
    {"emulated cpu with an image",
     "--cpu intel --image @/absent.efi",
     2,
     {"ssdt-publish: --cpu intel: the image runs CPUID natively; only --cpu host goes with "
      "--image"}},
    {"host cpu is the default", "--cpu host", 0, {"returned EFI_SUCCESS"}, {"(--cpu"}},
    // Planned failures whose call never came: named after the run, which goes on as usual.
    {"a failure past the calls made",
     "--fail AllocatePool:9",
     0,
     {"returned EFI_SUCCESS",
      "ssdt-publish: warning: --fail AllocatePool:9 never fired: the driver made 1 AllocatePool "
      "call\n"}},
    {"several calls made",
     "--fail FreePool:9",
     0,
     {"ssdt-publish: warning: --fail FreePool:9 never fired: the driver made 3 FreePool calls"}},
    {"an operation never called",
     "--fail ReadFile:1:EFI_DEVICE_ERROR --fail InstallAcpiTable:1:EFI_DEVICE_ERROR",
     1,
     {"ssdt-publish: warning: --fail InstallAcpiTable:1:EFI_DEVICE_ERROR never fired: the driver "
      "made no InstallAcpiTable call"},
     {"--fail ReadFile:1:EFI_DEVICE_ERROR never fired"}},
    // A failed release of the pool above 4 GiB, on the area's line and among the injected
    // failures with what the driver did next: it went on to pages below 4 GiB.
    {"the area's release fails",
     "--fail FreePool:2",
     0,
     {"at or above 4 GiB, given back, but FreePool returned EFI_INVALID_PARAMETER (injected by "
      "--fail)\n",
      "\ninjected failures\n  FreePool call 2 failed with EFI_INVALID_PARAMETER; the next "
      "firmware call was AllocatePages (call 1)\n",
      "AllocatePages(EfiACPIMemoryNVS): EFI_SUCCESS", "returned EFI_SUCCESS"}},
    // The table's release is the driver's last call, and its status the driver's result.
    {"the table's release fails",
     "--fail FreePool:3:EFI_DEVICE_ERROR",
     1,
     {"\ninjected failures\n  FreePool call 3 failed with EFI_DEVICE_ERROR; no firmware call "
      "came after it; DriverEntry returned EFI_DEVICE_ERROR\n"},
     {"but FreePool returned"}},
    {"no injected failure, no section", "", 0, {"returned EFI_SUCCESS"}, {"injected failures"}},
    {"a failure that fired is not named",
     "--fail InstallAcpiTable:1",
     1,
     {"InstallAcpiTable(0xB1 bytes): EFI_OUT_OF_RESOURCES"},
     {"never fired"}},
    {"region left alone",
     "--aml @/short_offset.aml",
     0,
     {"OperationRegion at table offset 0x24: left alone",
      "warning: region at table offset 0x24: region offset is BytePrefix, not a DWordPrefix",
      "OperationRegion at table offset 0x32: patched", "length WordPrefix 0x1234 -> 0x0100"}},
    {"regions of other address spaces left alone",
     "--aml @/other_spaces.aml",
     0,
     {"OperationRegion at table offset 0x2C: left alone",
      "warning: region at table offset 0x2C: address space SystemIO (0x01), not SystemMemory: the "
      "driver points only SystemMemory regions at the area",
      "OperationRegion at table offset 0x60: patched",
      "OperationRegion at table offset 0x94: left alone",
      "warning: region at table offset 0x94: address space PCI_Config (0x02), not SystemMemory"},
     {"not patched"}},
    {"offsets given as a name and an expression",
     "--aml @/named_offsets.aml",
     0,
     {"OperationRegion at table offset 0x24: left alone",
      "offset a name or expression (0x41) - (unchanged)",
      "warning: region at table offset 0x24: region offset is a name or expression (0x41), not a "
      "DWordPrefix constant: the driver writes no shorter form",
      "OperationRegion at table offset 0x34: left alone",
      "warning: region at table offset 0x34: region offset is a name or expression (0x72)",
      "warning: no GGGT region of the table could be patched: nothing points at the area"},
     {": patched"}},
    {"lengths kept",
     "--aml @/kept_lengths.aml",
     0,
     {"OperationRegion at table offset 0x24: length kept", "length BytePrefix 0x10 (unchanged)",
      "warning: region at table offset 0x24: region length is a BytePrefix constant, which cannot "
      "hold 0x100",
      "OperationRegion at table offset 0x32: length kept",
      "length a name or expression (0x4C) - (unchanged)",
      "warning: region at table offset 0x32: region length is a name or expression (0x4C), not a "
      "constant the driver rewrites"},
     {"could be patched"}},
    {"region cut by the table's end",
     "--aml @/cut_length.aml",
     0,
     {"OperationRegion at table offset 0x24: cut by the table's end",
      "length DWordPrefix, cut by the end of the table - (unchanged)",
      "warning: region at table offset 0x24: the table ends inside the region length: only the "
      "offset written"}},
    {"no region",
     "--aml @/no_region.aml",
     0,
     {"warning: the table holds no OperationRegion named GGGT: nothing points at the area"},
     {"OperationRegion at"}},
    // Sections the reader cannot open are named, under their volume, and the run goes on.
    {"compressed and signed files around the SSDT file",
     "@/platform.fv",
     0,
     {"warning: @/platform.fv: offset 0x60: file 5A5A0001-1111-2222-3344-5566778899AA: "
      "compressed section (standard compression) not opened",
      "warning: @/platform.fv: offset 0xF0: file 5A5A0002-1111-2222-3344-5566778899AA: "
      "GUID-defined section A7717414-C616-4977-9420-844712A735BF (RSA2048/SHA-256 signature) "
      "that requires processing not opened",
      "ReadSection raw #0 on volume 1: EFI_SUCCESS", "returned EFI_SUCCESS"}},
    {"a table behind a compressed section",
     "@/behind.fv",
     1,
     {"warning: @/behind.fv: offset 0xA8: file DEADBEEF-DEAD-DEAD-DEAD-DEADBEEF0000: compressed "
      "section (standard compression) not opened",
      "ReadSection raw #0 on volume 1: EFI_SUCCESS",
      "ReadSection raw #1 on volume 1: EFI_PROTOCOL_ERROR",
      "the section walk stopped at raw section 1 with EFI_PROTOCOL_ERROR",
      "returned EFI_PROTOCOL_ERROR"}},
    {"table longer than its section",
     "@/long_table.fv",
     1,
     {"table offset 0x4: Length 0xF0 reaches past the section's 0x41 bytes; not installed",
      "returned EFI_VOLUME_CORRUPTED"}},
    // Bad input: a clear message naming the file and the offset, exit status 2.
    {"corrupt volume", "@/corrupt.fv", 2, {"corrupt.fv: offset 0x28:"}},
    {"missing volume", "@/absent.fv", 2, {"absent.fv: cannot read"}},
    {"short AML", "--aml @/short.aml", 2, {"short.aml: offset 0x8: file ends inside"}},
    {"unknown operation", "--fail Bogus:1", 2, {"unknown operation \"Bogus\""}},
    {"bad call number", "--fail FreePool:0", 2, {"call number \"0\""}},
    // The substitute fails one call per operation; the second would replace the first unseen.
    {"two failures of one operation",
     "--fail AllocatePool:1 --fail AllocatePool:2",
     2,
     {"ssdt-publish: --fail AllocatePool:2: AllocatePool already fails by --fail AllocatePool:1; "
      "one call per operation can be failed"}},
    // A status where the call number goes was once read as a huge call number.
    {"status as the call number",
     "--fail AllocatePool:EFI_LOAD_ERROR",
     2,
     {"ssdt-publish: --fail AllocatePool:EFI_LOAD_ERROR: call number \"EFI_LOAD_ERROR\" is not a "
      "decimal number from 1"}},
    // A "failure" that is not an error would leave outputs unfilled that the driver then uses.
    {"failure that is a warning",
     "--fail ReadSection:1:EFI_WARN_STALE_DATA",
     2,
     {"EFI_WARN_STALE_DATA is not an error"}},
    {"volumes and AML", "--aml @/short.aml @/corrupt.fv", 2, {"excludes"}},
};

TEST_F(PublishToolTest, RunsAndReports) {
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    Outcome Run = RunTool(InFolder(C.Arguments, Dir));
    EXPECT_EQ(Run.Exit, C.Exit) << Run.Output;
    for (const std::string& Shown : C.Shows) {
      std::string Line = InFolder(Shown, Dir);
      EXPECT_NE(Run.Output.find(Line), std::string::npos) << "missing: " << Line << "\n"
                                                          << Run.Output;
    }
    for (const std::string& Hidden : C.Hides) {
      std::string Text = InFolder(Hidden, Dir);
      EXPECT_EQ(Run.Output.find(Text), std::string::npos) << "unexpected: " << Text << "\n"
                                                          << Run.Output;
    }
  }
}

// Every case again with --json: the same exit status, and one document that says what the
// report says, its result line and each of its warnings, or the message of its refusal.
TEST_F(PublishToolTest, JsonSaysWhatTheReportSays) {
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::string Arguments = InFolder(C.Arguments, Dir);
    Outcome Text = RunTool(Arguments);
    testing_run::ProgramRun Json = testing_run::RunProgram(SSDT_PUBLISH, Arguments + " --json");
    EXPECT_EQ(Json.Exit, Text.Exit) << Json.Output << Json.Errors;
    const nlohmann::json Document = nlohmann::json::parse(Json.Output, nullptr, false);
    ASSERT_TRUE(Document.is_object()) << Json.Output;
    if (Document.contains("error")) {
      const std::string Message = Document["error"]["message"];
      EXPECT_NE(Text.Output.find("ssdt-publish: " + Message), std::string::npos) << Text.Output;
      continue;
    }
    const std::string Result = Document["result"];
    EXPECT_NE(Text.Output.find("\nresult: " + Result + "\n"), std::string::npos) << Text.Output;
    size_t Warnings = 0;
    for (size_t At = 0; (At = Text.Output.find("  warning: ", At)) != std::string::npos; ++At) {
      ++Warnings;
    }
    EXPECT_EQ(Document["warnings"].size(), Warnings) << Text.Output;
    for (const std::string Warning : Document["warnings"]) {
      EXPECT_NE(Text.Output.find("  warning: " + Warning), std::string::npos) << Warning;
    }
    EXPECT_EQ(Document["install"].is_null(),
              Text.Output.find("InstallAcpiTable not called") != std::string::npos);
  }
}

TEST_F(PublishToolTest, WritesTableAndArea) {
  Outcome Run = RunTool("--table-out " + Dir + "/table.aml --area-out " + Dir + "/area.bin");
  ASSERT_EQ(Run.Exit, 0) << Run.Output;
  auto Table = host::ReadImageFile(Dir + "/table.aml");
  auto Area = host::ReadImageFile(Dir + "/area.bin");
  ASSERT_TRUE(Table.Ok() && Area.Ok());
  EXPECT_TRUE(publish::CheckSsdtFile(Table.Value(), "table.aml").Ok());
  uint8_t Sum = 0;
  for (uint8_t Byte : Table.Value()) {
    Sum = static_cast<uint8_t>(Sum + Byte);
  }
  EXPECT_EQ(Sum, 0);
  ASSERT_EQ(Area->size(), 256u);
  EXPECT_EQ(std::memcmp(Area->data(), "GGGT", 4), 0);

  // Nothing to write when the driver kept no area: said, and not a success.
  Run = RunTool("--fail AllocatePool:1 --area-out " + Dir + "/none.bin");
  EXPECT_EQ(Run.Exit, 1);
  EXPECT_NE(Run.Output.find("none.bin not written"), std::string::npos) << Run.Output;

  // Nor when the driver installed nothing: the section it reads the table from is missing.
  Run = RunTool("--fail ReadSection:1:EFI_NOT_FOUND --table-out " + Dir + "/none.aml");
  EXPECT_EQ(Run.Exit, 1);
  EXPECT_NE(Run.Output.find("ssdt-publish: " + Dir +
                            "/none.aml not written: no table was passed to the install"),
            std::string::npos)
      << Run.Output;
  EXPECT_FALSE(std::filesystem::exists(Dir + "/none.aml"));
}

} // namespace
