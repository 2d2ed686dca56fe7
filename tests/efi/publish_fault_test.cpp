// ssdt-publish --image and run on images that fault or never return: a fault anywhere, in the
// image or in the substitute it called with what it passed, and a hang end in the report's
// result line and exit status 1, never in the tool's own death; a sweep of mutated driver
// images all end in exit status 0, 1 or 2.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "driver/ssdt_table.h"
#include "efi/image_files.h"
#include "host/pe/pe_headers.h"
#include "host/volume/driver_sections.h"
#include "host/volume/volume_writer.h"
#include "testing/program_run.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using testing_run::ShellQuote;

using efi_test::WriteBytes;

const std::string Tool = SSDT_PUBLISH;

testing_run::ProgramRun RunTool(const std::string& Arguments) {
  testing_run::RunOptions Merged;
  Merged.MergeErrors = true;
  return testing_run::RunProgram(Tool, Arguments, Merged);
}

// The fault probe with Code written over the bytes at its entry point.
Bytes ProbeEntering(const Bytes& Code) {
  Bytes Image = efi_test::ReadFileBytes(FAULTPROBE_FILE);
  auto Headers = host::ReadPeHeaders(Image);
  EXPECT_TRUE(Headers) << Headers.Message();
  if (!Headers) {
    return {};
  }
  for (const host::PeSection& Section : Headers->Sections) {
    uint64_t Into = uint64_t(Headers->EntryPoint) - Section.VirtualAddress;
    if (Headers->EntryPoint >= Section.VirtualAddress &&
        Into + Code.size() <= Section.RawDataSize) {
      std::memcpy(Image.data() + Section.RawDataOffset + Into, Code.data(), Code.size());
      return Image;
    }
  }
  ADD_FAILURE() << "no section holds the entry point";
  return {};
}

// xor eax, eax; jmp rax: to address 0, outside the image.
const Bytes JumpToZero = {0x31, 0xC0, 0xFF, 0xE0};
// AllocatePool(EfiBootServicesData, 0x40, (void**)1): the substitute writes the block's address
// through the pointer it was given.
const Bytes AllocateThroughAWildPointer = {
    0x48, 0x83, 0xEC, 0x28,             // sub rsp, 0x28
    0x48, 0x8B, 0x42, 0x60,             // mov rax, [rdx + 0x60]: BootServices
    0xB9, 0x04, 0x00, 0x00, 0x00,       // mov ecx, EfiBootServicesData
    0xBA, 0x40, 0x00, 0x00, 0x00,       // mov edx, 0x40
    0x41, 0xB8, 0x01, 0x00, 0x00, 0x00, // mov r8d, 1
    0xFF, 0x50, 0x40,                   // call [rax + 0x40]: AllocatePool
    0x48, 0x83, 0xC4, 0x28,             // add rsp, 0x28
    0xC3,                               // ret
};
// jmp $: never returns.
const Bytes Spin = {0xEB, 0xFE};

constexpr char NoRecord[] = "; the process that ran it ended there, with no record of the run\n";

struct FaultCase {
  const char* Name;
  const Bytes& Code;
  const char* More;   // more options
  std::string Result; // a regular expression for the result line, after "result: "
};

TEST(PublishFault, AnImageThatFaultsOrHangsEndsInTheResultLine) {
  testing_files::TemporaryFolder Scratch("fault_plain");
  const fs::path& Folder = Scratch.Path();
  const FaultCase Cases[] = {
      {"a jump to address 0", JumpToZero, "",
       "the image's entry point did not return: the image faulted: SIGSEGV at "
       "0x0000000000000000, outside the image, address 0x0000000000000000" +
           std::string(NoRecord)},
      {"a wild pointer passed to AllocatePool", AllocateThroughAWildPointer, "",
       "the image's entry point did not return: the image faulted: SIGSEGV at 0x[0-9A-F]{16}, "
       "outside the image, address 0x0000000000000001" +
           std::string(NoRecord)},
      {"an entry point that never returns", Spin, " --timeout 1",
       "the image did not return within 1 s \\(--timeout\\); its process was killed\n"},
  };
  for (const FaultCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    fs::path Image = Folder / "probe.efi";
    WriteBytes(Image, ProbeEntering(Case.Code));
    fs::path Table = Folder / "table.bin";
    auto Run =
        RunTool("--image " + ShellQuote(Image) + Case.More + " --table-out " + ShellQuote(Table));
    EXPECT_EQ(Run.Exit, 1) << Run.Output;
    // What ran, then the result; the table is not written.
    EXPECT_TRUE(std::regex_match(
        Run.Output,
        std::regex("ssdt-publish: " + std::regex_replace(Image.string(), std::regex("[.]"), "[.]") +
                   ", loaded at 0x[0-9A-F]{16} on this machine against the host firmware "
                   "substitute\n\nresult: " +
                   Case.Result +
                   "ssdt-publish: .*table.bin not written: the run ended without a "
                   "record\n")))
        << Run.Output;
    EXPECT_FALSE(fs::exists(Table));

    // As JSON: the same result, and no status.
    testing_run::ProgramRun Json =
        testing_run::RunProgram(Tool, "--json --image " + ShellQuote(Image) + Case.More);
    EXPECT_EQ(Json.Exit, 1) << Json.Errors;
    const nlohmann::json Document = nlohmann::json::parse(Json.Output, nullptr, false);
    ASSERT_TRUE(Document.is_object()) << Json.Output;
    EXPECT_TRUE(std::regex_match(Document.value("result", "") + "\n", std::regex(Case.Result)))
        << Document.dump();
    EXPECT_TRUE(Document["status"].is_null());
  }
}

TEST(PublishFault, ADispatchedDriverThatFaultsEndsInTheResultLine) {
  testing_files::TemporaryFolder Scratch("fault_run");
  const fs::path& Folder = Scratch.Path();
  host::VolumeLayout Volume;
  host::FileLayout Driver;
  Driver.Name = {0xD0000000, 0, 0, {}};
  Driver.Type = host::EFI_FV_FILETYPE_DRIVER;
  Driver.Sections = {host::Pe32Section(ProbeEntering(JumpToZero)),
                     host::UserInterfaceSection(u"Probe")};
  host::FileLayout Table;
  Table.Name = SsdtFileGuid;
  Table.Sections = {host::SectionLayout::Raw(efi_test::ReadFileBytes(EXAMPLE_AML))};
  Volume.Files = {Driver, Table};
  auto Built = host::BuildVolumeImage(Volume);
  ASSERT_TRUE(Built) << Built.Message();
  WriteBytes(Folder / "probe.fv", Built.Value());

  auto Run = RunTool("run " + ShellQuote(Folder / "probe.fv"));
  EXPECT_EQ(Run.Exit, 1) << Run.Output;
  EXPECT_EQ(Run.Output, "ssdt-publish: the volumes' driver files on this machine against the "
                        "host firmware substitute\n\nresult: a driver's entry point did not "
                        "return: D0000000-0000-0000-0000-000000000000 \"Probe\" (run 1): the "
                        "image faulted: SIGSEGV at 0x0000000000000000, outside the image, address "
                        "0x0000000000000000" +
                            std::string(NoRecord));
}

// Single bytes of the driver's code changed, from a fixed seed: whatever the image then does,
// the run ends with a status the help names, and a fault or a hang in the result line.
TEST(PublishFault, MutatedDriverImagesAllEndInAStatus) {
  testing_files::TemporaryFolder Scratch("fault_sweep");
  const fs::path& Folder = Scratch.Path();
  const Bytes Original = efi_test::ReadFileBytes(PROCESSORSSDTDXE_FILE);
  auto Headers = host::ReadPeHeaders(Original);
  ASSERT_TRUE(Headers) << Headers.Message();
  const host::PeSection& Text = Headers->Sections.front();
  ASSERT_EQ(Text.Name, ".text");
  std::mt19937 Random(25);
  int Ends[3] = {};
  int Faults = 0;
  for (int Index = 0; Index < 300; ++Index) {
    uint64_t Offset = Text.RawDataOffset + Random() % Text.RawDataSize;
    uint8_t Value = uint8_t(Original[Offset] ^ (1 + Random() % 255));
    SCOPED_TRACE("offset " + std::to_string(Offset) + " value " + std::to_string(Value));
    Bytes Image = Original;
    Image[Offset] = Value;
    WriteBytes(Folder / "mutated.efi", Image);
    auto Run = RunTool("--image " + ShellQuote(Folder / "mutated.efi") + " --timeout 2");
    ASSERT_TRUE(Run.Exit == 0 || Run.Exit == 1 || Run.Exit == 2) << Run.Exit << "\n" << Run.Output;
    ++Ends[Run.Exit];
    if (Run.Exit != 2) {
      EXPECT_NE(Run.Output.find("\nresult: "), std::string::npos) << Run.Output;
    }
    if (Run.Output.find("the image faulted") != std::string::npos) {
      ++Faults;
      EXPECT_TRUE(std::regex_search(Run.Output,
                                    std::regex("\nresult: [^\n]*the image faulted: SIG[A-Z]+ ")))
          << Run.Output;
    }
  }
  std::printf("300 mutations: %d exit 0, %d exit 1, %d exit 2; %d faulted\n", Ends[0], Ends[1],
              Ends[2], Faults);
}

} // namespace
