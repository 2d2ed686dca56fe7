// The GPT half of ReadDiskPartition (disk_partition.h): a disk whose MBR is protective.
#pragma once

#include <cstdint>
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

// Partition Number (from 1) of the GPT on Disk, whose MBR (bytes 0 to 511) is Mbr and holds the
// protective record at byte ProtectiveRecord; from the backup, with the primary's fault as a
// warning, when the primary fails its own checks and the backup passes its own.
host::Result<DiskReading> ReadGptPartition(const DiskDevice& Disk, std::span<const uint8_t> Mbr,
                                           uint64_t ProtectiveRecord, uint32_t Number);

} // namespace host
