// Telling a GPT disk from an MBR disk by the MBR at LBA 0, the MBR's primary partitions, and the
// hard-drive node text of a partition.
#include "host/disk/disk_partition.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <vector>

#include "host/disk/disk_device.h"
#include "host/disk/disk_layout.h"
#include "host/disk/gpt_partition.h"
#include "host/support/byte_reader.h"
#include "host/support/guid.h"
#include "host/support/hex_text.h"

namespace host {
namespace {

namespace M = MbrLayout;

constexpr uint64_t RecordOffset(uint32_t Index) {
  return M::FirstRecord + Index * M::RecordSize;
}

bool IsExtended(uint8_t Type) {
  return std::find(std::begin(M::ExtendedTypes), std::end(M::ExtendedTypes), Type) !=
         std::end(M::ExtendedTypes);
}

// A partition's own boot sector (a FAT volume's, say) also ends in 0x55 0xAA; its code where the
// records would be shows in their boot indicators.
host::Outcome CheckMbrRecords(host::ByteReader& Mbr) {
  for (uint32_t Index = 0; Index < M::RecordCount; ++Index) {
    const uint8_t Indicator = Mbr.U8(RecordOffset(Index) + M::BootIndicator);
    if (Indicator != 0x00 && Indicator != 0x80) {
      return host::Error(RecordOffset(Index) + M::BootIndicator,
                         "the MBR's partition record " + std::to_string(Index + 1) +
                             " has the boot indicator " + host::HexText(Indicator) +
                             " (neither 0x0 nor 0x80): this is no partition table, perhaps the "
                             "boot sector of a single partition");
    }
  }
  return host::Done{};
}

// Primary partition Number (1 to 4) of an MBR disk whose records CheckMbrRecords passed.
host::Result<DiskPartition> ReadMbrPartition(const PartitionTable& Disk, host::ByteReader& Mbr,
                                             uint32_t Number) {
  const std::string Partition = "partition " + std::to_string(Number);
  if (Number > M::RecordCount) {
    return host::Error(Disk.DiskName +
                       ": an MBR disk's hard-drive node names only the primary "
                       "partitions 1 to 4; " +
                       Partition + " would be a logical partition, which is not supported");
  }
  const uint64_t Record = RecordOffset(Number - 1);
  const uint8_t Type = Mbr.U8(Record + M::OsType);
  if (Type == 0) {
    return host::Error(Record + M::OsType,
                       "there is no " + Partition + ": its MBR partition record is unused");
  }
  if (IsExtended(Type)) {
    return host::Error(Record + M::OsType,
                       Partition + " is an extended partition (type " + host::HexText(Type) +
                           "), a container of logical partitions with no file system of its own");
  }
  const uint32_t SectorSize = Disk.DeviceSectorSize != 0 ? Disk.DeviceSectorSize : 512;
  const uint64_t Start = Mbr.U32(Record + M::StartingLba), Size = Mbr.U32(Record + M::SizeInLba);
  if (Size == 0) {
    return host::Error(Record + M::SizeInLba, Partition + " has no sectors");
  }
  const uint64_t DiskLbas = Disk.DiskSize / SectorSize;
  if (Start + Size > DiskLbas) {
    return host::Error(Record + M::StartingLba, Partition + " (" + std::to_string(Size) +
                                                    " sectors from LBA " + std::to_string(Start) +
                                                    ") ends past the disk's " +
                                                    std::to_string(DiskLbas) + " sectors");
  }
  DiskPartition Found;
  Found.Number = Number;
  Found.StartLba = Start;
  Found.SizeLba = Size;
  Found.MbrSignature = Mbr.U32(M::DiskSignature);
  Found.SectorSize = SectorSize;
  return Found;
}

std::string NumberZero(const std::string& Disk) {
  return Disk + ": partition numbers start at 1 (0 would be the whole disk)";
}

} // namespace

host::Result<PartitionTable> ReadPartitionTable(const DiskDevice& Disk) {
  host::Result<std::vector<uint8_t>> Mbr = Disk.Read(0, M::Size, "the MBR at LBA 0");
  if (!Mbr) {
    return Mbr.Failure();
  }
  host::ByteReader Reader(*Mbr);
  if (Reader.U16(M::BootSignature) != 0xAA55) {
    return host::Error(M::BootSignature, "no boot signature 0x55 0xAA ends the MBR: the disk holds "
                                         "neither an MBR nor a GPT partition table");
  }
  PartitionTable Table{Disk.Name(), Disk.Size(), Disk.DeviceSectorSize(), *Mbr, nullptr};
  for (uint32_t Index = 0; Index < M::RecordCount; ++Index) {
    if (Reader.U8(RecordOffset(Index) + M::OsType) == M::ProtectiveType) {
      host::Result<GptTable> Gpt = ReadGptTable(Disk, *Mbr, RecordOffset(Index));
      if (!Gpt) {
        return Gpt.Failure();
      }
      Table.Gpt = std::make_shared<const GptTable>(std::move(*Gpt));
      return Table;
    }
  }
  // Firmware reads a disk whose MBR protects nothing as an MBR disk, while Linux may read its
  // GPT: a boot entry for either could name a partition the other does not see.
  if (uint32_t SectorSize = FindGptHeader(Disk); SectorSize != 0) {
    return host::Error(SectorSize, "a GPT header lies at LBA 1, but the MBR has no protective "
                                   "partition of type 0xEE: the disk's two partition tables "
                                   "disagree");
  }
  if (host::Outcome Records = CheckMbrRecords(Reader); !Records) {
    return Records.Failure();
  }
  return Table;
}

host::Result<DiskReading> ReadTablePartition(const PartitionTable& Table, uint32_t Number) {
  if (Number == 0) {
    return host::Error(NumberZero(Table.DiskName));
  }
  if (Table.Gpt) {
    return GptTablePartition(*Table.Gpt, Number);
  }
  host::ByteReader Reader(Table.Mbr);
  host::Result<DiskPartition> Found = ReadMbrPartition(Table, Reader, Number);
  if (!Found) {
    return Found.Failure();
  }
  return DiskReading{std::move(*Found), {}};
}

host::Result<DiskReading> ReadDiskPartition(const std::string& DiskOrImage, uint32_t Number,
                                            const DiskQueries& Queries) {
  if (Number == 0) {
    return host::Error(NumberZero(DiskOrImage));
  }
  host::Result<DiskDevice> Disk = DiskDevice::Open(DiskOrImage, Queries);
  if (!Disk) {
    return Disk.Failure();
  }
  host::Result<PartitionTable> Table = ReadPartitionTable(*Disk);
  if (!Table) {
    return Table.Failure();
  }
  return ReadTablePartition(*Table, Number);
}

std::string HardDriveNodeText(const DiskPartition& Partition) {
  char Signature[sizeof "0xFFFFFFFF"];
  std::snprintf(Signature, sizeof Signature, "0x%08" PRIX32, Partition.MbrSignature);
  const std::string Form = Partition.Gpt ? "GPT," + host::GuidText(Partition.PartitionGuid)
                                         : "MBR," + std::string(Signature);
  return "HD(" + std::to_string(Partition.Number) + "," + Form + "," +
         host::HexText(Partition.StartLba) + "," + host::HexText(Partition.SizeLba) + ")";
}

} // namespace host
