// Where the fields of an MBR, a GPT header and a GPT partition entry lie (UEFI 2.10, 5.2 and
// 5.3), apart from the reader that walks them. Offsets are from the start of the structure.
#pragma once

#include <cstdint>

namespace host {

namespace MbrLayout {
constexpr uint64_t Size = 512;
constexpr uint64_t DiskSignature = 0x1B8; // UINT32
constexpr uint64_t FirstRecord = 0x1BE;
constexpr uint64_t RecordSize = 16;
constexpr uint32_t RecordCount = 4;
constexpr uint64_t BootSignature = 0x1FE; // 0x55 0xAA
static_assert(FirstRecord + RecordCount * RecordSize == BootSignature);
static_assert(BootSignature + 2 == Size);

// Within a partition record.
constexpr uint64_t BootIndicator = 0; // 0x00, or 0x80 for the active partition
constexpr uint64_t OsType = 4;
constexpr uint64_t StartingLba = 8; // UINT32
constexpr uint64_t SizeInLba = 12;  // UINT32
static_assert(SizeInLba + 4 == RecordSize);

constexpr uint8_t ProtectiveType = 0xEE;
// The containers of logical partitions: CHS, LBA and Linux extended.
constexpr uint8_t ExtendedTypes[] = {0x05, 0x0F, 0x85};
} // namespace MbrLayout

namespace GptHeaderLayout {
constexpr uint64_t Signature = 0; // "EFI PART"
constexpr uint64_t Revision = 8;
constexpr uint64_t HeaderSize = 12;
constexpr uint64_t HeaderCrc32 = 16;
constexpr uint64_t MyLba = 24;
constexpr uint64_t AlternateLba = 32;
constexpr uint64_t FirstUsableLba = 40;
constexpr uint64_t LastUsableLba = 48;
constexpr uint64_t DiskGuid = 56;
constexpr uint64_t PartitionEntryLba = 72;
constexpr uint64_t NumberOfPartitionEntries = 80;
constexpr uint64_t SizeOfPartitionEntry = 84;
constexpr uint64_t PartitionEntryArrayCrc32 = 88;
constexpr uint64_t MinimumSize = 92;
static_assert(PartitionEntryArrayCrc32 + 4 == MinimumSize);

constexpr char SignatureText[] = "EFI PART";
} // namespace GptHeaderLayout

namespace GptEntryLayout {
constexpr uint64_t PartitionTypeGuid = 0;
constexpr uint64_t UniquePartitionGuid = 16;
constexpr uint64_t StartingLba = 32;
constexpr uint64_t EndingLba = 40; // inclusive
constexpr uint64_t Attributes = 48;
constexpr uint64_t PartitionName = 56; // 36 UCS-2 characters
constexpr uint64_t MinimumSize = 128;
static_assert(PartitionName + 36 * 2 == MinimumSize);
} // namespace GptEntryLayout

} // namespace host
