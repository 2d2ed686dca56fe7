// AddFlashVolumes: a volume or flash image file read into the volumes of a run.
#include "tools/publish/flash_inputs.h"

#include "host/firmware/volume_file.h"

namespace publish {

host::Outcome AddFlashVolumes(const std::string& Path, uint64_t MaxBytes, RunOptions& Options) {
  host::Result<std::vector<host::FlashVolume>> Found = host::LoadFlashFile(Path, MaxBytes);
  if (!Found) {
    return Found.Failure();
  }
  for (host::FlashVolume& Volume : Found.Value()) {
    if (Volume.Volume) {
      Options.Volumes.push_back(std::move(*Volume.Volume));
    } else {
      Options.Unread.push_back(Volume.Fault + "; not installed");
    }
  }
  return host::Done{};
}

} // namespace publish
