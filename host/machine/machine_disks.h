// The partition tables of every disk of a machine, read once and kept, so that many paths (a
// listing's entries) are looked up against them without reading a disk again; the mounts and
// the firmware's path to each disk likewise.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/disk/disk_partition.h"
#include "host/machine/block_device.h"
#include "host/machine/firmware_prefix.h"
#include "host/machine/machine_root.h"
#include "host/support/result.h"

namespace machine {

// A partition whose entry its disk's table gave, with what the kernel calls it.
struct KnownPartition {
  BlockDevice Block;
  host::DiskPartition Entry;
  std::vector<std::string> Notes; // the disk reader's warnings (a damaged primary GPT)
  std::optional<uint32_t> Major;  // from sysfs "dev", nothing when it cannot be read
  uint32_t Minor = 0;
};

class MachineDisks {
public:
  explicit MachineDisks(MachineRoot Root) : TheRoot(std::move(Root)) {}

  const MachineRoot& Root() const { return TheRoot; }
  // Every partition of every whole disk under /sys/class/block, in name order; the disks are
  // read the first time any of these three is asked for, and never again.
  const std::vector<KnownPartition>& Partitions();
  // Why a disk (or one partition's entry) could not be read, each message naming the disk; a
  // disk that cannot be opened is named once, not once per partition.
  const std::vector<std::string>& Unreadable();
  // Whether a disk could not be opened for want of permission: reading disks needs root.
  bool NeedsRoot();
  // How many disks with partitions could be opened.
  size_t DisksRead();

  // /proc/self/mountinfo, read once.
  const host::Result<std::vector<MountEntry>>& Mounts();
  // FirmwarePrefixOf(DiskFolder), read once a disk.
  const host::Result<FirmwarePrefix>& PrefixOf(const std::string& DiskFolder);

private:
  void ReadDisks();

  MachineRoot TheRoot;
  bool Read = false;
  std::vector<KnownPartition> Known;
  std::vector<std::string> Failures;
  bool Denied = false;
  size_t OpenedDisks = 0;
  std::optional<host::Result<std::vector<MountEntry>>> MountList;
  std::map<std::string, host::Result<FirmwarePrefix>> Prefixes;
};

} // namespace machine
