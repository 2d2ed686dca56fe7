// The GPT half of ReadPartitionTable (disk_partition.h): a disk whose MBR is protective.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "host/disk/disk_device.h"
#include "host/disk/disk_partition.h"
#include "host/support/result.h"

namespace host {

// The sector sizes at whose LBA 1 a GPT header may lie: the kernel's for a block device, 512
// and 4096 for an image file.
std::vector<uint32_t> CandidateSectorSizes(const DiskDevice& Disk);

// The sector size at whose LBA 1 the signature "EFI PART" lies, or 0.
uint32_t FindGptHeader(const DiskDevice& Disk);

// One GPT header, checked on its own, and its partition array.
struct GptHeader {
  const char* Which = ""; // "primary" or "backup"
  uint64_t Offset = 0;    // of the header in the disk
  uint32_t SectorSize = 0;
  uint64_t MyLba = 0;
  uint64_t AlternateLba = 0;
  uint64_t FirstUsableLba = 0;
  uint64_t LastUsableLba = 0;
  EFI_GUID DiskGuid{};
  uint64_t PartitionEntryLba = 0;
  uint32_t NumberOfPartitionEntries = 0;
  uint32_t SizeOfPartitionEntry = 0;
  uint32_t PartitionEntryArrayCrc32 = 0;
  uint64_t ArrayOffset = 0; // of the partition array in the disk
  std::vector<uint8_t> Array;
};

// The GPT a disk's partitions are read from: the primary header when both copies pass their
// checks and agree, else the backup, with the primary's fault.
struct GptTable {
  GptHeader Header;
  std::optional<Error> PrimaryFault;
  uint64_t DiskLbas = 0;
};

// The GPT on Disk, whose MBR (bytes 0 to 511) is Mbr and holds the protective record at byte
// ProtectiveRecord; from the backup when the primary fails its own checks and the backup passes
// its own.
host::Result<GptTable> ReadGptTable(const DiskDevice& Disk, std::span<const uint8_t> Mbr,
                                    uint64_t ProtectiveRecord);

// Partition Number (from 1) of Table; a table read from the backup gives the primary's fault,
// and where the partition was read instead, as a warning.
host::Result<DiskReading> GptTablePartition(const GptTable& Table, uint32_t Number);

} // namespace host
