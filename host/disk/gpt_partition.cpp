// Reading a GPT after checking both headers and both partition arrays, then its entries, so that
// a boot entry is never built from a table that firmware would repair or reject.
#include "host/disk/gpt_partition.h"

#include <lzma.h>

#include <cstring>
#include <string>

#include "host/disk/disk_layout.h"
#include "host/support/byte_reader.h"
#include "host/support/guid.h"
#include "host/support/hex_text.h"

namespace host {
namespace {

namespace H = GptHeaderLayout;
namespace E = GptEntryLayout;

// Far above the 128 entries of 128 bytes every partitioning tool writes; a header that claims
// more is damaged, and reading what it claims could mean gigabytes.
constexpr uint64_t MaxEntryArrayBytes = 4 * 1024 * 1024;

std::string LbaText(uint64_t Lba) {
  return "LBA " + std::to_string(Lba);
}

// The CRC-32 of GPT headers and partition arrays is the one of zlib and Ethernet (the reflected
// polynomial 0xEDB88320, all ones in and out), which liblzma computes for .xz files.
uint32_t Crc32(std::span<const uint8_t> Bytes) {
  return lzma_crc32(Bytes.data(), Bytes.size(), 0);
}

bool HasSignature(std::span<const uint8_t> Bytes) {
  constexpr size_t Length = sizeof H::SignatureText - 1;
  return Bytes.size() >= Length && std::memcmp(Bytes.data(), H::SignatureText, Length) == 0;
}

// The header at Lba and its partition array, each checked on its own; how the two headers
// agree is for the caller.
host::Result<GptHeader> ReadHeader(const DiskDevice& Disk, uint32_t SectorSize, uint64_t Lba,
                                   const char* Which) {
  GptHeader Header;
  Header.Which = Which;
  Header.Offset = Lba * SectorSize;
  Header.SectorSize = SectorSize;
  const std::string Name = std::string("the ") + Which + " GPT header at " + LbaText(Lba);
  host::Result<std::vector<uint8_t>> Sector = Disk.Read(Header.Offset, SectorSize, Name);
  if (!Sector) {
    return Sector.Failure();
  }
  auto Fault = [&](uint64_t Field, const std::string& Message) {
    return host::Error(Header.Offset + Field, Name + " " + Message);
  };
  if (!HasSignature(*Sector)) {
    return Fault(H::Signature, "has no signature \"EFI PART\": the header is damaged or missing");
  }
  host::ByteReader Reader(*Sector);
  const uint32_t HeaderSize = Reader.U32(H::HeaderSize);
  if (HeaderSize < H::MinimumSize || HeaderSize > SectorSize) {
    return Fault(H::HeaderSize, "claims a size of " + std::to_string(HeaderSize) +
                                    " bytes, outside 92 to the sector's " +
                                    std::to_string(SectorSize));
  }
  std::vector<uint8_t> Summed(Sector->begin(), Sector->begin() + HeaderSize);
  std::fill_n(Summed.begin() + H::HeaderCrc32, 4, uint8_t{0});
  const uint32_t Stored = Reader.U32(H::HeaderCrc32), Computed = Crc32(Summed);
  if (Stored != Computed) {
    return Fault(H::HeaderCrc32, "has the CRC32 " + host::HexText(Stored) +
                                     ", but its bytes give " + host::HexText(Computed) +
                                     ": the header is damaged");
  }
  Header.MyLba = Reader.U64(H::MyLba);
  Header.AlternateLba = Reader.U64(H::AlternateLba);
  Header.FirstUsableLba = Reader.U64(H::FirstUsableLba);
  Header.LastUsableLba = Reader.U64(H::LastUsableLba);
  Header.DiskGuid = Reader.Guid(H::DiskGuid);
  Header.PartitionEntryLba = Reader.U64(H::PartitionEntryLba);
  Header.NumberOfPartitionEntries = Reader.U32(H::NumberOfPartitionEntries);
  Header.SizeOfPartitionEntry = Reader.U32(H::SizeOfPartitionEntry);
  Header.PartitionEntryArrayCrc32 = Reader.U32(H::PartitionEntryArrayCrc32);
  if (Header.MyLba != Lba) {
    return Fault(H::MyLba, "says it lies at " + LbaText(Header.MyLba));
  }
  const uint32_t EntrySize = Header.SizeOfPartitionEntry;
  if (EntrySize < E::MinimumSize || (EntrySize & (EntrySize - 1)) != 0) {
    return Fault(H::SizeOfPartitionEntry, "gives entries of " + std::to_string(EntrySize) +
                                              " bytes, which is not 128 times a power of two");
  }
  const uint64_t ArrayBytes = uint64_t(Header.NumberOfPartitionEntries) * EntrySize;
  if (ArrayBytes > MaxEntryArrayBytes) {
    return Fault(H::NumberOfPartitionEntries,
                 "claims " + std::to_string(Header.NumberOfPartitionEntries) +
                     " partition entries, far more than any partition table holds");
  }
  if (Header.FirstUsableLba > Header.LastUsableLba) {
    return Fault(H::FirstUsableLba, "has its first usable LBA after its last");
  }
  const uint64_t DiskLbas = Disk.Size() / SectorSize;
  if (Header.PartitionEntryLba >= DiskLbas) {
    return Fault(H::PartitionEntryLba, "puts its partition array at " +
                                           LbaText(Header.PartitionEntryLba) +
                                           ", past the disk's last LBA");
  }
  Header.ArrayOffset = Header.PartitionEntryLba * SectorSize;
  const std::string ArrayName =
      std::string("the ") + Which + " GPT partition array at " + LbaText(Header.PartitionEntryLba);
  host::Result<std::vector<uint8_t>> Array = Disk.Read(Header.ArrayOffset, ArrayBytes, ArrayName);
  if (!Array) {
    return Array.Failure();
  }
  const uint32_t ArrayCrc = Crc32(*Array);
  if (ArrayCrc != Header.PartitionEntryArrayCrc32) {
    return host::Error(Header.ArrayOffset,
                       ArrayName + " gives the CRC32 " + host::HexText(ArrayCrc) + ", but " + Name +
                           " says " + host::HexText(Header.PartitionEntryArrayCrc32) +
                           ": the array is damaged");
  }
  Header.Array = std::move(*Array);
  return Header;
}

// Whether Backup points back at the primary header's place, LBA 1, as a backup must whether or
// not the primary can be read.
host::Outcome CheckBackupPointsHome(const GptHeader& Backup) {
  if (Backup.AlternateLba != 1) {
    return host::Error(Backup.Offset + H::AlternateLba,
                       "the backup GPT header names " + LbaText(Backup.AlternateLba) +
                           " as the primary header's place, not LBA 1");
  }
  return host::Done{};
}

// Whether Backup describes the same disk as Primary, field by field, and holds the same
// partition array: a disk whose two copies disagree was half written or damaged, and which copy
// firmware trusts is not ours to guess.
host::Outcome CheckBackup(const GptHeader& Primary, const GptHeader& Backup) {
  auto Differs = [&](uint64_t Field, const char* What) {
    return host::Error(Backup.Offset + Field, std::string("the backup GPT header's ") + What +
                                                  " differs from the primary header's");
  };
  if (host::Outcome Home = CheckBackupPointsHome(Backup); !Home) {
    return Home;
  }
  if (!host::SameGuid(Backup.DiskGuid, Primary.DiskGuid)) {
    return Differs(H::DiskGuid, "disk GUID");
  }
  if (Backup.FirstUsableLba != Primary.FirstUsableLba) {
    return Differs(H::FirstUsableLba, "first usable LBA");
  }
  if (Backup.LastUsableLba != Primary.LastUsableLba) {
    return Differs(H::LastUsableLba, "last usable LBA");
  }
  if (Backup.NumberOfPartitionEntries != Primary.NumberOfPartitionEntries) {
    return Differs(H::NumberOfPartitionEntries, "number of partition entries");
  }
  if (Backup.SizeOfPartitionEntry != Primary.SizeOfPartitionEntry) {
    return Differs(H::SizeOfPartitionEntry, "partition entry size");
  }
  for (size_t Index = 0; Index < Primary.Array.size(); ++Index) {
    if (Backup.Array[Index] != Primary.Array[Index]) {
      return host::Error(Backup.ArrayOffset + Index,
                         "the backup GPT partition array differs from the primary one");
    }
  }
  return host::Done{};
}

// The backup header at the disk's last LBA, checked on its own, for a disk whose primary header
// cannot be read: at SectorSize when the primary's signature gave it, else at the first
// candidate size whose last LBA holds a signature.
host::Result<GptHeader> ReadBackupAlone(const DiskDevice& Disk, uint32_t SectorSize) {
  std::vector<uint32_t> Sizes =
      SectorSize != 0 ? std::vector<uint32_t>{SectorSize} : CandidateSectorSizes(Disk);
  uint32_t Chosen = Sizes.front();
  for (uint32_t Size : Sizes) {
    const uint64_t Lbas = Disk.Size() / Size;
    if (Lbas < 2) {
      continue;
    }
    host::Result<std::vector<uint8_t>> Start = Disk.Read((Lbas - 1) * Size, 8, "a GPT header");
    if (Start && HasSignature(*Start)) {
      Chosen = Size;
      break;
    }
  }
  const uint64_t Lbas = Disk.Size() / Chosen;
  if (Lbas < 2) {
    return host::Error(0, "the disk has no room for a backup GPT header");
  }
  host::Result<GptHeader> Backup = ReadHeader(Disk, Chosen, Lbas - 1, "backup");
  if (!Backup) {
    return Backup;
  }
  if (host::Outcome Home = CheckBackupPointsHome(*Backup); !Home) {
    return Home.Failure();
  }
  return Backup;
}

// Partition Number (from 1) of the GPT whose header and array Table holds, on a disk of DiskLbas.
host::Result<DiskPartition> ReadEntry(const GptHeader& Table, uint32_t Number, uint64_t DiskLbas) {
  if (Number > Table.NumberOfPartitionEntries) {
    return host::Error(Table.Offset + H::NumberOfPartitionEntries,
                       "there is no partition " + std::to_string(Number) + ": the GPT has " +
                           std::to_string(Table.NumberOfPartitionEntries) + " entries");
  }
  const uint64_t EntryIndex = uint64_t(Number - 1) * Table.SizeOfPartitionEntry;
  const uint64_t EntryOffset = Table.ArrayOffset + EntryIndex;
  host::ByteReader Entry(
      std::span<const uint8_t>(Table.Array).subspan(EntryIndex, Table.SizeOfPartitionEntry));
  const std::string Partition = "partition " + std::to_string(Number);
  if (host::SameGuid(Entry.Guid(E::PartitionTypeGuid), EFI_GUID{})) {
    return host::Error(EntryOffset + E::PartitionTypeGuid,
                       "there is no " + Partition + ": its GPT entry is unused");
  }
  const uint64_t Start = Entry.U64(E::StartingLba), End = Entry.U64(E::EndingLba);
  if (End < Start) {
    return host::Error(EntryOffset + E::EndingLba, Partition + " ends at " + LbaText(End) +
                                                       ", before its start at " + LbaText(Start));
  }
  if (Start < Table.FirstUsableLba || End > Table.LastUsableLba) {
    return host::Error(EntryOffset + E::StartingLba,
                       Partition + " (" + LbaText(Start) + " to " + std::to_string(End) +
                           ") lies outside the usable LBAs " +
                           std::to_string(Table.FirstUsableLba) + " to " +
                           std::to_string(Table.LastUsableLba));
  }
  // Usable LBAs that a header puts past the disk do not make a partition there readable.
  if (End >= DiskLbas) {
    return host::Error(EntryOffset + E::EndingLba, Partition + " ends at " + LbaText(End) +
                                                       ", past the disk's last LBA " +
                                                       std::to_string(DiskLbas - 1));
  }
  DiskPartition Found;
  Found.Number = Number;
  Found.Gpt = true;
  Found.StartLba = Start;
  Found.SizeLba = End - Start + 1;
  Found.PartitionGuid = Entry.Guid(E::UniquePartitionGuid);
  Found.SectorSize = Table.SectorSize;
  return Found;
}

// The primary header at LBA 1, or why it cannot be read; SectorSize is where its signature lies,
// 0 when it lies nowhere.
host::Result<GptHeader> ReadPrimary(const DiskDevice& Disk, uint32_t SectorSize) {
  if (SectorSize != 0) {
    return ReadHeader(Disk, SectorSize, 1, "primary");
  }
  const std::vector<uint32_t> Sizes = CandidateSectorSizes(Disk);
  std::string Where = "at byte " + host::HexText(Sizes.front());
  for (size_t Index = 1; Index < Sizes.size(); ++Index) {
    Where += " or " + host::HexText(Sizes[Index]);
  }
  return host::Error(Sizes.front(), "the MBR is protective, but there is no GPT header (\"EFI "
                                    "PART\" " +
                                        Where +
                                        ", LBA 1): the primary header is "
                                        "damaged or missing");
}

} // namespace

std::vector<uint32_t> CandidateSectorSizes(const DiskDevice& Disk) {
  if (Disk.DeviceSectorSize() != 0) {
    return {Disk.DeviceSectorSize()};
  }
  return {512, 4096};
}

uint32_t FindGptHeader(const DiskDevice& Disk) {
  for (uint32_t SectorSize : CandidateSectorSizes(Disk)) {
    host::Result<std::vector<uint8_t>> Start = Disk.Read(SectorSize, 8, "a GPT header");
    if (Start && HasSignature(*Start)) {
      return SectorSize;
    }
  }
  return 0;
}

host::Result<GptTable> ReadGptTable(const DiskDevice& Disk, std::span<const uint8_t> Mbr,
                                    uint64_t ProtectiveRecord) {
  host::ByteReader MbrReader(Mbr);
  const uint32_t ProtectiveStart = MbrReader.U32(ProtectiveRecord + MbrLayout::StartingLba);
  if (ProtectiveStart != 1) {
    return host::Error(ProtectiveRecord + MbrLayout::StartingLba,
                       "the protective MBR partition starts at " + LbaText(ProtectiveStart) +
                           ", not at LBA 1 where the GPT header lies");
  }
  const uint32_t PrimarySectorSize = FindGptHeader(Disk);
  host::Result<GptHeader> Primary = ReadPrimary(Disk, PrimarySectorSize);
  if (!Primary) {
    // Firmware reads a disk whose primary GPT is damaged from its backup; so does a boot entry,
    // saying what it read past.
    host::Result<GptHeader> Backup = ReadBackupAlone(Disk, PrimarySectorSize);
    host::Error Fault = Primary.Failure();
    if (!Backup) {
      Fault.Message += "; the backup cannot stand in for it: " + Backup.Message();
      return Fault;
    }
    const uint64_t DiskLbas = Disk.Size() / Backup->SectorSize;
    return GptTable{std::move(*Backup), std::move(Fault), DiskLbas};
  }
  const uint32_t SectorSize = PrimarySectorSize;
  const uint64_t LastLba = Disk.Size() / SectorSize - 1;
  if (Primary->AlternateLba != LastLba) {
    return host::Error(Primary->Offset + H::AlternateLba,
                       "the primary GPT header puts its backup at " +
                           LbaText(Primary->AlternateLba) + ", but the disk's last LBA is " +
                           std::to_string(LastLba) + ": the disk has been resized or cut short");
  }
  host::Result<GptHeader> Backup = ReadHeader(Disk, SectorSize, LastLba, "backup");
  if (!Backup) {
    return Backup.Failure();
  }
  if (host::Outcome Agree = CheckBackup(*Primary, *Backup); !Agree) {
    return Agree.Failure();
  }
  return GptTable{std::move(*Primary), std::nullopt, LastLba + 1};
}

host::Result<DiskReading> GptTablePartition(const GptTable& Table, uint32_t Number) {
  host::Result<DiskPartition> Found = ReadEntry(Table.Header, Number, Table.DiskLbas);
  if (!Found) {
    return Found.Failure();
  }
  if (!Table.PrimaryFault) {
    return DiskReading{std::move(*Found), {}};
  }
  host::Error Fault = *Table.PrimaryFault;
  Fault.Message += "; the partition is read from the backup GPT at " + LbaText(Table.Header.MyLba) +
                   " instead, as firmware reads it";
  return DiskReading{std::move(*Found), {std::move(Fault)}};
}

} // namespace host
