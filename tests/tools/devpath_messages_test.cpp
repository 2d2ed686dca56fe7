// devpath's answers where a user went wrong or gave odd input: each names what was given and
// why it cannot be taken, and the same fault gets the same words.
#include <gtest/gtest.h>

#include <string>

#include "boot_folder_fixture.h"
#include "testing/program_run.h"

namespace {

using namespace boot_change_testing;
using testing_run::ShellQuote;

TEST_F(BootChangeTest, MessagesNameWhatWasGivenAndWhy) {
  std::string Dir = MakeFolder(
      {{"Boot0000", Entry(u"A")}, {"Boot0001", Entry(u"B")}, {"BootOrder", Le16({0, 1})}});
  struct Case {
    const char* Name;
    std::string Arguments;
    std::string Input;
    int Exit;
    std::string Said;    // in standard output and error together
    std::string NotSaid; // empty: no check
  } Cases[] = {
      // Two ways of changing the order at once: the two are named.
      {"order with numbers and --remove-dups", "boot order --remove-dups 0000,0001,0000", "", 2,
       "boot order takes one of NUMBERS, --remove-dups and --delete; it was given NUMBERS and "
       "--remove-dups",
       "needs"},
      {"next with a number and --delete", "boot next 1 --delete", "", 2,
       "boot next takes NUMBER or --delete, not both", ""},
      // A word that is no command: named, with the commands there are.
      {"unknown command", "bogus", "", 2,
       "bogus: not a devpath command; the commands are text, bytes, check, boot",
       "A subcommand is required"},
      // export's own help, not the listing's it would inherit.
      {"export help", "boot export --help", "", 0, "to one JSON file", "Shows BootNext"},
      // Nothing and white space alone are the same fault.
      {"empty standard input", "text", "", 1,
       "standard input: byte 0x0: no device path: the input is empty or holds white space alone",
       ""},
      {"white space on standard input", "text", "  \n\t\n", 1,
       "standard input: byte 0x0: no device path: the input is empty or holds white space alone",
       ""},
      // An end node with bytes past its header: the warning names no text the output lacks.
      {"long end node", "text 7FFF0600AABB", "", 0,
       "node 1: the end-of-path node is 6 bytes long, not 4", "Path(0x7F"},
  };
  for (const Case& Row : Cases) {
    SCOPED_TRACE(Row.Name);
    testing_run::RunOptions Options;
    Options.Input = Row.Input;
    std::string Arguments = Row.Arguments;
    if (Arguments.rfind("boot ", 0) == 0 && Arguments.find("--help") == std::string::npos) {
      Arguments += " --dir " + ShellQuote(Dir);
    }
    testing_run::ProgramRun Run = testing_run::RunProgram(DEVPATH, Arguments, Options);
    std::string All = Run.Output + Run.Errors;
    EXPECT_EQ(Run.Exit, Row.Exit) << All;
    EXPECT_NE(All.find(Row.Said), std::string::npos) << All;
    if (!Row.NotSaid.empty()) {
      EXPECT_EQ(All.find(Row.NotSaid), std::string::npos) << All;
    }
  }
}

} // namespace
