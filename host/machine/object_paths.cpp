// Block devices, files and network interfaces to their short and full device paths.
#include "host/machine/object_paths.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "host/disk/disk_partition.h"
#include "host/machine/block_device.h"
#include "host/machine/firmware_prefix.h"
#include "host/support/hex_text.h"

namespace machine {
namespace {

// Gives the rooted path that both DevicePathsOf and BlockDeviceNamed hand to Root.Resolve. A
// leading slash leaves Object untouched; otherwise, in a fixture root, "dev/sda1" becomes
// "/dev/sda1".
std::string Absolute(const MachineRoot& Root, const std::string& Object) {
  if (!Object.empty() && Object[0] == '/') {
    return Object;
  }
  if (Root.IsMachineItself()) {
    // The error_code overload keeps a vanished current folder from throwing: current_path then
    // returns an empty path, and the result is Object still relative.
    std::error_code Failure;
    return (std::filesystem::current_path(Failure) / Object).string();
  }
  return "/" + Object;
}

// Both forms of a block device, a file path node after them when File holds one.
host::Outcome AddBlockForms(const MachineRoot& Root, const BlockDevice& Block,
                            const std::optional<PathNode>& File, ObjectPaths& Paths) {
  // Tail holds what both forms have in common, HD() and then the file path. The short form is Tail
  // itself, the full form the firmware prefix followed by Tail.
  std::vector<PathNode> Tail;
  if (Block.Partition) {
    host::Result<PathNode> HardDrive = HardDriveOf(Root, Block, Paths.Notes);
    // No HD() node is a failure rather than a refusal, because neither form of a partition can be
    // built without it.
    if (!HardDrive) {
      return HardDrive.Failure();
    }
    Tail.push_back(std::move(*HardDrive));
  }
  if (File) {
    Tail.push_back(*File);
  }
  // The test is on the partition, not on whether Tail is empty: a file system made straight on a
  // whole disk has a file path node in Tail and still gets no short form.
  if (Block.Partition) {
    host::Result<MachinePath> Short = JoinNodes(Tail);
    if (!Short) {
      return Short.Failure();
    }
    Paths.Short = std::move(*Short);
  } else {
    Paths.ShortRefusal = "/dev/" + Block.Name +
                         " is a whole disk, which no HD() node names: only its full path does";
  }
  // The prefix is taken for the disk's folder even when Block is a partition, since the HD() node
  // in Tail already names the partition.
  host::Result<FirmwarePrefix> Prefix = FirmwarePrefixOf(Root, Block.DiskFolder);
  // An unknown prefix is kept as a reason, not returned as a failure, so a partition on such a
  // disk still comes back with its short form.
  if (!Prefix) {
    Paths.FullRefusal = Prefix.Message();
    return host::Done{};
  }
  Paths.Notes.insert(Paths.Notes.end(), Prefix->Notes.begin(), Prefix->Notes.end());
  std::vector<PathNode> Nodes = std::move(Prefix->Nodes);
  Nodes.insert(Nodes.end(), Tail.begin(), Tail.end());
  host::Result<MachinePath> Full = JoinNodes(std::move(Nodes));
  if (!Full) {
    return Full.Failure();
  }
  Paths.Full = std::move(*Full);
  return host::Done{};
}

// The mount of mountinfo that holds Path: the last of those with the longest mount point.
std::optional<MountEntry> MountHolding(const std::vector<MountEntry>& Mounts,
                                       const std::string& Path) {
  // Whole names are compared instead of characters, so a mount on /mnt/a is not taken to hold
  // /mnt/ab.
  const std::vector<std::string> Wanted = PathComponents(Path);
  std::optional<MountEntry> Best;
  size_t BestLength = 0;
  for (const MountEntry& Mount : Mounts) {
    const std::vector<std::string> Point = PathComponents(Mount.MountPoint);
    // The size test has to come first: std::equal reads as many names from Wanted as Point has.
    if (Point.size() > Wanted.size() || !std::equal(Point.begin(), Point.end(), Wanted.begin())) {
      continue;
    }
    // With "/", "/boot" and "/boot/efi" mounted, /boot/efi/EFI matches at lengths 0, 1 and 2, and
    // the last wins. On equal length the later entry wins, because a mount made over the same
    // folder hides the earlier one.
    if (!Best || Point.size() >= BestLength) {
      Best = Mount;
      BestLength = Point.size();
    }
  }
  return Best;
}

host::Result<ObjectPaths> FilePaths(const MachineRoot& Root, const std::string& Object,
                                    const std::string& Path) {
  host::Result<std::vector<MountEntry>> Mounts = Root.Mounts();
  if (!Mounts) {
    return Mounts.Failure();
  }
  const std::optional<MountEntry> Mount = MountHolding(*Mounts, Path);
  if (!Mount) {
    return host::Error(Object + ": no mount of /proc/self/mountinfo holds " + Path);
  }
  const std::string Number = std::to_string(Mount->Major) + ":" + std::to_string(Mount->Minor);
  // The device number ties the mount to its block device; the mount's source text serves just the
  // message, as it need not be a device at all.
  host::Result<BlockDevice> Block = BlockByNumber(Root, Mount->Major, Mount->Minor);
  if (!Block) {
    return host::Error(Object + " is on " + Mount->Source + " (" + Mount->Type + ", device " +
                       Number + ", mounted on " + Mount->MountPoint +
                       "), which is not a block device");
  }
  ObjectPaths Paths;
  Paths.Kind = ObjectKind::File;
  Paths.Device = "/dev/" + Block->Name;
  Paths.SysfsFolder = Block->Folder;
  Paths.MountPoint = Mount->MountPoint;
  // The mount's root within its file system, then the names below the mount point as they are
  // stored, whatever case Object spells them in.
  std::vector<std::string> Names = PathComponents(Mount->Root);
  const std::vector<std::string> Below = PathComponents(Path);
  std::string Folder = Mount->MountPoint;
  // Starts at the first name past the mount point. For /boot/efi/EFI/debian mounted on /boot/efi
  // with root "/", Index runs from 2 and gives \EFI\debian. With a bind mount of /EFI on /mnt,
  // Names already holds EFI, and /mnt/debian gives the same result.
  for (size_t Index = PathComponents(Mount->MountPoint).size(); Index < Below.size(); ++Index) {
    // A name without a stored match keeps Object's spelling. Folder grows by the stored spelling,
    // so the next lookup happens in the folder as the disk names it.
    const std::string Stored = Root.MatchName(Folder, Below[Index]).value_or(Below[Index]);
    Names.push_back(Stored);
    Folder += (Folder == "/" ? "" : "/") + Stored;
  }
  for (const std::string& Name : Names) {
    Paths.FirmwareFile += "\\" + Name;
  }
  // The root of the file system leaves no names to join, and a lone backslash stands for it.
  if (Paths.FirmwareFile.empty()) {
    Paths.FirmwareFile = "\\";
  }
  host::Result<PathNode> File = MakeFilePath(
      Paths.FirmwareFile,
      {{"path", Paths.FirmwareFile,
        Path + " below the mount point " + Mount->MountPoint + " (mount root " + Mount->Root +
            " in /proc/self/mountinfo), names in the case the directory holds"}});
  if (!File) {
    return host::Error(Object + ": " + File.Message());
  }
  if (host::Outcome Added = AddBlockForms(Root, *Block, *File, Paths); !Added) {
    return host::Error(Object + ": " + Added.Message());
  }
  return Paths;
}

host::Result<std::vector<uint8_t>> MacAddress(const std::string& Text, const std::string& File) {
  std::vector<uint8_t> Address;
  // Each byte takes three characters, two digits and a colon. "52:54:00:12:34:56" has 17, so Index
  // goes 0, 3 and on to 15, where Index + 2 equals the size and no colon is looked for.
  for (size_t Index = 0; Index < Text.size(); Index += 3) {
    // The length test guards the character reads after it, and the digit tests keep std::stoul
    // from throwing below. A thirty-third byte is refused.
    if (Index + 2 > Text.size() || (Index + 2 < Text.size() && Text[Index + 2] != ':') ||
        !std::isxdigit(static_cast<unsigned char>(Text[Index])) ||
        !std::isxdigit(static_cast<unsigned char>(Text[Index + 1])) || Address.size() == 32) {
      return host::Error(File + ": not a hardware address: " + Text);
    }
    Address.push_back(static_cast<uint8_t>(std::stoul(Text.substr(Index, 2), nullptr, 16)));
  }
  // InterfacePaths passes an empty text when the attribute cannot be read; the loop is then
  // skipped and this message results.
  if (Address.empty()) {
    return host::Error(File + ": no hardware address");
  }
  return Address;
}

host::Result<ObjectPaths> InterfacePaths(const MachineRoot& Root, const std::string& Name,
                                         const NetworkChoice& Network) {
  host::Result<std::string> Folder = Root.Resolve("/sys/class/net/" + Name);
  if (!Folder) {
    return Folder.Failure();
  }
  ObjectPaths Paths;
  Paths.Kind = ObjectKind::NetworkInterface;
  Paths.Device = Name;
  Paths.SysfsFolder = *Folder;
  Paths.ShortRefusal = "a network interface has no short form: its entry is its whole path";
  host::Result<FirmwarePrefix> Prefix = FirmwarePrefixOf(Root, *Folder);
  // Unlike in AddBlockForms, an unknown prefix is fatal here, because an interface has no short
  // form to fall back on.
  if (!Prefix) {
    return host::Error(Name + ": " + Prefix.Message());
  }
  const std::string AddressFile = *Folder + "/address", TypeFile = *Folder + "/type";
  host::Result<std::vector<uint8_t>> Address =
      MacAddress(Root.Attribute(AddressFile).value_or(""), AddressFile);
  if (!Address) {
    return Address.Failure();
  }
  const std::optional<std::string> Type = Root.Attribute(TypeFile);
  unsigned long TypeNumber = 0;
  // The order matters: digits alone and at most three of them mean std::stoul can neither throw
  // nor overflow. The value must then fit the node's byte, so "1" passes and "772", the loopback
  // type, is refused.
  if (!Type || Type->empty() || Type->find_first_not_of("0123456789") != std::string::npos ||
      Type->size() > 3 || (TypeNumber = std::stoul(*Type)) > 255) {
    return host::Error(TypeFile + ": not an interface type of one byte: " + Type.value_or(""));
  }
  std::vector<PathNode> Nodes = std::move(Prefix->Nodes);
  Nodes.push_back(MakeMac(*Address, static_cast<uint8_t>(TypeNumber),
                          {{"address", Root.Attribute(AddressFile).value_or(""), AddressFile},
                           {"type", host::HexText(TypeNumber), TypeFile + " (ARPHRD type)"}}));
  const ValueSource Firmware = {"addresses", "0", "none: firmware learns them when it boots"};
  Nodes.push_back(Network.Ipv6 ? MakeIpv6Auto({Firmware}) : MakeIpv4Dhcp({Firmware}));
  if (Network.Uri) {
    host::Result<PathNode> Uri = MakeUri(*Network.Uri, {{"URI", *Network.Uri, "--uri"}});
    if (!Uri) {
      return Uri.Failure();
    }
    Nodes.push_back(std::move(*Uri));
  }
  host::Result<MachinePath> Full = JoinNodes(std::move(Nodes));
  if (!Full) {
    return Full.Failure();
  }
  Paths.Full = std::move(*Full);
  Paths.Notes = std::move(Prefix->Notes);
  return Paths;
}

} // namespace

host::Result<ObjectPaths> DevicePathsOf(const MachineRoot& Root, const std::string& Object,
                                        const NetworkChoice& Network) {
  if (Object.empty()) {
    return host::Error("no object named: give a block device, a file or a network interface");
  }
  // The interface is tried before any file, so a file of the same name in the current folder has
  // to be given as "./eth0".
  if (Object.find('/') == std::string::npos && Root.Exists("/sys/class/net/" + Object)) {
    return InterfacePaths(Root, Object, Network);
  }
  const std::string Wanted = Absolute(Root, Object);
  host::Result<std::string> Path = Root.Resolve(Wanted);
  // rfind from position 0 can match at the start only, which makes this a prefix test.
  if (!Path && Wanted.rfind("/dev/", 0) == 0) {
    Path = Wanted; // no node (a fixture has none for partitions): the kernel's name will do
  }
  if (!Path) {
    return Path.Failure();
  }
  struct stat Status = {};
  const bool Node = stat(Root.Under(*Path).c_str(), &Status) == 0 && S_ISBLK(Status.st_mode);
  if (!Node && Path->rfind("/dev/", 0) != 0) {
    return FilePaths(Root, Object, *Path);
  }
  // A node goes by its device number, as its file name may be anything; without a node the last
  // name of the path must be the kernel's.
  host::Result<BlockDevice> Block =
      Node ? BlockByNumber(Root, major(Status.st_rdev), minor(Status.st_rdev))
           : BlockByName(Root, LastComponent(*Path));
  if (!Block) {
    return host::Error(Object + ": " + Block.Message());
  }
  ObjectPaths Paths;
  Paths.Kind = Block->Partition ? ObjectKind::Partition : ObjectKind::Disk;
  Paths.Device = "/dev/" + Block->Name;
  Paths.SysfsFolder = Block->Folder;
  if (host::Outcome Added = AddBlockForms(Root, *Block, std::nullopt, Paths); !Added) {
    return host::Error(Object + ": " + Added.Message());
  }
  // Neither form is left when a whole disk also has no known prefix. Both refusals are set by
  // then, so the message can join them.
  if (!Paths.Preferred()) {
    return host::Error(Object + ": " + Paths.ShortRefusal + "; and " + Paths.FullRefusal);
  }
  return Paths;
}

std::optional<BlockDevice> BlockDeviceNamed(const MachineRoot& Root, const std::string& Path) {
  const std::string Wanted = Absolute(Root, Path);
  host::Result<std::string> Found = Root.Resolve(Wanted);
  // A path that does not resolve is used as written, which lets /dev/NAME reach BlockByName when
  // no such node exists.
  const std::string Resolved = Found ? *Found : Wanted;
  struct stat Status = {};
  const bool Node = stat(Root.Under(Resolved).c_str(), &Status) == 0 && S_ISBLK(Status.st_mode);
  if (!Node && Resolved.rfind("/dev/", 0) != 0) {
    return std::nullopt;
  }
  host::Result<BlockDevice> Block =
      Node ? BlockByNumber(Root, major(Status.st_rdev), minor(Status.st_rdev))
           : BlockByName(Root, LastComponent(Resolved));
  // The reason for a failed lookup is dropped here: callers learn just that Path names no block
  // device.
  return Block ? std::optional(std::move(*Block)) : std::nullopt;
}

} // namespace machine
