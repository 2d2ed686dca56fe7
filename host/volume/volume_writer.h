// Builds real firmware volume images (PI 1.8, volume 3) from a description: files with GUID
// names and types, leaf sections, uncompressed encapsulation sections nested to any depth,
// compressed and processing-required sections with an opaque payload, LZMA GUID-defined sections
// whose children it compresses (liblzma), and the large file and section forms on request. What it
// builds, ParseVolumeImage reads back.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "host/support/result.h"
#include "host/volume/ffs_format.h"

namespace host {

struct SectionLayout {
  EFI_SECTION_TYPE Type = EFI_SECTION_RAW;
  // A leaf's data. For a compression section of another type than EFI_NOT_COMPRESSED and a
  // GUID-defined section that requires processing, the opaque payload written after the header.
  std::vector<uint8_t> Data;
  // The sections an encapsulation section holds when it has no opaque payload.
  std::vector<SectionLayout> Children;
  bool Large = false; // write EFI_COMMON_SECTION_HEADER2 even when the size fits 24 bits
  // EFI_SECTION_COMPRESSION. UncompressedLength is written as the header's length when set;
  // otherwise the size of what follows the header.
  uint8_t CompressionType = EFI_NOT_COMPRESSED;
  std::optional<uint32_t> UncompressedLength;
  // EFI_SECTION_GUID_DEFINED.
  EFI_GUID DefinitionGuid{};
  uint16_t GuidedAttributes = 0;
  std::vector<uint8_t> GuidSpecificHeader; // bytes between the fixed header and DataOffset
  // EFI_SECTION_GUID_DEFINED that requires processing: Children's stream compressed with
  // LzmaCompress is the data, rather than Data.
  bool LzmaChildren = false;

  static SectionLayout Raw(std::vector<uint8_t> Bytes);
  static SectionLayout Raw(std::string_view Text); // the characters, no terminating 0
  static SectionLayout Leaf(EFI_SECTION_TYPE Type, std::vector<uint8_t> Bytes);
  // EFI_SECTION_COMPRESSION with CompressionType EFI_NOT_COMPRESSED.
  static SectionLayout Uncompressed(std::vector<SectionLayout> Children);
  // EFI_SECTION_GUID_DEFINED; without EFI_GUIDED_SECTION_PROCESSING_REQUIRED it holds Children.
  static SectionLayout Guided(const EFI_GUID& Definition, std::vector<SectionLayout> Children,
                              uint16_t Attributes = 0);
  // EFI_SECTION_COMPRESSION of CompressionType with Payload as its stream, stated to decode to
  // UncompressedLength bytes.
  static SectionLayout Compressed(std::vector<uint8_t> Payload, uint32_t UncompressedLength,
                                  uint8_t CompressionType = EFI_STANDARD_COMPRESSION);
  // EFI_SECTION_GUID_DEFINED with EFI_GUIDED_SECTION_PROCESSING_REQUIRED (and any further
  // Attributes) and Payload as its data.
  static SectionLayout ProcessingRequired(const EFI_GUID& Definition, std::vector<uint8_t> Payload,
                                          uint16_t Attributes = 0);
  // The LZMA GUID-defined section (LzmaSectionGuid, PROCESSING_REQUIRED) holding Children, which
  // the build compresses.
  static SectionLayout LzmaCompressed(std::vector<SectionLayout> Children);
};

struct FileLayout {
  EFI_GUID Name{};
  EFI_FV_FILETYPE Type = EFI_FV_FILETYPE_FREEFORM;
  std::vector<SectionLayout> Sections;
  // The data of a file that holds no sections (raw, OEM types); used instead of Sections when
  // present.
  std::optional<std::vector<uint8_t>> RawData;
  bool Large = false;          // EFI_FFS_FILE_HEADER2 (FFS_ATTRIB_LARGE_FILE); needs an FFS3 volume
  bool Checksum = true;        // FFS_ATTRIB_CHECKSUM: a real data checksum rather than 0xAA
  uint8_t ExtraAttributes = 0; // further EFI_FFS_FILE_ATTRIBUTES bits (FFS_ATTRIB_FIXED, ...)
  uint8_t State = FileStateValid;
};

struct VolumeLayout {
  std::vector<FileLayout> Files;
  // EfiFirmwareFileSystem2Guid, or EfiFirmwareFileSystem3Guid when a file needs the large form;
  // set it to force one.
  std::optional<EFI_GUID> FileSystemGuid;
  uint32_t Attributes = EFI_FVB2_READ_DISABLED_CAP | EFI_FVB2_READ_ENABLED_CAP |
                        EFI_FVB2_READ_STATUS | EFI_FVB2_MEMORY_MAPPED | EFI_FVB2_ERASE_POLARITY |
                        (3u << 16); // 8-byte alignment
  uint32_t BlockSize = 4096;
  // An extended header with this FvName, placed in a pad file right after the header.
  std::optional<EFI_GUID> VolumeName;
  // The volume is free space after its files up to a multiple of BlockSize, at least this long.
  uint64_t MinimumLength = 0;
};

// The image, or an error naming the file or section that cannot be written (a size beyond the
// form chosen, a large file in an FFS2 volume).
Result<std::vector<uint8_t>> BuildVolumeImage(const VolumeLayout& Layout);

// One file as a volume stores it, header and data, both checksums set, its state as a volume of
// the given erase polarity stores it: a .ffs file for an integrator's own image tools. The
// large form when File asks for it or its size needs it.
Result<std::vector<uint8_t>> BuildFfsFile(const FileLayout& File, bool ErasePolarity = true);

// The section stream of Sections, each 4-byte aligned from its start, as a file's data holds it;
// an error as BuildVolumeImage names one.
Result<std::vector<uint8_t>> BuildSectionStream(const std::vector<SectionLayout>& Sections);

// Recomputes the header checksum of the file whose header starts at FileOffset in Image, and its
// data checksum when FFS_ATTRIB_CHECKSUM is set: for tests that edit an image and want only the
// edit to be wrong. No effect when the header does not fit the image.
void RefreshFileChecksums(std::span<uint8_t> Image, uint64_t FileOffset);
// Recomputes the volume header checksum over HeaderLength bytes.
void RefreshVolumeChecksum(std::span<uint8_t> Image);

} // namespace host
