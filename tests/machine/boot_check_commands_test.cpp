// devpath boot check, boot check --fix, boot delete --name and locate BOOTNUM as a user runs
// them on the fixture machine: the exact lines, the JSON, the exit statuses, and the folder
// after each change.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "machine/fixture_machine.h"
#include "testing/load_option_writer.h"
#include "testing/program_run.h"
#include "testing/test_files.h"

namespace {

using namespace fixture_machine;
using testing_run::ShellQuote;
using testing_writer::Bytes;

// The bytes of a path text, as devpath bytes writes them.
Bytes PathBytes(const std::string& Text) {
  // Path texts contain parentheses and backslashes, which the shell would interpret without
  // ShellQuote. The program prints hexadecimal digits, and Hex turns them back into bytes.
  testing_run::ProgramRun Run = testing_run::RunProgram(DEVPATH, "bytes " + ShellQuote(Text));
  EXPECT_EQ(Run.Exit, 0) << Run.Errors;
  return testing_writer::Hex(Run.Output);
}

// The variable folder holds one example of each problem the tests expect: Boot0001 and Boot0002
// are identical, Boot0003 is on a partition that is gone, Boot000d_BbsIndex is no entry's name,
// and BootOrder names an absent Boot0007.
class BootCheckCommandsTest : public FixtureMachineTest<::testing::Test> {
protected:
  void SetUp() override {
    FixtureMachineTest::SetUp();
    // A skip in the base SetUp only returns from that function, so this one must check for it
    // before using the machine.
    if (IsSkipped()) {
      return;
    }
    const Bytes Shim = PathBytes(Hd(1, NvmeGuid) + "/\\EFI\\debian\\shimx64.efi");
    const Bytes Old = PathBytes(Gone + "/\\EFI\\old\\grubx64.efi");
    Put("Boot0001", testing_writer::WriteLoadOption(1, u"debian", {Shim}, {}));
    Put("Boot0002", testing_writer::WriteLoadOption(1, u"debian", {Shim}, {}));
    Put("Boot0003", testing_writer::WriteLoadOption(1, u"old", {Old}, {}));
    Put("Boot000d_BbsIndex", {0, 0});
    // Option numbers are 16-bit little-endian, so these bytes are 1, 7, 2, 3.
    Put("BootOrder", {1, 0, 7, 0, 2, 0, 3, 0});
    Put("BootCurrent", {2, 0});
  }
  // Writes a variable as the efivarfs file system shows it: a file called name-GUID, with the
  // attributes in front of the data. Attributes 7 are non-volatile, boot service and runtime
  // access (1 + 2 + 4).
  void Put(const std::string& Name, const Bytes& Data) const {
    Bytes File = testing_writer::WriteVariableFile(7, Data);
    std::ofstream(Dir + "/" + Name + "-" + Guid, std::ios::binary)
        << std::string(File.begin(), File.end());
  }
  std::set<std::string> Names() const {
    std::set<std::string> Found;
    for (const auto& Item : std::filesystem::directory_iterator(Dir)) {
      std::string Name = Item.path().filename().string();
      // Cuts off the GUID and the dash before it, which leaves the name that was given to Put.
      Found.insert(Name.substr(0, Name.size() - Guid.size() - 1));
    }
    return Found;
  }
  testing_run::ProgramRun Run(const std::string& Arguments) const {
    return testing_run::RunProgram(DEVPATH, Arguments + " --dir " + ShellQuote(Dir));
  }
  // Starts with a space so that it can be appended to a command. It is not part of Run because
  // boot delete is called without it.
  std::string Root() const { return " --root " + ShellQuote(Tree->Root().string()); }

  // Must stay declared before Dir: members are initialized in declaration order, and Dir takes its
  // value from Folder.
  testing_files::TemporaryFolder Folder{"boot_check_commands"};
  const std::string Dir = Folder.Path();
};

// Shared by the plain check and the dry run, which both print the findings first. Boot0002 is the
// one called a duplicate because BootOrder names Boot0001 earlier.
const std::string Findings =
    "warning: BootOrder: names Boot0007, which is not there\n"
    "warning: Boot0002: the same path and optional data as Boot0001\n"
    "warning: Boot0003: its partition " +
    Gone +
    " is not on this machine\n"
    "warning: Boot000d_BbsIndex: not an entry's name (Boot and four upper-case hexadecimal "
    "digits): lower-case hexadecimal digits; the boot manager does not read it as an entry; boot "
    "delete --name Boot000d_BbsIndex removes it\n";

TEST_F(BootCheckCommandsTest, CheckPrintsEachFindingAndExitsOneOnAWarning) {
  testing_run::ProgramRun Checked = Run("boot check" + Root());
  EXPECT_EQ(Checked.Exit, 1) << Checked.Errors;
  EXPECT_EQ(Checked.Output, Findings + "4 warnings, 0 notes in " + Dir + "\n");

  testing_run::ProgramRun Json = Run("boot check --json" + Root());
  EXPECT_EQ(Json.Exit, 1);
  const nlohmann::json Document = nlohmann::json::parse(Json.Output);
  ASSERT_EQ(Document["findings"].size(), 4u);
  // The findings keep the order of the text output, so index 2 is Boot0003.
  EXPECT_EQ(Document["findings"][2],
            nlohmann::json({{"level", "warning"},
                            {"kind", "partition-missing"},
                            {"variable", "Boot0003"},
                            {"message", "its partition " + Gone + " is not on this machine"}}));
  EXPECT_EQ(Document["warnings"], 4);

  testing_run::ProgramRun Misused = Run("boot check --dry-run" + Root());
  // Wrong usage exits with 2, which keeps it apart from the 1 that means warnings were found.
  EXPECT_EQ(Misused.Exit, 2);
  EXPECT_EQ(Misused.Errors,
            "devpath: --dry-run is a choice of --fix: boot check changes nothing\n");
}

TEST_F(BootCheckCommandsTest, FixPlansPrintsAndRemovesOnlyWhatIsDead) {
  const std::set<std::string> Before = Names();
  // BootCurrent names Boot0002: it stays, and takes Boot0001's place in BootOrder.
  testing_run::ProgramRun Planned = Run("boot check --fix --remove-stale --dry-run" + Root());
  EXPECT_EQ(Planned.Exit, 0) << Planned.Errors;
  // From the order 1, 7, 2, 3 the absent 7 and the stale 3 drop out, and 1 and 2 merge into 2. One
  // number is left, stored as the bytes 02 00.
  EXPECT_EQ(Planned.Output, Findings +
                                "would write BootOrder (attributes 0x7, 2 bytes): 0002\n"
                                "  0200\n"
                                "would delete Boot0001 (the same as Boot0002)\n"
                                "would delete Boot0003 (its partition is not on this machine)\n"
                                "--dry-run: nothing changed in " +
                                Dir + "\n");
  EXPECT_EQ(Names(), Before);

  testing_run::ProgramRun Fixed = Run("boot check --fix" + Root());
  // Without --remove-stale Boot0003 stays, and the misnamed variable is not touched by --fix
  // either; the next command removes it by name.
  EXPECT_EQ(Fixed.Exit, 0) << Fixed.Errors;
  EXPECT_EQ(Names(), (std::set<std::string>{"Boot0002", "Boot0003", "Boot000d_BbsIndex",
                                            "BootCurrent", "BootOrder"}));

  testing_run::ProgramRun Deleted = Run("boot delete --name Boot000d_BbsIndex");
  EXPECT_EQ(Deleted.Exit, 0) << Deleted.Errors;
  EXPECT_EQ(Deleted.Output,
            "deleted Boot000d_BbsIndex (not an entry's name (Boot and four upper-case hexadecimal "
            "digits): lower-case hexadecimal digits)\n");
  // A name of no entry is never deleted through --name.
  testing_run::ProgramRun Refused = Run("boot delete --name BootCurrent");
  EXPECT_EQ(Refused.Exit, 2);
  EXPECT_NE(Refused.Errors.find("not a name like an entry's"), std::string::npos);

  // After the fix and the delete, the stale entry is the only finding left, and one warning is
  // enough for exit status 1.
  testing_run::ProgramRun Stale = Run("boot check" + Root());
  EXPECT_EQ(Stale.Exit, 1);
  EXPECT_EQ(Stale.Output, "warning: Boot0003: its partition " + Gone +
                              " is not on this machine\n1 warning, 0 notes in " + Dir + "\n");
}

TEST_F(BootCheckCommandsTest, LocateTakesAnEntryNumber) {
  // Both a short number and the padded form used below are accepted; "2" means Boot0002.
  testing_run::ProgramRun Located = Run("locate 2" + Root());
  EXPECT_EQ(Located.Exit, 0) << Located.Errors;
  EXPECT_EQ(Located.Output, "/dev/nvme0n1p1 (partition 1 of /dev/nvme0n1)\n"
                            "  mounted on /boot/efi\n"
                            "  file: /boot/efi/EFI/debian/shimx64.efi (exists)\n");
  testing_run::ProgramRun Elsewhere = Run("locate 0003" + Root());
  EXPECT_EQ(Elsewhere.Exit, 1);
  EXPECT_EQ(Elsewhere.Errors, "devpath: " + Gone + " is not on this machine\n");
  // An absent entry and an absent partition both exit with 1, so the message has to tell them
  // apart.
  testing_run::ProgramRun Missing = Run("locate 9" + Root());
  EXPECT_EQ(Missing.Exit, 1);
  EXPECT_EQ(Missing.Errors, "devpath: Boot0009: no such entry in " + Dir + "\n");
}

} // namespace
