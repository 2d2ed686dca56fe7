// Boot changes run side by side on one folder, as installers and package scripts run them: many
// devpath processes creating, deleting and reordering at once, after which every entry created
// is there once, every entry deleted is gone, and the orders name exactly the entries they
// should.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "boot_folder_fixture.h"
#include "host/bootvar/load_option.h"

// POSIX leaves this declaration to the program. Start passes it on so that each devpath process
// gets the test's own environment.
extern char** environ;

namespace {

using namespace boot_change_testing;

// Starts devpath with Arguments, its output thrown away; the process's id.
pid_t Start(const std::vector<std::string>& Arguments) {
  std::vector<char*> Argv;
  std::string Program = DEVPATH;
  Argv.push_back(Program.data());
  // posix_spawn wants char pointers it may not get from const strings, so the arguments are
  // copied. Argv points into Copy, which must not change or go away before the spawn.
  std::vector<std::string> Copy = Arguments;
  for (std::string& Argument : Copy) {
    Argv.push_back(Argument.data());
  }
  Argv.push_back(nullptr);
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  posix_spawn_file_actions_addopen(&Actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&Actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t Child = -1;
  // Returns at once, with the child running, which is what lets the changes overlap. Failure comes
  // back as the result, not in errno.
  int Failed = posix_spawn(&Child, Program.c_str(), &Actions, nullptr, Argv.data(), environ);
  posix_spawn_file_actions_destroy(&Actions);
  EXPECT_EQ(Failed, 0);
  return Failed == 0 ? Child : -1;
}

// Gives the exit status, or -1 for a process that never started or was ended by a signal, so
// comparing with 0 catches each case. The test for a negative id matters: waitpid with -1 would
// collect some other child.
int Wait(pid_t Child) {
  int Status = 0;
  if (Child < 0 || ::waitpid(Child, &Status, 0) != Child) {
    return -1;
  }
  return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

std::u16string Wide(const std::string& Ascii) {
  return std::u16string(Ascii.begin(), Ascii.end());
}

std::u16string LabelOf(const Bytes& Data) {
  return host::DecodeLoadOption(Data).Description;
}

// Starts 23 processes: 12 creates, 4 deletes, 4 driver creates and 3 runs of --remove-dups.
// Whatever their order, 8 - 4 + 12 = 16 Boot entries and 1 + 4 = 5 Driver entries must remain.
TEST_F(BootChangeTest, ChangesSideBySideLoseNoEntryAndNoOrderNumber) {
  // Eight entries, BootOrder naming 0007 twice; a Driver entry in DriverOrder.
  Folder Before = {{"BootOrder", Le16({0, 1, 2, 3, 4, 5, 6, 7, 7})},
                   {"Driver0000", Entry(u"D", Pci)},
                   {"DriverOrder", Le16({0})}};
  for (int Number = 0; Number < 8; ++Number) {
    Before["Boot000" + std::to_string(Number)] = Entry(u"Old" + Wide(std::to_string(Number)));
  }
  std::string Dir = MakeFolder(Before);
  constexpr int Creates = 12;
  constexpr int DriverCreates = 4;
  std::vector<pid_t> Children;
  auto Run = [&](std::vector<std::string> Arguments) {
    // Lets each process wait up to 60 seconds for its turn, as all of them want the same folder.
    Arguments.insert(Arguments.end(), {"--dir", Dir, "--wait", "60"});
    Children.push_back(Start(Arguments));
  };
  for (int Index = 0; Index < Creates; ++Index) {
    Run({"boot", "create", "--path", SataText, "--label", "New" + std::to_string(Index)});
    if (Index < 4) {
      // Numbers 0 to 3 are each deleted once and stay occupied until then, so a delete cannot hit
      // a new entry that reused the number.
      Run({"boot", "delete", std::to_string(Index)});
    }
    if (Index < DriverCreates) {
      Run({"boot", "create", "--driver", "--path", SataText, "--label",
           "Drv" + std::to_string(Index)});
    }
    if (Index % 4 == 0) {
      Run({"boot", "order", "--remove-dups"});
    }
  }
  for (pid_t Child : Children) {
    EXPECT_EQ(Wait(Child), 0);
  }

  Folder After = Contents(Dir);
  ExpectConsistent(Dir);
  // Labels are compared because the numbers the new entries get depend on timing. A multiset also
  // shows an entry created twice.
  std::multiset<std::u16string> BootLabels;
  std::multiset<std::u16string> DriverLabels;
  std::set<uint16_t> BootEntries;
  std::set<uint16_t> DriverEntries;
  for (const auto& [Name, Data] : After) {
    std::optional<host::LoadOptionName> Option = host::ParseLoadOptionName(Name);
    if (!Option) {
      continue;
    }
    bool Boot = Option->Kind == host::LoadOptionKind::Boot;
    (Boot ? BootLabels : DriverLabels).insert(LabelOf(Data));
    (Boot ? BootEntries : DriverEntries).insert(Option->Number);
  }
  std::multiset<std::u16string> WantBoot = {u"Old4", u"Old5", u"Old6", u"Old7"};
  for (int Index = 0; Index < Creates; ++Index) {
    WantBoot.insert(u"New" + Wide(std::to_string(Index)));
  }
  std::multiset<std::u16string> WantDriver = {u"D"};
  for (int Index = 0; Index < DriverCreates; ++Index) {
    WantDriver.insert(u"Drv" + Wide(std::to_string(Index)));
  }
  EXPECT_EQ(BootLabels, WantBoot);
  EXPECT_EQ(DriverLabels, WantDriver);
  // Each order names every entry of its kind once.
  std::vector<uint16_t> BootOrder = host::DecodeOptionOrder(After["BootOrder"]).Numbers;
  std::vector<uint16_t> DriverOrder = host::DecodeOptionOrder(After["DriverOrder"]).Numbers;
  std::sort(BootOrder.begin(), BootOrder.end());
  std::sort(DriverOrder.begin(), DriverOrder.end());
  // The set is sorted and free of repeats, so a number that is missing, left over or named twice,
  // as 0007 was at the start, makes the lists differ.
  EXPECT_EQ(BootOrder, std::vector<uint16_t>(BootEntries.begin(), BootEntries.end()));
  EXPECT_EQ(DriverOrder, std::vector<uint16_t>(DriverEntries.begin(), DriverEntries.end()));
  // Nothing but variables: no temporary left behind.
  EXPECT_EQ(After.size(), BootEntries.size() + DriverEntries.size() + 2);
}

} // namespace
