// A block device as sysfs shows it, whole disk or partition, and the hard-drive node of a
// partition from its disk's own partition table, checked against what the kernel says of it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/disk/disk_partition.h"
#include "host/machine/machine_root.h"
#include "host/machine/path_nodes.h"
#include "host/support/result.h"

namespace machine {

struct BlockDevice {
  std::string Name;       // "nvme0n1p1"
  std::string Folder;     // resolved, under /sys/devices
  bool Partition = false; // its folder holds "partition"
  std::string DiskName;   // the whole disk: the device itself, or the partition's parent
  std::string DiskFolder;
};

// The block device of /sys/dev/block/MAJOR:MINOR, or of /sys/class/block/NAME.
host::Result<BlockDevice> BlockByNumber(const MachineRoot& Root, uint32_t Major, uint32_t Minor);
host::Result<BlockDevice> BlockByName(const MachineRoot& Root, const std::string& Name);

// The partition's entry of its disk's table, read from /dev/DISK: its number from sysfs
// "partition", checked against sysfs "start" and "size" (512-byte units) over the disk's
// queue/logical_block_size. Fails when the table cannot be read or disagrees with the kernel.
// The reader's warnings (a damaged primary GPT) go to Notes.
host::Result<host::DiskPartition> PartitionEntryOf(const MachineRoot& Root,
                                                   const BlockDevice& Block,
                                                   std::vector<std::string>& Notes);
// A whole disk read once for all its partitions: its folder, its queue/logical_block_size and
// its partition table (or why it could not be read).
struct DiskRead {
  std::string Folder;
  std::optional<std::string> BlockSize;
  host::Result<host::PartitionTable> Table;
};
DiskRead ReadDisk(const MachineRoot& Root, const std::string& DiskFolder,
                  const host::DiskDevice& Disk);
// The same as above from Disk, for reading every partition of a disk without reading the disk
// again.
host::Result<host::DiskPartition> PartitionEntryOf(const MachineRoot& Root,
                                                   const BlockDevice& Block, const DiskRead& Disk,
                                                   std::vector<std::string>& Notes);
// Its HD() node, each value with its source.
host::Result<PathNode> HardDriveOf(const MachineRoot& Root, const BlockDevice& Block,
                                   std::vector<std::string>& Notes);
PathNode HardDriveNodeOf(const host::DiskPartition& Partition, const std::string& Disk,
                         const std::string& Folder);

// The partitions of a whole disk's folder, by name, sorted.
std::vector<std::string> PartitionNames(const MachineRoot& Root, const std::string& DiskFolder);

// A partition's number in its disk's table, from sysfs "partition"; nothing for a whole disk.
std::optional<uint32_t> PartitionNumberOf(const MachineRoot& Root, const BlockDevice& Block);
// The name of the partition numbered Number of the whole disk Disk ("sda2" for 2 of sda);
// nothing when the kernel shows no such partition.
std::optional<std::string> PartitionNamed(const MachineRoot& Root, const BlockDevice& Disk,
                                          uint32_t Number);

} // namespace machine
