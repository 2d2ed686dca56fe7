// Device paths of the disks, partitions, files and network cards of a fixture machine (NVMe
// behind a bridge and through an nvme-subsystem, AHCI, SCSI, virtio-blk, USB behind a hub, eMMC,
// a loop device, a network card), and each path located back to the same partition and file.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "host/machine/object_paths.h"
#include "host/machine/path_location.h"
#include "host/pathtext/path_text.h"
#include "host/support/text_encoding.h"
#include "machine/fixture_machine.h"
#include "testing/firmware_test.h"
#include "testing/machine_tree.h"

namespace {

using machine_tree::MachineTree;
using namespace fixture_machine;

// FirmwareTest is handed through as the base, so its SetUp runs first and only then is the test
// skipped if the machine could not be built.
class MachinePathsTest : public FixtureMachineTest<FirmwareTest> {
protected:
  // Makes a new MachineRoot for each call over the one shared tree. Tests using it must leave that
  // tree unchanged, or the outcome of the others would depend on their order.
  machine::MachineRoot Root() const { return machine::MachineRoot(Tree->Root()); }
};

// One object with both of its expected forms. An empty Short or Full is itself an expectation,
// that this form is absent, and is not a value left unchecked.
struct Case {
  const char* Name;
  std::string Object;
  std::string Short;     // empty: none
  std::string Full;      // empty: refused
  std::string Partition; // what the short path locates back to; empty: nothing to locate
};

// The numbers follow from the sysfs names the fixture writes. SATA ports count from 1 there and
// from 0 in the path: port_no 3 becomes 0x2, and channel 1 of target5:1:0 becomes multiplier port
// 0x1, where a disk without a multiplier has 0xFFFF. USB ports shift the same way: 1-2.3 is port
// 2, then port 3, hence USB(0x1,0x0)/USB(0x2,0x0).
std::vector<Case> Cases() {
  const std::string Root = "PciRoot(0x0)";
  // Multipath namespaces take the PCI function of nvme1, 00:1b.0, and not that of nvme2 at
  // 00:1b.4. The disk nvme1n2 has nsid 5, so its node says 0x5 whatever its name, with zeros for
  // the EUI-64 it lacks. The virtio-blk disk sits on pci0001:00, whose domain 1 gives
  // PciRoot(0x1).
  return {
      {"nvme partition", "/dev/nvme0n1p1", Hd(1, NvmeGuid),
       Root + "/Pci(0x1D,0x0)/Pci(0x0,0x0)/NVMe(0x1,00-25-38-5B-71-B0-4E-1D)/" + Hd(1, NvmeGuid),
       "/dev/nvme0n1p1"},
      {"nvme whole disk", "/dev/nvme0n1", "",
       Root + "/Pci(0x1D,0x0)/Pci(0x0,0x0)/NVMe(0x1,00-25-38-5B-71-B0-4E-1D)", ""},
      {"file on the ESP", "/boot/efi/EFI/debian/shimx64.efi",
       Hd(1, NvmeGuid) + "/\\EFI\\debian\\shimx64.efi",
       Root + "/Pci(0x1D,0x0)/Pci(0x0,0x0)/NVMe(0x1,00-25-38-5B-71-B0-4E-1D)/" + Hd(1, NvmeGuid) +
           "/\\EFI\\debian\\shimx64.efi",
       "/dev/nvme0n1p1"},
      {"folder on the ESP", "/boot/efi/EFI/Boot", Hd(1, NvmeGuid) + "/\\EFI\\Boot",
       Root + "/Pci(0x1D,0x0)/Pci(0x0,0x0)/NVMe(0x1,00-25-38-5B-71-B0-4E-1D)/" + Hd(1, NvmeGuid) +
           "/\\EFI\\Boot",
       "/dev/nvme0n1p1"},
      {"nvme multipath namespace 1", "/dev/nvme1n1p1", Hd(1, SubsystemGuid),
       Root + "/Pci(0x1B,0x0)/Pci(0x0,0x0)/NVMe(0x1,AC-DE-48-00-00-00-00-01)/" +
           Hd(1, SubsystemGuid),
       "/dev/nvme1n1p1"},
      {"nvme multipath namespace 5 without EUI-64", "/dev/nvme1n2p1", Hd(1, SecondNamespaceGuid),
       Root + "/Pci(0x1B,0x0)/Pci(0x0,0x0)/NVMe(0x5,00-00-00-00-00-00-00-00)/" +
           Hd(1, SecondNamespaceGuid),
       "/dev/nvme1n2p1"},
      {"sata port 1", "/dev/sda1", Hd(1, SataGuid),
       Root + "/Pci(0x17,0x0)/Sata(0x0,0xFFFF,0x0)/" + Hd(1, SataGuid), "/dev/sda1"},
      {"sata port 2, MBR partition 2", "/dev/sdb2", "HD(2,MBR,0x1234ABCD,0x1000,0x800)",
       Root + "/Pci(0x17,0x0)/Sata(0x1,0xFFFF,0x0)/HD(2,MBR,0x1234ABCD,0x1000,0x800)", "/dev/sdb2"},
      {"sata port 3 behind a port multiplier", "/dev/sde1", Hd(1, MultiplierGuid),
       Root + "/Pci(0x17,0x0)/Sata(0x2,0x1,0x0)/" + Hd(1, MultiplierGuid), "/dev/sde1"},
      {"scsi target 1", "/dev/sdc1", Hd(1, ScsiGuid),
       Root + "/Pci(0x5,0x0)/Scsi(0x1,0x0)/" + Hd(1, ScsiGuid), "/dev/sdc1"},
      {"virtio-blk, host bridge without _UID", "/dev/vda1", Hd(1, VirtioGuid),
       "PciRoot(0x1)/Pci(0x4,0x0)/" + Hd(1, VirtioGuid), "/dev/vda1"},
      {"usb stick behind a hub", "/dev/sdd1", Hd(1, UsbGuid),
       Root + "/Pci(0x14,0x0)/USB(0x1,0x0)/USB(0x2,0x0)/" + Hd(1, UsbGuid), "/dev/sdd1"},
      {"file on the usb stick", "/media/my stick/EFI/Boot/bootx64.efi",
       Hd(1, UsbGuid) + "/\\EFI\\Boot\\bootx64.efi",
       Root + "/Pci(0x14,0x0)/USB(0x1,0x0)/USB(0x2,0x0)/" + Hd(1, UsbGuid) +
           "/\\EFI\\Boot\\bootx64.efi",
       "/dev/sdd1"},
      {"emmc", "/dev/mmcblk0p1", Hd(1, EmmcGuid),
       Root + "/Pci(0x1C,0x0)/eMMC(0x0)/Ctrl(0x0)/" + Hd(1, EmmcGuid), "/dev/mmcblk0p1"},
      {"loop partition: short form only", "/dev/loop3p1", Hd(1, LoopGuid), "", "/dev/loop3p1"},
      {"network card", "eth0", "",
       Root + "/Pci(0x1F,0x6)/MAC(3C970E123456,0x1)/IPv4(0.0.0.0,0x0,DHCP,0.0.0.0,0.0.0.0,0.0.0.0)",
       ""},
  };
}

// Goes both ways for each row: from the object to its texts, then from each text through its
// binary form back to the partition. An error in either direction therefore shows up, even where
// the two would agree with each other.
TEST_F(MachinePathsTest, EachObjectGivesItsShortAndFullPathsAndLocatesBack) {
  for (const Case& C : Cases()) {
    SCOPED_TRACE(C.Name);
    host::Result<machine::ObjectPaths> Paths = machine::DevicePathsOf(Root(), C.Object);
    ASSERT_TRUE(Paths) << Paths.Message();
    // An absent form is compared as an empty text, which is what the row holds for it. The refusal
    // is printed so that an unexpectedly missing form explains itself.
    EXPECT_EQ(Paths->Short ? Paths->Short->Text : "", C.Short) << Paths->ShortRefusal;
    EXPECT_EQ(Paths->Full ? Paths->Full->Text : "", C.Full) << Paths->FullRefusal;
    // A whole disk and a network card have no HD() node, so there is no partition to come back to.
    if (C.Partition.empty()) {
      continue;
    }
    // The loop partition has only a short form, and its empty full form must not be parsed.
    for (const std::string& Text : {C.Short, C.Full}) {
      if (Text.empty()) {
        continue;
      }
      host::Result<std::vector<uint8_t>> Bytes =
          host::PathTextToBytes(host::Utf8ToUcs2(Text).Value());
      // Fatal checks leave the whole test, rows still to come included. They guard the
      // dereferences that follow.
      ASSERT_TRUE(Bytes) << Text;
      host::Result<machine::PathLocation> Location = machine::LocateDevicePath(Root(), *Bytes);
      ASSERT_TRUE(Location) << Location.Message();
      // Exactly one match is wanted: the GUIDs of the fixture's disks all differ, so a second
      // match would mean that the lookup is too loose.
      ASSERT_EQ(Location->Matches.size(), 1u) << Text;
      const machine::LocatedPartition& Found = Location->Matches[0];
      EXPECT_EQ(Found.Partition, C.Partition);
      // Only a full path has nodes above HD() to compare with this machine. Comparing with an
      // optional that holds true also fails when the answer is absent.
      if (Text == C.Full) {
        EXPECT_EQ(Found.FullPathMatches, std::optional<bool>(true));
      }
      // Goes by the kind the library reported, not by the row. The mount point has to be joined to
      // the path's file again to give the very name asked for, as with the space in /media/my
      // stick.
      if (Paths->Kind == machine::ObjectKind::File) {
        EXPECT_EQ(Found.File, C.Object);
        EXPECT_EQ(Found.FileExists, std::optional<bool>(true));
      }
    }
  }
}

// The reason arrives in two ways. The loop partition still has its short form, so the call
// succeeds and FullRefusal carries the reason. The whole loop device and the bridge br0 have
// neither form, so the call itself fails and the reason is in Message().
TEST_F(MachinePathsTest, FullFormsThatSysfsCannotTellAreRefusedWithTheReason) {
  host::Result<machine::ObjectPaths> Loop = machine::DevicePathsOf(Root(), "/dev/loop3p1");
  ASSERT_TRUE(Loop) << Loop.Message();
  EXPECT_NE(Loop->FullRefusal.find("loop3 is a loop device"), std::string::npos)
      << Loop->FullRefusal;
  host::Result<machine::ObjectPaths> WholeLoop = machine::DevicePathsOf(Root(), "/dev/loop3");
  ASSERT_FALSE(WholeLoop);
  EXPECT_NE(WholeLoop.Message().find("whole disk"), std::string::npos) << WholeLoop.Message();
  host::Result<machine::ObjectPaths> Bridge = machine::DevicePathsOf(Root(), "br0");
  ASSERT_FALSE(Bridge);
  EXPECT_NE(Bridge.Message().find("virtual network interface"), std::string::npos)
      << Bridge.Message();
}

// The choice replaces the IPv4 node that eth0 gets by default with an IPv6 node, and the URI
// becomes a last node of its own after it. The MAC node is the same as without a choice.
TEST_F(MachinePathsTest, NetworkEntriesForIpv6AndHttpBoot) {
  machine::NetworkChoice Http;
  Http.Ipv6 = true;
  Http.Uri = "http://boot.example/efi/grubx64.efi";
  host::Result<machine::ObjectPaths> Paths = machine::DevicePathsOf(Root(), "eth0", Http);
  ASSERT_TRUE(Paths) << Paths.Message();
  EXPECT_EQ(Paths->Full->Text,
            "PciRoot(0x0)/Pci(0x1F,0x6)/MAC(3C970E123456,0x1)/"
            "IPv6(0000:0000:0000:0000:0000:0000:0000:0000,0x0,Static,"
            "0000:0000:0000:0000:0000:0000:0000:0000,0x40,0000:0000:0000:0000:0000:0000:0000:0000)/"
            "Uri(http://boot.example/efi/grubx64.efi)");
}

// The multipath partition draws on several places at once: the host bridge's firmware node, the
// subsystem's namespace folder and the GPT on the disk. It also has two controllers, which calls
// for a note on the one chosen.
TEST_F(MachinePathsTest, EveryValueNamesWhereItCameFrom) {
  host::Result<machine::ObjectPaths> Paths = machine::DevicePathsOf(Root(), "/dev/nvme1n1p1");
  ASSERT_TRUE(Paths) << Paths.Message();
  // Collected as lines of the form "field=value <- source", so that each expectation is one search
  // that does not depend on the position of a node, and a failure can print them all.
  std::string Sources;
  for (const machine::PathNode& Node : Paths->Full->Nodes) {
    // Each node has to account for itself with at least one value.
    ASSERT_FALSE(Node.Values.empty());
    for (const machine::ValueSource& Value : Node.Values) {
      Sources += Value.Field + "=" + Value.Value + " <- " + Value.Source + "\n";
    }
  }
  EXPECT_NE(Sources.find("UID=0x0 <- /sys/devices/pci0000:00/firmware_node/uid"), std::string::npos)
      << Sources;
  EXPECT_NE(Sources.find("namespace ID=0x1 <- /sys/devices/virtual/nvme-subsystem/nvme-subsys1/"
                         "nvme1n1/nsid"),
            std::string::npos)
      << Sources;
  // The signature's source names the whole disk, nvme1n1, because the table belongs to it and not
  // to the partition.
  EXPECT_NE(Sources.find(std::string("signature=") + SubsystemGuid +
                         " <- GPT entry 1 of /dev/nvme1n1: unique partition GUID"),
            std::string::npos)
      << Sources;
  // Checked before Notes[0] is read, since indexing an empty list is undefined.
  ASSERT_FALSE(Paths->Notes.empty());
  EXPECT_NE(Paths->Notes[0].find("the first of 2 controllers"), std::string::npos)
      << Paths->Notes[0];
}

// File and Exists are compared only where Matches is 1, so rows that expect no match leave File
// empty and Exists at its default.
struct LocateCase {
  const char* Name;
  std::string Text;
  size_t Matches;
  std::string File; // expected File of the one match
  bool Exists = false;
};

TEST_F(MachinePathsTest, LocateLooksFilesUpRegardlessOfCaseAndSaysWhatIsMissing) {
  // For the missing loader the folder exists and only the file does not, and the expected File
  // still names where it would be. The last row has the signature of /dev/sdb, but that disk has
  // partitions 1 and 2 only, so the signature alone must not be enough for a match.
  const LocateCase Cases[] = {
      {"another case than stored", Hd(1, NvmeGuid) + "/\\efi\\DEBIAN\\SHIMX64.EFI", 1,
       "/boot/efi/EFI/debian/shimx64.efi", true},
      {"a loader that is gone", Hd(1, NvmeGuid) + "/\\EFI\\debian\\grubx64.efi", 1,
       "/boot/efi/EFI/debian/grubx64.efi", false},
      {"a partition not on this machine",
       "HD(1,GPT,99999999-8888-4777-8666-555555555555,0x800,0x1000)/\\EFI\\x.efi", 0, ""},
      {"an MBR signature with another partition number", "HD(3,MBR,0x1234ABCD,0x1000,0x800)", 0,
       ""},
  };
  for (const LocateCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    host::Result<std::vector<uint8_t>> Bytes =
        host::PathTextToBytes(host::Utf8ToUcs2(C.Text).Value());
    ASSERT_TRUE(Bytes);
    host::Result<machine::PathLocation> Location = machine::LocateDevicePath(Root(), *Bytes);
    // Finding no partition is still a success with an empty list. Only a path that cannot be
    // looked up at all is an error, as at the end of this test.
    ASSERT_TRUE(Location) << Location.Message();
    ASSERT_EQ(Location->Matches.size(), C.Matches);
    if (C.Matches == 1) {
      EXPECT_EQ(Location->Matches[0].File, C.File);
      // A missing file must be reported as false, which differs from an optional without a value.
      EXPECT_EQ(Location->Matches[0].FileExists, std::optional<bool>(C.Exists));
    }
  }
  // Well-formed text that names a network card: it converts to bytes, and it is the lookup that
  // refuses it for want of an HD() node.
  host::Result<std::vector<uint8_t>> NoPartition =
      host::PathTextToBytes(u"PciRoot(0x0)/Pci(0x1F,0x6)/MAC(3C970E123456,0x1)");
  ASSERT_TRUE(NoPartition);
  host::Result<machine::PathLocation> Refused = machine::LocateDevicePath(Root(), *NoPartition);
  ASSERT_FALSE(Refused);
  EXPECT_NE(Refused.Message().find("no HD() node"), std::string::npos) << Refused.Message();
}

// What a path without HD() is, as the listing says it instead of "not on this machine".
TEST_F(FirmwareTest, APathWithoutHardDriveSaysWhatItIs) {
  // What is empty for a path that does lead to a disk partition, as in the last row. No machine is
  // needed, because NotADiskPath is given nothing but the path's bytes.
  const struct {
    const char* Name;
    std::u16string Text;
    std::optional<std::string> What;
  } Cases[] = {
      {"PXE", u"PciRoot(0x0)/Pci(0x3,0x0)/MAC(525400123456,0x1)/IPv4(0.0.0.0)",
       "a network path (MAC)"},
      {"HTTP boot by URI alone", u"Uri(http://boot.example/x.efi)", "a network path (Uri)"},
      {"the UEFI shell",
       u"Fv(7CB8BDC9-F8EB-4F34-AAEA-3EE4AF6516A1)/FvFile(7C04A583-9E3E-4F1C-AD65-E05268D0B4D1)",
       "a firmware application (FvFile)"},
      {"a CD-ROM", u"PciRoot(0x0)/Pci(0x1F,0x2)/Sata(0x0,0xFFFF,0x0)/CDROM(0x1,0x0,0x0)",
       "a CD-ROM boot image (CDROM)"},
      {"a legacy boot device", u"BBS(HD,Disk)", "a legacy BIOS boot device (BBS)"},
      {"a vendor's", u"VenHw(0D51905B-B77E-452A-A2C0-ECA0CC8D514A)",
       "a vendor-defined path (VenHw)"},
      {"a file alone", u"\\EFI\\x.efi", "a file path with no device"},
      {"a controller", u"PciRoot(0x0)/Pci(0x1F,0x2)", "a device with no HD() node"},
      {"a partition", u"HD(1,GPT,3E2B1C4D-5A6F-4B8C-9D0E-1F2A3B4C5D6E,0x800,0x1000)/\\x.efi",
       std::nullopt},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    host::Result<std::vector<uint8_t>> Bytes = host::PathTextToBytes(C.Text);
    ASSERT_TRUE(Bytes) << Bytes.Message();
    // Compares optionals, so the partition row passes only if no description is returned, not even
    // an empty one.
    EXPECT_EQ(machine::NotADiskPath(*Bytes), C.What);
  }
}

} // namespace

namespace {

// A disk cloned onto another: both partitions answer to the path. The clone's partition table
// then changes under a kernel that has not read it again, and at last cannot be opened.
TEST_F(FirmwareTest, AClonedDiskIsAmbiguousAndAStaleKernelViewIsRefused) {
  // A tree of its own, because the test rewrites and deletes parts of it, which would spoil the
  // shared fixture machine for other tests.
  MachineTree Tree;
  Tree.HostBridge("pci0000:00", 0);
  std::string Failure;
  // Both disks get the same script, and so the same partition GUID and extent. The third letter of
  // the name picks the rest: vda is in slot 04 with minor 0, vdb in slot 05 with minor 16, which
  // leaves the numbers between them for vda's partitions.
  for (const char* Disk : {"vda", "vdb"}) {
    const std::string Slot = Disk[2] == 'a' ? "04" : "05";
    Failure +=
        Tree.Disk("/sys/devices/pci0000:00/0000:00:" + Slot + ".0/virtio" + Slot + "/block/" + Disk,
                  GptScript(VirtioGuid), 254, Disk[2] == 'a' ? 0 : 16);
  }
  if (!Failure.empty()) {
    GTEST_SKIP() << Failure;
  }
  const machine::MachineRoot Root(Tree.Root());
  host::Result<std::vector<uint8_t>> Bytes =
      host::PathTextToBytes(host::Utf8ToUcs2(Hd(1, VirtioGuid)).Value());
  ASSERT_TRUE(Bytes);
  // One reading of the disks serves every lookup after it.
  machine::MachineDisks Disks(Root);
  // This lookup goes through Disks, which the last lookup of the test uses again.
  host::Result<machine::PathLocation> Location = machine::LocateDevicePath(Disks, *Bytes);
  ASSERT_TRUE(Location) << Location.Message();
  // Both partitions are reported, in the order of their disks, and neither is picked over the
  // other.
  ASSERT_EQ(Location->Matches.size(), 2u);
  EXPECT_EQ(Location->Matches[0].Partition, "/dev/vda1");
  EXPECT_EQ(Location->Matches[1].Partition, "/dev/vdb1");

  // Only the kernel's side is altered: sysfs now says 4096 while the table in the image still says
  // 2048. The mismatch is the same as if the table had been rewritten.
  Tree.Write("/sys/devices/pci0000:00/0000:00:05.0/virtio05/block/vdb/vdb1/start", "4096\n");
  // Refused outright, since an HD() node made from either start could be wrong for the other.
  host::Result<machine::ObjectPaths> Stale = machine::DevicePathsOf(Root, "/dev/vdb1");
  ASSERT_FALSE(Stale);
  EXPECT_NE(Stale.Message().find("the table changed since the kernel read it"), std::string::npos)
      << Stale.Message();

  // A disk that cannot be opened is named among the unread, and the search goes on.
  std::filesystem::remove(Tree.At("/dev/vdb"));
  // Given Root and not Disks, so the disks are read anew and the removal of /dev/vdb is noticed.
  // vda1 is still found.
  host::Result<machine::PathLocation> Fewer = machine::LocateDevicePath(Root, *Bytes);
  ASSERT_TRUE(Fewer) << Fewer.Message();
  ASSERT_EQ(Fewer->Matches.size(), 1u);
  ASSERT_EQ(Fewer->Unreadable.size(), 1u);
  EXPECT_NE(Fewer->Unreadable[0].find("/dev/vdb"), std::string::npos) << Fewer->Unreadable[0];
  // The same bytes through the earlier Disks still give two matches, although /dev/vdb is gone:
  // what it has read is not refreshed. A caller that needs the present state has to make a new
  // one.
  host::Result<machine::PathLocation> Kept = machine::LocateDevicePath(Disks, *Bytes);
  ASSERT_TRUE(Kept) << Kept.Message();
  EXPECT_EQ(Kept->Matches.size(), 2u) << "the tables read before stay";
}

} // namespace
