// Every disk's partition table read once, through the disk reader, for the lookups of a listing.
#include "host/machine/machine_disks.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/disk/disk_device.h"

namespace machine {

void MachineDisks::ReadDisks() {
  if (Read) {
    return;
  }
  Read = true;
  const std::string DeniedText = std::strerror(EACCES);
  // Each name resolved once: a partition is in the list as well as under its disk.
  std::map<std::string, BlockDevice> Blocks;
  for (const std::string& Name : TheRoot.Names("/sys/class/block")) {
    if (host::Result<BlockDevice> Block = BlockByName(TheRoot, Name)) {
      Blocks.emplace(Name, std::move(*Block));
    }
  }
  for (const auto& [Name, Disk] : Blocks) {
    if (Disk.Partition) {
      continue;
    }
    const std::vector<std::string> Partitions = PartitionNames(TheRoot, Disk.Folder);
    if (Partitions.empty()) {
      continue;
    }
    // Opened once to learn whether it can be at all: without root, most often, it cannot.
    host::Result<host::DiskDevice> Opened =
        host::DiskDevice::Open(TheRoot.Under("/dev/" + Disk.Name).string());
    if (!Opened) {
      Failures.push_back(Opened.Message());
      Denied = Denied || Opened.Message().find(DeniedText) != std::string::npos;
      continue;
    }
    ++OpenedDisks;
    // The table read once for all the disk's partitions.
    const DiskRead Table = ReadDisk(TheRoot, Disk.Folder, *Opened);
    for (const std::string& PartitionName : Partitions) {
      const auto Block = Blocks.find(PartitionName);
      if (Block == Blocks.end()) {
        continue;
      }
      KnownPartition Partition{Block->second, {}, {}, std::nullopt, 0};
      host::Result<host::DiskPartition> Entry =
          PartitionEntryOf(TheRoot, Block->second, Table, Partition.Notes);
      if (!Entry) {
        Failures.push_back(Entry.Message());
        continue;
      }
      Partition.Entry = *Entry;
      uint32_t Major = 0;
      const std::string Number = TheRoot.Attribute(Block->second.Folder + "/dev").value_or("");
      if (std::sscanf(Number.c_str(), "%u:%u", &Major, &Partition.Minor) == 2) {
        Partition.Major = Major;
      }
      Known.push_back(std::move(Partition));
    }
  }
}

const std::vector<KnownPartition>& MachineDisks::Partitions() {
  ReadDisks();
  return Known;
}

const std::vector<std::string>& MachineDisks::Unreadable() {
  ReadDisks();
  return Failures;
}

bool MachineDisks::NeedsRoot() {
  ReadDisks();
  return Denied;
}

size_t MachineDisks::DisksRead() {
  ReadDisks();
  return OpenedDisks;
}

const host::Result<std::vector<MountEntry>>& MachineDisks::Mounts() {
  if (!MountList) {
    MountList.emplace(TheRoot.Mounts());
  }
  return *MountList;
}

const host::Result<FirmwarePrefix>& MachineDisks::PrefixOf(const std::string& DiskFolder) {
  auto Found = Prefixes.find(DiskFolder);
  if (Found == Prefixes.end()) {
    Found = Prefixes.emplace(DiskFolder, FirmwarePrefixOf(TheRoot, DiskFolder)).first;
  }
  return Found->second;
}

} // namespace machine
