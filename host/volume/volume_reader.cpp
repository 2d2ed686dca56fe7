// ParseVolumeImage: checks a firmware volume image field by field (PI 1.8, volume 3, 2.2 and
// 3.2) and parses its files and sections. Every range is compared with what remains before a
// field in it is loaded.
#include <cinttypes>
#include <cstdio>
#include <map>

#include "host/support/byte_access.h"
#include "host/firmware/handle_database.h"
#include "host/volume/volume_image.h"

namespace host {
namespace {

// Deeper nesting than any real image has; it bounds the recursion on hostile input.
constexpr int MaxEncapsulationDepth = 32;

std::string Hex(uint64_t Value) {
  char Text[24];
  std::snprintf(Text, sizeof Text, "0x%" PRIX64, Value);
  return Text;
}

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
             : "compressed section (compression type " + Hex(Type) + ")";
}

// Notes for the unopened sections of a file, depth first: in image order.
void CollectNotes(const std::vector<ParsedSection>& Sections, const EFI_GUID& File,
                  std::vector<VolumeNote>& Notes) {
  for (const ParsedSection& Section : Sections) {
    if (Section.IsUnopened()) {
      Notes.push_back({Section.Offset, File, Section.Unopened});
    }
    CollectNotes(Section.Children, File, Notes);
  }
}

bool HoldsSections(EFI_FV_FILETYPE Type) {
  return Type >= EFI_FV_FILETYPE_FREEFORM && Type <= EFI_FV_FILETYPE_MM_CORE_STANDALONE;
}

// The state bit that was set last decides a file's state (PI 1.8 vol. 3, EFI_FFS_FILE_STATE).
uint8_t HighestStateBit(uint8_t State) {
  uint8_t Bit = 0x80;
  while (Bit != 0 && (State & Bit) == 0) {
    Bit >>= 1;
  }
  return Bit;
}

class VolumeParser {
public:
  VolumeParser(std::span<const uint8_t> Image, std::string_view DisplayName)
      : Bytes(Image), Name(DisplayName) {}

  Result<ParsedVolume> Run();

private:
  Error Fault(uint64_t Offset, const std::string& What) const {
    return Error{Name + ": offset " + Hex(Offset) + ": " + What};
  }
  std::optional<Error> ParseHeader(ParsedVolume& Volume);
  std::optional<Error> ParseFiles(ParsedVolume& Volume);
  std::optional<Error> ParseFile(ParsedVolume& Volume, uint64_t Offset, uint64_t& Next);
  std::optional<Error> ParseSections(uint64_t Start, uint64_t End, const char* Container, int Depth,
                                     std::vector<ParsedSection>& Sections);
  std::optional<Error> ParseSection(uint64_t Offset, uint64_t End, const char* Container, int Depth,
                                    ParsedSection& Section);
  bool Erased(uint64_t Offset, uint64_t Size) const;

  std::span<const uint8_t> Bytes; // the image, cut to FvLength once the header is checked
  std::string Name;
  uint8_t EraseByte = 0xFF;
  bool Ffs3 = false;
};

Result<ParsedVolume> VolumeParser::Run() {
  ParsedVolume Volume;
  Volume.DisplayName = Name;
  if (auto Failure = ParseHeader(Volume)) {
    return *Failure;
  }
  if (auto Failure = ParseFiles(Volume)) {
    return *Failure;
  }
  Volume.Image.assign(Bytes.begin(), Bytes.end());
  return Volume;
}

std::optional<Error> VolumeParser::ParseHeader(ParsedVolume& Volume) {
  namespace H = VolumeHeader;
  if (Bytes.size() < H::MinimumSize) {
    return Fault(0, "image of " + std::to_string(Bytes.size()) +
                        " bytes is shorter than a volume header (" +
                        std::to_string(H::MinimumSize) + " bytes)");
  }
  if (LoadU32(Bytes, H::Signature) != EfiFvhSignature) {
    return Fault(H::Signature, "no volume signature \"_FVH\"");
  }
  uint8_t Revision = LoadU8(Bytes, H::Revision);
  if (Revision != EfiFvhRevision) {
    return Fault(H::Revision,
                 "volume header revision " + std::to_string(Revision) + " (expected 2)");
  }
  Volume.FvLength = LoadU64(Bytes, H::FvLength);
  Volume.HeaderLength = LoadU16(Bytes, H::HeaderLength);
  Volume.Attributes = LoadU32(Bytes, H::Attributes);
  Volume.FileSystemGuid = LoadGuid(Bytes, H::FileSystemGuid);
  if (Volume.HeaderLength < H::MinimumSize || Volume.HeaderLength % 2 != 0) {
    return Fault(H::HeaderLength, "header length " + Hex(Volume.HeaderLength) +
                                      " is odd or shorter than a volume header");
  }
  if (Volume.FvLength < Volume.HeaderLength) {
    return Fault(H::FvLength, "FvLength " + Hex(Volume.FvLength) + " is shorter than the header");
  }
  if (Volume.FvLength > Bytes.size()) {
    return Fault(H::FvLength, "FvLength " + Hex(Volume.FvLength) + " runs past the image (" +
                                  Hex(Bytes.size()) + " bytes)");
  }
  Bytes = Bytes.first(Volume.FvLength);
  uint16_t Sum = 0;
  for (uint64_t Offset = 0; Offset < Volume.HeaderLength; Offset += 2) {
    Sum = uint16_t(Sum + LoadU16(Bytes, Offset));
  }
  if (Sum != 0) {
    return Fault(H::Checksum, "volume header checksum mismatch");
  }
  uint64_t Entry = H::BlockMap;
  for (;; Entry += H::BlockMapEntrySize) {
    if (Entry + H::BlockMapEntrySize > Volume.HeaderLength) {
      return Fault(Entry, "block map runs past the header without its {0, 0} end");
    }
    BlockMapEntry Blocks{LoadU32(Bytes, Entry), LoadU32(Bytes, Entry + 4)};
    if (Blocks.NumBlocks == 0 && Blocks.Length == 0) {
      break;
    }
    if (Blocks.NumBlocks == 0 || Blocks.Length == 0) {
      return Fault(Entry, "block map entry with a zero count or length");
    }
    Volume.BlockMap.push_back(Blocks);
  }
  if (Volume.BlockMap.empty()) {
    return Fault(H::BlockMap, "empty block map");
  }
  if (SameGuid(Volume.FileSystemGuid, EfiFirmwareFileSystem3Guid)) {
    Ffs3 = true;
  } else if (!SameGuid(Volume.FileSystemGuid, EfiFirmwareFileSystem2Guid)) {
    return Fault(H::FileSystemGuid, "file system " + GuidText(Volume.FileSystemGuid) +
                                        " is neither FFS2 nor FFS3 (unsupported)");
  }
  EraseByte = Volume.ErasePolarity() ? 0xFF : 0x00;
  uint16_t ExtOffset = LoadU16(Bytes, H::ExtHeaderOffset);
  if (ExtOffset != 0) {
    namespace X = VolumeExtHeader;
    if (ExtOffset < Volume.HeaderLength || !InBounds(Bytes, ExtOffset, X::Size)) {
      return Fault(H::ExtHeaderOffset, "extended header offset " + Hex(ExtOffset) +
                                           " lies outside the volume's file area");
    }
    uint32_t ExtSize = LoadU32(Bytes, ExtOffset + X::ExtHeaderSize);
    if (ExtSize < X::Size || !InBounds(Bytes, ExtOffset, ExtSize)) {
      return Fault(ExtOffset, "extended header size " + Hex(ExtSize) + " is invalid");
    }
    Volume.VolumeName = LoadGuid(Bytes, ExtOffset + X::FvName);
  }
  return std::nullopt;
}

bool VolumeParser::Erased(uint64_t Offset, uint64_t Size) const {
  for (uint64_t Index = Offset; Index < Offset + Size; ++Index) {
    if (LoadU8(Bytes, Index) != EraseByte) {
      return false;
    }
  }
  return true;
}

std::optional<Error> VolumeParser::ParseFiles(ParsedVolume& Volume) {
  std::map<std::string, uint64_t> Seen;
  uint64_t Offset = AlignUp(Volume.HeaderLength, FileAlignment);
  while (Offset < Bytes.size()) {
    uint64_t Remaining = Bytes.size() - Offset;
    uint64_t Probe = Remaining < FileHeader::SmallSize ? Remaining : FileHeader::SmallSize;
    if (Erased(Offset, Probe)) {
      // Free space: erased bytes up to the end of the volume.
      for (uint64_t Index = Offset; Index < Bytes.size(); ++Index) {
        if (LoadU8(Bytes, Index) != EraseByte) {
          return Fault(Index, "data in the free space that begins at " + Hex(Offset));
        }
      }
      break;
    }
    uint64_t Next = 0;
    size_t Before = Volume.Files.size();
    if (auto Failure = ParseFile(Volume, Offset, Next)) {
      return Failure;
    }
    if (Volume.Files.size() != Before) {
      std::string Key = GuidText(Volume.Files.back().Name);
      auto [Earlier, Fresh] = Seen.emplace(Key, Offset);
      if (!Fresh) {
        return Fault(Offset,
                     "file " + Key + " appears twice (first at " + Hex(Earlier->second) + ")");
      }
    }
    Offset = Next;
  }
  return std::nullopt;
}

std::optional<Error> VolumeParser::ParseFile(ParsedVolume& Volume, uint64_t Offset,
                                             uint64_t& Next) {
  namespace F = FileHeader;
  if (!InBounds(Bytes, Offset, F::SmallSize)) {
    return Fault(Offset, "file header runs past the volume end");
  }
  ParsedFile File;
  File.Offset = Offset;
  File.Name = LoadGuid(Bytes, Offset + F::Name);
  File.Type = LoadU8(Bytes, Offset + F::Type);
  File.Attributes = LoadU8(Bytes, Offset + F::Attributes);
  uint8_t Stored = LoadU8(Bytes, Offset + F::State);
  File.State = EraseByte == 0xFF ? uint8_t(~Stored) : Stored;
  if ((File.State & EFI_FILE_HEADER_VALID) == 0 || (File.State & EFI_FILE_HEADER_INVALID) != 0) {
    return Fault(Offset, "file header is not valid (state " + Hex(Stored) + ")");
  }
  File.Large = (File.Attributes & FFS_ATTRIB_LARGE_FILE) != 0;
  File.HeaderSize = File.Large ? F::LargeSize : F::SmallSize;
  if (!InBounds(Bytes, Offset, File.HeaderSize)) {
    return Fault(Offset, "file header runs past the volume end");
  }
  uint8_t Sum = Sum8(Bytes, Offset, File.HeaderSize);
  Sum = uint8_t(Sum - LoadU8(Bytes, Offset + F::FileChecksum) - Stored);
  if (Sum != 0) {
    return Fault(Offset, "file header checksum mismatch");
  }
  if (File.Large && !Ffs3) {
    return Fault(Offset, "large file in an FFS2 volume");
  }
  File.Size =
      File.Large ? LoadU64(Bytes, Offset + F::ExtendedSize) : LoadU24(Bytes, Offset + F::Size);
  if (File.Size < File.HeaderSize) {
    return Fault(Offset, "file size " + Hex(File.Size) + " is smaller than its header");
  }
  if (File.Size > Bytes.size() - Offset) {
    return Fault(Offset, "file of " + Hex(File.Size) + " bytes runs past the volume end (" +
                             Hex(Bytes.size()) + ")");
  }
  File.DataOffset = Offset + File.HeaderSize;
  File.DataSize = File.Size - File.HeaderSize;
  Next = AlignUp(Offset + File.Size, FileAlignment);
  uint8_t Last = HighestStateBit(File.State);
  if (Last != EFI_FILE_DATA_VALID && Last != EFI_FILE_MARKED_FOR_UPDATE) {
    return std::nullopt; // deleted, or its data never completed: not part of the volume
  }
  uint8_t FileSum = LoadU8(Bytes, Offset + F::FileChecksum);
  if ((File.Attributes & FFS_ATTRIB_CHECKSUM) != 0) {
    if (uint8_t(Sum8(Bytes, File.DataOffset, File.DataSize) + FileSum) != 0) {
      return Fault(Offset, "file checksum mismatch");
    }
  } else if (FileSum != FFS_FIXED_CHECKSUM) {
    return Fault(Offset, "file checksum " + Hex(FileSum) +
                             " is not 0xAA although FFS_ATTRIB_CHECKSUM is clear");
  }
  if (File.Type == EFI_FV_FILETYPE_FFS_PAD) {
    return std::nullopt;
  }
  File.HoldsSections = HoldsSections(File.Type);
  if (File.HoldsSections) {
    if (auto Failure = ParseSections(File.DataOffset, File.DataOffset + File.DataSize, "its file",
                                     0, File.Sections)) {
      return Failure;
    }
    CollectNotes(File.Sections, File.Name, Volume.Notes);
  }
  Volume.Files.push_back(std::move(File));
  return std::nullopt;
}

std::optional<Error> VolumeParser::ParseSections(uint64_t Start, uint64_t End,
                                                 const char* Container, int Depth,
                                                 std::vector<ParsedSection>& Sections) {
  uint64_t Offset = Start;
  while (Offset < End) {
    Offset = Start + AlignUp(Offset - Start, SectionAlignment);
    if (Offset >= End) {
      break;
    }
    ParsedSection Section;
    if (auto Failure = ParseSection(Offset, End, Container, Depth, Section)) {
      return Failure;
    }
    Offset += Section.Size;
    Sections.push_back(std::move(Section));
  }
  return std::nullopt;
}

std::optional<Error> VolumeParser::ParseSection(uint64_t Offset, uint64_t End,
                                                const char* Container, int Depth,
                                                ParsedSection& Section) {
  namespace S = SectionHeader;
  uint64_t Room = End - Offset;
  if (Room < S::SmallSize) {
    return Fault(Offset, std::string("section header runs past ") + Container);
  }
  Section.Offset = Offset;
  Section.Type = LoadU8(Bytes, Offset + S::Type);
  uint32_t Size24 = LoadU24(Bytes, Offset + S::Size);
  Section.Large = Size24 == LargeSectionMarker;
  Section.HeaderSize = Section.Large ? S::LargeSize : S::SmallSize;
  if (Room < Section.HeaderSize) {
    return Fault(Offset, std::string("section header runs past ") + Container);
  }
  Section.Size = Section.Large ? LoadU32(Bytes, Offset + S::ExtendedSize) : Size24;
  if (Section.Size < Section.HeaderSize) {
    return Fault(Offset, "section size " + Hex(Section.Size) + " is smaller than its header");
  }
  if (Section.Size > Room) {
    return Fault(Offset, "section of " + Hex(Section.Size) + " bytes runs past " + Container);
  }
  Section.DataOffset = Offset + Section.HeaderSize;
  Section.DataSize = Section.Size - Section.HeaderSize;
  if (Section.Type == EFI_SECTION_COMPRESSION) {
    namespace C = CompressionSection;
    if (Section.DataSize < C::Size) {
      return Fault(Offset, "compression section header runs past the section");
    }
    Section.CompressionType = LoadU8(Bytes, Section.DataOffset + C::CompressionType);
    Section.UncompressedLength = LoadU32(Bytes, Section.DataOffset + C::UncompressedLength);
    Section.DataOffset += C::Size;
    Section.DataSize -= C::Size;
    if (Section.CompressionType != EFI_NOT_COMPRESSED) {
      // The stated length is that of the decoded stream, which only a decoder can check.
      Section.Unopened = CompressionKindText(Section.CompressionType);
      return std::nullopt;
    }
    if (Section.UncompressedLength > Section.DataSize) {
      return Fault(Offset, "uncompressed length " + Hex(Section.UncompressedLength) +
                               " runs past the section");
    }
    Section.DataSize = Section.UncompressedLength;
  } else if (Section.Type == EFI_SECTION_GUID_DEFINED) {
    namespace G = GuidDefinedSection;
    if (Section.DataSize < G::Size) {
      return Fault(Offset, "GUID-defined section header runs past the section");
    }
    Section.DefinitionGuid = LoadGuid(Bytes, Section.DataOffset + G::SectionDefinitionGuid);
    Section.GuidedAttributes = LoadU16(Bytes, Section.DataOffset + G::Attributes);
    uint16_t DataOffset = LoadU16(Bytes, Section.DataOffset + G::DataOffset);
    if (DataOffset < Section.HeaderSize + G::Size || DataOffset > Section.Size) {
      return Fault(Offset, "GUID-defined section data offset " + Hex(DataOffset) +
                               " lies outside the section");
    }
    Section.DataOffset = Offset + DataOffset;
    Section.DataSize = Section.Size - DataOffset;
    if ((Section.GuidedAttributes & EFI_GUIDED_SECTION_PROCESSING_REQUIRED) != 0) {
      Section.Unopened = "GUID-defined section " + GuidedKindText(Section.DefinitionGuid) +
                         " that requires processing";
      return std::nullopt;
    }
  } else {
    return std::nullopt;
  }
  if (Depth >= MaxEncapsulationDepth) {
    return Fault(Offset, "encapsulation sections nested deeper than " +
                             std::to_string(MaxEncapsulationDepth) + " levels");
  }
  return ParseSections(Section.DataOffset, Section.DataOffset + Section.DataSize,
                       "the section that holds it", Depth + 1, Section.Children);
}

} // namespace

const ParsedFile* ParsedVolume::FindFile(const EFI_GUID& Name) const {
  for (const ParsedFile& File : Files) {
    if (SameGuid(File.Name, Name)) {
      return &File;
    }
  }
  return nullptr;
}

std::string ParsedVolume::NoteMessage(const VolumeNote& Note) const {
  return DisplayName + ": offset " + Hex(Note.Offset) + ": file " + GuidText(Note.File) + ": " +
         Note.Text + " not opened";
}

Result<ParsedVolume> ParseVolumeImage(std::span<const uint8_t> Image,
                                      std::string_view DisplayName) {
  return VolumeParser(Image, DisplayName).Run();
}

std::string GuidText(const EFI_GUID& Guid) {
  char Text[40];
  std::snprintf(Text, sizeof Text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", Guid.Data1,
                Guid.Data2, Guid.Data3, Guid.Data4[0], Guid.Data4[1], Guid.Data4[2], Guid.Data4[3],
                Guid.Data4[4], Guid.Data4[5], Guid.Data4[6], Guid.Data4[7]);
  return Text;
}

std::optional<EFI_GUID> GuidFromText(std::string_view Text) {
  // Hex digit positions of the 8-4-4-4-12 form.
  if (Text.size() != 36 || Text[8] != '-' || Text[13] != '-' || Text[18] != '-' ||
      Text[23] != '-') {
    return std::nullopt;
  }
  uint8_t Raw[16] = {};
  size_t Digit = 0;
  for (size_t Index = 0; Index < Text.size(); ++Index) {
    if (Index == 8 || Index == 13 || Index == 18 || Index == 23) {
      continue;
    }
    char C = Text[Index];
    int Value = C >= '0' && C <= '9'   ? C - '0'
                : C >= 'a' && C <= 'f' ? C - 'a' + 10
                : C >= 'A' && C <= 'F' ? C - 'A' + 10
                                       : -1;
    if (Value < 0) {
      return std::nullopt;
    }
    Raw[Digit / 2] = uint8_t(Raw[Digit / 2] << 4 | Value);
    ++Digit;
  }
  EFI_GUID Guid{};
  Guid.Data1 = uint32_t(Raw[0]) << 24 | uint32_t(Raw[1]) << 16 | uint32_t(Raw[2]) << 8 | Raw[3];
  Guid.Data2 = uint16_t(Raw[4] << 8 | Raw[5]);
  Guid.Data3 = uint16_t(Raw[6] << 8 | Raw[7]);
  for (int Index = 0; Index < 8; ++Index) {
    Guid.Data4[Index] = Raw[8 + Index];
  }
  return Guid;
}

} // namespace host
