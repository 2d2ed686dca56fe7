// A firmware volume image parsed into its files and sections (PI 1.8, volume 3), and the reader
// that checks and parses one. The parsed volume holds a share in the bytes of its image
// (SharedBytes): a view into the file it was read from, or into the stream an outer volume's
// section decompressed to, or a copy of its own for a caller that lends the bytes only for the
// parse. Files and sections refer to the bytes by image offsets, so a ParsedVolume can be copied
// and moved freely, copies share the bytes, and no volume outlives them. LZMA GUID-defined
// sections are decompressed (liblzma) and what they hold is parsed like any other stream; the
// volume keeps each decompressed stream, and records of what lies in one count their offsets in
// it. Sections that need a decoder the host does not have (other compressed
// ones, other GUID-defined ones that require processing) are kept unopened: their own headers are
// checked and recorded, what they hold is not parsed, and the volume lists each of them as a note.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/support/guid.h"
#include "host/support/result.h"
#include "host/support/shared_bytes.h"
#include "host/volume/ffs_format.h"
#include "host/volume/lzma_codec.h"

namespace host {

// Which bytes an offset counts in: 0 for the volume image, N for ParsedVolume::Decoded[N - 1].
using StreamIndex = uint32_t;

struct ParsedSection {
  EFI_SECTION_TYPE Type = 0;
  StreamIndex Stream = 0;  // where Offset counts
  uint64_t Offset = 0;     // offset of the section header
  uint64_t Size = 0;       // the whole section, header included
  uint64_t HeaderSize = 0; // 4 or 8 for the common header (the large form)
  bool Large = false;      // EFI_COMMON_SECTION_HEADER2
  // Where the section's data lies in the image: everything after the common header for a leaf,
  // the encapsulated section stream for an encapsulation section (after the compression
  // header, or from DataOffset on for a GUID-defined section). For an unopened section, the
  // bytes as stored there: the compressed stream, the data that needs processing. For an LZMA
  // section, the whole decompressed stream, in a stream of its own.
  StreamIndex DataStream = 0;
  uint64_t DataOffset = 0;
  uint64_t DataSize = 0;
  // EFI_SECTION_COMPRESSION only, as its header states them.
  uint8_t CompressionType = 0;
  uint32_t UncompressedLength = 0;
  // EFI_SECTION_GUID_DEFINED only.
  EFI_GUID DefinitionGuid{};
  uint16_t GuidedAttributes = 0;
  // Why the sections inside cannot be parsed, for a compressed section and a GUID-defined one
  // that requires processing ("compressed section (standard compression)"); empty for every
  // other section.
  std::string Unopened;
  // The sections inside an opened encapsulation section, in stream order; none for an unopened
  // one.
  std::vector<ParsedSection> Children;

  bool IsUnopened() const { return !Unopened.empty(); }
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

// An unopened section, as a tool reports it.
struct VolumeNote {
  StreamIndex Stream = 0;
  uint64_t Offset = 0; // offset of the section header in Stream
  EFI_GUID File{};     // name of the file that holds it
  std::string Text;    // ParsedSection::Unopened
};

struct BlockMapEntry {
  uint32_t NumBlocks = 0;
  uint32_t Length = 0;
};

// A stream decompressed from an LZMA section of the volume, decoded once into its own buffer; a
// volume nested in it views that buffer too.
struct DecodedStream {
  SharedBytes Bytes;
  StreamIndex Stream = 0;     // where the section that held it lies
  uint64_t SectionOffset = 0; // of that section's header
};

struct ParsedVolume {
  std::string DisplayName; // names the image in messages
  SharedBytes Image;       // FvLength bytes from the volume header on
  EFI_GUID FileSystemGuid{};
  uint64_t FvLength = 0;
  uint32_t Attributes = 0; // EFI_FVB_ATTRIBUTES_2
  uint16_t HeaderLength = 0;
  std::vector<BlockMapEntry> BlockMap; // without the terminating entry
  std::optional<EFI_GUID> VolumeName;  // FvName of the extended header, if there is one
  // Files in volume order; pad files and files that are deleted or not completely written are
  // left out.
  std::vector<ParsedFile> Files;
  // Every unopened section of the listed files, in image order (nested ones included).
  std::vector<VolumeNote> Notes;
  // What the LZMA sections decompressed to, in the order they were opened.
  std::vector<DecodedStream> Decoded;

  // The first file named Name, or nullptr.
  const ParsedFile* FindFile(const EFI_GUID& Name) const;
  // "<DisplayName>: <PlaceText>: file <GUID>: <Text> not opened".
  std::string NoteMessage(const VolumeNote& Note) const;
  // "offset 0x<n>" in the image; in a decompressed stream "offset 0x<n> of the data decompressed
  // from the section at 0x<m>", and so on out to the image.
  std::string PlaceText(StreamIndex Stream, uint64_t Offset) const;
  // The bytes of a stream; empty for one the volume does not have.
  std::span<const uint8_t> StreamBytes(StreamIndex Stream) const {
    if (Stream == 0) {
      return Image.Span();
    }
    return Stream <= Decoded.size() ? Decoded[Stream - 1].Bytes.Span() : std::span<const uint8_t>();
  }
  // Size bytes of the image from Offset; the parser guarantees the range for its own records.
  std::span<const uint8_t> Bytes(uint64_t Offset, uint64_t Size) const {
    return Image.Span().subspan(Offset, Size);
  }
  std::span<const uint8_t> Data(const ParsedFile& File) const {
    return Bytes(File.DataOffset, File.DataSize);
  }
  std::span<const uint8_t> Data(const ParsedSection& Section) const {
    return StreamBytes(Section.DataStream).subspan(Section.DataOffset, Section.DataSize);
  }
  // The bytes of Data(Section) as a view that shares their buffer, for a record that keeps them
  // past this volume (a volume nested in the section).
  SharedBytes SharedData(const ParsedSection& Section) const;
  // The bytes decompressed while the volume was read.
  uint64_t DecodedSize() const;
  bool ErasePolarity() const { return (Attributes & EFI_FVB2_ERASE_POLARITY) != 0; }
};

// Checks and parses one volume image. The image must begin with the volume header; bytes past
// FvLength are ignored. Every field is checked against the bytes before it is used; a fault is
// reported as "<DisplayName>: offset 0x<image offset>: <what is wrong>". A compressed section or
// a GUID-defined section that requires processing is no fault: its headers are checked as any
// other's (a damaged one is a fault), it is kept unopened and listed in Notes, and the parse goes
// on with the next section. An LZMA section is decompressed within Options' caps; one that cannot
// be (a damaged or cut stream, a size past the cap) is a fault named by where it stops.
struct VolumeReadOptions {
  LzmaLimits Lzma;
  // All the bytes the volume's LZMA sections may decompress to, nested ones included.
  uint64_t MaxDecodedTotal = uint64_t(512) << 20;
};
// The volume views Image's buffer (ParsedVolume::Image is a Slice of it) and copies nothing.
Result<ParsedVolume> ParseVolumeImage(const SharedBytes& Image, std::string_view DisplayName,
                                      const VolumeReadOptions& Options = {});
// For bytes lent only for the call: a volume that can be read keeps a copy of its FvLength bytes.
Result<ParsedVolume> ParseVolumeImage(std::span<const uint8_t> Image, std::string_view DisplayName,
                                      const VolumeReadOptions& Options = {});

} // namespace host
