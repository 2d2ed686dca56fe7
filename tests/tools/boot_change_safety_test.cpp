// The safety of devpath's boot changes: a failure injected at every step of each change of
// several steps leaves no order or BootNext naming a missing entry and says what was done;
// --dry-run prints the plan and leaves every file byte-identical; the program as a user runs it.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "boot_folder_fixture.h"
#include "testing/program_run.h"
#include "tools/devpath/boot_change_commands.h"

namespace {

using namespace boot_change_testing;
using nlohmann::json;
using testing_writer::Bytes;
using testing_writer::Ucs2;

// One change to be run in several ways: the caller passes the ChangeOptions, so the same row
// serves for an injected failure and for a dry run. Steps is the exact length of the plan on the
// folder Before, and must follow if either the folder or the plan changes.
struct MultiStep {
  const char* Name;
  Folder Before;
  size_t Steps;
  std::function<int(const devpath::ChangeOptions&, const std::string& Dir)> Run;
};

// Boot0002 is named by both BootNext and BootOrder, so deleting it takes three steps. Driver0001
// and its order let the driver commands run on the same folder.
const Folder Busy = {{"Boot0001", Entry(u"A")},        {"Boot0002", Entry(u"B")},
                     {"BootOrder", Le16({1, 2})},      {"BootNext", Le16({2})},
                     {"Driver0001", Entry(u"D", Pci)}, {"DriverOrder", Le16({1})}};

std::vector<MultiStep> MultiStepChanges() {
  return {
      {"create", Busy, 2,
       [](const devpath::ChangeOptions& Change, const std::string&) {
         // Numbers 1 and 2 are taken but 0 is free, so this plans Boot0000 and then BootOrder.
         devpath::BootCreateOptions Options;
         Options.Change = Change;
         Options.Path = SataText;
         Options.Label = "New";
         return devpath::RunBootCreate(Options);
       }},
      {"create --driver", Busy, 2,
       [](const devpath::ChangeOptions& Change, const std::string&) {
         devpath::BootCreateOptions Options;
         Options.Change = Change;
         Options.Path = SataText;
         Options.Label = "New";
         // The same two steps on the other set of variables: Driver0000, then DriverOrder.
         Options.Driver = true;
         return devpath::RunBootCreate(Options);
       }},
      {"delete named by BootNext and BootOrder", Busy, 3,
       [](const devpath::ChangeOptions& Change, const std::string&) {
         devpath::BootDeleteOptions Options;
         Options.Change = Change;
         Options.Number = "2";
         return devpath::RunBootDelete(Options);
       }},
      {"delete of the last entry",
       {{"Boot0001", Entry(u"A")}, {"BootOrder", Le16({1})}},
       2,
       [](const devpath::ChangeOptions& Change, const std::string&) {
         // No number is left for the order, so both steps are deletes: BootOrder, then the entry.
         devpath::BootDeleteOptions Options;
         Options.Change = Change;
         Options.Number = "1";
         return devpath::RunBootDelete(Options);
       }},
      {"import of new entries, order, BootNext and Timeout",
       {{"Boot0001", Entry(u"A")}, {"BootOrder", Le16({1})}},
       5,
       [](const devpath::ChangeOptions& Change, const std::string& Dir) {
         // The file is put beside the folder, not in it, so it is not among the variables when the
         // folder is compared.
         std::string File = Dir + ".json";
         auto Variable = [](const std::string& Name, const Bytes& Data) {
           return json{{"name", Name}, {"attributes", 7}, {"hex", HexOf(Data)}};
         };
         // BootNext and BootOrder are listed before the entries they name. Writing in the file's
         // order and failing at step 2 would leave BootNext naming a Boot0003 that is not there,
         // so the import has to write the entries first. The temporary stream closes at the end of
         // this statement, before the import reads the file.
         std::ofstream(File)
             << json{{"format", "devpath boot export"},
                     {"version", 1},
                     {"variables",
                      {Variable("BootNext", Le16({3})), Variable("BootOrder", Le16({3, 4, 1})),
                       Variable("Timeout", Le16({9})), Variable("Boot0004", Entry(u"Four")),
                       Variable("Boot0003", Entry(u"Three"))}}}
                    .dump();
         // The exit code is held so that the file is removed whether the import succeeded or
         // failed.
         int Exit = devpath::RunBootImport({Change, File});
         std::filesystem::remove(File);
         return Exit;
       }},
  };
}

// Runs each change once for every step it has, failing at that step, and once more with the
// failure set past the end. That last run must succeed, which shows that Steps is the true count
// and that no step went untested.
TEST_F(BootChangeTest, AFailureAtEachStepLeavesEveryNamedEntryInPlace) {
  for (const MultiStep& Change : MultiStepChanges()) {
    for (size_t Step = 1; Step <= Change.Steps + 1; ++Step) {
      SCOPED_TRACE(std::string(Change.Name) + ", failing step " + std::to_string(Step));
      std::string Dir = MakeFolder(Change.Before);
      // Qualified because the loop variable Change hides the fixture's function of that name.
      devpath::ChangeOptions Options = BootChangeTest::Change(Dir);
      // Steps are counted from 1, so step N is plan[N - 1] and N - 1 steps are done before it.
      Options.FailAt = Step;
      Options.FailErrno = ENOSPC;
      auto [Exit, Out] = RunJson([&] { return Change.Run(Options, Dir); });
      // Checked before the assertions, so a broken folder is reported even if the output is wrong
      // as well.
      ExpectConsistent(Dir);
      // The plan is given in full even when the change stops partway.
      ASSERT_EQ(Out["plan"].size(), Change.Steps) << Out.dump(2);
      if (Step > Change.Steps) {
        // Past the last step nothing fails: the plan has exactly Steps steps.
        EXPECT_EQ(Exit, 0) << Out.dump(2);
        EXPECT_EQ(Out["done"], Change.Steps);
        continue;
      }
      EXPECT_EQ(Exit, 2);
      EXPECT_EQ(Out["done"], Step - 1);
      EXPECT_EQ(Out["error"]["step"], Step);
      EXPECT_EQ(Out["error"]["doneSteps"].size(), Step - 1);
      // The failed step counts as not done: with 3 steps and a failure at step 2, one is done and
      // two are not.
      EXPECT_EQ(Out["error"]["notDoneSteps"].size(), Change.Steps - Step + 1);
      // The system's text for the injected ENOSPC must reach the user.
      EXPECT_NE(Out["error"]["message"].get<std::string>().find("No space left on device"),
                std::string::npos)
          << Out.dump(2);
      // The step that failed changed nothing: its variable is as the steps before left it.
      const json& Failed = Out["plan"][Step - 1];
      Folder After = Contents(Dir);
      std::string Name = Failed["variable"];
      // A failed delete leaves the file, a failed overwrite leaves the old bytes, and a failed
      // first write leaves no file. Comparing with Before is enough because none of these plans
      // touches a variable twice.
      if (Failed["action"] == "delete") {
        EXPECT_EQ(After.count(Name), 1u);
      } else if (Change.Before.count(Name) != 0) {
        EXPECT_EQ(After[Name], Change.Before.at(Name));
      } else {
        EXPECT_EQ(After.count(Name), 0u);
      }
    }
  }
}

TEST_F(BootChangeTest, DryRunPrintsThePlanAndLeavesEveryFileAsItWas) {
  std::vector<MultiStep> Changes = MultiStepChanges();
  // Builds the one-step changes on the Busy folder; with the changes of several steps they put the
  // commands under the same dry-run check.
  auto Single = [](const char* Name, size_t Steps, auto Run) {
    return MultiStep{Name, Busy, Steps, Run};
  };
  Changes.push_back(
      Single("order", 1, [](const devpath::ChangeOptions& Change, const std::string&) {
        devpath::BootOrderOptions Options;
        Options.Change = Change;
        Options.Numbers = "2,1";
        return devpath::RunBootOrder(Options);
      }));
  Changes.push_back(
      Single("order --delete", 1, [](const devpath::ChangeOptions& Change, const std::string&) {
        devpath::BootOrderOptions Options;
        Options.Change = Change;
        Options.Delete = true;
        return devpath::RunBootOrder(Options);
      }));
  Changes.push_back(Single("next", 1, [](const devpath::ChangeOptions& Change, const std::string&) {
    // The fields are the change, the number and whether to delete.
    devpath::BootNumberOptions Options{Change, "1", false};
    return devpath::RunBootNext(Options);
  }));
  Changes.push_back(
      Single("next --delete", 1, [](const devpath::ChangeOptions& Change, const std::string&) {
        devpath::BootNumberOptions Options{Change, std::nullopt, true};
        return devpath::RunBootNext(Options);
      }));
  Changes.push_back(
      Single("timeout", 1, [](const devpath::ChangeOptions& Change, const std::string&) {
        devpath::BootNumberOptions Options{Change, "7", false};
        return devpath::RunBootTimeout(Options);
      }));
  Changes.push_back(Single("set", 1, [](const devpath::ChangeOptions& Change, const std::string&) {
    devpath::BootSetOptions Options;
    Options.Change = Change;
    Options.Number = "1";
    Options.Inactive = true;
    return devpath::RunBootSet(Options);
  }));
  for (const MultiStep& Change : Changes) {
    SCOPED_TRACE(Change.Name);
    std::string Dir = MakeFolder(Change.Before);
    auto Before = Raw(Dir);
    // The second argument asks for a dry run. Qualified because the loop variable hides the
    // fixture's function.
    auto [Exit, Out] = RunJson([&] { return Change.Run(BootChangeTest::Change(Dir, true), Dir); });
    EXPECT_EQ(Exit, 0) << Out.dump(2);
    EXPECT_EQ(Out["dryRun"], true);
    // The plan has the same length as in a real run, while "done" stays 0.
    EXPECT_EQ(Out["plan"].size(), Change.Steps);
    EXPECT_EQ(Out["done"], 0);
    EXPECT_EQ(Raw(Dir), Before);
  }
}

// The program as a user runs it: text for a person, the same plan under --dry-run.
TEST_F(BootChangeTest, TheProgramCreatesOrdersAndDeletes) {
  // The commands run one after another on one folder, and each relies on what the one before it
  // left.
  std::string Dir = MakeFolder({{"Boot0000", Entry(u"Old")}, {"BootOrder", Le16({0})}});
  std::string At = " --dir " + testing_run::ShellQuote(Dir);
  auto Run = [&](const std::string& Arguments) {
    return testing_run::RunProgram(DEVPATH, "boot " + Arguments + At);
  };
  testing_run::ProgramRun Planned =
      Run("create --label Shell --path 'PciRoot(0)/Pci(31,2)' --dry-run");
  EXPECT_EQ(Planned.Exit, 0) << Planned.Errors;
  // The 40 bytes are 4 for attributes, 2 for the path length, 12 for "Shell" with its terminator
  // and 22 for the path (12 + 6 + the 4-byte end node). The path is given in decimal and printed
  // in hexadecimal: 31 becomes 0x1F.
  EXPECT_EQ(Planned.Output,
            "would write Boot0001 (attributes 0x7, 40 bytes): * Shell\tPciRoot(0x0)/Pci(0x1F,0x2)\n"
            "  " +
                HexOf(Entry(u"Shell")) +
                "\n"
                "would write BootOrder (attributes 0x7, 4 bytes): 0001,0000\n"
                "  01000000\n"
                "--dry-run: nothing changed in " +
                Dir + "\n");
  // The same command without --dry-run still gets Boot0001, which shows that the dry run took no
  // number.
  testing_run::ProgramRun Created = Run("create --label Shell --path 'PciRoot(0)/Pci(31,2)'");
  EXPECT_EQ(Created.Exit, 0) << Created.Errors;
  EXPECT_EQ(Created.Output,
            "wrote Boot0001 (attributes 0x7, 40 bytes): * Shell\tPciRoot(0x0)/Pci(0x1F,0x2)\n"
            "wrote BootOrder (attributes 0x7, 4 bytes): 0001,0000\n");
  testing_run::ProgramRun Ordered = Run("order 0,1");
  EXPECT_EQ(Ordered.Exit, 0) << Ordered.Errors;
  EXPECT_EQ(Ordered.Output, "wrote BootOrder (attributes 0x7, 4 bytes): 0000,0001\n");
  // Sets BootNext so that the delete below has all three of its steps to report.
  testing_run::ProgramRun Next = Run("next 1");
  EXPECT_EQ(Next.Output, "wrote BootNext (attributes 0x7, 2 bytes): 0001\n");
  testing_run::ProgramRun Deleted = Run("delete 1");
  EXPECT_EQ(Deleted.Exit, 0) << Deleted.Errors;
  EXPECT_EQ(Deleted.Output, "deleted BootNext (it names Boot0001)\n"
                            "wrote BootOrder (attributes 0x7, 2 bytes): 0000\n"
                            "deleted Boot0001\n");
  testing_run::ProgramRun Missing = Run("order 0,5");
  EXPECT_EQ(Missing.Exit, 2);
  EXPECT_EQ(Missing.Errors, "devpath: Boot0005: no such entry; BootOrder would name an entry "
                            "that is not there\n");
  // The delete took back what create and next had added, and the refused order wrote nothing, so
  // the folder is as it began.
  EXPECT_EQ(Contents(Dir), (Folder{{"Boot0000", Entry(u"Old")}, {"BootOrder", Le16({0})}}));
}

} // namespace
