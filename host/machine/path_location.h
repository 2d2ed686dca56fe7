// From a device path back to this machine: the disk and partition whose partition table holds
// the path's HD() node, found by reading the tables of the disks under /sys/class/block, and,
// when the partition is mounted, the file the path names.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/machine/machine_disks.h"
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
  bool NeedsRoot = false;                // one of them for want of permission
  size_t DisksRead = 0;
};

// What a location comes to: one partition, none while every disk was read, several (a cloned
// disk), or none with some disks unread (the answer is not known).
enum class Placement { Found, NotOnThisMachine, Ambiguous, NotResolved };
Placement PlacementOf(const PathLocation& Location);
// "yes", "not on this machine", "ambiguous", "not resolved".
const char* PlacementName(Placement Verdict);

// For a path with no HD() node, what it points at instead, in a few words and the name of the
// node that tells: "a network path (MAC)", "a firmware application (FvFile)", "a vendor-defined
// path (VenHw)", "a device with no HD() node"...; nothing for a path that has an HD() node.
std::optional<std::string> NotADiskPath(std::span<const uint8_t> Path);

// Where Path (the bytes of a whole device path, as CheckDevicePath accepts) points on the
// machine. A GPT HD() node matches the partition with its unique GUID, an MBR one the partition
// of that number on a disk with that signature. Fails, naming what is wrong, for a path with no
// HD() node ("not a disk path: ..."). A host::Firmware must be alive (node texts). Disks reads
// the disks the first time it is asked, so one MachineDisks serves a whole listing.
host::Result<PathLocation> LocateDevicePath(MachineDisks& Disks, std::span<const uint8_t> Path);
// The same for one path, the disks read for it alone.
host::Result<PathLocation> LocateDevicePath(const MachineRoot& Root, std::span<const uint8_t> Path);

} // namespace machine
