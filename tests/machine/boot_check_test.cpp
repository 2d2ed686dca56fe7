// boot check on the fixture machine: a table of variable folders, each with its exact findings;
// --fix plans as exact step lists; and a failure injected at each step of a fix, which leaves
// no order or BootNext naming an entry that the fix removed.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/bootvar/boot_entries.h"
#include "host/bootvar/change_plan.h"
#include "host/bootvar/variable_store.h"
#include "host/machine/boot_check.h"
#include "host/machine/boot_fix.h"
#include "host/pathtext/path_text.h"
#include "host/support/text_encoding.h"
#include "machine/fixture_machine.h"
#include "testing/firmware_test.h"
#include "testing/load_option_writer.h"
#include "testing/machine_tree.h"
#include "testing/test_files.h"

namespace {

using machine_tree::MachineTree;
using namespace fixture_machine;
using testing_writer::Bytes;

// Checks boot entries against a fixture machine and compares findings and repair plans as lines of
// text. Tables describe variable folders in memory; the fixture writes them to temporary folders,
// runs the check there, and hands the result to the planner. The last test also carries plans out
// on disk, with a failure injected at a different step in each round. The machine trees are shared
// by the whole suite, while each case gets a variable folder of its own.
struct Variable {
  Bytes Data;
  // Non-volatile, boot service and runtime access (1 + 2 + 4). Cases that need other attributes
  // give them explicitly, such as 6 for the volatile BootCurrent.
  uint32_t Attributes = 7;
};
using Folder = std::map<std::string, Variable>;

Bytes PathBytes(const std::string& Text) {
  // The local variable hides the type name Bytes from here on, which is why the return below
  // spells out testing_writer::Bytes.
  host::Result<std::vector<uint8_t>> Bytes = host::PathTextToBytes(host::Utf8ToUcs2(Text).Value());
  EXPECT_TRUE(Bytes.Ok()) << Text;
  return Bytes.Ok() ? *Bytes : testing_writer::Bytes();
}

// Data is the entry's optional data. It counts in the comparison for duplicates: the same path
// with other data is a variant and brings no finding.
Variable Entry(const std::u16string& Label, const std::string& Path, const Bytes& Data = {}) {
  return {testing_writer::WriteLoadOption(1, Label, {PathBytes(Path)}, Data)};
}

// Builds the contents of an order, BootNext or BootCurrent, two little-endian bytes for each
// number: {1, 7} becomes 01 00 07 00.
Variable Numbers(std::vector<uint16_t> Values) {
  Bytes Out;
  for (uint16_t Value : Values) {
    testing_writer::AppendLittleEndian(&Out, Value, 2);
  }
  return {Out};
}

const std::string Shim = Hd(1, NvmeGuid) + "/\\EFI\\debian\\shimx64.efi";
// On the same partition as Shim, but this loader does not exist in the machine tree, so it brings
// a missing loader and not a missing partition.
const std::string OldGrub = Hd(1, NvmeGuid) + "/\\EFI\\old\\grubx64.efi";
const std::string Stick = Hd(1, UsbGuid) + "/\\EFI\\BOOT\\BOOTX64.EFI";
// Names a device without a partition or a loader file, so an entry with this path gives neither of
// those findings.
const std::string Sata = "PciRoot(0x0)/Pci(0x1F,0x2)";

struct Case {
  const char* Name;
  Folder Variables;
  // Compared as a whole list, so the order of the findings matters as well as their text.
  std::vector<std::string> Findings; // "level kind variable: message"
  bool Unreadable = false;           // on the machine whose one disk cannot be read
};

// Built inside a test: path texts need the firmware's pool.
std::vector<Case> Cases() {
  // Byte positions in the messages count from the start of the variable file. The broken Boot0002
  // has 4 bytes of file attributes and 6 of data, so its description would start at 10, which is
  // 0xA. Attributes 6 lack the non-volatile bit and are reported for an entry, but not for
  // BootCurrent in the clean case.
  return {
      {"clean: every entry in the order, its partition and loader here",
       {{"Boot0001", Entry(u"debian", Shim)},
        {"Boot0002", Entry(u"SATA", Sata)},
        {"BootOrder", Numbers({1, 2})},
        {"BootCurrent", {Numbers({1}).Data, 6}}},
       {}},
      {"a partition gone and a loader missing",
       {{"Boot0001", Entry(u"debian", Shim)},
        {"Boot0003", Entry(u"old disk", Gone + "/\\EFI\\x.efi")},
        {"Boot0004", Entry(u"old grub", OldGrub)},
        {"BootOrder", Numbers({1, 3, 4})}},
       {"warning partition-missing Boot0003: its partition " + Gone + " is not on this machine",
        "warning loader-missing Boot0004: its loader \\EFI\\old\\grubx64.efi is missing from "
        "/dev/nvme0n1p1, mounted on /boot/efi"}},
      {"duplicates and a label twice",
       {{"Boot0001", Entry(u"debian", Shim)},
        {"Boot0002", Entry(u"debian", Shim)},
        {"Boot0003", Entry(u"debian", Stick)},
        {"Boot0004", Entry(u"debian again", Shim)},
        {"Boot0005", Entry(u"debian", Shim, testing_writer::Ucs2(u"quiet"))},
        {"BootOrder", Numbers({2, 1, 3, 4, 5})}},
       // Listed in BootOrder's order: Boot0002 comes first. Boot0005 is a variant of Boot0002
       // (other optional data), not a duplicate.
       {"warning duplicate Boot0001: the same path and optional data as Boot0002",
        "note same-label Boot0003: labelled \"debian\" as Boot0002 is, with another path",
        "warning duplicate Boot0004: the same path and optional data as Boot0002"}},
      {"orders and BootNext naming what is not there",
       {{"Boot0001", Entry(u"debian", Shim)},
        {"Boot0002", Entry(u"SATA", Sata)},
        {"BootOrder", Numbers({1, 7, 1})},
        {"BootNext", Numbers({9})},
        {"Driver0001", Entry(u"driver", Sata)},
        {"DriverOrder", Numbers({1, 2})}},
       {"warning next-names-missing BootNext: names Boot0009, which is not there",
        "warning order-repeats BootOrder: names Boot0001 2 times",
        "warning order-names-missing BootOrder: names Boot0007, which is not there",
        "warning order-names-missing DriverOrder: names Driver0002, which is not there",
        "note not-in-order Boot0002: no BootOrder names it"}},
      {"names, data and attributes",
       {{"Boot0001", {Entry(u"debian", Shim).Data, 6}},
        {"Boot0002", {Bytes{1, 0, 0, 0, 4, 0}}},
        {"Boot000d", Entry(u"lower", Sata)},
        {"Boot000D_BbsIndex", {Bytes{0, 0}}},
        {"BootOrder", {Numbers({1, 2}).Data, 3}},
        {"BootOptionSupport", {Bytes{1, 0, 0, 0}}},
        {"PlatformLang", {Bytes{'e', 'n', 0}}}},
       // BootOrder's NV+BS without RT is enough; BootOptionSupport and PlatformLang are no
       // entries' names.
       {"warning attributes Boot0001: attributes 0x6 lack NV (non-volatile): it is gone after a "
        "restart",
        "warning does-not-decode Boot0002: byte 0xA: Description has no terminating 0 character",
        "warning name Boot000D_BbsIndex: not an entry's name (Boot and four upper-case hexadecimal "
        "digits): something after its number; the boot manager does not read it as an entry; boot "
        "delete --name Boot000D_BbsIndex removes it",
        "warning name Boot000d: not an entry's name (Boot and four upper-case hexadecimal digits): "
        "lower-case hexadecimal digits; the boot manager does not read it as an entry; boot delete "
        "--name Boot000d removes it"}},
      {"a disk that cannot be read",
       {{"Boot0001", Entry(u"elsewhere", Gone)}, {"BootOrder", Numbers({1})}},
       {"note not-resolved Boot0001: not resolved: " + Gone +
        " is on none of the disks read, and 1 could not be read (ROOT/dev/sda: cannot open: No "
        "such file or directory)"},
       true},
  };
}

// Building the machine trees once is enough because the tests change variable folders and not the
// trees. Each test gets its own folders through MakeFolder.
class BootCheckTest : public FirmwareTest {
protected:
  static void SetUpTestSuite() {
    Tree = std::make_unique<MachineTree>();
    // An empty text means the machine was built. It is kept so that SetUp can skip every test with
    // the reason.
    Failure = BuildMachine(*Tree);
    // A machine whose one disk has no device node to read.
    Unreadable = std::make_unique<MachineTree>();
    Unreadable->BlockDevice("/sys/devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/"
                            "0:0:0:0/block/sda",
                            8, 0);
    Unreadable->BlockDevice("/sys/devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/"
                            "0:0:0:0/block/sda/sda1",
                            8, 1);
    // The partition number that sysfs gives for a partition. It lets sda1 be recognised as
    // partition 1 even though the disk itself cannot be read.
    Unreadable->Write("/sys/devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/"
                      "block/sda/sda1/partition",
                      "1\n");
  }
  static void TearDownTestSuite() {
    // Released here because static members would otherwise live until the program exits.
    Tree.reset();
    Unreadable.reset();
  }
  void SetUp() override {
    if (!Failure.empty()) {
      GTEST_SKIP() << "no fixture machine: " << Failure;
    }
  }
  void TearDown() override {
    // Releases the temporary folders before the base class takes down its part. Paths returned by
    // MakeFolder must not be used after this.
    Made.clear();
    FirmwareTest::TearDown();
  }

  std::string MakeFolder(const Folder& Variables) {
    // Made owns the folder object and the caller gets just the path. A local object would end with
    // this function, before the check could read the files.
    Made.push_back(std::make_unique<testing_files::TemporaryFolder>("boot_check"));
    const std::string Dir = Made.back()->Path();
    for (const auto& [Name, Value] : Variables) {
      Bytes File = testing_writer::WriteVariableFile(Value.Attributes, Value.Data);
      // The stream is a temporary that is closed at the end of this statement, so the file is
      // complete before a check reads it.
      std::ofstream(Dir + "/" + Name + "-" + Guid, std::ios::binary)
          << std::string(File.begin(), File.end());
    }
    return Dir;
  }

  // A failed check marks the test as failed and returns an empty result, so the remaining cases of
  // a table still run.
  machine::BootCheck Check(const std::string& Dir, bool OnUnreadable = false) {
    host::Result<machine::BootCheck> Checked = machine::CheckBootEntries(
        machine::MachineRoot((OnUnreadable ? Unreadable : Tree)->Root()), Dir);
    EXPECT_TRUE(Checked.Ok()) << (Checked.Ok() ? "" : Checked.Message());
    return Checked.Ok() ? std::move(*Checked) : machine::BootCheck();
  }

  // "level kind variable: message", the fixture root written ROOT.
  static std::vector<std::string> Lines(const machine::BootCheck& Check, const std::string& Root) {
    std::vector<std::string> Found;
    for (const machine::BootFinding& Finding : Check.Findings) {
      // The level is derived from the finding's kind and not stored in the finding, so the lines
      // test that mapping as well.
      std::string Line = std::string(machine::FindingLevelName(machine::LevelOf(Finding.Kind))) +
                         " " + machine::FindingKindName(Finding.Kind) + " " + Finding.Variable +
                         ": " + Finding.Message;
      for (size_t At; (At = Line.find(Root)) != std::string::npos;) {
        Line.replace(At, Root.size(), "ROOT");
      }
      Found.push_back(Line);
    }
    return Found;
  }

  // The summary of a written order is its new list of numbers, and that of a deletion is its
  // reason, so one comparison covers action, name and effect.
  static std::vector<std::string> Steps(const host::ChangePlan& Plan) {
    std::vector<std::string> Found;
    for (const host::ChangeStep& Step : Plan.Steps) {
      Found.push_back((Step.What == host::ChangeStep::Action::Write ? "write " : "delete ") +
                      Step.Name + " (" + Step.Summary + ")");
    }
    return Found;
  }

  static std::unique_ptr<MachineTree> Tree;
  static std::unique_ptr<MachineTree> Unreadable;
  // Empty while all is well; otherwise it says why the machine could not be built.
  static std::string Failure;
  std::vector<std::unique_ptr<testing_files::TemporaryFolder>> Made;
};
std::unique_ptr<MachineTree> BootCheckTest::Tree;
std::unique_ptr<MachineTree> BootCheckTest::Unreadable;
std::string BootCheckTest::Failure;

TEST_F(BootCheckTest, EachFolderHasItsExactFindings) {
  for (const Case& C : Cases()) {
    SCOPED_TRACE(C.Name);
    machine::BootCheck Checked = Check(MakeFolder(C.Variables), C.Unreadable);
    // The unreadable machine's root is replaced in every case. The expected lines of the other
    // cases contain no fixture root, so the replacement makes no difference there.
    EXPECT_EQ(Lines(Checked, Unreadable->Root().string()), C.Findings);
    // Taken from the expected lines: rfind with position 0 matches only at the start of a line. A
    // case with nothing but notes, such as the unreadable disk, must therefore not count as
    // warned.
    const bool Warned = std::any_of(C.Findings.begin(), C.Findings.end(), [](const std::string& F) {
      return F.rfind("warning", 0) == 0;
    });
    EXPECT_EQ(machine::HasWarning(Checked), Warned);
  }
}

struct FixCase {
  const char* Name;
  Folder Variables;
  bool RemoveStale;
  std::vector<std::string> Steps;
  // What the planner says when it keeps an entry or has nothing to do. An empty Steps list with a
  // note differs from a plan that says nothing.
  std::vector<std::string> Notes;
};

std::vector<FixCase> FixCases() {
  // Boot0003's partition is gone, while Boot0004 has lost only its loader. The cases show that
  // --remove-stale removes the first and keeps the second.
  const Folder Stale = {{"Boot0001", Entry(u"debian", Shim)},
                        {"Boot0003", Entry(u"old disk", Gone)},
                        {"Boot0004", Entry(u"old grub", OldGrub)},
                        {"BootOrder", Numbers({1, 3, 4})}};
  Folder Current = {{"Boot0001", Entry(u"debian", Shim)},
                    {"Boot0002", Entry(u"debian", Shim)},
                    {"Boot0003", Entry(u"stick", Stick)},
                    {"BootOrder", Numbers({2, 1, 3})}};
  // The copy has to be made before BootCurrent is added on the next line; the two folders must
  // differ in that variable alone.
  Folder NotCurrent = Current;
  Current["BootCurrent"] = {Numbers({1}).Data, 6};
  Folder StaleCurrent = Stale;
  StaleCurrent["BootCurrent"] = {Numbers({3}).Data, 6};
  // With the order 2, 1, 3 and identical entries 1 and 2, the first one named stays, giving
  // 0002,0003. When BootCurrent is 1, entry 1 stays instead and moves into the first place, giving
  // 0001,0003. In the first case 1, 7, 1, 2 loses the absent 7 and the second 1.
  return {
      {"dead references: BootNext first, then each order",
       {{"Boot0001", Entry(u"debian", Shim)},
        {"Boot0002", Entry(u"SATA", Sata)},
        {"BootOrder", Numbers({1, 7, 1, 2})},
        {"BootNext", Numbers({9})},
        {"Driver0001", Entry(u"driver", Sata)},
        {"DriverOrder", Numbers({1, 2})}},
       false,
       {"delete BootNext (it names Boot0009, which is not there)", "write BootOrder (0001,0002)",
        "write DriverOrder (0001)"},
       {}},
      {"a stale entry stays without --remove-stale; a missing loader always does",
       Stale,
       false,
       {},
       {"nothing plainly dead to remove"}},
      {"--remove-stale: out of the order, then deleted",
       Stale,
       true,
       {"write BootOrder (0001,0004)", "delete Boot0003 (its partition is not on this machine)"},
       {}},
      {"--remove-stale keeps BootCurrent's entry",
       StaleCurrent,
       true,
       {},
       {"Boot0003's partition is gone, but BootCurrent or BootNext names it: kept",
        "nothing plainly dead to remove"}},
      {"an identical entry: the first in the order stays",
       NotCurrent,
       false,
       {"write BootOrder (0002,0003)", "delete Boot0001 (the same as Boot0002)"},
       {}},
      {"an identical entry: BootCurrent's stays and takes the other's place",
       Current,
       false,
       {"write BootOrder (0001,0003)", "delete Boot0002 (the same as Boot0001)"},
       {}},
      {"the last entry of an order goes: the order is deleted",
       {{"Boot0003", Entry(u"old disk", Gone)}, {"BootOrder", Numbers({3})}},
       true,
       {"delete BootOrder (it would be empty)",
        "delete Boot0003 (its partition is not on this machine)"},
       {}},
  };
}

TEST_F(BootCheckTest, FixPlansAreExactStepLists) {
  for (const FixCase& C : FixCases()) {
    SCOPED_TRACE(C.Name);
    // Only the plan is made here; nothing in the folder changes. The check always runs on the
    // readable machine.
    host::Result<host::ChangePlan> Plan =
        machine::PlanBootFix(Check(MakeFolder(C.Variables)), machine::FixChoice{C.RemoveStale});
    ASSERT_TRUE(Plan.Ok()) << Plan.Message();
    EXPECT_EQ(Steps(*Plan), C.Steps);
    EXPECT_EQ(Plan->Notes, C.Notes);
  }
}

TEST_F(BootCheckTest, AFixOverAnOrderThatDoesNotDecodeIsRefused) {
  // The order is 3 bytes long, one number and a half. The message says byte 0x6 because 4 bytes of
  // attributes and the 2 of the first number come before the odd byte.
  machine::BootCheck Checked =
      Check(MakeFolder({{"Boot0001", Entry(u"old disk", Gone)}, {"BootOrder", {Bytes{1, 0, 2}}}}));
  host::Result<host::ChangePlan> Plan = machine::PlanBootFix(Checked, machine::FixChoice{true});
  // Boot0001 is stale and removal was asked for, but the order that might name it cannot be read.
  // The whole fix is refused, and no partial plan is made.
  ASSERT_FALSE(Plan.Ok());
  EXPECT_EQ(Plan.Message(), "BootOrder: byte 0x6: odd size 3: the last byte is half an option "
                            "number; nothing fixed: boot order NUMBERS (or --delete) rewrites it");
}

// Every number an order or BootNext names after a fix stopped at any step names an entry, or
// named none before the fix began.
TEST_F(BootCheckTest, AFailureAtEachStepLeavesNoOrderNamingARemovedEntry) {
  // Combines the problems in one folder. From 2, 7, 3, 1, 4, 4 the absent 7, the stale 3, the
  // duplicate 1 and the second 4 go, leaving 0002,0004. From the driver order 2, 1, 5 only 0002
  // stays.
  const Folder Busy = {
      {"Boot0001", Entry(u"debian", Shim)},       {"Boot0002", Entry(u"debian", Shim)},
      {"Boot0003", Entry(u"old disk", Gone)},     {"Boot0004", Entry(u"stick", Stick)},
      {"BootOrder", Numbers({2, 7, 3, 1, 4, 4})}, {"BootNext", Numbers({8})},
      {"Driver0001", Entry(u"driver", Sata)},     {"Driver0002", Entry(u"driver", Sata)},
      {"DriverOrder", Numbers({2, 1, 5})}};
  // Collects the references to absent entries. The text holds both the variable and the number it
  // names, so the same number newly missing from another order would count as a new problem.
  auto Dangling = [](const machine::BootCheck& Checked) {
    std::set<std::string> Named;
    for (const machine::BootFinding& Finding : Checked.Findings) {
      if (Finding.Kind == machine::FindingKind::OrderNamesMissing ||
          Finding.Kind == machine::FindingKind::NextNamesMissing) {
        Named.insert(Finding.Variable + " " + Finding.Message);
      }
    }
    return Named;
  };
  // BootNext and both orders come before the deletions. Stopping between steps can then leave an
  // entry that no order names, but not an order naming an entry the fix removed.
  const std::vector<std::string> Expected = {
      "delete BootNext (it names Boot0008, which is not there)",
      "write BootOrder (0002,0004)",
      "write DriverOrder (0002)",
      "delete Boot0001 (the same as Boot0002)",
      "delete Boot0003 (its partition is not on this machine)",
      "delete Driver0001 (the same as Driver0002)"};
  // Goes one past the last step: in round 7 the failure is set for a change that never comes, so
  // the whole plan runs.
  for (size_t Failing = 1; Failing <= Expected.size() + 1; ++Failing) {
    SCOPED_TRACE("failing step " + std::to_string(Failing));
    // A new folder for every round, because the round before has already changed its own.
    const std::string Dir = MakeFolder(Busy);
    const machine::BootCheck Before = Check(Dir);
    host::Result<host::ChangePlan> Plan = machine::PlanBootFix(Before, machine::FixChoice{true});
    ASSERT_TRUE(Plan.Ok()) << Plan.Message();
    ASSERT_EQ(Steps(*Plan), Expected);
    host::VariableStore Store(Dir);
    // Changes are counted from 1. With 5, for example, the three references are repaired and
    // Boot0001 is deleted, then deleting Boot0003 fails and it stays, named by no order.
    Store.FailChange(Failing, ENOSPC);
    host::ChangeResult Result = host::CarryOutPlan(&Store, *Plan, false);
    // Done counts the completed steps, so the failed one is not included and nothing may run after
    // it.
    EXPECT_EQ(Result.Done, Failing - 1);
    EXPECT_EQ(Result.Failure.has_value(), Failing <= Expected.size());
    const std::set<std::string> Was = Dangling(Before);
    // Reads the folder again from disk. References that were already broken may remain if their
    // repair was not reached; a new one fails the test.
    for (const std::string& Named : Dangling(Check(Dir))) {
      EXPECT_EQ(Was.count(Named), 1u) << Named << ": named by no order before the fix";
    }
    if (Failing > Expected.size()) {
      // Not even a note may remain: every entry that is left is named by an order, and its
      // partition and loader are found.
      EXPECT_EQ(Lines(Check(Dir), ""), std::vector<std::string>()) << "all done: nothing left";
    }
  }
}

} // namespace
