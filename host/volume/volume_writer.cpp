// BuildVolumeImage: lays out a volume header, files and section streams as PI 1.8, volume 3,
// 2.2 and 3.2 describe them, with every checksum computed.
#include "host/volume/volume_writer.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "host/support/byte_reader.h"
#include "host/support/guid.h"
#include "host/volume/lzma_codec.h"
#include "host/volume/lzma_format.h"
#include "host/volume/volume_image.h"

namespace host {
namespace {

using Bytes = std::vector<uint8_t>;

// More must not view Out itself, since the insertion may move Out's storage while it is being
// read.
void Append(Bytes& Out, std::span<const uint8_t> More) {
  Out.insert(Out.end(), More.begin(), More.end());
}

// Low byte first: width 3 and value 0x012345 give 45 23 01. Bits above Width bytes are dropped
// silently, so callers check the range beforehand.
void AppendLe(Bytes& Out, unsigned Width, uint64_t Value) {
  for (unsigned Index = 0; Index < Width; ++Index) {
    Out.push_back(uint8_t(Value >> (8 * Index)));
  }
}

void AppendGuid(Bytes& Out, const EFI_GUID& Guid) {
  uint8_t Raw[sizeof(EFI_GUID)];
  ByteWriter(Raw).PutGuid(0, Guid);
  Out.insert(Out.end(), Raw, Raw + sizeof Raw);
}

uint8_t Sum8(std::span<const uint8_t> Data) {
  return ByteReader(Data).Sum8(0, Data.size());
}

Outcome AppendStream(Bytes& Out, const std::vector<SectionLayout>& Sections,
                     const std::string& Where);

// One section: its common header (the large form when asked or when the size needs it), the
// type's own header, then Body.
Outcome AppendSection(Bytes& Out, const SectionLayout& Layout, const std::string& Where) {
  Bytes TypeHeader;
  Bytes Body;
  if (Layout.Type == EFI_SECTION_COMPRESSION) {
    if (Layout.CompressionType == EFI_NOT_COMPRESSED) {
      HOST_TRY(AppendStream(Body, Layout.Children, Where + " compression section"));
    } else {
      Body = Layout.Data;
    }
    AppendLe(TypeHeader, 4, Layout.UncompressedLength.value_or(uint32_t(Body.size())));
    TypeHeader.push_back(Layout.CompressionType);
  } else if (Layout.Type == EFI_SECTION_GUID_DEFINED) {
    if (Layout.LzmaChildren) {
      Bytes Stream;
      HOST_TRY(AppendStream(Stream, Layout.Children, Where + " LZMA section"));
      Result<Bytes> Packed = LzmaCompress(Stream);
      if (!Packed) {
        return Error{Where + ": " + Packed.Message()};
      }
      Body = std::move(Packed).Value();
    } else if ((Layout.GuidedAttributes & EFI_GUIDED_SECTION_PROCESSING_REQUIRED) != 0) {
      Body = Layout.Data;
    } else {
      HOST_TRY(AppendStream(Body, Layout.Children, Where + " GUID-defined section"));
    }
  } else {
    Body = Layout.Data;
  }
  uint64_t GuidedSize = Layout.Type == EFI_SECTION_GUID_DEFINED
                            ? GuidDefinedSection::Size + Layout.GuidSpecificHeader.size()
                            : 0;
  uint64_t Payload = TypeHeader.size() + GuidedSize + Body.size();
  bool Large = Layout.Large || SectionHeader::SmallSize + Payload >= LargeSectionMarker;
  uint64_t HeaderSize = Large ? SectionHeader::LargeSize : SectionHeader::SmallSize;
  uint64_t Size = HeaderSize + Payload;
  if (Size > UINT32_MAX) {
    return Error{Where + ": section of " + std::to_string(Size) + " bytes exceeds 32 bits"};
  }
  if (Layout.Type == EFI_SECTION_GUID_DEFINED) {
    uint64_t DataOffset = HeaderSize + GuidedSize;
    if (DataOffset > UINT16_MAX) {
      return Error{Where + ": GUID-defined section header exceeds 16-bit DataOffset"};
    }
    AppendGuid(TypeHeader, Layout.DefinitionGuid);
    AppendLe(TypeHeader, 2, DataOffset);
    AppendLe(TypeHeader, 2, Layout.GuidedAttributes);
    Append(TypeHeader, Layout.GuidSpecificHeader);
  }
  AppendLe(Out, 3, Large ? LargeSectionMarker : Size);
  Out.push_back(Layout.Type);
  if (Large) {
    AppendLe(Out, 4, Size);
  }
  Append(Out, TypeHeader);
  Append(Out, Body);
  return Done{};
}

// Sections one after the other, each starting 4-byte aligned from the start of the stream.
Outcome AppendStream(Bytes& Out, const std::vector<SectionLayout>& Sections,
                     const std::string& Where) {
  for (size_t Index = 0; Index < Sections.size(); ++Index) {
    while (Out.size() % SectionAlignment != 0) {
      Out.push_back(0);
    }
    Bytes One;
    HOST_TRY(AppendSection(One, Sections[Index], Where + " section " + std::to_string(Index)));
    Append(Out, One);
  }
  return Done{};
}

// Header and data stay apart so that BuildVolumeImage knows the header's size, and with it where
// the data will land, before it appends the file.
struct WrittenFile {
  Bytes Header;
  Bytes Data;
  unsigned AlignmentPower = 0; // of the data, from the attributes
};

// The writer pads up to this data alignment; beyond it the pad file would need the large form.
constexpr unsigned MaxWrittenAlignmentPower = 20;

// The file header over Data, with both checksums and the state as the erase polarity stores it.
WrittenFile LayOutFile(const EFI_GUID& Name, EFI_FV_FILETYPE Type, uint8_t Attributes,
                       uint8_t State, bool Large, bool Checksum, Bytes Data, bool ErasePolarity) {
  namespace F = FileHeader;
  WrittenFile File;
  uint64_t HeaderSize = Large ? F::LargeSize : F::SmallSize;
  uint64_t Size = HeaderSize + Data.size();
  // The flags must be in place before the header bytes are written, since the header checksum
  // covers them.
  Attributes = uint8_t(Attributes | (Large ? FFS_ATTRIB_LARGE_FILE : 0) |
                       (Checksum ? FFS_ATTRIB_CHECKSUM : 0));
  AppendGuid(File.Header, Name);
  File.Header.push_back(0); // header checksum, below
  // The negated sum makes data and checksum together wrap to 0: a data sum of 0x30 stores 0xD0.
  File.Header.push_back(Checksum ? uint8_t(-Sum8(Data)) : FFS_FIXED_CHECKSUM);
  File.Header.push_back(Type);
  File.Header.push_back(Attributes);
  // A large file leaves the 24-bit size 0 and states its size in the 8 bytes appended to the
  // header.
  AppendLe(File.Header, 3, Large ? 0 : Size);
  File.Header.push_back(0); // state, below
  if (Large) {
    AppendLe(File.Header, 8, Size);
  }
  // The header checksum leaves out the state and the file checksum. The state byte and the
  // checksum byte itself are still 0 at this point, so only the file checksum has to be
  // subtracted. A remaining sum of 0x1A stores 0xE6.
  uint8_t Sum = uint8_t(Sum8(File.Header) - File.Header[F::FileChecksum]);
  File.Header[F::HeaderChecksum] = uint8_t(-Sum);
  // Stored after the sum for that reason. With erase polarity set the bits are inverted: state
  // 0x07 is stored as 0xF8.
  File.Header[F::State] = ErasePolarity ? uint8_t(~State) : State;
  File.Data = std::move(Data);
  File.AlignmentPower = FileDataAlignmentPower(Attributes);
  return File;
}

} // namespace

SectionLayout SectionLayout::Raw(std::vector<uint8_t> Bytes) {
  return Leaf(EFI_SECTION_RAW, std::move(Bytes));
}

// Takes exactly the bytes of Text; no terminator is added.
SectionLayout SectionLayout::Raw(std::string_view Text) {
  return Leaf(EFI_SECTION_RAW, std::vector<uint8_t>(Text.begin(), Text.end()));
}

SectionLayout SectionLayout::Leaf(EFI_SECTION_TYPE Type, std::vector<uint8_t> Bytes) {
  SectionLayout Layout;
  Layout.Type = Type;
  Layout.Data = std::move(Bytes);
  return Layout;
}

// Relies on the default CompressionType being EFI_NOT_COMPRESSED; with any other, AppendSection
// would write the empty Data and ignore Children.
SectionLayout SectionLayout::Uncompressed(std::vector<SectionLayout> Children) {
  SectionLayout Layout;
  Layout.Type = EFI_SECTION_COMPRESSION;
  Layout.Children = std::move(Children);
  return Layout;
}

// If Attributes has the processing bit, AppendSection writes Data and not Children, unless
// LzmaChildren is set as well.
SectionLayout SectionLayout::Guided(const EFI_GUID& Definition, std::vector<SectionLayout> Children,
                                    uint16_t Attributes) {
  SectionLayout Layout;
  Layout.Type = EFI_SECTION_GUID_DEFINED;
  Layout.DefinitionGuid = Definition;
  Layout.GuidedAttributes = Attributes;
  Layout.Children = std::move(Children);
  return Layout;
}

// Payload must already be packed, and UncompressedLength is stored without being compared to it.
// CompressionType has to differ from EFI_NOT_COMPRESSED, or Payload is ignored in favour of the
// empty Children.
SectionLayout SectionLayout::Compressed(std::vector<uint8_t> Payload, uint32_t UncompressedLength,
                                        uint8_t CompressionType) {
  SectionLayout Layout;
  Layout.Type = EFI_SECTION_COMPRESSION;
  Layout.CompressionType = CompressionType;
  Layout.UncompressedLength = UncompressedLength;
  Layout.Data = std::move(Payload);
  return Layout;
}

// The bit is forced on so that AppendSection stores Payload as given. The parser then keeps the
// section unopened, except under LzmaSectionGuid, where it tries to decompress it.
SectionLayout SectionLayout::ProcessingRequired(const EFI_GUID& Definition,
                                                std::vector<uint8_t> Payload, uint16_t Attributes) {
  SectionLayout Layout;
  Layout.Type = EFI_SECTION_GUID_DEFINED;
  Layout.DefinitionGuid = Definition;
  Layout.GuidedAttributes = uint16_t(Attributes | EFI_GUIDED_SECTION_PROCESSING_REQUIRED);
  Layout.Data = std::move(Payload);
  return Layout;
}

SectionLayout SectionLayout::LzmaCompressed(std::vector<SectionLayout> Children) {
  SectionLayout Layout =
      Guided(LzmaSectionGuid, std::move(Children), EFI_GUIDED_SECTION_PROCESSING_REQUIRED);
  Layout.LzmaChildren = true;
  return Layout;
}

Result<std::vector<uint8_t>> BuildSectionStream(const std::vector<SectionLayout>& Sections) {
  Bytes Stream;
  HOST_TRY(AppendStream(Stream, Sections, "stream"));
  return Stream;
}

Result<std::vector<uint8_t>> BuildVolumeImage(const VolumeLayout& Layout) {
  namespace H = VolumeHeader;
  bool ErasePolarity = (Layout.Attributes & EFI_FVB2_ERASE_POLARITY) != 0;
  uint8_t EraseByte = ErasePolarity ? 0xFF : 0x00;
  if (Layout.BlockSize == 0) {
    return Error{"volume: block size 0"};
  }
  std::vector<WrittenFile> Files;
  bool NeedsFfs3 = false;
  if (Layout.VolumeName) {
    Bytes Ext;
    AppendGuid(Ext, *Layout.VolumeName);
    AppendLe(Ext, 4, VolumeExtHeader::Size);
    EFI_GUID ExtName;
    std::memset(&ExtName, 0xFF, sizeof ExtName);
    Files.push_back(LayOutFile(ExtName, EFI_FV_FILETYPE_FFS_PAD, 0, FileStateValid, false, false,
                               std::move(Ext), ErasePolarity));
  }
  for (size_t Index = 0; Index < Layout.Files.size(); ++Index) {
    const FileLayout& File = Layout.Files[Index];
    std::string Where = "file " + GuidText(File.Name);
    Bytes Data;
    if (File.RawData) {
      Data = *File.RawData;
    } else {
      HOST_TRY(AppendStream(Data, File.Sections, Where));
    }
    if (FileDataAlignmentPower(File.ExtraAttributes) > MaxWrittenAlignmentPower) {
      return Error{Where + ": data alignment above 1 MiB"};
    }
    bool Large = File.Large || FileHeader::SmallSize + Data.size() > MaxSmallFileSize;
    NeedsFfs3 = NeedsFfs3 || Large;
    Files.push_back(LayOutFile(File.Name, File.Type, File.ExtraAttributes, File.State, Large,
                               File.Checksum, std::move(Data), ErasePolarity));
  }
  EFI_GUID FileSystem = Layout.FileSystemGuid.value_or(NeedsFfs3 ? EfiFirmwareFileSystem3Guid
                                                                 : EfiFirmwareFileSystem2Guid);
  if (NeedsFfs3 && !SameGuid(FileSystem, EfiFirmwareFileSystem3Guid)) {
    return Error{"volume: a large file needs the FFS3 file system"};
  }

  constexpr uint64_t HeaderLength = H::MinimumSize;
  Bytes Image(HeaderLength, 0);
  EFI_GUID PadName;
  std::memset(&PadName, 0xFF, sizeof PadName);
  for (const WrittenFile& File : Files) {
    while (Image.size() % FileAlignment != 0) {
      Image.push_back(EraseByte);
    }
    // A pad file in front moves the data to the alignment the file asks for.
    uint64_t Alignment = uint64_t(1) << File.AlignmentPower;
    uint64_t HeaderSize = File.Header.size();
    if ((Image.size() + HeaderSize) % Alignment != 0) {
      uint64_t Target =
          AlignUp(Image.size() + FileHeader::SmallSize + HeaderSize, Alignment) - HeaderSize;
      Bytes Filler(Target - Image.size() - FileHeader::SmallSize, EraseByte);
      WrittenFile Pad = LayOutFile(PadName, EFI_FV_FILETYPE_FFS_PAD, 0, FileStateValid, false,
                                   false, std::move(Filler), ErasePolarity);
      Append(Image, Pad.Header);
      Append(Image, Pad.Data);
    }
    Append(Image, File.Header);
    Append(Image, File.Data);
  }
  uint64_t Length = std::max<uint64_t>(Image.size(), Layout.MinimumLength);
  Length = AlignUp(Length, Layout.BlockSize);
  if (Length / Layout.BlockSize > UINT32_MAX) {
    return Error{"volume: too many blocks"};
  }
  Image.resize(Length, EraseByte);

  ByteWriter Header(Image);
  Header.PutGuid(H::FileSystemGuid, FileSystem);
  Header.PutU64(H::FvLength, Length);
  Header.PutU32(H::Signature, EfiFvhSignature);
  Header.PutU32(H::Attributes, Layout.Attributes);
  Header.PutU16(H::HeaderLength, HeaderLength);
  Header.PutU16(H::ExtHeaderOffset, Layout.VolumeName ? HeaderLength + FileHeader::SmallSize : 0);
  Header.PutU8(H::Revision, EfiFvhRevision);
  Header.PutU32(H::BlockMap, uint32_t(Length / Layout.BlockSize));
  Header.PutU32(H::BlockMap + 4, Layout.BlockSize);
  RefreshVolumeChecksum(Image);
  return Image;
}

Result<std::vector<uint8_t>> BuildFfsFile(const FileLayout& File, bool ErasePolarity) {
  std::string Where = "file " + GuidText(File.Name);
  Bytes Data;
  if (File.RawData) {
    Data = *File.RawData;
  } else {
    HOST_TRY(AppendStream(Data, File.Sections, Where));
  }
  bool Large = File.Large || FileHeader::SmallSize + Data.size() > MaxSmallFileSize;
  WrittenFile Written = LayOutFile(File.Name, File.Type, File.ExtraAttributes, File.State, Large,
                                   File.Checksum, std::move(Data), ErasePolarity);
  Bytes Out = std::move(Written.Header);
  Append(Out, Written.Data);
  return Out;
}

// For bytes edited after they were built. It works in place and goes by the header's own
// attributes and size; if the header does not fit in Image, nothing changes.
void RefreshFileChecksums(std::span<uint8_t> Image, uint64_t FileOffset) {
  namespace F = FileHeader;
  ByteReader Read(Image);
  if (!Read.Contains(FileOffset, F::SmallSize)) {
    return;
  }
  uint8_t Attributes = Read.U8(FileOffset + F::Attributes);
  bool Large = (Attributes & FFS_ATTRIB_LARGE_FILE) != 0;
  uint64_t HeaderSize = Large ? F::LargeSize : F::SmallSize;
  if (!Read.Contains(FileOffset, HeaderSize)) {
    return;
  }
  uint64_t Size = Large ? Read.U64(FileOffset + F::ExtendedSize) : Read.U24(FileOffset + F::Size);
  // A size that is too small or runs past Image leaves the stored file checksum alone, while the
  // header checksum is still renewed. Without the checksum attribute the stored value is kept too.
  if ((Attributes & FFS_ATTRIB_CHECKSUM) != 0 && Size >= HeaderSize &&
      Read.Contains(FileOffset, Size)) {
    uint8_t DataSum = Read.Sum8(FileOffset + HeaderSize, Size - HeaderSize);
    Image[FileOffset + F::FileChecksum] = uint8_t(-DataSum);
  }
  // Read views the same bytes, so the sum below sees this 0 and any new file checksum.
  Image[FileOffset + F::HeaderChecksum] = 0;
  // Unlike in LayOutFile, the state is already stored here and has to be subtracted as well.
  uint8_t Sum = uint8_t(Read.Sum8(FileOffset, HeaderSize) - Image[FileOffset + F::FileChecksum] -
                        Image[FileOffset + F::State]);
  Image[FileOffset + F::HeaderChecksum] = uint8_t(-Sum);
}

void RefreshVolumeChecksum(std::span<uint8_t> Image) {
  namespace H = VolumeHeader;
  ByteReader Read(Image);
  uint16_t HeaderLength = Read.U16(H::HeaderLength);
  // An implausible header length leaves the image untouched.
  if (!Read.Contains(0, HeaderLength) || HeaderLength < H::MinimumSize) {
    return;
  }
  ByteWriter Write(Image);
  // Cleared first so that the old checksum does not enter the sum.
  Write.PutU16(H::Checksum, 0);
  uint16_t Sum = 0;
  // The + 1 keeps a read from crossing the end when HeaderLength is odd; ParseHeader rejects such
  // a header anyway.
  for (uint64_t Offset = 0; Offset + 1 < HeaderLength; Offset += 2) {
    Sum = uint16_t(Sum + Read.U16(Offset));
  }
  // Negated modulo 0x10000, so the words add up to the 0 that ParseHeader expects: a sum of 0xFF00
  // stores 0x0100.
  Write.PutU16(H::Checksum, uint16_t(-Sum));
}

} // namespace host
