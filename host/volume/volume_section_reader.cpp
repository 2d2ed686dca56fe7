// The section part of ParseVolumeImage (PI 1.8, volume 3, 2.2.4 and 3.2.4): common headers in
// both forms, then compression and GUID-defined sections, opened when nothing needs decoding or
// the data is LZMA (decompressed into a stream of its own), and kept unopened, with a note, when
// another decoder would be needed.
#include <algorithm>

#include "host/support/byte_reader.h"
#include "host/support/guid.h"
#include "host/support/hex_text.h"
#include "host/volume/lzma_format.h"
#include "host/volume/volume_parse.h"

namespace host::volume_parse {
namespace {

// Deeper nesting than any real image has; it bounds the recursion on hostile input.
constexpr int MaxEncapsulationDepth = 32;

// GUID-defined section kinds that messages name.
const struct {
  EFI_GUID Guid;
  const char* Name;
} GuidedKinds[] = {
    // UEFI 2.10: EFI_CERT_TYPE_RSA2048_SHA256_GUID.
    {{0xA7717414, 0xC616, 0x4977, {0x94, 0x20, 0x84, 0x47, 0x12, 0xA7, 0x35, 0xBF}},
     "RSA2048/SHA-256 signature"},
    // PI 1.8 vol. 3: EFI_FIRMWARE_CONTENTS_SIGNED_GUID.
    {{0x0F9D89E8, 0x9259, 0x4F76, {0xA5, 0xAF, 0x0C, 0x89, 0xE3, 0x40, 0x23, 0xDF}},
     "signed contents"},
};

// "<GUID>", or "<GUID> (<kind>)" for a kind that has a name.
std::string GuidedKindText(const EFI_GUID& Guid) {
  for (const auto& Kind : GuidedKinds) {
    if (SameGuid(Kind.Guid, Guid)) {
      return GuidText(Guid) + " (" + Kind.Name + ")";
    }
  }
  return GuidText(Guid);
}

// "compressed section (standard compression)", or the type's number for another.
std::string CompressionKindText(uint8_t Type) {
  return Type == EFI_STANDARD_COMPRESSION
             ? "compressed section (standard compression)"
             : "compressed section (compression type " + HexText(Type) + ")";
}

// The compression header after the common one; the data becomes the stream it holds.
Outcome ParseCompression(const ImageParse& Parse, ParsedSection& Section) {
  namespace C = CompressionSection;
  if (Section.DataSize < C::Size) {
    return Parse.Fault(Section.Offset, "compression section header runs past the section");
  }
  ByteReader Image(Parse.Bytes);
  Section.CompressionType = Image.U8(Section.DataOffset + C::CompressionType);
  Section.UncompressedLength = Image.U32(Section.DataOffset + C::UncompressedLength);
  Section.DataOffset += C::Size;
  Section.DataSize -= C::Size;
  if (Section.CompressionType != EFI_NOT_COMPRESSED) {
    // The stated length is that of the decoded stream, which only a decoder can check.
    Section.Unopened = CompressionKindText(Section.CompressionType);
    return Done{};
  }
  if (Section.UncompressedLength > Section.DataSize) {
    return Parse.Fault(Section.Offset, "uncompressed length " +
                                           HexText(Section.UncompressedLength) +
                                           " runs past the section");
  }
  Section.DataSize = Section.UncompressedLength;
  return Done{};
}

// The LZMA payload of Section into a stream of its own, which becomes the section's data.
Outcome Decompress(const ImageParse& Parse, ParsedSection& Section) {
  DecodeState& Decode = *Parse.Decode;
  const uint64_t Total = Decode.Options.MaxDecodedTotal;
  LzmaLimits Limits = Decode.Options.Lzma;
  uint64_t Left = Total - std::min(Total, Decode.DecodedTotal);
  Limits.MaxDecodedSize = std::min(Limits.MaxDecodedSize, Left);
  Result<SharedBytes> Decoded =
      DecodeLzmaPayload(Parse.Bytes.subspan(Section.DataOffset, Section.DataSize), Limits);
  if (!Decoded) {
    const Error& Why = Decoded.Failure();
    return Parse.Fault(Section.DataOffset + Why.Offset.value_or(0),
                       "LZMA section at " + HexText(Section.Offset) + ": " + Why.Message);
  }
  Decode.DecodedTotal += Decoded->size();
  Decode.Streams.push_back({std::move(Decoded).Value(), Parse.Stream, Section.Offset});
  Section.DataStream = StreamIndex(Decode.Streams.size());
  Section.DataOffset = 0;
  Section.DataSize = Decode.Streams.back().Bytes.size();
  return Done{};
}

// The GUID-defined header after the common one; the data starts at its DataOffset.
Outcome ParseGuidDefined(const ImageParse& Parse, ParsedSection& Section) {
  namespace G = GuidDefinedSection;
  if (Section.DataSize < G::Size) {
    return Parse.Fault(Section.Offset, "GUID-defined section header runs past the section");
  }
  ByteReader Image(Parse.Bytes);
  Section.DefinitionGuid = Image.Guid(Section.DataOffset + G::SectionDefinitionGuid);
  Section.GuidedAttributes = Image.U16(Section.DataOffset + G::Attributes);
  uint16_t DataOffset = Image.U16(Section.DataOffset + G::DataOffset);
  if (DataOffset < Section.HeaderSize + G::Size || DataOffset > Section.Size) {
    return Parse.Fault(Section.Offset, "GUID-defined section data offset " + HexText(DataOffset) +
                                           " lies outside the section");
  }
  Section.DataOffset = Section.Offset + DataOffset;
  Section.DataSize = Section.Size - DataOffset;
  if ((Section.GuidedAttributes & EFI_GUIDED_SECTION_PROCESSING_REQUIRED) != 0 &&
      SameGuid(Section.DefinitionGuid, LzmaSectionGuid) && Parse.Decode != nullptr) {
    return Decompress(Parse, Section);
  }
  if ((Section.GuidedAttributes & EFI_GUIDED_SECTION_PROCESSING_REQUIRED) != 0) {
    Section.Unopened = "GUID-defined section " + GuidedKindText(Section.DefinitionGuid) +
                       " that requires processing";
  }
  return Done{};
}

// One section at Offset, whose container ends at End; an opened encapsulation section brings
// its children.
Outcome ParseSection(const ImageParse& Parse, uint64_t Offset, uint64_t End, const char* Container,
                     int Depth, ParsedSection& Section) {
  namespace S = SectionHeader;
  uint64_t Room = End - Offset;
  if (Room < S::SmallSize) {
    return Parse.Fault(Offset, std::string("section header runs past ") + Container);
  }
  ByteReader Image(Parse.Bytes);
  Section.Stream = Parse.Stream;
  Section.DataStream = Parse.Stream;
  Section.Offset = Offset;
  Section.Type = Image.U8(Offset + S::Type);
  uint32_t Size24 = Image.U24(Offset + S::Size);
  Section.Large = Size24 == LargeSectionMarker;
  Section.HeaderSize = Section.Large ? S::LargeSize : S::SmallSize;
  if (Room < Section.HeaderSize) {
    return Parse.Fault(Offset, std::string("section header runs past ") + Container);
  }
  Section.Size = Section.Large ? Image.U32(Offset + S::ExtendedSize) : Size24;
  if (Section.Size < Section.HeaderSize) {
    return Parse.Fault(Offset,
                       "section size " + HexText(Section.Size) + " is smaller than its header");
  }
  if (Section.Size > Room) {
    return Parse.Fault(Offset,
                       "section of " + HexText(Section.Size) + " bytes runs past " + Container);
  }
  Section.DataOffset = Offset + Section.HeaderSize;
  Section.DataSize = Section.Size - Section.HeaderSize;
  if (Section.Type == EFI_SECTION_COMPRESSION) {
    HOST_TRY(ParseCompression(Parse, Section));
  } else if (Section.Type == EFI_SECTION_GUID_DEFINED) {
    HOST_TRY(ParseGuidDefined(Parse, Section));
  } else {
    return Done{}; // a leaf
  }
  if (Section.IsUnopened()) {
    return Done{};
  }
  if (Depth >= MaxEncapsulationDepth) {
    return Parse.Fault(Offset, "encapsulation sections nested deeper than " +
                                   std::to_string(MaxEncapsulationDepth) + " levels");
  }
  if (Section.DataStream == Parse.Stream) {
    return ParseSections(Parse, Section.DataOffset, Section.DataOffset + Section.DataSize,
                         "the section that holds it", Depth + 1, Section.Children);
  }
  // A decompressed stream: its offsets count from its own first byte.
  ImageParse Inner = Parse;
  Inner.Bytes = Parse.Decode->Streams[Section.DataStream - 1].Bytes.Span();
  Inner.Stream = Section.DataStream;
  Inner.Within =
      " of the data decompressed from the section at " + HexText(Section.Offset) + Parse.Within;
  return ParseSections(Inner, 0, Section.DataSize, "the section that holds it", Depth + 1,
                       Section.Children);
}

} // namespace

Outcome ParseSections(const ImageParse& Parse, uint64_t Start, uint64_t End, const char* Container,
                      int Depth, std::vector<ParsedSection>& Sections) {
  uint64_t Offset = Start;
  while (Offset < End) {
    Offset = Start + AlignUp(Offset - Start, SectionAlignment);
    if (Offset >= End) {
      break;
    }
    ParsedSection Section;
    HOST_TRY(ParseSection(Parse, Offset, End, Container, Depth, Section));
    Offset += Section.Size;
    Sections.push_back(std::move(Section));
  }
  return Done{};
}

} // namespace host::volume_parse
