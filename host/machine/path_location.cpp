// Matching a path's HD() node against the partition tables of the machine's disks.
#include "host/machine/path_location.h"

#include <cctype>

#include "devicepath/model/device_path_node.h"
#include "devicepath/model/media_bbs_layouts.h"
#include "host/pathtext/path_text.h"
#include "host/support/byte_reader.h"
#include "host/support/guid.h"
#include "host/support/hex_text.h"
#include "host/support/text_encoding.h"

namespace machine {
namespace {

bool IsKind(std::span<const uint8_t> Node, uint8_t Type, uint8_t SubType) {
  host::ByteReader Reader(Node);
  return Reader.U8(0) == Type && Reader.U8(1) == SubType;
}

// What the path asks for, from its HD() node.
struct Wanted {
  host::DiskPartition Entry;
  std::vector<uint8_t> Above; // the bytes of the nodes before HD()
};

std::string Lower(std::string Text) {
  for (char& C : Text) {
    C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
  }
  return Text;
}

// The names of a firmware file path, split at "\".
std::vector<std::string> FileNames(const std::string& Path) {
  std::vector<std::string> Names;
  std::string Name;
  for (char C : Path + "\\") {
    if (C == '\\' || C == '/') {
      if (!Name.empty()) {
        Names.push_back(Name);
      }
      Name.clear();
    } else {
      Name += C;
    }
  }
  return Names;
}

void LookUpFile(MachineDisks& Disks, const std::string& FirmwareFile, uint32_t Major,
                uint32_t Minor, LocatedPartition& Found) {
  const host::Result<std::vector<MountEntry>>& Mounts = Disks.Mounts();
  if (!Mounts) {
    Found.Notes.push_back("mounts unknown: " + Mounts.Message());
    return;
  }
  const MountEntry* Mount = nullptr;
  for (const MountEntry& Entry : *Mounts) {
    if (Entry.Major == Major && Entry.Minor == Minor && (Mount == nullptr || Entry.Root == "/")) {
      Mount = Mount != nullptr && Mount->Root == "/" ? Mount : &Entry;
    }
  }
  if (Mount == nullptr) {
    return;
  }
  Found.MountPoint = Mount->MountPoint;
  if (FirmwareFile.empty()) {
    return;
  }
  std::vector<std::string> Names = FileNames(FirmwareFile);
  // A bind mount shows only what lies below its root.
  const std::vector<std::string> MountRoot = PathComponents(Mount->Root);
  for (size_t Index = 0; Index < MountRoot.size(); ++Index) {
    if (Index >= Names.size() || Lower(Names[Index]) != Lower(MountRoot[Index])) {
      Found.Notes.push_back("mounted on " + Mount->MountPoint + " only from " + Mount->Root +
                            ", which does not hold the file");
      return;
    }
  }
  std::string Folder = Mount->MountPoint;
  bool Exists = true;
  for (size_t Index = MountRoot.size(); Index < Names.size(); ++Index) {
    std::optional<std::string> Stored =
        Exists ? Disks.Root().MatchName(Folder, Names[Index]) : std::nullopt;
    Exists = Exists && Stored.has_value();
    Folder += (Folder == "/" ? "" : "/") + Stored.value_or(Names[Index]);
  }
  Found.File = Folder;
  Found.FileExists = Exists;
}

// What a path without HD() names, by its most telling node: the earlier rows win.
struct NotDiskRow {
  uint8_t Type;
  uint8_t SubType;
  const char* What;
};
constexpr NotDiskRow NotDiskRows[] = {
    {DevicePathType::Messaging, MessagingSubType::MacAddress, "a network path"},
    {DevicePathType::Messaging, MessagingSubType::Ipv4, "a network path"},
    {DevicePathType::Messaging, MessagingSubType::Ipv6, "a network path"},
    {DevicePathType::Messaging, MessagingSubType::Uri, "a network path"},
    {DevicePathType::Messaging, MessagingSubType::Iscsi, "a network path"},
    {DevicePathType::Messaging, MessagingSubType::Dns, "a network path"},
    {DevicePathType::Media, MediaSubType::FirmwareFile, "a firmware application"},
    {DevicePathType::Media, MediaSubType::FirmwareVolume, "a firmware volume"},
    {DevicePathType::Media, MediaSubType::CdRom, "a CD-ROM boot image"},
    {DevicePathType::Media, MediaSubType::RamDisk, "a RAM disk"},
    {DevicePathType::Bbs, BbsSubType::BootDevice, "a legacy BIOS boot device"},
    {DevicePathType::Hardware, HardwareSubType::Vendor, "a vendor-defined path"},
    {DevicePathType::Messaging, MessagingSubType::Vendor, "a vendor-defined path"},
    {DevicePathType::Media, MediaSubType::Vendor, "a vendor-defined path"},
};

// "MAC" of "MAC(3C970E123456,0x1)".
std::string NodeName(std::span<const uint8_t> Node) {
  const std::string Text = host::Ucs2ToUtf8(host::NodeText(Node, false, false));
  return Text.substr(0, Text.find('('));
}

} // namespace

Placement PlacementOf(const PathLocation& Location) {
  return Location.Matches.size() == 1  ? Placement::Found
         : Location.Matches.size() > 1 ? Placement::Ambiguous
         : Location.Unreadable.empty() ? Placement::NotOnThisMachine
                                       : Placement::NotResolved;
}

const char* PlacementName(Placement Verdict) {
  switch (Verdict) {
  case Placement::Found:
    return "yes";
  case Placement::NotOnThisMachine:
    return "not on this machine";
  case Placement::Ambiguous:
    return "ambiguous";
  case Placement::NotResolved:
    return "not resolved";
  }
  return "";
}

std::optional<std::string> NotADiskPath(std::span<const uint8_t> Path) {
  const NotDiskRow* Best = nullptr;
  std::string Name;
  bool OnlyFiles = true;
  size_t Nodes = 0;
  for (std::span<const uint8_t> Node : host::PathNodes(Path)) {
    if (IsKind(Node, DevicePathType::Media, MediaSubType::HardDrive)) {
      return std::nullopt;
    }
    if (IsKind(Node, DevicePathType::End, EndSubType::Entire)) {
      continue;
    }
    ++Nodes;
    OnlyFiles = OnlyFiles && IsKind(Node, DevicePathType::Media, MediaSubType::FilePath);
    for (const NotDiskRow& Row : NotDiskRows) {
      if (IsKind(Node, Row.Type, Row.SubType) && (Best == nullptr || &Row < Best)) {
        Best = &Row;
        Name = NodeName(Node);
      }
    }
  }
  if (Best != nullptr) {
    return std::string(Best->What) + " (" + Name + ")";
  }
  if (Nodes == 0) {
    return std::string("an empty path");
  }
  return std::string(OnlyFiles ? "a file path with no device" : "a device with no HD() node");
}

host::Result<PathLocation> LocateDevicePath(const MachineRoot& Root,
                                            std::span<const uint8_t> Path) {
  MachineDisks Disks(Root);
  return LocateDevicePath(Disks, Path);
}

host::Result<PathLocation> LocateDevicePath(MachineDisks& Disks, std::span<const uint8_t> Path) {
  PathLocation Location;
  Wanted Want;
  bool HasHardDrive = false;
  for (std::span<const uint8_t> Node : host::PathNodes(Path)) {
    if (!HasHardDrive && IsKind(Node, DevicePathType::Media, MediaSubType::HardDrive)) {
      host::ByteReader Reader(Node);
      Want.Entry.Number = Reader.U32(HardDriveNode::PartitionNumber.Offset);
      Want.Entry.StartLba = Reader.U64(HardDriveNode::PartitionStart.Offset);
      Want.Entry.SizeLba = Reader.U64(HardDriveNode::PartitionSize.Offset);
      Want.Entry.Gpt = Reader.U8(HardDriveNode::SignatureType.Offset) == 2;
      Want.Entry.PartitionGuid = Reader.Guid(HardDriveNode::Signature.Offset);
      Want.Entry.MbrSignature = Reader.U32(HardDriveNode::Signature.Offset);
      if (Reader.Failed() || Reader.U8(HardDriveNode::SignatureType.Offset) == 0) {
        return host::Error("the HD() node " + host::Ucs2ToUtf8(host::NodeText(Node, false, false)) +
                           " has no partition signature to look for");
      }
      Location.HardDrive = host::Ucs2ToUtf8(host::NodeText(Node, false, false));
      HasHardDrive = true;
      continue;
    }
    if (!HasHardDrive) {
      if (!IsKind(Node, DevicePathType::End, EndSubType::Entire)) {
        Want.Above.insert(Want.Above.end(), Node.begin(), Node.end());
      }
      continue;
    }
    if (IsKind(Node, DevicePathType::Media, MediaSubType::FilePath)) {
      std::u16string Name = host::NodeText(Node, false, false);
      std::string Text = host::Ucs2ToUtf8(Name);
      if (!Location.FirmwareFile.empty() && Location.FirmwareFile.back() != '\\' &&
          (Text.empty() || Text[0] != '\\')) {
        Location.FirmwareFile += "\\";
      }
      Location.FirmwareFile += Text;
    }
  }
  if (!HasHardDrive) {
    return host::Error("not a disk path: " + NotADiskPath(Path).value_or("no HD() node") +
                       ": it has no HD() node to look for on the machine's disks");
  }
  Location.Unreadable = Disks.Unreadable();
  Location.NeedsRoot = Disks.NeedsRoot();
  Location.DisksRead = Disks.DisksRead();
  for (const KnownPartition& Known : Disks.Partitions()) {
    const host::DiskPartition& Entry = Known.Entry;
    const bool Same =
        Want.Entry.Gpt ? Entry.Gpt && host::SameGuid(Entry.PartitionGuid, Want.Entry.PartitionGuid)
                       : !Entry.Gpt && Entry.MbrSignature == Want.Entry.MbrSignature &&
                             Entry.Number == Want.Entry.Number;
    if (!Same) {
      continue;
    }
    const BlockDevice& Block = Known.Block;
    LocatedPartition Found;
    Found.Disk = "/dev/" + Block.DiskName;
    Found.Partition = "/dev/" + Block.Name;
    Found.SysfsFolder = Block.Folder;
    Found.Number = Entry.Number;
    Found.Notes = Known.Notes;
    if (Entry.Number != Want.Entry.Number || Entry.StartLba != Want.Entry.StartLba ||
        Entry.SizeLba != Want.Entry.SizeLba) {
      Found.Notes.push_back("the partition table has " + host::HardDriveNodeText(Entry) +
                            ": firmware that compares the whole node finds no match");
    }
    if (!Want.Above.empty()) {
      const host::Result<FirmwarePrefix>& Prefix = Disks.PrefixOf(Block.DiskFolder);
      if (Prefix) {
        std::vector<uint8_t> Mine;
        for (const PathNode& Node : Prefix->Nodes) {
          Mine.insert(Mine.end(), Node.Bytes.begin(), Node.Bytes.end());
        }
        Found.PciFunction = Prefix->PciFunction;
        Found.FullPathMatches = Mine == Want.Above;
      } else {
        Found.Notes.push_back("the full path cannot be compared: " + Prefix.Message());
      }
    }
    if (Known.Major) {
      LookUpFile(Disks, Location.FirmwareFile, *Known.Major, Known.Minor, Found);
    }
    Location.Matches.push_back(std::move(Found));
  }
  return Location;
}

} // namespace machine
