// Volume images on disk, for tools and the bundled example: read and parse a file, write an
// image. Every error names the file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "host/support/bounded_file_read.h"
#include "host/support/result.h"
#include "host/volume/flash_image.h"
#include "host/volume/volume_image.h"

namespace host {

class Firmware;
class HostVolume;

// The file's bytes; "<path>: cannot read: <reason>" otherwise, or "<path>: larger than
// <MaxBytes> bytes" for a file (or a device) that holds more.
Result<std::vector<uint8_t>> ReadImageFile(const std::filesystem::path& Path,
                                           uint64_t MaxBytes = DefaultMaxImageFileSize);
// Reads and parses the file, the path serving as the display name. The volume views the bytes
// read, which it keeps.
Result<ParsedVolume> LoadVolumeFile(const std::filesystem::path& Path,
                                    uint64_t MaxBytes = DefaultMaxImageFileSize);
// Reads the file as a flash image: every volume in it (ScanFlashImage), the path serving as the
// image's display name; a fault when the file cannot be read or holds no volume that can be.
// The file is read once: every volume views those bytes, and they live as long as any volume.
Result<std::vector<FlashVolume>> LoadFlashFile(const std::filesystem::path& Path,
                                               uint64_t MaxBytes = DefaultMaxImageFileSize);
// Reads and parses the file and installs it on a new handle of Target.
Result<HostVolume*> InstallVolumeFile(Firmware& Target, const std::filesystem::path& Path);
// Writes Image to Path, replacing the file whole (WriteOutputFile): a failure keeps the old one.
Outcome WriteImageFile(const std::filesystem::path& Path, std::span<const uint8_t> Image);

} // namespace host
