// The firmware volumes of a whole flash image: every volume header found at an 8-byte-aligned
// offset, and the volumes nested inside those in EFI_SECTION_FIRMWARE_VOLUME_IMAGE sections (the
// way EFI_FV_FILETYPE_FIRMWARE_VOLUME_IMAGE files hold them), also inside LZMA sections. A volume
// that cannot be read is kept with its fault, so that a tool reports it and uses the others.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/support/result.h"
#include "host/volume/volume_image.h"

namespace host {

struct FlashVolume {
  // The volume's display name: the image's own name for an image that is one volume at offset 0,
  // otherwise "<image>, volume at offset 0x<n>", and for a nested one "<outer volume>, inner volume
  // at <ParsedVolume::PlaceText of the section's data>".
  std::string Name;
  uint64_t Offset = 0; // in the flash image; for a nested volume, of its data in the outer one
  unsigned Depth = 0;  // 0 for a volume of the image itself, 1 for one inside it, ...
  std::optional<ParsedVolume> Volume; // absent when the volume cannot be read
  std::string Fault;                  // why, in ParseVolumeImage's words
};

struct FlashScanOptions {
  VolumeReadOptions Read; // MaxDecodedTotal caps the whole image, nested volumes included
  unsigned MaxDepth = 8;  // volumes inside volumes, deeper than real images go
};

// Whether a volume header begins at Offset: the "_FVH" signature, a header length that is even
// and at least a header's, a header checksum of 0 and an FvLength that covers the header and
// ends inside Image.
bool VolumeHeaderAt(std::span<const uint8_t> Image, uint64_t Offset);

// Every volume of Image in the order found: a volume of the image, then the volumes inside it
// (depth first, in image order), then the next volume of the image, searched for from the end of
// the one before. A fault when no volume can be read: the first volume's fault, or, with no
// header found, the fault of the image read as a volume at offset 0 followed by "; no other
// 8-byte-aligned offset holds a volume header". Each volume views Image's buffer, and a volume
// nested in a decompressed stream views that stream's: nothing is copied, and the volumes keep
// the buffers alive.
Result<std::vector<FlashVolume>> ScanFlashImage(const SharedBytes& Image,
                                                std::string_view DisplayName,
                                                const FlashScanOptions& Options = {});
// For bytes lent only for the call: the volumes view one copy of Image.
Result<std::vector<FlashVolume>> ScanFlashImage(std::span<const uint8_t> Image,
                                                std::string_view DisplayName,
                                                const FlashScanOptions& Options = {});

} // namespace host
