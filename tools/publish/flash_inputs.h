// Volume files and whole flash images as the inputs of a run: every volume found in a file is
// installed as its own, in the order found; one that cannot be read is kept for the report.
#pragma once

#include <cstdint>
#include <string>

#include "host/support/result.h"
#include "tools/publish/publish_run.h"

namespace publish {

// Reads Path as a flash image (host::LoadFlashFile) and appends its volumes to Options.Volumes
// and the faults of those that cannot be read to Options.Unread. A fault when the file cannot
// be read or holds no volume that can be.
host::Outcome AddFlashVolumes(const std::string& Path, uint64_t MaxBytes, RunOptions& Options);

} // namespace publish
