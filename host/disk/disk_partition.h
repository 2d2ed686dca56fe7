// One partition of a disk image file or a block device, read from the disk's own GPT or MBR, and
// the hard-drive node text that names it in a boot entry, as firmware builds it for that disk.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/uefi/efi_types.h"
#include "host/disk/disk_device.h"
#include "host/support/result.h"

namespace host {

struct DiskPartition {
  uint32_t Number = 0; // 1-based, as the partition table counts its entries
  bool Gpt = false;
  uint64_t StartLba = 0;
  uint64_t SizeLba = 0;
  EFI_GUID PartitionGuid{};  // the entry's unique partition GUID (GPT)
  uint32_t MbrSignature = 0; // the disk signature at byte 0x1B8 of the MBR (MBR)
  uint32_t SectorSize = 0;   // bytes per LBA: 512 or 4096 for an image file
};

// What ReadDiskPartition found: the partition, and the damage it read past on the way, each
// fault at its byte offset in the disk with a message that leaves the disk's name to the caller.
struct DiskReading {
  DiskPartition Partition;
  std::vector<Error> Warnings;
};

// Partition Number of DiskOrImage, opened with O_RDONLY only and read a few sectors at a time.
//
// A GPT disk (its MBR holds a protective partition of type 0xEE starting at LBA 1) is read with
// every check firmware makes before trusting it, and more: the header signature "EFI PART",
// the header's and the partition array's CRC32, the primary header (LBA 1) against the backup
// header at the disk's last LBA and their arrays against each other; the entry must be used
// and lie in the usable LBAs. An image file's sector size is where its header lies, at byte
// 512 or 4096; a block device's is what the kernel reports (BLKSSZGET).
//
// When the primary header or its array fails its own checks and the backup passes its own, the
// partition is read from the backup, as firmware does, and the primary's fault becomes a
// warning; when both fail, the primary's fault is the failure. Two copies that pass their own
// checks but disagree are refused: which one firmware trusts is not ours to guess.
//
// An MBR disk gives its primary partitions 1 to 4; logical partitions inside an extended one
// are refused, as are the extended partition itself, unused records, and an MBR whose GPT
// header at LBA 1 the MBR does not protect.
//
// A fault of the disk's contents fails with the byte offset in the disk where it lies and a
// message that leaves the disk's name to the caller (a tool says "devpath: DISK: byte 0x200:
// ..."); a disk that cannot be opened or read at all, or a Number of 0, fails without an offset
// and with a message that names DiskOrImage. Queries answers for the kernel (see DiskQueries).
Result<DiskReading> ReadDiskPartition(const std::string& DiskOrImage, uint32_t Number,
                                      const DiskQueries& Queries = KernelDiskQueries());

struct GptTable;

// A disk's partition table, read and checked once, as ReadDiskPartition reads it: for reading
// several partitions of one disk without reading the disk again.
struct PartitionTable {
  std::string DiskName; // as DiskDevice names it
  uint64_t DiskSize = 0;
  uint32_t DeviceSectorSize = 0;
  std::vector<uint8_t> Mbr;            // LBA 0
  std::shared_ptr<const GptTable> Gpt; // none for an MBR disk
};

// The partition table of Disk, with every check of ReadDiskPartition that does not depend on
// the partition's number; fails as ReadDiskPartition does.
Result<PartitionTable> ReadPartitionTable(const DiskDevice& Disk);

// Partition Number of Table, exactly as ReadDiskPartition gives it.
Result<DiskReading> ReadTablePartition(const PartitionTable& Table, uint32_t Number);

// "HD(N,GPT,<GUID>,0x<start>,0x<size>)" or "HD(N,MBR,0x<signature>,0x<start>,0x<size>)": the
// canonical text of the hard-drive media node for Partition, as the device-path library
// renders it and parses it back (upper-case hex, eight digits of MBR signature).
std::string HardDriveNodeText(const DiskPartition& Partition);

} // namespace host
