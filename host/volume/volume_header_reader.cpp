// The volume header part of ParseVolumeImage (PI 1.8, volume 3, 3.2.1): signature, revision,
// lengths, checksum, block map, file system and extended header, each checked before use.
#include "host/support/byte_reader.h"
#include "host/support/guid.h"
#include "host/support/hex_text.h"
#include "host/volume/volume_parse.h"

namespace host::volume_parse {

Outcome ParseHeader(ImageParse& Parse, ParsedVolume& Volume) {
  namespace H = VolumeHeader;
  if (Parse.Bytes.size() < H::MinimumSize) {
    return Parse.Fault(0, "image of " + std::to_string(Parse.Bytes.size()) +
                              " bytes is shorter than a volume header (" +
                              std::to_string(H::MinimumSize) + " bytes)");
  }
  ByteReader Image(Parse.Bytes);
  if (Image.U32(H::Signature) != EfiFvhSignature) {
    return Parse.Fault(H::Signature, "no volume signature \"_FVH\"");
  }
  uint8_t Revision = Image.U8(H::Revision);
  if (Revision != EfiFvhRevision) {
    return Parse.Fault(H::Revision,
                       "volume header revision " + std::to_string(Revision) + " (expected 2)");
  }
  Volume.FvLength = Image.U64(H::FvLength);
  Volume.HeaderLength = Image.U16(H::HeaderLength);
  Volume.Attributes = Image.U32(H::Attributes);
  Volume.FileSystemGuid = Image.Guid(H::FileSystemGuid);
  if (Volume.HeaderLength < H::MinimumSize || Volume.HeaderLength % 2 != 0) {
    return Parse.Fault(H::HeaderLength, "header length " + HexText(Volume.HeaderLength) +
                                            " is odd or shorter than a volume header");
  }
  if (Volume.FvLength < Volume.HeaderLength) {
    return Parse.Fault(H::FvLength,
                       "FvLength " + HexText(Volume.FvLength) + " is shorter than the header");
  }
  if (Volume.FvLength > Parse.Bytes.size()) {
    return Parse.Fault(H::FvLength, "FvLength " + HexText(Volume.FvLength) +
                                        " runs past the image (" + HexText(Parse.Bytes.size()) +
                                        " bytes)");
  }
  Parse.Bytes = Parse.Bytes.first(Volume.FvLength);
  Image = ByteReader(Parse.Bytes);
  uint16_t Sum = 0;
  for (uint64_t Offset = 0; Offset < Volume.HeaderLength; Offset += 2) {
    Sum = uint16_t(Sum + Image.U16(Offset));
  }
  if (Sum != 0) {
    return Parse.Fault(H::Checksum, "volume header checksum mismatch");
  }
  uint64_t Entry = H::BlockMap;
  for (;; Entry += H::BlockMapEntrySize) {
    if (Entry + H::BlockMapEntrySize > Volume.HeaderLength) {
      return Parse.Fault(Entry, "block map runs past the header without its {0, 0} end");
    }
    BlockMapEntry Blocks{Image.U32(Entry), Image.U32(Entry + 4)};
    if (Blocks.NumBlocks == 0 && Blocks.Length == 0) {
      break;
    }
    if (Blocks.NumBlocks == 0 || Blocks.Length == 0) {
      return Parse.Fault(Entry, "block map entry with a zero count or length");
    }
    Volume.BlockMap.push_back(Blocks);
  }
  if (Volume.BlockMap.empty()) {
    return Parse.Fault(H::BlockMap, "empty block map");
  }
  if (SameGuid(Volume.FileSystemGuid, EfiFirmwareFileSystem3Guid)) {
    Parse.Ffs3 = true;
  } else if (!SameGuid(Volume.FileSystemGuid, EfiFirmwareFileSystem2Guid)) {
    return Parse.Fault(H::FileSystemGuid, "file system " + GuidText(Volume.FileSystemGuid) +
                                              " is neither FFS2 nor FFS3 (unsupported)");
  }
  Parse.EraseByte = Volume.ErasePolarity() ? 0xFF : 0x00;
  uint16_t ExtOffset = Image.U16(H::ExtHeaderOffset);
  if (ExtOffset != 0) {
    namespace X = VolumeExtHeader;
    if (ExtOffset < Volume.HeaderLength || !Image.Contains(ExtOffset, X::Size)) {
      return Parse.Fault(H::ExtHeaderOffset, "extended header offset " + HexText(ExtOffset) +
                                                 " lies outside the volume's file area");
    }
    uint32_t ExtSize = Image.U32(ExtOffset + X::ExtHeaderSize);
    if (ExtSize < X::Size || !Image.Contains(ExtOffset, ExtSize)) {
      return Parse.Fault(ExtOffset, "extended header size " + HexText(ExtSize) + " is invalid");
    }
    Volume.VolumeName = Image.Guid(ExtOffset + X::FvName);
  }
  return Done{};
}

} // namespace host::volume_parse
