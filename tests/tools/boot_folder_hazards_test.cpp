// devpath boot as a user runs it on a folder holding what no variable folder should: symbolic
// links out of it and FIFOs by variables' names, and a lock another process keeps. Nothing is
// followed or waited on, and nothing is changed halfway.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "boot_folder_fixture.h"
#include "host/bootvar/folder_lock.h"
#include "testing/program_run.h"

namespace {

using namespace boot_change_testing;
using testing_run::ShellQuote;

testing_run::ProgramRun Devpath(const std::string& Arguments) {
  return testing_run::RunProgram(DEVPATH, Arguments);
}

// Every name in the folder, with the contents of the regular files (a FIFO is not opened).
std::map<std::string, std::string> Files(const std::string& Dir) {
  std::map<std::string, std::string> Found;
  for (const auto& Item : std::filesystem::directory_iterator(Dir)) {
    Found[Item.path().filename().string()] =
        Item.is_regular_file() && !Item.is_symlink() ? ReadFile(Item.path()) : "";
  }
  return Found;
}

class BootFolderHazardsTest : public BootChangeTest {
protected:
  // Boot0001 and Boot0002 in BootOrder, Boot0004 a link to a file outside holding an entry,
  // Boot0005 a FIFO.
  std::string MakeHazards() {
    std::string Dir = MakeFolder(
        {{"Boot0001", Entry(u"A")}, {"Boot0002", Entry(u"B")}, {"BootOrder", Le16({1, 2, 4})}});
    Outside = FileBeside("outside");
    Bytes File = testing_writer::WriteVariableFile(7, Entry(u"Secret"));
    std::ofstream(Outside, std::ios::binary) << std::string(File.begin(), File.end());
    std::filesystem::create_symlink(Outside, Dir + "/Boot0004-" + Guid);
    EXPECT_EQ(::mkfifo((Dir + "/Boot0005-" + Guid).c_str(), 0600), 0);
    return Dir;
  }
  std::string Outside;
};

TEST_F(BootFolderHazardsTest, TheListingNeitherFollowsALinkNorWaitsOnAFifo) {
  std::string Dir = MakeHazards();
  testing_run::ProgramRun Run = Devpath("boot --dir " + ShellQuote(Dir));
  EXPECT_EQ(Run.Exit, 1) << Run.Output << Run.Errors;
  EXPECT_NE(Run.Output.find("Boot0001* A"), std::string::npos) << Run.Output;
  EXPECT_EQ(Run.Output.find("Secret"), std::string::npos) << Run.Output;
  EXPECT_NE((Run.Output + Run.Errors).find("a symbolic link, not followed"), std::string::npos)
      << Run.Output << Run.Errors;
  EXPECT_NE((Run.Output + Run.Errors).find("not a regular file (a FIFO)"), std::string::npos)
      << Run.Output << Run.Errors;
}

TEST_F(BootFolderHazardsTest, ChangesTouchingALinkAreRefusedBeforeAnyStep) {
  struct Case {
    const char* Name;
    const char* Arguments;
    const char* Said;
  } Cases[] = {
      {"order naming the link", "order 4,1", "Boot0004-"},
      {"delete of the link", "delete 4", "Boot0004-"},
      {"next naming the link", "next 4", "Boot0004: no such entry"},
  };
  for (const Case& Row : Cases) {
    SCOPED_TRACE(Row.Name);
    std::string Dir = MakeHazards();
    auto Before = Files(Dir);
    testing_run::ProgramRun Run =
        Devpath("boot " + std::string(Row.Arguments) + " --dir " + ShellQuote(Dir));
    EXPECT_EQ(Run.Exit, 2) << Run.Output << Run.Errors;
    EXPECT_NE(Run.Errors.find(Row.Said), std::string::npos) << Run.Errors;
    EXPECT_EQ(Files(Dir), Before);
  }
  // BootOrder itself a link: create writes no entry.
  std::string Dir = MakeFolder({{"Boot0001", Entry(u"A")}});
  std::string Order = FileBeside("order");
  Bytes File = testing_writer::WriteVariableFile(7, Le16({1}));
  std::ofstream(Order, std::ios::binary) << std::string(File.begin(), File.end());
  std::filesystem::create_symlink(Order, Dir + "/BootOrder-" + Guid);
  testing_run::ProgramRun Run = Devpath("boot create --path " + ShellQuote(SataText) +
                                        " --label New --dir " + ShellQuote(Dir));
  EXPECT_EQ(Run.Exit, 2) << Run.Output << Run.Errors;
  EXPECT_NE(Run.Errors.find("symbolic link"), std::string::npos) << Run.Errors;
  EXPECT_FALSE(std::filesystem::exists(Dir + "/Boot0000-" + Guid));
  EXPECT_EQ(ReadFile(Order), std::string(File.begin(), File.end()));
}

TEST_F(BootFolderHazardsTest, ALockKeptByAnotherProcessIsNamedAfterTheWait) {
  std::string Dir = MakeFolder({{"Boot0001", Entry(u"A")}, {"BootOrder", Le16({1})}});
  host::Result<host::FolderLock> Held = host::FolderLock::Take(Dir, 0);
  ASSERT_TRUE(Held.Ok());
  auto Before = Raw(Dir);
  testing_run::ProgramRun Run = Devpath("boot create --path " + ShellQuote(SataText) +
                                        " --label New --wait 0 --dir " + ShellQuote(Dir));
  EXPECT_EQ(Run.Exit, 2) << Run.Output << Run.Errors;
  EXPECT_NE(Run.Errors.find(Dir + ": another process is changing this folder"), std::string::npos)
      << Run.Errors;
  EXPECT_EQ(Raw(Dir), Before);
}

} // namespace
