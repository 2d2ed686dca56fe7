// ParseVolumeImage: the volume header, then its files and their sections, each part in its own
// file (volume_header_reader.cpp, volume_file_reader.cpp, volume_section_reader.cpp).
#include "host/support/guid.h"
#include "host/support/hex_text.h"
#include "host/volume/volume_image.h"
#include "host/volume/volume_parse.h"

namespace host {
namespace volume_parse {

// Offset counts in the stream that Bytes holds. Within is empty for the image itself, so the same
// call serves both kinds of stream.
Error ImageParse::Fault(uint64_t Offset, const std::string& What) const {
  return Error{Name + ": offset " + HexText(Offset) + Within + ": " + What};
}

} // namespace volume_parse

// Names may repeat; the first in volume order wins. The pointer leads into Files and dies with
// that vector or when it reallocates.
const ParsedFile* ParsedVolume::FindFile(const EFI_GUID& Name) const {
  for (const ParsedFile& File : Files) {
    if (SameGuid(File.Name, Name)) {
      return &File;
    }
  }
  return nullptr;
}

std::string ParsedVolume::NoteMessage(const VolumeNote& Note) const {
  return DisplayName + ": " + PlaceText(Note.Stream, Note.Offset) + ": file " +
         GuidText(Note.File) + ": " + Note.Text + " not opened";
}

// The innermost place comes first. If stream 2 came from stream 1 and that from the image, an
// offset in stream 2 gets two "decompressed from" phrases.
std::string ParsedVolume::PlaceText(StreamIndex Stream, uint64_t Offset) const {
  std::string Text = "offset " + HexText(Offset);
  // Each stream was decompressed from a section of an earlier one, so the walk ends at the image.
  while (Stream != 0 && Stream <= Decoded.size()) {
    const DecodedStream& From = Decoded[Stream - 1];
    Text += " of the data decompressed from the section at " + HexText(From.SectionOffset);
    Stream = From.Stream;
  }
  return Text;
}

SharedBytes ParsedVolume::SharedData(const ParsedSection& Section) const {
  if (Section.DataStream == 0) {
    return Image.Slice(Section.DataOffset, Section.DataSize);
  }
  if (Section.DataStream > Decoded.size()) {
    return SharedBytes();
  }
  return Decoded[Section.DataStream - 1].Bytes.Slice(Section.DataOffset, Section.DataSize);
}

// A nested stream counts in addition to the outer stream that held it packed.
uint64_t ParsedVolume::DecodedSize() const {
  uint64_t Total = 0;
  for (const DecodedStream& Stream : Decoded) {
    Total += Stream.Bytes.size();
  }
  return Total;
}

namespace {

// The parse of Image, whose bytes the caller keeps alive for the call; Image of the result is
// left to the caller to fill.
Result<ParsedVolume> ParseLentImage(std::span<const uint8_t> Image, std::string_view DisplayName,
                                    const VolumeReadOptions& Options) {
  volume_parse::DecodeState Decode{Options, 0, {}};
  volume_parse::ImageParse Parse;
  Parse.Bytes = Image;
  Parse.Name = std::string(DisplayName);
  Parse.Decode = &Decode;
  ParsedVolume Volume;
  Volume.DisplayName = Parse.Name;
  HOST_TRY(volume_parse::ParseHeader(Parse, Volume));
  HOST_TRY(volume_parse::ParseFiles(Parse, Volume));
  Volume.Decoded = std::move(Decode.Streams);
  return Volume;
}

} // namespace

Result<ParsedVolume> ParseVolumeImage(const SharedBytes& Image, std::string_view DisplayName,
                                      const VolumeReadOptions& Options) {
  Result<ParsedVolume> Parsed = ParseLentImage(Image.Span(), DisplayName, Options);
  if (Parsed) {
    Parsed->Image = Image.Slice(0, Parsed->FvLength);
  }
  return Parsed;
}

Result<ParsedVolume> ParseVolumeImage(std::span<const uint8_t> Image, std::string_view DisplayName,
                                      const VolumeReadOptions& Options) {
  Result<ParsedVolume> Parsed = ParseLentImage(Image, DisplayName, Options);
  if (Parsed) {
    Parsed->Image = SharedBytes::CopyOf(Image.first(Parsed->FvLength));
  }
  return Parsed;
}

} // namespace host
