// boot create's --disk, --part, --loader, --file, --net and --full over the machine library
// (entry_target.h).
#include "tools/devpath/entry_target.h"

#include <fmt/format.h>

#include <filesystem>
#include <optional>
#include <string>

#include "host/bootvar/load_option.h"
#include "host/disk/disk_partition.h"
#include "host/machine/block_device.h"
#include "host/machine/object_paths.h"
#include "host/support/text_encoding.h"
#include "tools/devpath/entry_arguments.h"

namespace devpath {
namespace {

void PrintNotes(const machine::ObjectPaths& Paths) {
  for (const std::string& Note : Paths.Notes) {
    fmt::print(stderr, "devpath: note: {}\n", Note);
  }
}

// Where a disk image named on the command line lies: as given on the machine itself (a relative
// name from the current folder), below the root in a fixture.
std::string ImagePath(const machine::MachineRoot& Root, const std::string& Path) {
  if (Root.IsMachineItself()) {
    return Path;
  }
  return Root.Under(!Path.empty() && Path.front() == '/' ? Path : "/" + Path).string();
}

// HD(...) of partition Number of the disk image (or whole disk) Disk, from its own GPT or MBR,
// its warnings on standard error.
host::Result<std::vector<uint8_t>> ImagePartition(const machine::MachineRoot& Root,
                                                  const std::string& Disk, uint32_t Number) {
  host::Result<host::DiskReading> Read = host::ReadDiskPartition(ImagePath(Root, Disk), Number);
  if (!Read) {
    host::Error Fault = Read.Failure();
    if (Fault.Offset) {
      Fault.Message = fmt::format("{}: byte 0x{:X}: {}", Disk, *Fault.Offset, Fault.Message);
      Fault.Offset.reset();
    }
    return Fault;
  }
  for (const host::Error& Warning : Read->Warnings) {
    if (Warning.Offset) {
      fmt::print(stderr, "devpath: {}: byte 0x{:X}: warning: {}\n", Disk, *Warning.Offset,
                 Warning.Message);
    } else {
      fmt::print(stderr, "devpath: {}: warning: {}\n", Disk, Warning.Message);
    }
  }
  return ReadPathArgument("--disk", host::HardDriveNodeText(Read->Partition), "", false);
}

// The short or full path of a partition device the kernel shows, without a file.
host::Result<std::vector<uint8_t>> DevicePartition(const machine::MachineRoot& Root,
                                                   const std::string& Device, bool Full) {
  host::Result<machine::ObjectPaths> Paths = machine::DevicePathsOf(Root, Device);
  if (!Paths) {
    return host::Error("--disk: " + Paths.Message());
  }
  PrintNotes(*Paths);
  if (Full && !Paths->Full) {
    return host::Error("--full: " + Device + " has no full path: " + Paths->FullRefusal);
  }
  return (Full ? Paths->Full : Paths->Short)->Bytes;
}

// The partition --disk names, whole or with --part: its path without the loader.
host::Result<std::vector<uint8_t>> DiskPrefix(const BootCreateOptions& Options,
                                              const machine::MachineRoot& Root) {
  const std::string& Disk = *Options.Disk;
  const std::optional<machine::BlockDevice> Block = machine::BlockDeviceNamed(Root, Disk);
  if (Block && Block->Partition) {
    const std::optional<uint32_t> Number = machine::PartitionNumberOf(Root, *Block);
    if (!Number) {
      return host::Error("--disk " + Disk + ": " + Block->Folder + "/partition holds no number");
    }
    if (Options.Partition && *Options.Partition != *Number) {
      return host::Error(fmt::format(
          "--part {} disagrees with --disk {}, which is partition {} of /dev/{}: give one of them",
          *Options.Partition, Disk, *Number, Block->DiskName));
    }
    return DevicePartition(Root, "/dev/" + Block->Name, Options.Full);
  }
  if (!Options.Partition) {
    return host::Error("--disk " + Disk +
                       (Block ? " is a whole disk" : " is no partition of this machine") +
                       ": give its partition's number with --part, or the partition device");
  }
  if (!Options.Full) {
    return ImagePartition(Root, Disk, *Options.Partition);
  }
  if (!Block) {
    return host::Error("--full: --disk " + Disk +
                       " is no block device of this machine (a disk image?), so no path from the "
                       "PCI root is known; leave out --full");
  }
  const std::optional<std::string> Name = machine::PartitionNamed(Root, *Block, *Options.Partition);
  if (!Name) {
    return host::Error(fmt::format("--full: the kernel shows no partition {} of /dev/{} ({})",
                                   *Options.Partition, Block->Name, Block->Folder));
  }
  return DevicePartition(Root, "/dev/" + *Name, true);
}

// --disk's partition, then --loader as one file-path node of its characters (a "," or "/" in it
// is part of the name, not path text).
host::Result<std::vector<uint8_t>> DiskPath(const BootCreateOptions& Options,
                                            const machine::MachineRoot& Root) {
  if (!Options.Loader) {
    return host::Error("--disk " + *Options.Disk +
                       " needs --loader, the loader's path on the partition ('\\EFI\\...'); or "
                       "give the mounted loader itself with --file");
  }
  host::Result<std::vector<uint8_t>> Partition = DiskPrefix(Options, Root);
  if (!Partition) {
    return Partition.Failure();
  }
  if (Options.Loader->empty() || Options.Loader->front() != '\\') {
    return host::Error("--loader " + *Options.Loader +
                       ": a loader is a file path on the partition, starting with \"\\\"");
  }
  host::Result<std::u16string> Loader = host::Utf8ToUcs2(*Options.Loader);
  if (!Loader) {
    return PlacedFault("--loader", Loader.Failure());
  }
  host::Result<std::vector<uint8_t>> Path = host::AppendFilePathNode(*Partition, *Loader);
  if (!Path) {
    return host::Error(Path.Failure().Offset ? fmt::format("--loader: character {}: {}",
                                                           *Path.Failure().Offset, Path.Message())
                                             : "--loader: " + Path.Message());
  }
  return Path;
}

// The mounted loader: its partition, then its path there in the case stored on disk.
host::Result<std::vector<uint8_t>> FilePath(const BootCreateOptions& Options,
                                            const machine::MachineRoot& Root) {
  const std::string& File = *Options.File;
  if (machine::BlockDeviceNamed(Root, File)) {
    return host::Error("--file " + File + " is a block device; give it as --disk with --loader");
  }
  std::string Absolute = File;
  if (File.empty() || File.front() != '/') {
    std::error_code Failure;
    Absolute = Root.IsMachineItself() ? (std::filesystem::current_path(Failure) / File).string()
                                      : "/" + File;
  }
  host::Result<std::string> Resolved = Root.Resolve(Absolute);
  if (!Resolved) {
    return host::Error("--file: " + Resolved.Message());
  }
  std::error_code Failure;
  if (std::filesystem::is_directory(Root.Under(*Resolved), Failure)) {
    return host::Error("--file " + File + " is a folder; --file takes the loader file itself");
  }
  host::Result<machine::ObjectPaths> Paths = machine::DevicePathsOf(Root, File);
  if (!Paths) {
    return host::Error("--file: " + Paths.Message());
  }
  if (Paths->Kind != machine::ObjectKind::File) {
    return host::Error("--file " + File + " is no file on a mounted file system");
  }
  PrintNotes(*Paths);
  if (!Paths->Short) {
    return host::Error("--file " + File + " is not on a partition: " + Paths->ShortRefusal);
  }
  if (Options.Full && !Paths->Full) {
    return host::Error("--full: " + Paths->Device + " has no full path: " + Paths->FullRefusal);
  }
  return (Options.Full ? Paths->Full : Paths->Short)->Bytes;
}

host::Result<std::vector<uint8_t>> NetworkPath(const BootCreateOptions& Options,
                                               const machine::MachineRoot& Root) {
  const std::string& Interface = *Options.Interface;
  if (Interface.empty() || Interface.find('/') != std::string::npos ||
      !Root.Exists("/sys/class/net/" + Interface)) {
    return host::Error("--net " + Interface +
                       ": no network interface of that name (/sys/class/net)");
  }
  machine::NetworkChoice Network;
  Network.Ipv6 = Options.Ipv6;
  Network.Uri = Options.Uri;
  host::Result<machine::ObjectPaths> Paths = machine::DevicePathsOf(Root, Interface, Network);
  if (!Paths) {
    return host::Error("--net: " + Paths.Message());
  }
  PrintNotes(*Paths);
  return Paths->Full->Bytes;
}

} // namespace

host::Result<std::vector<uint8_t>> EntryTargetPath(const BootCreateOptions& Options) {
  const machine::MachineRoot Root(Options.Root);
  if (Options.Interface) {
    return NetworkPath(Options, Root);
  }
  if (Options.File) {
    return FilePath(Options, Root);
  }
  if (Options.Disk) {
    return DiskPath(Options, Root);
  }
  return host::Error("boot create needs one of --path, --disk (with --loader), --file and --net");
}

} // namespace devpath
