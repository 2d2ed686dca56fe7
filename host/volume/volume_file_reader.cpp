// The file part of ParseVolumeImage (PI 1.8, volume 3, 2.2.3 and 3.2.3): file headers, states,
// both checksums and sizes, up to the free space at the end of the volume.
#include <map>

#include "host/support/byte_reader.h"
#include "host/support/guid.h"
#include "host/support/hex_text.h"
#include "host/volume/volume_parse.h"

namespace host::volume_parse {
namespace {

// Notes for the unopened sections of a file, depth first: in image order.
void CollectNotes(const std::vector<ParsedSection>& Sections, const EFI_GUID& File,
                  std::vector<VolumeNote>& Notes) {
  for (const ParsedSection& Section : Sections) {
    if (Section.IsUnopened()) {
      Notes.push_back({Section.Stream, Section.Offset, File, Section.Unopened});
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

// The first byte from Offset to End that is not the erase byte, or End.
uint64_t FirstWritten(const ImageParse& Parse, uint64_t Offset, uint64_t End) {
  ByteReader Image(Parse.Bytes);
  for (; Offset < End; ++Offset) {
    if (Image.U8(Offset) != Parse.EraseByte) {
      return Offset;
    }
  }
  return End;
}

// One file at Offset; Next becomes the offset of the one after it. A file that is not part of
// the volume (deleted, incomplete, a pad file) is checked but not added to Volume.Files.
Outcome ParseFile(const ImageParse& Parse, ParsedVolume& Volume, uint64_t Offset, uint64_t& Next) {
  namespace F = FileHeader;
  ByteReader Image(Parse.Bytes);
  if (!Image.Contains(Offset, F::SmallSize)) {
    return Parse.Fault(Offset, "file header runs past the volume end");
  }
  ParsedFile File;
  File.Offset = Offset;
  File.Name = Image.Guid(Offset + F::Name);
  File.Type = Image.U8(Offset + F::Type);
  File.Attributes = Image.U8(Offset + F::Attributes);
  uint8_t Stored = Image.U8(Offset + F::State);
  File.State = Parse.EraseByte == 0xFF ? uint8_t(~Stored) : Stored;
  if ((File.State & EFI_FILE_HEADER_VALID) == 0 || (File.State & EFI_FILE_HEADER_INVALID) != 0) {
    return Parse.Fault(Offset, "file header is not valid (state " + HexText(Stored) + ")");
  }
  File.Large = (File.Attributes & FFS_ATTRIB_LARGE_FILE) != 0;
  File.HeaderSize = File.Large ? F::LargeSize : F::SmallSize;
  if (!Image.Contains(Offset, File.HeaderSize)) {
    return Parse.Fault(Offset, "file header runs past the volume end");
  }
  uint8_t FileSum = Image.U8(Offset + F::FileChecksum);
  // The header checksum leaves out the file checksum and the state, which change later.
  if (uint8_t(Image.Sum8(Offset, File.HeaderSize) - FileSum - Stored) != 0) {
    return Parse.Fault(Offset, "file header checksum mismatch");
  }
  if (File.Large && !Parse.Ffs3) {
    return Parse.Fault(Offset, "large file in an FFS2 volume");
  }
  File.Size = File.Large ? Image.U64(Offset + F::ExtendedSize) : Image.U24(Offset + F::Size);
  if (File.Size < File.HeaderSize) {
    return Parse.Fault(Offset, "file size " + HexText(File.Size) + " is smaller than its header");
  }
  if (File.Size > Parse.Bytes.size() - Offset) {
    return Parse.Fault(Offset, "file of " + HexText(File.Size) +
                                   " bytes runs past the volume end (" +
                                   HexText(Parse.Bytes.size()) + ")");
  }
  File.DataOffset = Offset + File.HeaderSize;
  File.DataSize = File.Size - File.HeaderSize;
  Next = AlignUp(Offset + File.Size, FileAlignment);
  uint8_t Last = HighestStateBit(File.State);
  if (Last != EFI_FILE_DATA_VALID && Last != EFI_FILE_MARKED_FOR_UPDATE) {
    return Done{}; // deleted, or its data never completed: not part of the volume
  }
  if ((File.Attributes & FFS_ATTRIB_CHECKSUM) != 0) {
    if (uint8_t(Image.Sum8(File.DataOffset, File.DataSize) + FileSum) != 0) {
      return Parse.Fault(Offset, "file checksum mismatch");
    }
  } else if (FileSum != FFS_FIXED_CHECKSUM) {
    return Parse.Fault(Offset, "file checksum " + HexText(FileSum) +
                                   " is not 0xAA although FFS_ATTRIB_CHECKSUM is clear");
  }
  if (File.Type == EFI_FV_FILETYPE_FFS_PAD) {
    return Done{};
  }
  File.HoldsSections = HoldsSections(File.Type);
  if (File.HoldsSections) {
    HOST_TRY(ParseSections(Parse, File.DataOffset, File.DataOffset + File.DataSize, "its file", 0,
                           File.Sections));
    CollectNotes(File.Sections, File.Name, Volume.Notes);
  }
  Volume.Files.push_back(std::move(File));
  return Done{};
}

} // namespace

Outcome ParseFiles(const ImageParse& Parse, ParsedVolume& Volume) {
  std::map<std::string, uint64_t> Seen;
  uint64_t End = Parse.Bytes.size();
  uint64_t Offset = AlignUp(Volume.HeaderLength, FileAlignment);
  while (Offset < End) {
    uint64_t Probe = End - Offset < FileHeader::SmallSize ? End - Offset : FileHeader::SmallSize;
    if (FirstWritten(Parse, Offset, Offset + Probe) == Offset + Probe) {
      // Free space: erased bytes up to the end of the volume.
      if (uint64_t Written = FirstWritten(Parse, Offset, End); Written != End) {
        return Parse.Fault(Written, "data in the free space that begins at " + HexText(Offset));
      }
      break;
    }
    uint64_t Next = 0;
    size_t Before = Volume.Files.size();
    HOST_TRY(ParseFile(Parse, Volume, Offset, Next));
    if (Volume.Files.size() != Before) {
      std::string Key = GuidText(Volume.Files.back().Name);
      auto [Earlier, Fresh] = Seen.emplace(Key, Offset);
      if (!Fresh) {
        return Parse.Fault(Offset, "file " + Key + " appears twice (first at " +
                                       HexText(Earlier->second) + ")");
      }
    }
    Offset = Next;
  }
  return Done{};
}

} // namespace host::volume_parse
