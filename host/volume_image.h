// A firmware volume image parsed into its files and sections (PI 1.8, volume 3), and the reader
// that checks and parses one. The parsed volume keeps its own copy of the image; files and
// sections refer to it by image offsets, so a ParsedVolume can be copied and moved freely.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/ffs_format.h"
#include "host/result.h"

namespace host {

struct ParsedSection {
  EFI_SECTION_TYPE Type = 0;
  uint64_t Offset = 0;     // image offset of the section header
  uint64_t Size = 0;       // the whole section, header included
  uint64_t HeaderSize = 0; // 4 or 8 for the common header (the large form)
  bool Large = false;      // EFI_COMMON_SECTION_HEADER2
  // Where the section's data lies in the image: everything after the common header for a leaf,
  // the encapsulated section stream for an encapsulation section (after the compression
  // header, or from DataOffset on for a GUID-defined section).
  uint64_t DataOffset = 0;
  uint64_t DataSize = 0;
  // EFI_SECTION_GUID_DEFINED only.
  EFI_GUID DefinitionGuid{};
  uint16_t GuidedAttributes = 0;
  // The sections inside an uncompressed encapsulation section, in stream order.
  std::vector<ParsedSection> Children;
};

struct ParsedFile {
  EFI_GUID Name{};
  EFI_FV_FILETYPE Type = 0;
  uint8_t Attributes = 0;  // EFI_FFS_FILE_ATTRIBUTES as stored
  uint8_t State = 0;       // EFI_FFS_FILE_STATE with the erase polarity taken out
  uint64_t Offset = 0;     // image offset of the file header
  uint64_t Size = 0;       // the whole file, header included
  uint64_t HeaderSize = 0; // 24, or 32 for EFI_FFS_FILE_HEADER2
  bool Large = false;
  // File data: everything after the header.
  uint64_t DataOffset = 0;
  uint64_t DataSize = 0;
  // Whether the data is a section stream (every type but raw, pad and the OEM, debug and FFS
  // ranges), and its sections in stream order.
  bool HoldsSections = false;
  std::vector<ParsedSection> Sections;
};

struct BlockMapEntry {
  uint32_t NumBlocks = 0;
  uint32_t Length = 0;
};

struct ParsedVolume {
  std::string DisplayName; // names the image in messages
  std::vector<uint8_t> Image;
  EFI_GUID FileSystemGuid{};
  uint64_t FvLength = 0;
  uint32_t Attributes = 0; // EFI_FVB_ATTRIBUTES_2
  uint16_t HeaderLength = 0;
  std::vector<BlockMapEntry> BlockMap; // without the terminating entry
  std::optional<EFI_GUID> VolumeName;  // FvName of the extended header, if there is one
  // Files in volume order; pad files and files that are deleted or not completely written are
  // left out.
  std::vector<ParsedFile> Files;

  // The first file named Name, or nullptr.
  const ParsedFile* FindFile(const EFI_GUID& Name) const;
  // Size bytes of the image from Offset; the parser guarantees the range for its own records.
  std::span<const uint8_t> Bytes(uint64_t Offset, uint64_t Size) const {
    return std::span<const uint8_t>(Image).subspan(Offset, Size);
  }
  std::span<const uint8_t> Data(const ParsedFile& File) const {
    return Bytes(File.DataOffset, File.DataSize);
  }
  std::span<const uint8_t> Data(const ParsedSection& Section) const {
    return Bytes(Section.DataOffset, Section.DataSize);
  }
  bool ErasePolarity() const { return (Attributes & EFI_FVB2_ERASE_POLARITY) != 0; }
};

// Checks and parses one volume image. The image must begin with the volume header; bytes past
// FvLength are ignored. Every field is checked against the bytes before it is used; a fault is
// reported as "<DisplayName>: offset 0x<image offset>: <what is wrong>". Compressed sections and
// GUID-defined sections that require processing are reported as unsupported.
Result<ParsedVolume> ParseVolumeImage(std::span<const uint8_t> Image, std::string_view DisplayName);

// "8C8CE578-8A3D-4F1C-9935-896185C32DD3": the registry form of a GUID, upper case.
std::string GuidText(const EFI_GUID& Guid);
// The inverse of GuidText (either case); nothing for a malformed text.
std::optional<EFI_GUID> GuidFromText(std::string_view Text);

} // namespace host
