// ./dev example as a user runs it, over stand-ins for cmake, dpkg-query and the built tool: a
// build that succeeds stays quiet and the tool gets the arguments; a build that fails shows its
// output and stops.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "testing/program_run.h"
#include "testing/test_files.h"

namespace {

namespace fs = std::filesystem;
using testing_run::ShellQuote;

void WriteScript(const fs::path& Path, const std::string& Body) {
  fs::create_directories(Path.parent_path());
  std::ofstream(Path) << "#!/bin/sh\n" << Body;
  fs::permissions(Path, fs::perms::owner_all, fs::perm_options::add);
}

class DevExampleTest : public ::testing::Test {
protected:
  void SetUp() override {
    const char* Source = std::getenv("PROCSSDT_SOURCE_DIR");
    ASSERT_NE(Source, nullptr) << "ctest sets PROCSSDT_SOURCE_DIR";
    Folder = std::make_unique<testing_files::TemporaryFolder>("dev");
    Root = Folder->Path();
    // A copy of the script: it works in its own folder, which here holds no real build.
    fs::copy_file(fs::path(Source) / "dev", Root / "dev");
    // cmake fails the step FAKE_CMAKE_FAIL names ("configure" or "build"), after some output.
    WriteScript(Root / "bin/cmake", "step=configure\n"
                                    "[ \"$1\" = --build ] && step=build\n"
                                    "echo \"cmake $step output\"\n"
                                    "if [ \"$FAKE_CMAKE_FAIL\" = \"$step\" ]; then\n"
                                    "  echo \"FAILED: the $step step\" >&2; exit 3\n"
                                    "fi\n");
    WriteScript(Root / "bin/dpkg-query", "printf 'install ok installed'\n");
    WriteScript(Root / "build/tools/publish/ssdt-publish", "echo \"ssdt-publish ran: $*\"\n");
  }
  void TearDown() override { Folder.reset(); }

  testing_run::ProgramRun RunDev(const std::string& Failing, const std::string& Arguments) {
    testing_run::RunOptions Merged;
    Merged.MergeErrors = true;
    std::string Program = "FAKE_CMAKE_FAIL=" + Failing +
                          " PATH=" + ShellQuote((Root / "bin").string()) + ":\"$PATH\" " +
                          ShellQuote((Root / "dev").string());
    return testing_run::RunProgram(Program, Arguments, Merged);
  }

  std::unique_ptr<testing_files::TemporaryFolder> Folder;
  fs::path Root;
};

TEST_F(DevExampleTest, ShowsTheBuildOnlyWhenItFails) {
  const struct Case {
    const char* Name;
    const char* Failing; // the cmake step that fails, or ""
    int Exit;
    std::vector<std::string> Shows;
    std::vector<std::string> Hides;
  } Cases[] = {
      {"a build that succeeds is quiet",
       "",
       0,
       {"ssdt-publish ran: --cpu intel --msr 0xE0000\n"},
       {"cmake configure output", "cmake build output", "dev:"}},
      // A failed configure: its output, then where the log is; the tool does not run.
      {"configure fails",
       "configure",
       1,
       {"cmake configure output", "FAILED: the configure step",
        "dev: building ssdt-publish failed (exit 3); the output above is also in "
        "build/dev-example-build.log"},
       {"cmake build output", "ssdt-publish ran"}},
      {"the build fails",
       "build",
       1,
       {"cmake configure output", "cmake build output", "FAILED: the build step",
        "dev: building ssdt-publish failed (exit 3)"},
       {"ssdt-publish ran"}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    testing_run::ProgramRun Run = RunDev(C.Failing, "example --cpu intel --msr 0xE0000");
    EXPECT_EQ(Run.Exit, C.Exit) << Run.Output;
    for (const std::string& Shown : C.Shows) {
      EXPECT_NE(Run.Output.find(Shown), std::string::npos) << "missing: " << Shown << "\n"
                                                           << Run.Output;
    }
    for (const std::string& Hidden : C.Hides) {
      EXPECT_EQ(Run.Output.find(Hidden), std::string::npos) << "unexpected: " << Hidden << "\n"
                                                            << Run.Output;
    }
    // The log holds the build's output whether it failed or not.
    std::ifstream Log(Root / "build/dev-example-build.log");
    std::string Logged((std::istreambuf_iterator<char>(Log)), std::istreambuf_iterator<char>());
    EXPECT_NE(Logged.find("cmake configure output"), std::string::npos) << Logged;
  }
}

} // namespace
