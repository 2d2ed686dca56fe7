// Matching a path's HD() node against the partition tables of the machine's disks.
#include "host/machine/path_location.h"

#include <cctype>
#include <cstdio>
#include <map>

#include "devicepath/model/device_path_node.h"
#include "devicepath/model/media_bbs_layouts.h"
#include "host/disk/disk_device.h"
#include "host/machine/block_device.h"
#include "host/machine/firmware_prefix.h"
#include "host/pathtext/path_text.h"
#include "host/support/byte_reader.h"
#include "host/support/guid.h"
#include "host/support/hex_text.h"
#include "host/support/text_encoding.h"

namespace machine {
namespace {

// Type and subtype are the first two bytes of a node, the places NewNode writes them to.
bool IsKind(std::span<const uint8_t> Node, uint8_t Type, uint8_t SubType) {
  host::ByteReader Reader(Node);
  return Reader.U8(0) == Type && Reader.U8(1) == SubType;
}

// What the path asks for, from its HD() node.
struct Wanted {
  // Filled by ReadWanted with number, start, size, table kind and signature, in the same type as a
  // table's entry so that Match can compare field by field.
  host::DiskPartition Entry;
  std::vector<uint8_t> Above; // the bytes of the nodes before HD()
};

std::string Lower(std::string Text) {
  // Works byte by byte, and the cast matters: std::tolower is undefined for the negative values a
  // plain char can have.
  for (char& C : Text) {
    C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
  }
  return Text;
}

// The names of a firmware file path, split at "\".
std::vector<std::string> FileNames(const std::string& Path) {
  std::vector<std::string> Names;
  std::string Name;
  // The added backslash ends the last name, so no extra step is needed after the loop. Empty names
  // are dropped: "\EFI\\debian" gives EFI and debian.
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

void LookUpFile(const MachineRoot& Root, const host::Result<std::vector<MountEntry>>& Mounts,
                const std::string& FirmwareFile, uint32_t Major, uint32_t Minor,
                LocatedPartition& Found) {
  if (!Mounts) {
    Found.Notes.push_back("mounts unknown: " + Mounts.Message());
    return;
  }
  const MountEntry* Mount = nullptr;
  for (const MountEntry& Entry : *Mounts) {
    // The first mount of the device is taken, then replaced by the first one that shows the file
    // system from its root, if there is one. A bind mount is thus used when nothing better exists.
    // Mount points into Mounts, which outlives this call.
    if (Entry.Major == Major && Entry.Minor == Minor && (Mount == nullptr || Entry.Root == "/")) {
      Mount = Mount != nullptr && Mount->Root == "/" ? Mount : &Entry;
    }
  }
  if (Mount == nullptr) {
    return;
  }
  // Set before the file is looked for, so the mount point is reported even when the path names no
  // file or the bind mount does not show it.
  Found.MountPoint = Mount->MountPoint;
  if (FirmwareFile.empty()) {
    return;
  }
  std::vector<std::string> Names = FileNames(FirmwareFile);
  // A bind mount shows only what lies below its root.
  const std::vector<std::string> MountRoot = PathComponents(Mount->Root);
  // With mount root /EFI and the file \EFI\debian\shimx64.efi, the first name is matched here and
  // the walk below starts at debian. Case is ignored because the path may spell the folder
  // differently from the mount table.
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
    // After the first name that is not found, nothing more is looked up and the rest is added as
    // the path spells it. File is then the place where the file would be, with FileExists false.
    std::optional<std::string> Stored =
        Exists ? Root.MatchName(Folder, Names[Index]) : std::nullopt;
    Exists = Exists && Stored.has_value();
    Folder += (Folder == "/" ? "" : "/") + Stored.value_or(Names[Index]);
  }
  Found.File = Folder;
  Found.FileExists = Exists;
}

// What Path asks for, its HD() node's text and its file path into Location.
host::Result<Wanted> ReadWanted(std::span<const uint8_t> Path, PathLocation& Location) {
  Wanted Want;
  bool HasHardDrive = false;
  for (std::span<const uint8_t> Node : host::PathNodes(Path)) {
    // The first HD() node alone counts; a later one falls through to the file path test below and
    // is ignored.
    if (!HasHardDrive && IsKind(Node, DevicePathType::Media, MediaSubType::HardDrive)) {
      host::ByteReader Reader(Node);
      Want.Entry.Number = Reader.U32(HardDriveNode::PartitionNumber.Offset);
      Want.Entry.StartLba = Reader.U64(HardDriveNode::PartitionStart.Offset);
      Want.Entry.SizeLba = Reader.U64(HardDriveNode::PartitionSize.Offset);
      Want.Entry.Gpt = Reader.U8(HardDriveNode::SignatureType.Offset) == 2;
      // The signature is read twice from the same offset, as a GUID and as a 32-bit number. Match
      // uses the one that the Gpt flag selects.
      Want.Entry.PartitionGuid = Reader.Guid(HardDriveNode::Signature.Offset);
      Want.Entry.MbrSignature = Reader.U32(HardDriveNode::Signature.Offset);
      // Failed is asked once after the reads above. Signature type 0 means there is no signature,
      // so nothing could be matched.
      if (Reader.Failed() || Reader.U8(HardDriveNode::SignatureType.Offset) == 0) {
        return host::Error("the HD() node " + host::Ucs2ToUtf8(host::NodeText(Node, false, false)) +
                           " has no partition signature to look for");
      }
      Location.HardDrive = host::Ucs2ToUtf8(host::NodeText(Node, false, false));
      HasHardDrive = true;
      continue;
    }
    if (!HasHardDrive) {
      // Above is compared byte for byte with the nodes of a firmware prefix, so an end node must
      // not get into it.
      if (!IsKind(Node, DevicePathType::End, EndSubType::Entire)) {
        Want.Above.insert(Want.Above.end(), Node.begin(), Node.end());
      }
      continue;
    }
    if (IsKind(Node, DevicePathType::Media, MediaSubType::FilePath)) {
      std::u16string Name = host::NodeText(Node, false, false);
      std::string Text = host::Ucs2ToUtf8(Name);
      // A file path may be spread over several nodes: "\EFI" and "debian" join as "\EFI\debian". A
      // doubled backslash, when both sides bring one, does no harm to the lookup since FileNames
      // drops empty names.
      if (!Location.FirmwareFile.empty() && Location.FirmwareFile.back() != '\\' &&
          (Text.empty() || Text[0] != '\\')) {
        Location.FirmwareFile += "\\";
      }
      Location.FirmwareFile += Text;
    }
  }
  if (!HasHardDrive) {
    return host::Error("the path names no partition: it has no HD() node to look for on the "
                       "machine's disks");
  }
  return Want;
}

void Match(const MachineRoot& Root, const MachineDisks& Disks, const Wanted& Want,
           PathLocation& Location) {
  Location.Unreadable = Disks.Unreadable;
  // The loop does not stop at the first match: cloned disks can carry the same signatures, and
  // each copy is reported.
  for (const MachinePartition& Partition : Disks.Partitions) {
    const host::DiskPartition& Entry = Partition.Entry;
    const BlockDevice& Block = Partition.Block;
    // A GPT partition is known by its own GUID, so a changed number, start or size does not
    // prevent the match. An MBR signature belongs to the whole disk, so the partition number is
    // needed as well.
    const bool Same =
        Want.Entry.Gpt ? Entry.Gpt && host::SameGuid(Entry.PartitionGuid, Want.Entry.PartitionGuid)
                       : !Entry.Gpt && Entry.MbrSignature == Want.Entry.MbrSignature &&
                             Entry.Number == Want.Entry.Number;
    if (!Same) {
      continue;
    }
    LocatedPartition Found;
    Found.Disk = "/dev/" + Block.DiskName;
    Found.Partition = "/dev/" + Block.Name;
    Found.SysfsFolder = Block.Folder;
    Found.Number = Entry.Number;
    Found.Notes = Partition.Notes;
    // A partition found by its GUID as number 2 where the path says 1 is still a match, but gets
    // this note. For an MBR only start and size can differ here.
    if (Entry.Number != Want.Entry.Number || Entry.StartLba != Want.Entry.StartLba ||
        Entry.SizeLba != Want.Entry.SizeLba) {
      Found.Notes.push_back("the partition table has " + host::HardDriveNodeText(Entry) +
                            ": firmware that compares the whole node finds no match");
    }
    // A path that begins with HD() has nothing to compare, and FullPathMatches stays empty instead
    // of false.
    if (!Want.Above.empty()) {
      host::Result<FirmwarePrefix> Prefix = FirmwarePrefixOf(Root, Block.DiskFolder);
      if (Prefix) {
        std::vector<uint8_t> Mine;
        for (const PathNode& Node : Prefix->Nodes) {
          Mine.insert(Mine.end(), Node.Bytes.begin(), Node.Bytes.end());
        }
        Found.PciFunction = Prefix->PciFunction;
        // One differing byte in the joined nodes makes this false; the partition stays among the
        // matches either way.
        Found.FullPathMatches = Mine == Want.Above;
      } else {
        Found.Notes.push_back("the full path cannot be compared: " + Prefix.Message());
      }
    }
    uint32_t Major = 0, Minor = 0;
    const std::string Number = Root.Attribute(Block.Folder + "/dev").value_or("");
    // The attribute has the form "259:1". When it is missing the text is empty, sscanf does not
    // return 2, and the mount and file stay unset.
    if (std::sscanf(Number.c_str(), "%u:%u", &Major, &Minor) == 2) {
      LookUpFile(Root, Disks.Mounts, Location.FirmwareFile, Major, Minor, Found);
    }
    Location.Matches.push_back(std::move(Found));
  }
}

} // namespace

MachineDisks ReadMachineDisks(const MachineRoot& Root) {
  // Each name resolved once: a partition is in the list as well as under its disk.
  std::map<std::string, BlockDevice> Blocks;
  for (const std::string& Name : Root.Names("/sys/class/block")) {
    // Names that do not resolve are left out without a message. The map sorts by name, which also
    // fixes the order in which disks and their partitions are read.
    if (host::Result<BlockDevice> Block = BlockByName(Root, Name)) {
      Blocks.emplace(Name, std::move(*Block));
    }
  }
  MachineDisks Disks;
  for (const auto& [Name, Disk] : Blocks) {
    if (Disk.Partition) {
      continue;
    }
    const std::vector<std::string> Partitions = PartitionNames(Root, Disk.Folder);
    // This comes before the open, so a disk without partitions is never reported as unreadable.
    if (Partitions.empty()) {
      continue;
    }
    // A disk that cannot be opened (without root, most often) is named once, not per partition.
    host::Result<host::DiskDevice> Opened =
        host::DiskDevice::Open(Root.Under("/dev/" + Disk.Name).string());
    if (!Opened) {
      Disks.Unreadable.push_back(Opened.Message());
      continue;
    }
    const DiskRead Read = ReadDisk(Root, Disk.Folder, *Opened);
    for (const std::string& PartitionName : Partitions) {
      const auto Block = Blocks.find(PartitionName);
      // The disk may list a partition that did not resolve above; it has no BlockDevice to store
      // and is passed over.
      if (Block == Blocks.end()) {
        continue;
      }
      // Built before its entry is read, because PartitionEntryOf is given Notes to fill. If that
      // fails, the disk's other partitions are still read.
      MachinePartition Partition{Block->second, {}, {}};
      host::Result<host::DiskPartition> Entry =
          PartitionEntryOf(Root, Block->second, Read, Partition.Notes);
      if (!Entry) {
        Disks.Unreadable.push_back(Entry.Message());
        continue;
      }
      Partition.Entry = *Entry;
      Disks.Partitions.push_back(std::move(Partition));
    }
  }
  // A failure is stored, not returned: partitions can be matched without the mounts, and
  // LookUpFile turns it into a note.
  Disks.Mounts = Root.Mounts();
  return Disks;
}

host::Result<PathLocation> LocateDevicePath(const MachineRoot& Root,
                                            std::span<const uint8_t> Path) {
  PathLocation Location;
  host::Result<Wanted> Want = ReadWanted(Path, Location);
  if (!Want) {
    return Want.Failure();
  }
  // The disks live until the end of this statement, which is enough because Match copies what it
  // puts into Location.
  Match(Root, ReadMachineDisks(Root), *Want, Location);
  return Location;
}

// Disks is left unchanged and can serve many paths, but it shows the tables and mounts as they
// were when it was read.
host::Result<PathLocation> LocateDevicePath(const MachineRoot& Root, const MachineDisks& Disks,
                                            std::span<const uint8_t> Path) {
  PathLocation Location;
  host::Result<Wanted> Want = ReadWanted(Path, Location);
  if (!Want) {
    return Want.Failure();
  }
  Match(Root, Disks, *Want, Location);
  return Location;
}

} // namespace machine
