// Block devices found through sysfs, and partitions read with the disk reader.
#include "host/machine/block_device.h"

#include "host/support/guid.h"
#include "host/support/hex_text.h"

namespace machine {
namespace {

std::optional<uint64_t> Number(const std::optional<std::string>& Text) {
  if (!Text || Text->empty() || Text->size() > 19 ||
      Text->find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  return std::stoull(*Text);
}

host::Result<BlockDevice> BlockAt(const MachineRoot& Root, const std::string& Link) {
  host::Result<std::string> Folder = Root.Resolve(Link);
  if (!Folder) {
    return host::Error("no block device " + Link);
  }
  BlockDevice Block;
  Block.Folder = *Folder;
  Block.Name = LastComponent(*Folder);
  Block.Partition = Root.Exists(*Folder + "/partition");
  Block.DiskFolder = Block.Partition ? ParentPath(*Folder) : *Folder;
  Block.DiskName = LastComponent(Block.DiskFolder);
  return Block;
}

// The partition's entry: sysfs gives its number, start and size, BlockSizeText is the disk's
// queue/logical_block_size as read, then Read(number) the disk's reading of it.
template <typename Reader>
host::Result<host::DiskPartition> EntryOf(const MachineRoot& Root, const BlockDevice& Block,
                                          const std::optional<std::string>& BlockSizeText,
                                          std::vector<std::string>& Notes, const Reader& Read) {
  const std::string Disk = "/dev/" + Block.DiskName;
  const std::optional<uint64_t> Index = Number(Root.Attribute(Block.Folder + "/partition"));
  const std::optional<uint64_t> Start = Number(Root.Attribute(Block.Folder + "/start"));
  const std::optional<uint64_t> Size = Number(Root.Attribute(Block.Folder + "/size"));
  if (!Index || *Index == 0 || *Index > UINT32_MAX || !Start || !Size) {
    return host::Error(Block.Folder + ": no partition number, start and size");
  }
  const std::string BlockSizeFile = Block.DiskFolder + "/queue/logical_block_size";
  const uint64_t BlockSize = Number(BlockSizeText).value_or(512);
  if (BlockSize < 512 || BlockSize % 512 != 0) {
    return host::Error(BlockSizeFile + ": not a block size: " + std::to_string(BlockSize));
  }
  host::Result<host::DiskReading> Reading = Read(static_cast<uint32_t>(*Index));
  if (!Reading) {
    const host::Error& Fault = Reading.Failure();
    return host::Error(Disk + ": " +
                       (Fault.Offset ? "byte " + host::HexText(*Fault.Offset) + ": " : "") +
                       Fault.Message);
  }
  for (const host::Error& Warning : Reading->Warnings) {
    Notes.push_back(Disk + ": " +
                    (Warning.Offset ? "byte " + host::HexText(*Warning.Offset) + ": " : "") +
                    Warning.Message);
  }
  const host::DiskPartition& Entry = Reading->Partition;
  if (Entry.SectorSize != BlockSize) {
    return host::Error(Disk + ": its partition table is laid out in " +
                       std::to_string(Entry.SectorSize) + "-byte sectors, but the kernel gives " +
                       std::to_string(BlockSize) + " (" + BlockSizeFile + ")");
  }
  const uint64_t PerBlock = BlockSize / 512;
  if (*Start % PerBlock != 0 || Entry.StartLba != *Start / PerBlock ||
      Entry.SizeLba != *Size / PerBlock) {
    return host::Error(
        Disk + ": the kernel has partition " + std::to_string(*Index) + " at 512-byte sector " +
        std::to_string(*Start) + ", " + std::to_string(*Size) + " sectors long (" + Block.Folder +
        "/start, size), the partition table at LBA " + std::to_string(Entry.StartLba) + ", " +
        std::to_string(Entry.SizeLba) + " blocks of " + std::to_string(BlockSize) +
        " bytes: the table changed since the kernel read it (partprobe)");
  }
  return Entry;
}

} // namespace

host::Result<BlockDevice> BlockByNumber(const MachineRoot& Root, uint32_t Major, uint32_t Minor) {
  return BlockAt(Root, "/sys/dev/block/" + std::to_string(Major) + ":" + std::to_string(Minor));
}

host::Result<BlockDevice> BlockByName(const MachineRoot& Root, const std::string& Name) {
  return BlockAt(Root, "/sys/class/block/" + Name);
}

host::Result<host::DiskPartition> PartitionEntryOf(const MachineRoot& Root,
                                                   const BlockDevice& Block,
                                                   std::vector<std::string>& Notes) {
  return EntryOf(Root, Block, Root.Attribute(Block.DiskFolder + "/queue/logical_block_size"), Notes,
                 [&](uint32_t Number) {
                   return host::ReadDiskPartition(Root.Under("/dev/" + Block.DiskName).string(),
                                                  Number);
                 });
}

DiskRead ReadDisk(const MachineRoot& Root, const std::string& DiskFolder,
                  const host::DiskDevice& Disk) {
  return {DiskFolder, Root.Attribute(DiskFolder + "/queue/logical_block_size"),
          host::ReadPartitionTable(Disk)};
}

host::Result<host::DiskPartition> PartitionEntryOf(const MachineRoot& Root,
                                                   const BlockDevice& Block, const DiskRead& Disk,
                                                   std::vector<std::string>& Notes) {
  // A partition whose folder lies elsewhere than under the disk read has its own.
  const std::optional<std::string> BlockSize =
      Block.DiskFolder == Disk.Folder
          ? Disk.BlockSize
          : Root.Attribute(Block.DiskFolder + "/queue/logical_block_size");
  return EntryOf(Root, Block, BlockSize, Notes,
                 [&](uint32_t Number) -> host::Result<host::DiskReading> {
                   if (!Disk.Table) {
                     return Disk.Table.Failure();
                   }
                   return host::ReadTablePartition(*Disk.Table, Number);
                 });
}

PathNode HardDriveNodeOf(const host::DiskPartition& Entry, const std::string& Disk,
                         const std::string& Folder) {
  const std::string Table = Entry.Gpt
                                ? "GPT entry " + std::to_string(Entry.Number) + " of " + Disk
                                : "MBR record " + std::to_string(Entry.Number) + " of " + Disk;
  return MakeHardDrive(
      Entry,
      {{"partition", std::to_string(Entry.Number), Folder + "/partition"},
       {"format", Entry.Gpt ? "GPT" : "MBR", "the partition table of " + Disk},
       Entry.Gpt ? ValueSource{"signature", host::GuidText(Entry.PartitionGuid),
                               Table + ": unique partition GUID"}
                 : ValueSource{"signature", host::HexText(Entry.MbrSignature),
                               "MBR of " + Disk + ": disk signature at byte 0x1B8"},
       {"start", host::HexText(Entry.StartLba), Table + ": starting LBA (" + Folder + "/start)"},
       {"size", host::HexText(Entry.SizeLba), Table + ": size in LBAs (" + Folder + "/size)"}});
}

host::Result<PathNode> HardDriveOf(const MachineRoot& Root, const BlockDevice& Block,
                                   std::vector<std::string>& Notes) {
  host::Result<host::DiskPartition> Entry = PartitionEntryOf(Root, Block, Notes);
  if (!Entry) {
    return Entry.Failure();
  }
  return HardDriveNodeOf(*Entry, "/dev/" + Block.DiskName, Block.Folder);
}

std::vector<std::string> PartitionNames(const MachineRoot& Root, const std::string& DiskFolder) {
  std::vector<std::string> Names;
  for (const std::string& Name : Root.Names(DiskFolder)) {
    if (Root.Exists(DiskFolder + "/" + Name + "/partition")) {
      Names.push_back(Name);
    }
  }
  return Names;
}

std::optional<uint32_t> PartitionNumberOf(const MachineRoot& Root, const BlockDevice& Block) {
  const std::optional<uint64_t> Index = Number(Root.Attribute(Block.Folder + "/partition"));
  if (!Block.Partition || !Index || *Index == 0 || *Index > UINT32_MAX) {
    return std::nullopt;
  }
  return static_cast<uint32_t>(*Index);
}

std::optional<std::string> PartitionNamed(const MachineRoot& Root, const BlockDevice& Disk,
                                          uint32_t Wanted) {
  for (const std::string& Name : PartitionNames(Root, Disk.DiskFolder)) {
    if (Number(Root.Attribute(Disk.DiskFolder + "/" + Name + "/partition")) == Wanted) {
      return Name;
    }
  }
  return std::nullopt;
}

} // namespace machine
