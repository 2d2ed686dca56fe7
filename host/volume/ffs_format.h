// The on-media layout of firmware volumes, firmware files and sections (PI 1.8, volume 3,
// chapters 2 and 3): GUIDs, attribute bits and field offsets. The reader and the writer use
// these offsets with little-endian loads and stores; nothing casts bytes to a struct.
#pragma once

#include <cstdint>

#include "base/uefi/efi_firmware_volume.h"

namespace host {

// PI 1.8 vol. 3: the file systems a volume header may name.
// 8C8CE578-8A3D-4F1C-9935-896185C32DD3
constexpr EFI_GUID EfiFirmwareFileSystem2Guid = {
    0x8C8CE578, 0x8A3D, 0x4F1C, {0x99, 0x35, 0x89, 0x61, 0x85, 0xC3, 0x2D, 0xD3}};
// 5473C07A-3DCB-4DCA-BD6F-1E9689E7349A
constexpr EFI_GUID EfiFirmwareFileSystem3Guid = {
    0x5473C07A, 0x3DCB, 0x4DCA, {0xBD, 0x6F, 0x1E, 0x96, 0x89, 0xE7, 0x34, 0x9A}};

// PI 1.8 vol. 3: EFI_FIRMWARE_VOLUME_HEADER.
namespace VolumeHeader {
constexpr uint64_t ZeroVector = 0;        // 16 bytes
constexpr uint64_t FileSystemGuid = 16;   // EFI_GUID
constexpr uint64_t FvLength = 32;         // UINT64
constexpr uint64_t Signature = 40;        // UINT32 "_FVH"
constexpr uint64_t Attributes = 44;       // UINT32 EFI_FVB_ATTRIBUTES_2
constexpr uint64_t HeaderLength = 48;     // UINT16
constexpr uint64_t Checksum = 50;         // UINT16
constexpr uint64_t ExtHeaderOffset = 52;  // UINT16
constexpr uint64_t Reserved = 54;         // UINT8
constexpr uint64_t Revision = 55;         // UINT8
constexpr uint64_t BlockMap = 56;         // EFI_FV_BLOCK_MAP_ENTRY[], ends with {0, 0}
constexpr uint64_t BlockMapEntrySize = 8; // UINT32 NumBlocks, UINT32 Length
constexpr uint64_t MinimumSize = BlockMap + 2 * BlockMapEntrySize; // one entry and the end
} // namespace VolumeHeader
static_assert(VolumeHeader::Revision + 1 == VolumeHeader::BlockMap, "header fields adjoin");

constexpr uint32_t EfiFvhSignature = 0x4856465F; // "_FVH"
constexpr uint8_t EfiFvhRevision = 0x02;

// PI 1.8 vol. 3: EFI_FVB_ATTRIBUTES_2.
constexpr uint32_t EFI_FVB2_READ_DISABLED_CAP = 0x00000001;
constexpr uint32_t EFI_FVB2_READ_ENABLED_CAP = 0x00000002;
constexpr uint32_t EFI_FVB2_READ_STATUS = 0x00000004;
constexpr uint32_t EFI_FVB2_WRITE_DISABLED_CAP = 0x00000008;
constexpr uint32_t EFI_FVB2_WRITE_ENABLED_CAP = 0x00000010;
constexpr uint32_t EFI_FVB2_WRITE_STATUS = 0x00000020;
constexpr uint32_t EFI_FVB2_LOCK_CAP = 0x00000040;
constexpr uint32_t EFI_FVB2_LOCK_STATUS = 0x00000080;
constexpr uint32_t EFI_FVB2_STICKY_WRITE = 0x00000200;
constexpr uint32_t EFI_FVB2_MEMORY_MAPPED = 0x00000400;
constexpr uint32_t EFI_FVB2_ERASE_POLARITY = 0x00000800;
constexpr uint32_t EFI_FVB2_READ_LOCK_CAP = 0x00001000;
constexpr uint32_t EFI_FVB2_READ_LOCK_STATUS = 0x00002000;
constexpr uint32_t EFI_FVB2_WRITE_LOCK_CAP = 0x00004000;
constexpr uint32_t EFI_FVB2_WRITE_LOCK_STATUS = 0x00008000;
constexpr uint32_t EFI_FVB2_ALIGNMENT = 0x001F0000;
constexpr uint32_t EFI_FVB2_WEAK_ALIGNMENT = 0x80000000;

// PI 1.8 vol. 3: EFI_FIRMWARE_VOLUME_EXT_HEADER, at ExtHeaderOffset from the volume.
namespace VolumeExtHeader {
constexpr uint64_t FvName = 0;         // EFI_GUID
constexpr uint64_t ExtHeaderSize = 16; // UINT32, entries included
constexpr uint64_t Size = 20;
} // namespace VolumeExtHeader

// PI 1.8 vol. 3: EFI_FFS_FILE_HEADER and EFI_FFS_FILE_HEADER2.
namespace FileHeader {
constexpr uint64_t Name = 0;            // EFI_GUID
constexpr uint64_t HeaderChecksum = 16; // UINT8 IntegrityCheck.Checksum.Header
constexpr uint64_t FileChecksum = 17;   // UINT8 IntegrityCheck.Checksum.File
constexpr uint64_t Type = 18;           // EFI_FV_FILETYPE
constexpr uint64_t Attributes = 19;     // EFI_FFS_FILE_ATTRIBUTES
constexpr uint64_t Size = 20;           // UINT8[3], header included
constexpr uint64_t State = 23;          // EFI_FFS_FILE_STATE
constexpr uint64_t ExtendedSize = 24;   // UINT64, EFI_FFS_FILE_HEADER2 only
constexpr uint64_t SmallSize = 24;
constexpr uint64_t LargeSize = 32;
} // namespace FileHeader
constexpr uint64_t FileAlignment = 8;

// Value rounded up to a multiple of Alignment: where the next file or section begins.
constexpr uint64_t AlignUp(uint64_t Value, uint64_t Alignment) {
  return (Value + Alignment - 1) / Alignment * Alignment;
}
constexpr uint64_t MaxSmallFileSize = 0xFFFFFF;

// PI 1.8 vol. 3: file types.
constexpr EFI_FV_FILETYPE EFI_FV_FILETYPE_ALL = 0x00;
constexpr EFI_FV_FILETYPE EFI_FV_FILETYPE_RAW = 0x01;
constexpr EFI_FV_FILETYPE EFI_FV_FILETYPE_FREEFORM = 0x02;
constexpr EFI_FV_FILETYPE EFI_FV_FILETYPE_SECURITY_CORE = 0x03;
constexpr EFI_FV_FILETYPE EFI_FV_FILETYPE_PEI_CORE = 0x04;
constexpr EFI_FV_FILETYPE EFI_FV_FILETYPE_DXE_CORE = 0x05;
constexpr EFI_FV_FILETYPE EFI_FV_FILETYPE_PEIM = 0x06;
constexpr EFI_FV_FILETYPE EFI_FV_FILETYPE_DRIVER = 0x07;
constexpr EFI_FV_FILETYPE EFI_FV_FILETYPE_COMBINED_PEIM_DRIVER = 0x08;
constexpr EFI_FV_FILETYPE EFI_FV_FILETYPE_APPLICATION = 0x09;
constexpr EFI_FV_FILETYPE EFI_FV_FILETYPE_MM = 0x0A;
constexpr EFI_FV_FILETYPE EFI_FV_FILETYPE_FIRMWARE_VOLUME_IMAGE = 0x0B;
constexpr EFI_FV_FILETYPE EFI_FV_FILETYPE_COMBINED_MM_DXE = 0x0C;
constexpr EFI_FV_FILETYPE EFI_FV_FILETYPE_MM_CORE = 0x0D;
constexpr EFI_FV_FILETYPE EFI_FV_FILETYPE_MM_STANDALONE = 0x0E;
constexpr EFI_FV_FILETYPE EFI_FV_FILETYPE_MM_CORE_STANDALONE = 0x0F;
constexpr EFI_FV_FILETYPE EFI_FV_FILETYPE_FFS_PAD = 0xF0;

// PI 1.8 vol. 3: EFI_FFS_FILE_ATTRIBUTES.
constexpr uint8_t FFS_ATTRIB_LARGE_FILE = 0x01;
constexpr uint8_t FFS_ATTRIB_DATA_ALIGNMENT_2 = 0x02;
constexpr uint8_t FFS_ATTRIB_FIXED = 0x04;
constexpr uint8_t FFS_ATTRIB_DATA_ALIGNMENT = 0x38;
constexpr uint8_t FFS_ATTRIB_CHECKSUM = 0x40;
constexpr uint8_t FFS_FIXED_CHECKSUM = 0xAA;

// The alignment that a file's attributes ask for its data, as a power of 2: the eight steps of
// FFS_ATTRIB_DATA_ALIGNMENT (1 byte to 64 KiB), or with FFS_ATTRIB_DATA_ALIGNMENT_2 the eight
// above them (128 KiB to 16 MiB).
constexpr unsigned FileDataAlignmentPower(uint8_t Attributes) {
  constexpr uint8_t Powers[8] = {0, 4, 7, 9, 10, 12, 15, 16};
  unsigned Code = (Attributes & FFS_ATTRIB_DATA_ALIGNMENT) >> 3;
  return (Attributes & FFS_ATTRIB_DATA_ALIGNMENT_2) != 0 ? 17 + Code : Powers[Code];
}
static_assert(FileDataAlignmentPower(0x38) == 16 && FileDataAlignmentPower(0x3A) == 24,
              "alignment steps");

// PI 1.8 vol. 3: EFI_FFS_FILE_STATE bits, set one after the other as a file is written
// (cleared instead when the volume's erase polarity is 1).
constexpr uint8_t EFI_FILE_HEADER_CONSTRUCTION = 0x01;
constexpr uint8_t EFI_FILE_HEADER_VALID = 0x02;
constexpr uint8_t EFI_FILE_DATA_VALID = 0x04;
constexpr uint8_t EFI_FILE_MARKED_FOR_UPDATE = 0x08;
constexpr uint8_t EFI_FILE_DELETED = 0x10;
constexpr uint8_t EFI_FILE_HEADER_INVALID = 0x20;
// The state of a completely written file.
constexpr uint8_t FileStateValid =
    EFI_FILE_HEADER_CONSTRUCTION | EFI_FILE_HEADER_VALID | EFI_FILE_DATA_VALID;

// PI 1.8 vol. 3: EFI_FV_FILE_ATTRIBUTES as ReadFile reports them.
constexpr EFI_FV_FILE_ATTRIBUTES EFI_FV_FILE_ATTRIB_ALIGNMENT = 0x0000001F;
constexpr EFI_FV_FILE_ATTRIBUTES EFI_FV_FILE_ATTRIB_FIXED = 0x00000100;
constexpr EFI_FV_FILE_ATTRIBUTES EFI_FV_FILE_ATTRIB_MEMORY_MAPPED = 0x00000200;

// PI 1.8 vol. 3: EFI_COMMON_SECTION_HEADER and EFI_COMMON_SECTION_HEADER2.
namespace SectionHeader {
constexpr uint64_t Size = 0;         // UINT8[3], header included; 0xFFFFFF in the large form
constexpr uint64_t Type = 3;         // EFI_SECTION_TYPE
constexpr uint64_t ExtendedSize = 4; // UINT32, large form only
constexpr uint64_t SmallSize = 4;
constexpr uint64_t LargeSize = 8;
} // namespace SectionHeader
constexpr uint64_t SectionAlignment = 4;
constexpr uint32_t LargeSectionMarker = 0xFFFFFF;

// PI 1.8 vol. 3: the wildcard section type of ReadSection.
constexpr EFI_SECTION_TYPE EFI_SECTION_ALL = 0x00;

// PI 1.8 vol. 3: EFI_COMPRESSION_SECTION, after the common header.
namespace CompressionSection {
constexpr uint64_t UncompressedLength = 0; // UINT32
constexpr uint64_t CompressionType = 4;    // UINT8
constexpr uint64_t Size = 5;
} // namespace CompressionSection
constexpr uint8_t EFI_NOT_COMPRESSED = 0x00;
constexpr uint8_t EFI_STANDARD_COMPRESSION = 0x01;

// PI 1.8 vol. 3: EFI_GUID_DEFINED_SECTION, after the common header.
namespace GuidDefinedSection {
constexpr uint64_t SectionDefinitionGuid = 0; // EFI_GUID
constexpr uint64_t DataOffset = 16;           // UINT16, from the start of the section
constexpr uint64_t Attributes = 18;           // UINT16
constexpr uint64_t Size = 20;
} // namespace GuidDefinedSection
constexpr uint16_t EFI_GUIDED_SECTION_PROCESSING_REQUIRED = 0x01;
constexpr uint16_t EFI_GUIDED_SECTION_AUTH_STATUS_VALID = 0x02;

} // namespace host
