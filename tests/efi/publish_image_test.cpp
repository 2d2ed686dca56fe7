// ssdt-publish --image: the built driver image gives the report the linked-in driver gives, an
// image that cannot be loaded is bad input, and an image that faults fails the run.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "efi/image_files.h"
#include "host/pe/pe_format.h"
#include "testing/program_run.h"
#include "testing/test_files.h"

namespace {

const std::string Tool = SSDT_PUBLISH;
const std::string DriverImage = PROCESSORSSDTDXE_FILE;

using ToolRun = testing_run::ProgramRun;

// Output holds stdout and stderr, interleaved as a user sees them.
ToolRun RunTool(const std::string& Arguments) {
  testing_run::RunOptions Merged;
  Merged.MergeErrors = true;
  return testing_run::RunProgram(Tool, Arguments, Merged);
}

// The report without its first line (which names what ran) and without what depends on where
// memory was had: 64-bit addresses, the region offset written and the checksum after it.
std::string Comparable(const std::string& Report) {
  std::string Text = Report.substr(Report.find('\n') + 1);
  Text = std::regex_replace(Text, std::regex("0x[0-9A-F]{16}"), "<address>");
  Text = std::regex_replace(Text, std::regex("(offset DWordPrefix 0x[0-9A-F]+ -> )0x[0-9A-F]+"),
                            "$1<area>");
  Text = std::regex_replace(Text, std::regex("after 0x[0-9A-F]{2}"), "after <checksum>");
  // CPUID runs natively in the image: the substitute does not see the reads.
  Text = std::regex_replace(Text, std::regex("CPUID leaf 0xB [a-z ]+\n"), "CPUID leaf 0xB\n");
  return Text;
}

// Bytes as the file Name in Folder.
std::string WriteTemporary(const testing_files::TemporaryFolder& Folder, const std::string& Name,
                           const std::vector<uint8_t>& Bytes) {
  std::string Path = Folder / Name;
  std::ofstream(Path, std::ios::binary)
      .write(reinterpret_cast<const char*>(Bytes.data()), std::streamsize(Bytes.size()));
  return Path;
}

struct SameReportCase {
  const char* Name;
  const char* Arguments;
  int Exit;
};

TEST(PublishImage, GivesTheReportOfTheLinkedInDriver) {
  const SameReportCase Cases[] = {
      {"the bundled example", "", 0},
      {"with the MSR flag bits set", "--msr 0xE0000", 0},
      {"a failing install", "--fail InstallAcpiTable:1", 1},
      {"no area", "--fail AllocatePool:1", 0},
  };
  for (const SameReportCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    ToolRun LinkedIn = RunTool(Case.Arguments);
    ToolRun Built = RunTool(std::string(Case.Arguments) + " --image " + DriverImage);
    EXPECT_EQ(LinkedIn.Exit, Case.Exit) << LinkedIn.Output;
    EXPECT_EQ(Built.Exit, Case.Exit) << Built.Output;
    EXPECT_NE(Built.Output.find("ssdt-publish: " + DriverImage + ", loaded at 0x"),
              std::string::npos)
        << Built.Output;
    EXPECT_EQ(Comparable(Built.Output), Comparable(LinkedIn.Output));
  }
}

TEST(PublishImage, RefusesAnImageItCannotLoad) {
  std::vector<uint8_t> Image = efi_test::ReadFileBytes(DriverImage);
  ASSERT_GT(Image.size(), 0x100u);
  Image.resize(0x100); // inside the section table
  const testing_files::TemporaryFolder Folder("publish_image");
  std::string Path = WriteTemporary(Folder, "truncated.efi", Image);
  ToolRun Run = RunTool("--image " + Path);
  EXPECT_EQ(Run.Exit, 2);
  EXPECT_NE(Run.Output.find("ssdt-publish: " + Path + ": truncated image"), std::string::npos)
      << Run.Output;
}

TEST(PublishImage, FailsTheRunOfAnImageThatFaults) {
  // The fault probe entered at the function that executes an undefined instruction.
  std::vector<uint8_t> Image = efi_test::ReadFileBytes(FAULTPROBE_FILE);
  uint64_t Undefined = efi_test::SymbolRva(FAULTPROBE_MAP, "ExecuteUndefined");
  ASSERT_NE(Undefined, 0u);
  uint32_t Signature;
  std::memcpy(&Signature, Image.data() + host::pe::DosNewHeaderOffset, 4);
  uint64_t Entry = Signature + host::pe::PeSignatureSize + host::pe::CoffHeaderSize +
                   host::pe::OptAddressOfEntryPoint;
  uint32_t Rva = static_cast<uint32_t>(Undefined);
  std::memcpy(Image.data() + Entry, &Rva, 4);
  const testing_files::TemporaryFolder Folder("publish_image");
  std::string Path = WriteTemporary(Folder, "faulting.efi", Image);
  ToolRun Run = RunTool("--image " + Path);
  EXPECT_EQ(Run.Exit, 1);
  EXPECT_NE(Run.Output.find("result: the image's entry point did not return: the image faulted: "
                            "SIGILL at image offset 0x"),
            std::string::npos)
      << Run.Output;
}

} // namespace
