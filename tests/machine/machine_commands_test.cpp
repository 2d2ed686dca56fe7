// devpath device and devpath locate as a user runs them, on the fixture machine: the texts,
// the JSON with each value's source, and the exit statuses (0 found, 1 refused, not on this
// machine or bad data, 2 bad usage).
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "machine/fixture_machine.h"
#include "testing/program_run.h"

namespace {

using namespace fixture_machine;
using testing_run::ShellQuote;

// Output must equal standard output exactly, so an empty Output in a failing row also demands that
// nothing was printed there. ErrorsHold is only searched for, and an empty one is found in
// whatever standard error holds.
struct Case {
  const char* Name;
  std::string Arguments; // after the command, --root added
  int Exit;
  std::string Output;     // standard output, exactly; or
  std::string ErrorsHold; // a part of standard error
};

// One fixture machine for both tests: sfdisk makes its disks.
class MachineCommandsTest : public FixtureMachineTest<::testing::Test> {};

TEST_F(MachineCommandsTest, TextsAndExitStatuses) {
  // Follows from the fixture tree: root port 00:1d.0 gives Pci(0x1D,0x0), the controller 02:00.0
  // behind it Pci(0x0,0x0), and the nsid and eui files give the two values of NVMe().
  const std::string Nvme = "PciRoot(0x0)/Pci(0x1D,0x0)/Pci(0x0,0x0)/"
                           "NVMe(0x1,00-25-38-5B-71-B0-4E-1D)/" +
                           Hd(1, NvmeGuid);
  // The leading space matters, because this text is appended straight after the arguments of each
  // row.
  const std::string Root = " --root " + ShellQuote(Tree->Root().string());
  // The locate row asks for bootx64.efi while the tree stores BOOTX64.EFI, so the expected text
  // shows that the stored name is printed. Paths are quoted because the shell would otherwise act
  // on their parentheses and backslashes.
  const Case Cases[] = {
      {"short form of a file", "device /boot/efi/EFI/debian/shimx64.efi", 0,
       Hd(1, NvmeGuid) + "/\\EFI\\debian\\shimx64.efi\n", ""},
      {"full form of a partition", "device --full /dev/nvme0n1p1", 0, Nvme + "\n", ""},
      {"a loop device has no full form", "device --full /dev/loop3p1", 1, "",
       "loop3 is a loop device"},
      {"nothing of that name", "device /dev/sdz9", 1, "", "no block device"},
      {"--uri for a disk", "device --uri http://x/ /dev/sda1", 2, "",
       "--ipv6 and --uri are for a network interface"},
      {"no object", "device", 2, "", "object is required"},
      {"a full path located", "locate " + ShellQuote(Nvme + "/\\EFI\\Boot\\bootx64.efi"), 0,
       "/dev/nvme0n1p1 (partition 1 of /dev/nvme0n1)\n"
       "  PCI function: 0000:02:00.0 (the path's nodes above HD() are this machine's)\n"
       "  mounted on /boot/efi\n"
       "  file: /boot/efi/EFI/Boot/BOOTX64.EFI (exists)\n",
       ""},
      {"an entry of another machine",
       "locate 'HD(1,GPT,99999999-8888-4777-8666-555555555555,0x800,0x1000)'", 1, "",
       "is not on this machine"},
      {"a text that does not parse", "locate 'HD(1,GPT'", 1, "", "character"},
  };
  for (const Case& C : Cases) {
    // Names the row in a failure. The checks below are EXPECT, so one failing row does not keep
    // the later ones from running.
    SCOPED_TRACE(C.Name);
    testing_run::ProgramRun Run = testing_run::RunProgram(DEVPATH, C.Arguments + Root);
    EXPECT_EQ(Run.Exit, C.Exit) << Run.Output << Run.Errors;
    EXPECT_EQ(Run.Output, C.Output);
    EXPECT_NE(Run.Errors.find(C.ErrorsHold), std::string::npos) << Run.Errors;
  }
}

// Uses the second partition of the MBR disk: its start of 4096 sectors is 0x1000 and its size of
// 2048 is 0x800, the order in which HD() gives them.
TEST_F(MachineCommandsTest, JsonNamesEveryNodeAndWhereItsValuesCameFrom) {
  const std::string Root = " --root " + ShellQuote(Tree->Root().string());
  testing_run::ProgramRun Run =
      testing_run::RunProgram(DEVPATH, "device --json --full /dev/sdb2" + Root);
  // Fatal, since parse() throws on output that is not JSON.
  ASSERT_EQ(Run.Exit, 0) << Run.Errors;
  const nlohmann::json Document = nlohmann::json::parse(Run.Output);
  EXPECT_EQ(Document["kind"], "partition");
  EXPECT_EQ(Document["form"], "full");
  EXPECT_EQ(Document["short"], "HD(2,MBR,0x1234ABCD,0x1000,0x800)");
  const nlohmann::json& Nodes = Document["path"]["nodes"];
  // Root, PCI function, SATA and HD() nodes. Fatal, because indexing a const JSON array past its
  // end is undefined.
  ASSERT_EQ(Nodes.size(), 4u);
  EXPECT_EQ(Nodes[2]["text"], "Sata(0x1,0xFFFF,0x0)");
  // In order: type 03, subtype 12, length 0A00 (10, low byte first), port 0100, multiplier port
  // FFFF, LUN 0000. The port is 1 because port_no holds 2 and counts from 1.
  EXPECT_EQ(Nodes[2]["bytes"], "03120A000100FFFF0000") << "port 1, no multiplier, LUN 0";
  EXPECT_EQ(Nodes[2]["values"][0]["source"],
            "/sys/devices/pci0000:00/0000:00:17.0/ata2/ata_port/ata2/port_no (2, counted from 1)");
  EXPECT_EQ(Nodes[3]["values"][2]["source"], "MBR of /dev/sdb: disk signature at byte 0x1B8");

  // The file is asked for in capitals and must come back in its stored case. The mount table
  // writes the space of the mount point as \040, which the result must show decoded.
  testing_run::ProgramRun Located =
      testing_run::RunProgram(DEVPATH, "locate --json 'HD(1,GPT," + std::string(UsbGuid) +
                                           ",0x800,0x1000)/\\EFI\\BOOT\\BOOTX64.EFI'" + Root);
  ASSERT_EQ(Located.Exit, 0) << Located.Errors;
  const nlohmann::json Found = nlohmann::json::parse(Located.Output);
  EXPECT_EQ(Found["found"], "yes");
  EXPECT_EQ(Found["matches"][0]["partition"], "/dev/sdd1");
  EXPECT_EQ(Found["matches"][0]["mountPoint"], "/media/my stick");
  EXPECT_EQ(Found["matches"][0]["file"], "/media/my stick/EFI/Boot/bootx64.efi");
  EXPECT_EQ(Found["matches"][0]["fileExists"], true);
}

} // namespace
