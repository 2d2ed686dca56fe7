// What the three parts of ParseVolumeImage share: the volume header reader, the file reader and
// the section reader see one image, name faults the same way and hand each other the volume's
// erase polarity and file system. Private to the volume library.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/support/result.h"
#include "host/volume/volume_image.h"

namespace host::volume_parse {

// What the LZMA sections of one volume share while it is read: the caps and the streams so far.
struct DecodeState {
  VolumeReadOptions Options;
  uint64_t DecodedTotal = 0;
  std::vector<DecodedStream> Streams;
};

struct ImageParse {
  std::span<const uint8_t> Bytes; // the image, cut to FvLength once the header is checked
  std::string Name;               // the image's display name
  uint8_t EraseByte = 0xFF;       // what free space holds, from the erase polarity
  bool Ffs3 = false;              // the file system admits large files
  DecodeState* Decode = nullptr;  // shared by the image and the streams decompressed from it
  StreamIndex Stream = 0;         // which stream Bytes are
  std::string Within;             // for a decompressed stream: " of the data decompressed ..."

  // "<Name>: offset 0x<Offset><Within>: <What>".
  Error Fault(uint64_t Offset, const std::string& What) const;
};

// Checks the volume header, its block map and extended header (PI 1.8 vol. 3, 3.2.1), fills the
// header fields of Volume and cuts Parse.Bytes to FvLength.
Outcome ParseHeader(ImageParse& Parse, ParsedVolume& Volume);
// Walks the files after the header up to the free space (PI 1.8 vol. 3, 2.2.3), with the
// sections of those that hold them; fills Volume.Files and Volume.Notes.
Outcome ParseFiles(const ImageParse& Parse, ParsedVolume& Volume);
// The section stream from Start to End (PI 1.8 vol. 3, 2.2.4), each section 4-byte aligned from
// Start. Container names what holds the stream in messages ("its file"); Depth counts the
// encapsulation sections around it.
Outcome ParseSections(const ImageParse& Parse, uint64_t Start, uint64_t End, const char* Container,
                      int Depth, std::vector<ParsedSection>& Sections);

} // namespace host::volume_parse
