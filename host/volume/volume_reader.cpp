// ParseVolumeImage: the volume header, then its files and their sections, each part in its own
// file (volume_header_reader.cpp, volume_file_reader.cpp, volume_section_reader.cpp).
#include "host/support/guid.h"
#include "host/support/hex_text.h"
#include "host/volume/volume_image.h"
#include "host/volume/volume_parse.h"

namespace host {
namespace volume_parse {

Error ImageParse::Fault(uint64_t Offset, const std::string& What) const {
  return Error{Name + ": offset " + HexText(Offset) + ": " + What};
}

} // namespace volume_parse

const ParsedFile* ParsedVolume::FindFile(const EFI_GUID& Name) const {
  for (const ParsedFile& File : Files) {
    if (SameGuid(File.Name, Name)) {
      return &File;
    }
  }
  return nullptr;
}

std::string ParsedVolume::NoteMessage(const VolumeNote& Note) const {
  return DisplayName + ": offset " + HexText(Note.Offset) + ": file " + GuidText(Note.File) + ": " +
         Note.Text + " not opened";
}

Result<ParsedVolume> ParseVolumeImage(std::span<const uint8_t> Image,
                                      std::string_view DisplayName) {
  volume_parse::ImageParse Parse{Image, std::string(DisplayName)};
  ParsedVolume Volume;
  Volume.DisplayName = Parse.Name;
  if (auto Failure = volume_parse::ParseHeader(Parse, Volume)) {
    return *Failure;
  }
  if (auto Failure = volume_parse::ParseFiles(Parse, Volume)) {
    return *Failure;
  }
  Volume.Image.assign(Parse.Bytes.begin(), Parse.Bytes.end());
  return Volume;
}

} // namespace host
