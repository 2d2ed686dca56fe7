// "-" as a file argument of devpath: standard output for -o and export, standard input for
// import and --data-file, never a file named "-".
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "boot_folder_fixture.h"
#include "testing/program_run.h"

namespace {

using namespace boot_change_testing;
using testing_run::ShellQuote;

// Runs devpath as a child process in an empty working folder and checks where its bytes go. The
// steps build on each other: the document exported from the first boot folder becomes the standard
// input of the import, which must leave an empty folder with the same contents. Usage errors come
// last.
TEST_F(BootChangeTest, ADashIsStandardOutputOrInputNeverAFile) {
  std::string Dir = MakeFolder({{"Boot0001", Entry(u"A")}, {"BootOrder", Le16({1})}});
  std::string Work = MakeFolder({});
  auto Run = [&](const std::string& Arguments, const std::string& Input = "") {
    testing_run::RunOptions Options;
    Options.WorkDir = Work;
    Options.Input = Input;
    testing_run::ProgramRun Done = testing_run::RunProgram(DEVPATH, Arguments, Options);
    // Checked after each run, because a tool that took the dash as a name would create the file in
    // its working folder.
    EXPECT_FALSE(std::filesystem::exists(Work + "/-")) << Arguments;
    return Done;
  };

  testing_run::ProgramRun Bytes = Run("bytes 'PciRoot(0x0)' -o -");
  EXPECT_EQ(Bytes.Exit, 0) << Bytes.Errors;
  // The explicit length 16 is needed because the bytes hold zeros: without it the string would end
  // after three. It is a 12-byte node (0x0C) and a 4-byte end node.
  EXPECT_EQ(Bytes.Output, std::string("\x02\x01\x0C\x00\xD0\x41\x03\x0A\x00\x00\x00\x00"
                                      "\x7F\xFF\x04\x00",
                                      16));
  EXPECT_NE(Bytes.Errors.find("to standard output"), std::string::npos) << Bytes.Errors;

  testing_run::ProgramRun Made =
      Run("boot make --raw --description L --path 'PciRoot(0x0)' --data-file - -o -", "xyz");
  EXPECT_EQ(Made.Exit, 0) << Made.Errors;
  // Optional data ends a load option, so the piped bytes are the last three.
  EXPECT_EQ(Made.Output.substr(Made.Output.size() - 3), "xyz");

  testing_run::ProgramRun Exported = Run("boot export - --dir " + ShellQuote(Dir));
  EXPECT_EQ(Exported.Exit, 0) << Exported.Errors;
  // With exceptions off, bad JSON gives a discarded value, which the next line turns into a
  // readable failure.
  json Document = json::parse(Exported.Output, nullptr, false);
  ASSERT_FALSE(Document.is_discarded()) << Exported.Output;
  EXPECT_EQ(Document["format"], "devpath boot export");
  EXPECT_NE(Exported.Errors.find("to standard output"), std::string::npos) << Exported.Errors;

  std::string Other = MakeFolder({});
  testing_run::ProgramRun Imported =
      Run("boot import - --dir " + ShellQuote(Other), Exported.Output);
  EXPECT_EQ(Imported.Exit, 0) << Imported.Errors;
  EXPECT_NE(Imported.Output.find("difference between standard input"), std::string::npos)
      << Imported.Output;
  EXPECT_EQ(Contents(Other), Contents(Dir));

  // Two documents on standard output: refused as bad usage.
  for (const char* Both : {"bytes 'PciRoot(0x0)' -o - --json", "boot export - --json --dir ."}) {
    SCOPED_TRACE(Both);
    EXPECT_EQ(Run(Both).Exit, 2);
  }
}

} // namespace
