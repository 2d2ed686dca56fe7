// devpath boot --resolve, -v and --json on the fixture machine: where each entry points (the
// partition, the loader file and whether it is there), entries that name no disk said plainly,
// and, run as an unprivileged user, disks that cannot be read named per entry.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "machine/fixture_machine.h"
#include "testing/load_option_writer.h"
#include "testing/program_run.h"
#include "testing/test_files.h"

namespace {

using namespace fixture_machine;
using testing_run::ShellQuote;
using testing_writer::Bytes;

// Builds folders of boot variables, runs devpath boot on them with a machine tree as --root, and
// compares the listing as text or as JSON. MakeFolder takes numbers from the Entries table, has
// devpath encode their path texts, and writes the variables with a matching BootOrder. Two tests
// use the suite's shared tree; the last builds its own, because it changes permissions and deletes
// a disk image. The path strings come before the table, which copies them during start-up in order
// of definition.
const std::string Nvme =
    "PciRoot(0x0)/Pci(0x1D,0x0)/Pci(0x0,0x0)/NVMe(0x1,00-25-38-5B-71-B0-4E-1D)/";
// The compact form: the path starts at HD(), so the partition has to be found by its identifier
// alone.
const std::string Shim = Hd(1, NvmeGuid) + "/\\EFI\\debian\\shimx64.efi";
// The partition exists but the file does not, which must be told apart from a partition that is
// not there.
const std::string OldGrub = Hd(1, NvmeGuid) + "/\\EFI\\old\\grubx64.efi";
// Written in upper case on purpose of comparison: the expected location is /EFI/Boot/bootx64.efi,
// so the lookup has to ignore case and report the name as it is on disk.
const std::string Stick = Hd(1, UsbGuid) + "/\\EFI\\BOOT\\BOOTX64.EFI";
const std::string Network = "PciRoot(0x0)/Pci(0x1F,0x6)/MAC(3C970E123456,0x1)/"
                            "IPv4(0.0.0.0,0x0,DHCP,0.0.0.0,0.0.0.0,0.0.0.0)";
const std::string Shell = "Fv(7CB8BDC9-F8EB-4F34-AAEA-3EE4AF6516A1)/"
                          "FvFile(7C04A583-9E3E-4F1C-AD65-E05268D0B4D1)";
// A controller path that stops above any partition, so the listing can name no disk location for
// it.
const std::string Sata = "PciRoot(0x0)/Pci(0x1F,0x2)";
const std::string Vendor = "VenHw(0D51905B-B77E-452A-A2C0-ECA0CC8D514A)";

// The entries of the listing, by number: (label, path text).
const std::map<int, std::pair<std::u16string, std::string>> Entries = {
    {1, {u"debian", Shim}},      {2, {u"old grub", OldGrub}},
    {3, {u"old disk", Gone}},    {4, {u"network", Network}},
    {5, {u"UEFI Shell", Shell}}, {6, {u"full", Nvme + Hd(1, NvmeGuid)}},
    {7, {u"stick", Stick}},      {8, {u"vendor", Vendor}},
    {9, {u"SATA", Sata}},        {10, {u"virtio", Hd(1, VirtioGuid)}},
};

// The bytes of a path text, as devpath bytes writes them.
Bytes PathBytes(const std::string& Text) {
  // The encoding comes from the program under test, so a fault in its bytes command shows up in
  // these tests too.
  testing_run::ProgramRun Run = testing_run::RunProgram(DEVPATH, "bytes " + ShellQuote(Text));
  // EXPECT, because ASSERT cannot be used in a function that returns a value. After a failure the
  // function still goes on to parse the output.
  EXPECT_EQ(Run.Exit, 0) << Text << Run.Errors;
  return testing_writer::Hex(Run.Output);
}

// A variable folder holding Numbers of Entries and a BootOrder naming them; returns its path.
std::string MakeFolder(const std::string& Dir, const std::vector<int>& Numbers) {
  // Rows of one test reuse the same path, and variables left from an earlier row would mix with
  // the new ones.
  std::filesystem::remove_all(Dir);
  std::filesystem::create_directories(Dir);
  auto Put = [&](const std::string& Name, const Bytes& Data) {
    // 7 is the variable's attribute word, shown by the verbose listing as NV, BS, RT. It is
    // separate from the load option's own attributes.
    Bytes File = testing_writer::WriteVariableFile(7, Data);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before devpath runs.
    std::ofstream(Dir + "/" + Name + "-" + Guid, std::ios::binary)
        << std::string(File.begin(), File.end());
  };
  Bytes Order;
  for (int Number : Numbers) {
    // at() throws for a number that is not in the table, rather than adding an empty entry.
    const auto& [Label, Text] = Entries.at(Number);
    char Name[16];
    // The number is written as four upper-case hex digits: 10 gives Boot000A. With its terminator
    // the name takes 9 of the 16 bytes.
    std::snprintf(Name, sizeof Name, "Boot%04X", Number);
    // Attribute 1 marks the entry active, which the compact listing shows as "*". The last
    // argument is empty, so the verbose listing says "optional none".
    Put(Name, testing_writer::WriteLoadOption(1, Label, {PathBytes(Text)}, {}));
    // Two bytes, low byte first: 10 is stored as 0A 00. The order of Numbers becomes the boot
    // order.
    testing_writer::AppendLittleEndian(&Order, Number, 2);
  }
  Put("BootOrder", Order);
  return Dir;
}

class BootListingLocationTest : public FixtureMachineTest<::testing::Test> {
protected:
  // Takes the tree as a parameter because the last test passes its own. The leading space lets the
  // result be appended directly to other arguments.
  static std::string Root(const machine_tree::MachineTree& Of) {
    return " --root " + ShellQuote(Of.Root().string());
  }

  // Must stay above Base, which is initialized from it. GoogleTest makes a new fixture object for
  // each test, so tests do not share this folder.
  testing_files::TemporaryFolder Folder{"boot_listing_location"};
  const std::string Base = Folder.Path();
};

struct Case {
  const char* Name;
  std::vector<int> Numbers; // of Entries, in the folder and its BootOrder
  std::string Arguments;    // after "boot", --dir and --root added
  std::string Output;       // exactly, the folder written DIR
};

TEST_F(BootListingLocationTest, EachEntrySaysWhereItPoints) {
  // Entry 6 is kept for the verbose row, where the full path also leads to a PCI function:
  // Pci(0x1D,0x0) is the bridge, and Pci(0x0,0x0) is device 0, function 0 behind it, here on bus
  // 02, hence 0000:02:00.0.
  const Case Cases[] = {
      {"the compact form",
       {1, 2, 3, 4, 5, 7, 8, 9},
       "--resolve",
       "BootOrder: 0001,0002,0003,0004,0005,0007,0008,0009\n"
       "Boot0001* debian\t" +
           Shim +
           "\n"
           "  location     /dev/nvme0n1p1: /boot/efi/EFI/debian/shimx64.efi (exists)\n"
           "Boot0002* old grub\t" +
           OldGrub +
           "\n"
           "  location     /dev/nvme0n1p1: /boot/efi/EFI/old/grubx64.efi (missing)\n"
           "Boot0003* old disk\t" +
           Gone +
           "\n"
           "  location     not on this machine\n"
           "Boot0004* network\t" +
           Network +
           "\n"
           "  location     not a disk path: a network path (MAC)\n"
           "Boot0005* UEFI Shell\t" +
           Shell +
           "\n"
           "  location     not a disk path: a firmware application (FvFile)\n"
           "Boot0007* stick\t" +
           Stick +
           "\n"
           "  location     /dev/sdd1: /media/my stick/EFI/Boot/bootx64.efi (exists)\n"
           "Boot0008* vendor\t" +
           Vendor +
           "\n"
           "  location     not a disk path: a vendor-defined path (VenHw)\n"
           "Boot0009* SATA\t" +
           Sata +
           "\n"
           "  location     not a disk path: a device with no HD() node\n"},
      {"--verbose: the partition and the PCI function of a full path",
       {6},
       "-v",
       "DIR\nBootOrder: 0006\n\nBoot0006  \"full\"\n"
       "  variable     0x00000007: NV, BS, RT\n"
       "  attributes   0x00000001: active, category boot\n"
       "  path         " +
           Nvme + Hd(1, NvmeGuid) +
           "\n"
           "  location     /dev/nvme0n1p1, mounted on /boot/efi\n"
           "  partition    1 of /dev/nvme0n1\n"
           "  pci function 0000:02:00.0 (the path's nodes above HD() are this machine's)\n"
           "  optional     none\n"},
      {"without --resolve or -v, nothing is read of the machine",
       {1},
       "",
       "BootOrder: 0001\nBoot0001* debian\t" + Shim + "\n"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::string Dir = MakeFolder(Base, C.Numbers);
    testing_run::ProgramRun Run = testing_run::RunProgram(
        DEVPATH, "boot " + C.Arguments + " --dir " + ShellQuote(Dir) + Root(*Tree));
    EXPECT_EQ(Run.Exit, 0) << Run.Errors;
    std::string Output = Run.Output;
    // True only if the output starts with the folder's name, as the verbose form does. That name
    // differs from run to run, so it is replaced before the exact comparison.
    if (Output.rfind(Dir, 0) == 0) {
      Output.replace(0, Dir.size(), "DIR");
    }
    EXPECT_EQ(Output, C.Output);
    // Entries that are missing or name no disk are ordinary results and must not produce warnings.
    EXPECT_EQ(Run.Errors, "");
  }
}

TEST_F(BootListingLocationTest, JsonGivesEachEntryItsLocationWhenAsked) {
  // The JSON array follows this order, so indexes 0 to 3 below stand for entries 1, 3, 4 and 6.
  const std::string Dir = MakeFolder(Base, {1, 3, 4, 6});
  const std::string Arguments = " --dir " + ShellQuote(Dir) + Root(*Tree);
  testing_run::ProgramRun Run =
      testing_run::RunProgram(DEVPATH, "boot --json --resolve" + Arguments);
  ASSERT_EQ(Run.Exit, 0) << Run.Errors;
  // Copied by value, since the parsed document is a temporary that ends with this statement. The
  // name hides the table of the same name for the rest of the test.
  const nlohmann::json Entries = nlohmann::json::parse(Run.Output)["entries"];
  // ASSERT, because indexing a const JSON array past its end is undefined.
  ASSERT_EQ(Entries.size(), 4u);
  const nlohmann::json& Found = Entries[0]["location"];
  EXPECT_EQ(Found["found"], "yes");
  EXPECT_EQ(Found["hardDrive"], Hd(1, NvmeGuid));
  EXPECT_EQ(Found["file"], "\\EFI\\debian\\shimx64.efi");
  EXPECT_EQ(Found["matches"][0]["mountPoint"], "/boot/efi");
  EXPECT_EQ(Found["matches"][0]["file"], "/boot/efi/EFI/debian/shimx64.efi");
  EXPECT_EQ(Found["matches"][0]["fileExists"], true);
  EXPECT_EQ(Entries[1]["location"]["found"], "not on this machine");
  // Compares the whole object, so the keys must be present even when they are null or empty, and
  // an extra key would fail.
  EXPECT_EQ(Entries[2]["location"], nlohmann::json({{"found", "not a disk path"},
                                                    {"reason", "a network path (MAC)"},
                                                    {"hardDrive", nullptr},
                                                    {"file", nullptr},
                                                    {"matches", nlohmann::json::array()},
                                                    {"unreadable", nlohmann::json::array()}}));
  EXPECT_EQ(Entries[3]["location"]["matches"][0]["fullPathMatches"], true);

  // The same folder without --resolve: the key must be absent, not null.
  testing_run::ProgramRun Plain = testing_run::RunProgram(DEVPATH, "boot --json" + Arguments);
  ASSERT_EQ(Plain.Exit, 0) << Plain.Errors;
  EXPECT_FALSE(nlohmann::json::parse(Plain.Output)["entries"][0].contains("location"));
}

// Run as nobody against a machine whose NVMe disk image is mode 0600 and whose virtio disk any
// user may read: the NVMe entry says why it could not be resolved, the virtio entry is found,
// the network entry still says what it is, and the listing's status stays 0. As root, with the
// image gone, the entry is not resolved for that reason, and not for want of root.
TEST_F(BootListingLocationTest, WithoutPermissionToReadADiskEachEntrySaysWhy) {
  // Changing the user ID below takes root. GTEST_SKIP returns from the test, so nothing after it
  // runs.
  if (geteuid() != 0) {
    GTEST_SKIP() << "needs root, to run the listing as another user";
  }
  // command -v prints something only when the program is found, so empty output means it is not
  // there.
  if (testing_run::RunProgram("sh", "-c 'command -v setpriv'").Output.empty()) {
    GTEST_SKIP() << "setpriv is not installed";
  }
  // A separate tree, so the changes made here cannot reach tests that use the shared one.
  machine_tree::MachineTree Locked;
  Locked.HostBridge("pci0000:00", 0);
  // Disk returns an error text, which is empty on success.
  ASSERT_EQ(Locked.Disk("/sys/devices/pci0000:00/0000:00:1d.0/0000:02:00.0/nvme/nvme0/nvme0n1",
                        GptScript(NvmeGuid), 259, 0),
            "");
  ASSERT_EQ(Locked.Disk("/sys/devices/pci0000:00/0000:00:04.0/virtio1/block/vda",
                        GptScript(VirtioGuid), 254, 0),
            "");
  // The other user must be able to enter the tree's top folder; otherwise every disk would fail
  // and not just the NVMe one.
  std::filesystem::permissions(Locked.Root(), std::filesystem::perms(0755));
  // Readable by its owner alone, which is root here, so user 65534 is refused.
  std::filesystem::permissions(Locked.At("/dev/nvme0n1"), std::filesystem::perms(0600));
  const std::string Dir = MakeFolder(Base, {1, 4, 10});
  const std::string Arguments = " --dir " + ShellQuote(Dir) + Root(Locked);

  // The user, the group and the supplementary groups are all dropped, so no right of root's is
  // left to open the image.
  testing_run::ProgramRun Run =
      testing_run::RunProgram("setpriv", "--reuid=65534 --regid=65534 --clear-groups " +
                                             std::string(DEVPATH) + " boot --resolve" + Arguments);
  EXPECT_EQ(Run.Exit, 0) << Run.Errors;
  const std::string Image = Locked.Root().string() + "/dev/nvme0n1";
  const std::string Denied = Image + ": cannot open: Permission denied";
  // The counts follow from the tree: the virtio disk is the 1 read and the NVMe disk the 1 that
  // could not be. The unread disk might hold the partition, so the entry is "not resolved" and not
  // "not on this machine".
  EXPECT_EQ(Run.Output, "BootOrder: 0001,0004,000A\nBoot0001* debian\t" + Shim +
                            "\n  location     not resolved: " + Hd(1, NvmeGuid) +
                            " is on none of the partitions of the 1 disk read; 1 could not be "
                            "read: " +
                            Denied +
                            "; reading disks needs root\n"
                            "Boot0004* network\t" +
                            Network +
                            "\n  location     not a disk path: a network path (MAC)\n"
                            "Boot000A* virtio\t" +
                            Hd(1, VirtioGuid) + "\n  location     /dev/vda1: not mounted\n");
  EXPECT_EQ(Run.Errors, "devpath: not read: " + Denied + "\n");

  // Only the image goes; the disk's sysfs folder stays, so devpath still finds the disk and fails
  // on opening it.
  std::filesystem::remove(Image);
  // Run directly, so as root again. The name hides the fixture's path text Gone, which this test
  // does not need.
  testing_run::ProgramRun Gone =
      testing_run::RunProgram(DEVPATH, "boot --json --resolve" + Arguments);
  ASSERT_EQ(Gone.Exit, 0) << Gone.Errors;
  const nlohmann::json Location = nlohmann::json::parse(Gone.Output)["entries"][0]["location"];
  EXPECT_EQ(Location["found"], "not resolved");
  // Ends after the system's error text: the hint that reading disks needs root belongs to a denied
  // open, not to a missing file.
  EXPECT_EQ(Location["reason"], Hd(1, NvmeGuid) +
                                    " is on none of the partitions of the 1 disk read; 1 could "
                                    "not be read: " +
                                    Image + ": cannot open: No such file or directory");
  EXPECT_EQ(Location["unreadable"],
            nlohmann::json({Image + ": cannot open: No such file or directory"}));
}

} // namespace
