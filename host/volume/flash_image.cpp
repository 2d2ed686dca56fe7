// ScanFlashImage: volume headers at 8-byte-aligned offsets, each volume read on its own, then
// the volumes that its firmware-volume-image sections hold.
#include "host/volume/flash_image.h"

#include <algorithm>

#include "host/support/byte_reader.h"
#include "host/support/hex_text.h"

namespace host {
namespace {

constexpr uint64_t VolumeHeaderAlignment = 8;

class Scan {
public:
  Scan(const FlashScanOptions& Options)
      : Options(Options), DecodeLeft(Options.Read.MaxDecodedTotal) {}

  // Reads one volume and, when it can be read, those inside it.
  void Add(const SharedBytes& Bytes, std::string Name, uint64_t Offset, unsigned Depth) {
    FlashVolume Found;
    Found.Name = std::move(Name);
    Found.Offset = Offset;
    Found.Depth = Depth;
    if (Depth > Options.MaxDepth) {
      Found.Fault = Found.Name + ": volumes nested deeper than " +
                    std::to_string(Options.MaxDepth) + " levels";
      Volumes.push_back(std::move(Found));
      return;
    }
    VolumeReadOptions Read = Options.Read;
    Read.MaxDecodedTotal = DecodeLeft;
    Result<ParsedVolume> Parsed = ParseVolumeImage(Bytes, Found.Name, Read);
    if (!Parsed) {
      Found.Fault = Parsed.Message();
      Volumes.push_back(std::move(Found));
      return;
    }
    DecodeLeft -= std::min(DecodeLeft, Parsed->DecodedSize());
    Found.Volume = std::move(Parsed).Value();
    // The inner volumes are listed before any is read; each views the outer volume's bytes and
    // shares their buffer.
    std::vector<Inner> Inside;
    for (const ParsedFile& File : Found.Volume->Files) {
      ListInner(*Found.Volume, File.Sections, Found.Name, Inside);
    }
    Volumes.push_back(std::move(Found));
    for (Inner& Next : Inside) {
      Add(Next.Bytes, std::move(Next.Name), Next.Offset, Depth + 1);
    }
  }

  std::vector<FlashVolume> Volumes;

private:
  struct Inner {
    SharedBytes Bytes;
    std::string Name;
    uint64_t Offset;
  };

  static void ListInner(const ParsedVolume& Outer, const std::vector<ParsedSection>& Sections,
                        const std::string& OuterName, std::vector<Inner>& Inside) {
    for (const ParsedSection& Section : Sections) {
      if (Section.Type == EFI_SECTION_FIRMWARE_VOLUME_IMAGE) {
        Inside.push_back({Outer.SharedData(Section),
                          OuterName + ", inner volume at " +
                              Outer.PlaceText(Section.DataStream, Section.DataOffset),
                          Section.DataOffset});
      }
      ListInner(Outer, Section.Children, OuterName, Inside);
    }
  }

  const FlashScanOptions& Options;
  uint64_t DecodeLeft;
};

} // namespace

bool VolumeHeaderAt(std::span<const uint8_t> Image, uint64_t Offset) {
  namespace H = VolumeHeader;
  ByteReader Bytes(Image);
  // The size check must come first, as it covers the fixed-offset loads that follow.
  if (!Bytes.Contains(Offset, H::MinimumSize) ||
      Bytes.U32(Offset + H::Signature) != EfiFvhSignature) {
    return false;
  }
  uint16_t HeaderLength = Bytes.U16(Offset + H::HeaderLength);
  uint64_t FvLength = Bytes.U64(Offset + H::FvLength);
  // The sum below reads 16-bit words, so the length must be even and lie inside Image. FvLength
  // being at least the header's length also means that a scan stepping over the volume moves
  // forward.
  if (HeaderLength < H::MinimumSize || HeaderLength % 2 != 0 ||
      !Bytes.Contains(Offset, HeaderLength) || FvLength < HeaderLength ||
      !Bytes.Contains(Offset, FvLength)) {
    return false;
  }
  uint16_t Sum = 0;
  for (uint64_t At = 0; At < HeaderLength; At += 2) {
    // The sum wraps at 16 bits: if the other words add up to 0x1234, a stored checksum of 0xEDCC
    // makes 0x10000, which is 0.
    Sum = uint16_t(Sum + Bytes.U16(Offset + At));
  }
  return Sum == 0;
}

Result<std::vector<FlashVolume>> ScanFlashImage(const SharedBytes& Flash,
                                                std::string_view DisplayName,
                                                const FlashScanOptions& Options) {
  const std::span<const uint8_t> Image = Flash.Span();
  std::vector<uint64_t> Starts;
  for (uint64_t Offset = 0; Offset + VolumeHeader::MinimumSize <= Image.size();) {
    if (!VolumeHeaderAt(Image, Offset)) {
      Offset += VolumeHeaderAlignment;
      continue;
    }
    Starts.push_back(Offset);
    // What lies inside a volume is found through its files, never twice by its header.
    uint64_t Length = ByteReader(Image).U64(Offset + VolumeHeader::FvLength);
    Offset += AlignUp(Length, VolumeHeaderAlignment);
  }
  if (Starts.empty()) {
    Result<ParsedVolume> AsVolume = ParseVolumeImage(Flash, DisplayName, Options.Read);
    std::string Why =
        AsVolume ? std::string(DisplayName) + ": no volume header" : AsVolume.Message();
    return Error{Why + "; no other 8-byte-aligned offset holds a volume header"};
  }
  const bool Whole = Starts.size() == 1 && Starts[0] == 0;
  Scan Walk(Options);
  for (uint64_t Start : Starts) {
    uint64_t Length = ByteReader(Image).U64(Start + VolumeHeader::FvLength);
    std::string Name = Whole ? std::string(DisplayName)
                             : std::string(DisplayName) + ", volume at offset " + HexText(Start);
    Walk.Add(Flash.Slice(Start, Length), std::move(Name), Start, 0);
  }
  for (const FlashVolume& Found : Walk.Volumes) {
    if (Found.Volume) {
      return std::move(Walk.Volumes);
    }
  }
  return Error{Walk.Volumes.front().Fault};
}

Result<std::vector<FlashVolume>> ScanFlashImage(std::span<const uint8_t> Image,
                                                std::string_view DisplayName,
                                                const FlashScanOptions& Options) {
  return ScanFlashImage(SharedBytes::CopyOf(Image), DisplayName, Options);
}

} // namespace host
