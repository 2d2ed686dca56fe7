// From a sysfs device folder up to its PCI host bridge: the nodes firmware puts above a disk or
// a network card, each with the file or folder name its values came from.
#include "host/machine/firmware_prefix.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <optional>

#include "host/support/hex_text.h"

namespace machine {
namespace {

using Components = std::vector<std::string>;

// Translates the folder names of a device's sysfs path, from the host bridge downwards, into
// device path nodes. FirmwarePrefixOf sorts out virtual devices, then a PrefixWalk adds the root
// node, one node for each PCI function in a row, and whatever the transport below needs. Transport
// picks one routine by the first folder name it recognises, and that routine appends to the shared
// Result. The nodes must be added from the top down, because their order is the path. A multipath
// NVMe namespace is walked along one controller's path while its own attributes are read from its
// head folder.
bool AllDigits(const std::string& Text) {
  return !Text.empty() &&
         std::all_of(Text.begin(), Text.end(), [](char C) { return C >= '0' && C <= '9'; });
}

// NAME followed by a decimal number of up to 9 digits: "ata3", "host0", "usb1", "mmc0".
bool IsNumbered(const std::string& Name, const std::string& Prefix) {
  // Nine digits at most keep later conversions with std::stoul in range. A bare prefix fails on
  // the first test.
  return Name.size() > Prefix.size() && Name.size() <= Prefix.size() + 9 &&
         Name.compare(0, Prefix.size(), Prefix) == 0 && AllDigits(Name.substr(Prefix.size()));
}

std::optional<uint64_t> Decimal(const std::optional<std::string>& Text) {
  // Eighteen digits always fit in 64 bits, so std::stoull cannot throw here. Signs and spaces are
  // turned down by AllDigits.
  if (!Text || !AllDigits(*Text) || Text->size() > 18) {
    return std::nullopt;
  }
  return std::stoull(*Text);
}

// The path of the first Count components: Count 2 of sys, devices, pci0000:00 gives /sys/devices.
// Callers pass an index plus one to include the component at that index.
std::string Join(const Components& Parts, size_t Count) {
  std::string Path;
  for (size_t Index = 0; Index < Count && Index < Parts.size(); ++Index) {
    Path += "/" + Parts[Index];
  }
  return Path;
}

// "pciDDDD:BB": a PCI host bridge, domain and bus in hex.
std::optional<uint32_t> HostBridgeDomain(const std::string& Name) {
  unsigned Domain = 0, Bus = 0;
  int Used = 0;
  // sscanf does not count %n in its result, hence 2. Used must reach the end of the name, or text
  // after the bus number would pass unnoticed.
  if (std::sscanf(Name.c_str(), "pci%4x:%2x%n", &Domain, &Bus, &Used) != 2 ||
      static_cast<size_t>(Used) != Name.size()) {
    return std::nullopt;
  }
  return Domain;
}

struct PciAddress {
  unsigned Device = 0, Function = 0;
};
// "DDDD:BB:DD.F": a PCI function, in hex.
std::optional<PciAddress> PciFunctionName(const std::string& Name) {
  unsigned Domain = 0, Bus = 0;
  PciAddress Address;
  int Used = 0;
  // The limits are those of PCI, 5 bits for the device and 3 for the function. 0000:00:1f.2 gives
  // device 0x1F and function 2.
  if (Name.size() != 12 ||
      std::sscanf(Name.c_str(), "%4x:%2x:%2x.%1x%n", &Domain, &Bus, &Address.Device,
                  &Address.Function, &Used) != 4 ||
      Used != 12 || Address.Device > 0x1F || Address.Function > 7) {
    return std::nullopt;
  }
  return Address;
}

struct ScsiAddress {
  unsigned Host = 0, Channel = 0, Target = 0, Lun = 0;
};
// "H:C:T:L".
std::optional<ScsiAddress> ScsiAddressName(const std::string& Name) {
  ScsiAddress Address;
  int Used = 0;
  if (std::sscanf(Name.c_str(), "%u:%u:%u:%u%n", &Address.Host, &Address.Channel, &Address.Target,
                  &Address.Lun, &Used) != 4 ||
      static_cast<size_t>(Used) != Name.size() || !std::isdigit(Name[0])) {
    return std::nullopt;
  }
  return Address;
}

// "B-P[.P...]": a USB device, its ports from the root hub down. The last port, or nothing.
std::optional<unsigned> UsbDevicePort(const std::string& Name) {
  const size_t Dash = Name.find('-');
  if (Dash == std::string::npos || !AllDigits(Name.substr(0, Dash))) {
    return std::nullopt;
  }
  // Each port between the dots is checked, but just the last is returned, because the hubs above
  // have folders of their own: 1-2.3 gives 3. An interface name such as 1-2:1.0 fails, since 2:1
  // is not a number.
  std::string Ports = Name.substr(Dash + 1);
  size_t Start = 0;
  std::string Last;
  while (true) {
    const size_t Dot = Ports.find('.', Start);
    Last = Ports.substr(Start, Dot == std::string::npos ? std::string::npos : Dot - Start);
    if (!AllDigits(Last) || Last.size() > 3) {
      return std::nullopt;
    }
    if (Dot == std::string::npos) {
      break;
    }
    Start = Dot + 1;
  }
  return static_cast<unsigned>(std::stoul(Last));
}

// "B-P[.P...]:C.I": an interface of a USB device. Its number I, or nothing.
std::optional<unsigned> UsbInterfaceNumber(const std::string& Name) {
  const size_t Colon = Name.find(':');
  // The part before the colon must itself be a device name.
  if (Colon == std::string::npos || !UsbDevicePort(Name.substr(0, Colon))) {
    return std::nullopt;
  }
  const std::string Rest = Name.substr(Colon + 1);
  const size_t Dot = Rest.find('.');
  // The length test counts the dot, so it allows three digits after it. 1-2:1.0 gives interface 0.
  if (Dot == std::string::npos || !AllDigits(Rest.substr(0, Dot)) ||
      !AllDigits(Rest.substr(Dot + 1)) || Rest.size() - Dot > 4) {
    return std::nullopt;
  }
  return static_cast<unsigned>(std::stoul(Rest.substr(Dot + 1)));
}

// Only the wording depends on the name; each of these devices is refused. The names are tried
// first and the /net/ folder last.
std::string VirtualReason(const std::string& Name, const std::string& Device) {
  std::string What = "a virtual device";
  if (IsNumbered(Name, "loop")) {
    What = "a loop device, whose disk is a file firmware cannot see";
  } else if (IsNumbered(Name, "dm-")) {
    What = "a device-mapper volume (LVM, dm-crypt), not a disk firmware sees";
  } else if (IsNumbered(Name, "md")) {
    What = "an md RAID array, which firmware sees only as its member disks";
  } else if (IsNumbered(Name, "zram") || IsNumbered(Name, "ram")) {
    What = "a disk in memory";
  } else if (Device.find("/net/") != std::string::npos) {
    What = "a virtual network interface (bridge, bond, tunnel, veth)";
  }
  return Name + " is " + What + ": it has no firmware path (" + Device + ")";
}

// One walk over one device. Device gives the folder names and Attributes the folder whose NVMe
// files are read; the two differ for a multipath namespace.
class PrefixWalk {
public:
  // Parts is built from the member, not the parameter, which has been moved from by then. That
  // relies on Device being declared before Parts.
  PrefixWalk(const MachineRoot& Root, std::string Device, std::string Attributes)
      : Root(Root), Device(std::move(Device)), Attributes(std::move(Attributes)),
        Parts(PathComponents(this->Device)) {}

  host::Result<FirmwarePrefix> Run() {
    // Four components are the least that can hold sys, devices, a host bridge and something below
    // it.
    if (Parts.size() < 4 || Parts[0] != "sys" || Parts[1] != "devices") {
      return host::Error(Device + " is not a device folder under /sys/devices");
    }
    const std::optional<uint32_t> Domain = HostBridgeDomain(Parts[2]);
    if (!Domain) {
      return host::Error(Parts.back() + " is not under a PCI host bridge (" + Device +
                         "): its firmware path cannot be read from sysfs");
    }
    AddRoot(*Domain);
    size_t Index = 3;
    // Bridges on the way count as well: each function in the unbroken run gives a node, and
    // PciFunction ends as the lowest of them. Index stops at the first name that is not a
    // function, where the transport starts.
    for (; Index < Parts.size(); ++Index) {
      const std::optional<PciAddress> Address = PciFunctionName(Parts[Index]);
      if (!Address) {
        break;
      }
      Result.PciFunction = Join(Parts, Index + 1);
      Result.Nodes.push_back(MakePci(
          static_cast<uint8_t>(Address->Device), static_cast<uint8_t>(Address->Function),
          {{"device", host::HexText(Address->Device), "folder name " + Result.PciFunction},
           {"function", host::HexText(Address->Function), "folder name " + Result.PciFunction}}));
    }
    if (Result.PciFunction.empty()) {
      return host::Error(Parts.back() + " is under the host bridge " + Parts[2] +
                         " but under no PCI function (" + Device + ")");
    }
    if (host::Outcome Done = Transport(Index); !Done) {
      return Done.Failure();
    }
    // Result is moved out, so a walk can be run once.
    return std::move(Result);
  }

private:
  void AddRoot(uint32_t Domain) {
    const std::string Bridge = "/sys/devices/" + Parts[2];
    const std::string UidFile = Bridge + "/firmware_node/uid";
    // The _UID is what ACPI calls the host bridge, so it is preferred. The PCI domain is used when
    // the file is absent, is not decimal or does not fit in 32 bits.
    const std::optional<uint64_t> Uid = Decimal(Root.Attribute(UidFile));
    if (Uid && *Uid <= UINT32_MAX) {
      Result.Nodes.push_back(MakePciRoot(static_cast<uint32_t>(*Uid),
                                         {{"UID", host::HexText(*Uid), UidFile + " (_UID)"}}));
      return;
    }
    Result.Nodes.push_back(
        MakePciRoot(Domain, {{"UID", host::HexText(Domain),
                              "PCI domain of " + Bridge +
                                  " (no firmware_node/uid: the host bridge has no "
                                  "ACPI _UID)"}}));
  }

  // The components from Index on, below the last PCI function.
  host::Outcome Transport(size_t Index) {
    // The outermost match decides, and that matters: the folders of a USB or SATA disk also
    // contain a hostN further down, which would otherwise be taken for a plain SCSI host.
    for (size_t At = Index; At < Parts.size(); ++At) {
      if (IsNumbered(Parts[At], "usb")) {
        return Usb(At);
      }
      if (IsNumbered(Parts[At], "ata")) {
        return Sata(At);
      }
      if (Parts[At] == "nvme") {
        return Nvme();
      }
      if (Parts[At] == "mmc_host") {
        return Card(At);
      }
      if (IsNumbered(Parts[At], "host")) {
        return Scsi(At);
      }
    }
    const size_t Rest = Parts.size() - Index;
    const bool Block = Rest >= 2 && Parts[Parts.size() - 2] == "block";
    const bool Net = Rest >= 2 && Parts[Parts.size() - 2] == "net";
    // virtio-blk and network cards: the PCI function (and a virtio device under it) is all.
    if (Net && (Rest == 2 || (Rest == 3 && IsNumbered(Parts[Index], "virtio")))) {
      return host::Done{};
    }
    // A disk needs the virtio folder; block directly under the function is not accepted.
    if (Block && Rest == 3 && IsNumbered(Parts[Index], "virtio")) {
      return host::Done{};
    }
    // PciFunction is the start of the full path, so cutting off its length leaves the unknown
    // folders for the message.
    return host::Error("the transport between the PCI function " + Result.PciFunction + " and " +
                       Parts.back() + " (" +
                       Join(Parts, Parts.size()).substr(Result.PciFunction.size()) +
                       ") is not one whose firmware path is known here");
  }

  // Finds the first H:C:T:L folder from At downwards. Where is written only on success.
  std::optional<ScsiAddress> ScsiBelow(size_t At, std::string* Where) const {
    for (; At < Parts.size(); ++At) {
      if (std::optional<ScsiAddress> Address = ScsiAddressName(Parts[At])) {
        *Where = Join(Parts, At + 1);
        return Address;
      }
    }
    return std::nullopt;
  }

  host::Outcome Usb(size_t At) {
    std::optional<unsigned> Interface;
    std::string InterfaceFolder;
    std::vector<std::pair<unsigned, std::string>> Ports;
    // Collects the devices from the root hub down until the first name that is not one. In
    // usb1/1-2/1-2.3/1-2.3:1.0 this gives ports 2 and 3, then interface 0.
    for (size_t Next = At + 1; Next < Parts.size(); ++Next) {
      if (std::optional<unsigned> Port = UsbDevicePort(Parts[Next])) {
        Ports.emplace_back(*Port, Join(Parts, Next + 1));
        continue;
      }
      if ((Interface = UsbInterfaceNumber(Parts[Next]))) {
        InterfaceFolder = Join(Parts, Next + 1);
        // Moves the start for the SCSI search below to the interface, past the hubs.
        At = Next;
      }
      break;
    }
    if (Ports.empty() || !Interface) {
      return host::Error(Parts.back() + " is under the USB bus " + Parts[At] +
                         " but under no USB device interface (" + Device + ")");
    }
    for (size_t Index = 0; Index < Ports.size(); ++Index) {
      const bool Last = Index + 1 == Ports.size();
      // Only the last device has the interface from the folder name; those before it are hubs.
      const unsigned Port = Ports[Index].first, Number = Last ? *Interface : 0;
      // Checked before the casts to 8 bits. Ports 1 to 256 become 0 to 255 once 1 is taken off.
      if (Port == 0 || Port > 256 || Number > 255) {
        return host::Error(Ports[Index].second + ": a USB port or interface number out of range");
      }
      Result.Nodes.push_back(
          MakeUsb(static_cast<uint8_t>(Port - 1), static_cast<uint8_t>(Number),
                  {{"parent port", host::HexText(Port - 1),
                    "folder name " + Ports[Index].second + ": port " + std::to_string(Port) +
                        " of its hub, which Linux counts from 1"},
                   {"interface", host::HexText(Number),
                    Last ? "folder name " + InterfaceFolder : std::string("a hub: interface 0")}}));
    }
    std::string Where;
    // A missing address is no failure, since a network adapter has none, and LUN 0 gets no node.
    // Only a further unit, such as the second slot of a card reader, needs one to be told apart.
    if (std::optional<ScsiAddress> Address = ScsiBelow(At, &Where); Address && Address->Lun != 0) {
      if (Address->Lun > 255) {
        return host::Error(Where + ": a USB mass storage LUN past 255");
      }
      Result.Nodes.push_back(
          MakeLogicalUnit(static_cast<uint8_t>(Address->Lun),
                          {{"LUN", host::HexText(Address->Lun), "folder name " + Where}}));
    }
    return host::Done{};
  }

  host::Outcome Sata(size_t At) {
    const std::string Port = Parts[At];
    const std::string PortFolder = Join(Parts, At + 1);
    std::string PortFile = PortFolder + "/ata_port/" + Port + "/port_no";
    std::optional<uint64_t> Number = Decimal(Root.Attribute(PortFile));
    // The port's own folder is tried first and the class folder second; PortFile then names the
    // file that was read last, for the node's source or the error.
    if (!Number) {
      PortFile = "/sys/class/ata_port/" + Port + "/port_no";
      Number = Decimal(Root.Attribute(PortFile));
    }
    // Port 0 is refused because numbering starts at 1 and the subtraction below would wrap.
    // 0x10000 is allowed since it becomes 0xFFFF.
    if (!Number || *Number == 0 || *Number > 0x10000) {
      return host::Error(Port + ": no port number in " + PortFile);
    }
    std::string Where;
    const std::optional<ScsiAddress> Address = ScsiBelow(At, &Where);
    if (!Address || Address->Lun > 0xFFFF) {
      return host::Error(Parts.back() + " is under the ATA port " + Port +
                         " but under no SCSI address H:C:T:L (" + Device + ")");
    }
    // Behind a port multiplier libata gives each of its ports a link "ataP.M" and puts the
    // multiplier's port number in the SCSI channel.
    bool Multiplier = false;
    for (const std::string& Name : Root.Names(PortFolder)) {
      // The dot is what tells the links apart: for ata3 the port's own link3 does not match, but
      // link3.00 does.
      Multiplier = Multiplier || Name.rfind("link" + Port.substr(3) + ".", 0) == 0;
    }
    // 0xFFFF is the value that says the disk is attached directly. The SCSI channel means a
    // multiplier port only when such a link was found.
    const uint16_t MultiplierPort = Multiplier ? static_cast<uint16_t>(Address->Channel) : 0xFFFF;
    Result.Nodes.push_back(MakeSata(
        static_cast<uint16_t>(*Number - 1), MultiplierPort, static_cast<uint16_t>(Address->Lun),
        {{"HBA port", host::HexText(*Number - 1),
          PortFile + " (" + std::to_string(*Number) + ", counted from 1)"},
         {"port multiplier port", host::HexText(MultiplierPort),
          Multiplier
              ? "channel of folder name " + Where
              : "no link" + Port.substr(3) + ".M under " + PortFolder + ": no port multiplier"},
         {"LUN", host::HexText(Address->Lun), "folder name " + Where}}));
    return host::Done{};
  }

  host::Outcome Scsi(size_t At) {
    std::string Where;
    const std::optional<ScsiAddress> Address = ScsiBelow(At, &Where);
    if (!Address || Address->Target > 0xFFFF || Address->Lun > 0xFFFF) {
      return host::Error(Parts.back() + " is under the SCSI host " + Parts[At] +
                         " but under no SCSI address H:C:T:L (" + Device + ")");
    }
    // The node holds target and LUN alone, so a channel other than 0 is reported in a note and
    // does not stop the walk.
    if (Address->Channel != 0) {
      Result.Notes.push_back("SCSI channel " + std::to_string(Address->Channel) + " of " + Where +
                             " has no place in the Scsi() node");
    }
    Result.Nodes.push_back(
        MakeScsi(static_cast<uint16_t>(Address->Target), static_cast<uint16_t>(Address->Lun),
                 {{"target", host::HexText(Address->Target), "folder name " + Where},
                  {"LUN", host::HexText(Address->Lun), "folder name " + Where}}));
    return host::Done{};
  }

  host::Outcome Nvme() {
    // Read from Attributes and not from Device, because for a multipath namespace these files are
    // those of the head.
    const std::string NsidFile = Attributes + "/nsid";
    const std::optional<uint64_t> Nsid = Decimal(Root.Attribute(NsidFile));
    if (!Nsid || *Nsid == 0 || *Nsid > UINT32_MAX) {
      return host::Error(Parts.back() + ": no namespace ID in " + NsidFile);
    }
    std::string EuiSource = Attributes + "/eui";
    std::string EuiText;
    if (std::optional<std::string> Eui = Root.Attribute(EuiSource)) {
      EuiText = *Eui;
    } else if (std::optional<std::string> Wwid = Root.Attribute(Attributes + "/wwid");
               Wwid && Wwid->rfind("eui.", 0) == 0 && Wwid->size() == 20) {
      EuiSource = Attributes + "/wwid";
      EuiText = Wwid->substr(4);
    }
    uint64_t Eui = 0;
    int Digits = 0;
    // The first digit ends in the highest bits, so the text reads as a big-endian number. Spaces
    // and dashes between bytes are skipped; any other character sets Digits to -1, which fails the
    // count below.
    for (char C : EuiText) {
      if (std::isxdigit(static_cast<unsigned char>(C))) {
        Eui = (Eui << 4) | static_cast<uint64_t>(std::stoi(std::string(1, C), nullptr, 16));
        ++Digits;
      } else if (C != ' ' && C != '-') {
        Digits = -1;
        break;
      }
    }
    // The count also catches more than sixteen digits, whose first ones would have been shifted
    // out. No text at all is allowed and leaves Eui at 0.
    if (!EuiText.empty() && Digits != 16) {
      return host::Error(EuiSource + ": not an EUI-64 of eight bytes: " + EuiText);
    }
    if (EuiText.empty()) {
      EuiSource = "no eui attribute in " + Attributes + ": the namespace reports no EUI-64";
    }
    Result.Nodes.push_back(MakeNvme(static_cast<uint32_t>(*Nsid), Eui,
                                    {{"namespace ID", host::HexText(*Nsid), NsidFile},
                                     {"EUI-64", EuiText.empty() ? "0" : EuiText, EuiSource}}));
    return host::Done{};
  }

  host::Outcome Card(size_t At) {
    // The two names after mmc_host must exist: the host, such as mmc0, and the card's folder under
    // it, which Join reaches with At + 3.
    if (At + 2 >= Parts.size() || !IsNumbered(Parts[At + 1], "mmc")) {
      return host::Error(Parts.back() + " is under " + Join(Parts, At + 1) +
                         " but under no MMC host mmcN");
    }
    const std::string Host = Parts[At + 1];
    const std::string Card = Join(Parts, At + 3);
    const std::optional<std::string> Type = Root.Attribute(Card + "/type");
    if (!Type || (*Type != "MMC" && *Type != "SD")) {
      return host::Error(Parts.back() + ": " + Card + "/type is neither MMC nor SD");
    }
    // The slot is the host's place among the hosts of its PCI function, one host a slot.
    unsigned Slot = 0;
    // Counts the hosts with a lower number under the same function, compared as numbers so that
    // mmc10 comes after mmc2. With mmc0 and mmc2 there, mmc2 gets slot 1.
    for (const std::string& Name : Root.Names(Join(Parts, At + 1))) {
      if (IsNumbered(Name, "mmc") && std::stoul(Name.substr(3)) < std::stoul(Host.substr(3))) {
        ++Slot;
      }
    }
    const bool Emmc = *Type == "MMC";
    Result.Nodes.push_back(
        MakeCardSlot(Emmc, static_cast<uint8_t>(Slot),
                     {{"slot", host::HexText(Slot),
                       Host + "'s place among the MMC hosts under " + Join(Parts, At + 1)},
                      {"card", *Type, Card + "/type"}}));
    // An eMMC has several areas, so it needs a controller node to choose one; an SD card ends at
    // its slot.
    if (Emmc) {
      Result.Nodes.push_back(MakeController(
          0, {{"controller", "0x0",
               "the eMMC's user data area (" + Parts.back() + ", not its boot partitions)"}}));
    }
    return host::Done{};
  }

  const MachineRoot& Root;
  std::string Device;
  std::string Attributes;
  Components Parts;
  FirmwarePrefix Result;
};

// An NVMe namespace of the native multipath layout: the path through the first controller.
host::Result<FirmwarePrefix> MultipathPrefix(const MachineRoot& Root, const std::string& Head) {
  std::vector<std::string> Paths;
  for (const std::string& Name : Root.Names(Head + "/multipath")) {
    Paths.push_back(Name);
  }
  if (Paths.empty()) {
    return host::Error(LastComponent(Head) + " is a namespace of an NVMe subsystem (" + Head +
                       ") with no controller in " + Head + "/multipath");
  }
  // The entry is resolved to the folder of the path under its controller, which is where the PCI
  // functions are found.
  host::Result<std::string> Path = Root.Resolve(Head + "/multipath/" + Paths.front());
  if (!Path) {
    return Path.Failure();
  }
  // The controller's path supplies the nodes above, the head supplies the namespace ID and EUI-64.
  host::Result<FirmwarePrefix> Prefix = PrefixWalk(Root, *Path, Head).Run();
  if (Prefix) {
    std::string Note = LastComponent(Head) + " is a multipath namespace; the path is that of " +
                       Paths.front() + " (" + Head + "/multipath/" + Paths.front() + ")";
    if (Paths.size() > 1) {
      Note += ", the first of " + std::to_string(Paths.size()) + " controllers that reach it";
    }
    // Put first, so that it comes before notes from the walk itself.
    Prefix->Notes.insert(Prefix->Notes.begin(), Note);
  }
  return Prefix;
}

} // namespace

host::Result<FirmwarePrefix> FirmwarePrefixOf(const MachineRoot& Root, const std::string& Device) {
  const Components Parts = PathComponents(Device);
  // Taken out before the walk, which would refuse these too, but only with the general message
  // about a missing host bridge. NVMe subsystem folders are also under virtual, though real
  // controllers stand behind them.
  if (Parts.size() >= 5 && Parts[0] == "sys" && Parts[1] == "devices" && Parts[2] == "virtual") {
    if (Parts[3] == "nvme-subsystem") {
      return MultipathPrefix(Root, Device);
    }
    return host::Error(VirtualReason(Parts.back(), Device));
  }
  return PrefixWalk(Root, Device, Device).Run();
}

} // namespace machine
