// From a device path back to this machine: the disk and partition whose partition table holds
// the path's HD() node, found by reading the tables of the disks under /sys/class/block, and,
// when the partition is mounted, the file the path names.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/disk/disk_partition.h"
#include "host/machine/block_device.h"
#include "host/machine/machine_root.h"
#include "host/support/result.h"

namespace machine {

struct LocatedPartition {
  std::string Disk;        // "/dev/nvme0n1"
  std::string Partition;   // "/dev/nvme0n1p1"
  std::string SysfsFolder; // of the partition
  uint32_t Number = 0;
  // For a path with nodes above HD(): the PCI function of the disk, and whether those nodes
  // are the ones this machine gives the disk (nothing when its full path cannot be known).
  std::string PciFunction;
  std::optional<bool> FullPathMatches;
  std::string MountPoint;         // empty when not mounted
  std::string File;               // on the machine, in the case stored on disk
  std::optional<bool> FileExists; // nothing when the path names no file or is not mounted
  std::vector<std::string> Notes; // the node's start or size unlike the table's, ...
};

struct PathLocation {
  std::string HardDrive;                 // the text of the path's HD() node
  std::string FirmwareFile;              // its file path, "\EFI\debian\shimx64.efi", or empty
  std::vector<LocatedPartition> Matches; // none: not on this machine; several: ambiguous
  std::vector<std::string> Unreadable;   // disks whose tables could not be read, and why
};

// The machine's disks read once: every partition of every whole disk under /sys/class/block,
// each disk's table read once, and the mounts. What locating many paths on one machine shares.
struct MachinePartition {
  BlockDevice Block;
  host::DiskPartition Entry;
  std::vector<std::string> Notes; // the disk reader's warnings
};
struct MachineDisks {
  std::vector<MachinePartition> Partitions; // the readable ones, disk after disk
  std::vector<std::string> Unreadable;      // disks and partitions that could not be read, why
  host::Result<std::vector<MountEntry>> Mounts = std::vector<MountEntry>{};
};
MachineDisks ReadMachineDisks(const MachineRoot& Root);

// Where Path (the bytes of a whole device path, as CheckDevicePath accepts) points on the
// machine. A GPT HD() node matches the partition with its unique GUID, an MBR one the partition
// of that number on a disk with that signature. Fails, naming what is wrong, for a path with no
// HD() node. A host::Firmware must be alive (node texts).
// Reads the disks (ReadMachineDisks) only for a path with an HD() node.
host::Result<PathLocation> LocateDevicePath(const MachineRoot& Root, std::span<const uint8_t> Path);
// The same on Disks, read from Root before.
host::Result<PathLocation> LocateDevicePath(const MachineRoot& Root, const MachineDisks& Disks,
                                            std::span<const uint8_t> Path);

} // namespace machine
