// Volume images on disk.
#include "host/firmware/volume_file.h"

#include <system_error>

#include "host/firmware/firmware.h"
#include "host/firmware/volume_protocol.h"
#include "host/support/output_file.h"

namespace host {

Result<std::vector<uint8_t>> ReadImageFile(const std::filesystem::path& Path, uint64_t MaxBytes) {
  std::error_code Code;
  // Opening a directory for reading can succeed on Linux and fail only at the read, so it is
  // caught here with a clear reason. The error_code overload does not throw; for a missing path it
  // yields false and ReadFileUpTo reports the failure.
  if (std::filesystem::is_directory(Path, Code)) {
    return Error{Path.string() + ": cannot read: is a directory"};
  }
  return ReadFileUpTo(Path, MaxBytes, "cannot read");
}

Result<ParsedVolume> LoadVolumeFile(const std::filesystem::path& Path, uint64_t MaxBytes) {
  Result<std::vector<uint8_t>> Bytes = ReadImageFile(Path, MaxBytes);
  if (!Bytes) {
    return Error{Bytes.Message()};
  }
  return ParseVolumeImage(SharedBytes(std::move(Bytes).Value()), Path.string());
}

Result<std::vector<FlashVolume>> LoadFlashFile(const std::filesystem::path& Path,
                                               uint64_t MaxBytes) {
  Result<std::vector<uint8_t>> Bytes = ReadImageFile(Path, MaxBytes);
  if (!Bytes) {
    return Error{Bytes.Message()};
  }
  return ScanFlashImage(SharedBytes(std::move(Bytes).Value()), Path.string());
}

Result<HostVolume*> InstallVolumeFile(Firmware& Target, const std::filesystem::path& Path) {
  // Nothing is installed on Target unless both the read and the parse succeed.
  Result<ParsedVolume> Loaded = LoadVolumeFile(Path);
  if (!Loaded) {
    return Error{Loaded.Message()};
  }
  return &Target.InstallVolume(std::move(Loaded).Value());
}

Outcome WriteImageFile(const std::filesystem::path& Path, std::span<const uint8_t> Image) {
  return WriteOutputFile(Path.string(), Image);
}

} // namespace host
