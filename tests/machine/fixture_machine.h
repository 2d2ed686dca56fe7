// The fixture machine of the machine library's tests: one device of each transport, as the
// kernel lays them out, each disk an sfdisk-made GPT or MBR image with known GUIDs.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "testing/machine_tree.h"
#include "testing/test_guids.h"

namespace fixture_machine {

using machine_tree::MachineTree;

// The files of the machine's variables are named NAME-GUID.
inline const std::string& Guid = testing_guids::GlobalVariable;

constexpr const char* EspType = "C12A7328-F81F-11D2-BA4B-00A0C93EC93B";

inline std::string GptScript(const std::string& PartitionGuid) {
  return std::string("label: gpt\nlabel-id: 5E0D1C2B-3A49-4857-9C6D-7E8F90A1B2C3\n") +
         "start=2048, size=4096, type=" + EspType + ", uuid=" + PartitionGuid + "\n";
}

constexpr const char* NvmeGuid = "3E2B1C4D-5A6F-4B8C-9D0E-1F2A3B4C5D6E";
constexpr const char* SubsystemGuid = "0B1C2D3E-4F50-4162-8374-95A6B7C8D9EA";
constexpr const char* SecondNamespaceGuid = "1A2B3C4D-5E6F-4071-8293-A4B5C6D7E8F9";
constexpr const char* SataGuid = "6F5E4D3C-2B1A-4908-8776-655443322110";
constexpr const char* ScsiGuid = "A1B2C3D4-E5F6-4718-892A-3B4C5D6E7F80";
constexpr const char* VirtioGuid = "C0FFEE00-1234-4567-89AB-CDEF01234567";
constexpr const char* UsbGuid = "DEADBEEF-0000-4111-8222-333344445555";
constexpr const char* EmmcGuid = "12345678-9ABC-4DEF-8123-456789ABCDEF";
constexpr const char* MultiplierGuid = "0F1E2D3C-4B5A-4968-8776-A5B4C3D2E1F0";
constexpr const char* LoopGuid = "FEDCBA98-7654-4321-8FED-CBA987654321";

// Every fixture device of the machine, as the kernel lays them out.
inline std::string BuildMachine(MachineTree& Tree) {
  Tree.HostBridge("pci0000:00", 0);
  Tree.HostBridge("pci0001:00", std::nullopt); // no ACPI _UID: the PCI domain stands in

  // NVMe behind the PCI Express root port 00:1d.0, namespace 1 mounted on /boot/efi.
  const std::string Nvme = "/sys/devices/pci0000:00/0000:00:1d.0/0000:02:00.0/nvme/nvme0";
  std::string Failure = Tree.Disk(Nvme + "/nvme0n1", GptScript(NvmeGuid), 259, 0);
  Tree.Write(Nvme + "/nvme0n1/nsid", "1\n");
  Tree.Write(Nvme + "/nvme0n1/eui", "00 25 38 5b 71 b0 4e 1d\n");
  Tree.Mount("/boot/efi", 259, 1);
  Tree.Write("/boot/efi/EFI/debian/shimx64.efi", "MZ");
  Tree.Write("/boot/efi/EFI/Boot/BOOTX64.EFI", "MZ");

  // Native NVMe multipath: the namespaces under the subsystem, their paths under controllers.
  // nvme1n2 is namespace 5 (the name's number is not the ID) and reports no EUI-64.
  const std::string Subsystem = "/sys/devices/virtual/nvme-subsystem/nvme-subsys1";
  const std::string First = "/sys/devices/pci0000:00/0000:00:1b.0/0000:03:00.0/nvme/nvme1";
  const std::string Second = "/sys/devices/pci0000:00/0000:00:1b.4/0000:04:00.0/nvme/nvme2";
  Failure += Tree.Disk(Subsystem + "/nvme1n1", GptScript(SubsystemGuid), 259, 10);
  Tree.Write(Subsystem + "/nvme1n1/nsid", "1\n");
  Tree.Write(Subsystem + "/nvme1n1/eui", "ac de 48 00 00 00 00 01\n");
  Failure += Tree.Disk(Subsystem + "/nvme1n2", GptScript(SecondNamespaceGuid), 259, 20);
  Tree.Write(Subsystem + "/nvme1n2/nsid", "5\n");
  Tree.Write(Subsystem + "/nvme1n2/wwid", "nvme.1b36-6465616462656566-51454d55-00000005\n");
  for (const auto& [Controller, Number] : {std::pair{First, 1}, std::pair{Second, 2}}) {
    Tree.Link(Subsystem + "/nvme" + std::to_string(Number), Controller);
    for (int Namespace : {1, 2}) {
      const std::string Path = "nvme1c" + std::to_string(Number) + "n" + std::to_string(Namespace);
      Tree.Write(Controller + "/" + Path + "/dev", "\n");
      Tree.Link(Subsystem + "/nvme1n" + std::to_string(Namespace) + "/multipath/" + Path,
                Controller + "/" + Path);
    }
  }

  // AHCI at 00:17.0: a GPT disk on port 1 (ata1), an MBR disk of two partitions on port 2.
  const std::string Ahci = "/sys/devices/pci0000:00/0000:00:17.0";
  for (int Port : {1, 2, 3}) {
    const std::string Ata = "ata" + std::to_string(Port);
    Tree.Write(Ahci + "/" + Ata + "/ata_port/" + Ata + "/port_no", std::to_string(Port) + "\n");
    Tree.Link("/sys/class/ata_port/" + Ata, Ahci + "/" + Ata + "/ata_port/" + Ata);
    Tree.MakeFolder(Ahci + "/" + Ata + "/link" + std::to_string(Port) + "/dev" +
                    std::to_string(Port) + ".0");
  }
  // Port 3 has a port multiplier: a link for each of its ports, the disk on its port 1, which
  // libata gives as the SCSI channel.
  Tree.MakeFolder(Ahci + "/ata3/link3.0");
  Tree.MakeFolder(Ahci + "/ata3/link3.1/dev3.1.0");
  Failure += Tree.Disk(Ahci + "/ata3/host5/target5:1:0/5:1:0:0/block/sde",
                       GptScript(MultiplierGuid), 8, 64);
  Failure +=
      Tree.Disk(Ahci + "/ata1/host0/target0:0:0/0:0:0:0/block/sda", GptScript(SataGuid), 8, 0);
  Failure += Tree.Disk(Ahci + "/ata2/host1/target1:0:0/1:0:0:0/block/sdb",
                       "label: dos\nlabel-id: 0x1234ABCD\nstart=2048, size=2048, type=83\n"
                       "start=4096, size=2048, type=ef\n",
                       8, 16);

  // virtio-scsi, target 1; virtio-blk on the host bridge without _UID.
  Failure += Tree.Disk("/sys/devices/pci0000:00/0000:00:05.0/virtio3/host2/target2:0:1/"
                       "2:0:1:0/block/sdc",
                       GptScript(ScsiGuid), 8, 32);
  Failure += Tree.Disk("/sys/devices/pci0001:00/0001:00:04.0/virtio1/block/vda",
                       GptScript(VirtioGuid), 254, 0);

  // A USB stick on port 3 of a hub on port 2 of the xHCI root hub, mounted where a space is.
  Failure += Tree.Disk("/sys/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2.3/1-2.3:1.0/host4/"
                       "target4:0:0/4:0:0:0/block/sdd",
                       GptScript(UsbGuid), 8, 48);
  Tree.Mount("/media/my\\040stick", 8, 49);
  Tree.Write("/media/my stick/EFI/Boot/bootx64.efi", "MZ");

  // eMMC at 00:1c.0; a loop device; a network card and a bridge.
  const std::string Mmc = "/sys/devices/pci0000:00/0000:00:1c.0/mmc_host/mmc0/mmc0:0001";
  Tree.Write(Mmc + "/type", "MMC\n");
  Failure += Tree.Disk(Mmc + "/block/mmcblk0", GptScript(EmmcGuid), 179, 0);
  Failure += Tree.Disk("/sys/devices/virtual/block/loop3", GptScript(LoopGuid), 7, 3);
  Tree.Write("/sys/devices/pci0000:00/0000:00:1f.6/net/eth0/address", "3c:97:0e:12:34:56\n");
  Tree.Write("/sys/devices/pci0000:00/0000:00:1f.6/net/eth0/type", "1\n");
  Tree.Link("/sys/class/net/eth0", "/sys/devices/pci0000:00/0000:00:1f.6/net/eth0");
  Tree.Write("/sys/devices/virtual/net/br0/address", "52:54:00:aa:bb:cc\n");
  Tree.Link("/sys/class/net/br0", "/sys/devices/virtual/net/br0");
  return Failure;
}

inline std::string Hd(int Number, const std::string& Guid) {
  return "HD(" + std::to_string(Number) + ",GPT," + Guid + ",0x800,0x1000)";
}

// A partition that no disk of the machine has.
inline const std::string Gone = Hd(1, "99999999-8888-4777-8666-555555555555");

// A suite whose tests share one fixture machine, built once (sfdisk makes its disks); each test
// is skipped with the reason when it could not be built. Base is the suite's own test base.
template <typename Base = ::testing::Test>
class FixtureMachineTest : public Base {
protected:
  static void SetUpTestSuite() {
    Tree = std::make_unique<MachineTree>();
    Failure = BuildMachine(*Tree);
  }
  static void TearDownTestSuite() { Tree.reset(); }
  void SetUp() override {
    Base::SetUp();
    if (!Failure.empty()) {
      GTEST_SKIP() << "no fixture machine: " << Failure;
    }
  }
  static inline std::unique_ptr<MachineTree> Tree;
  static inline std::string Failure;
};

} // namespace fixture_machine
