// A run's record as bytes and back, so that a run made in a child process (publish::RunApart)
// reaches the parent's report whole.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "host/support/result.h"
#include "tools/publish/publish_run.h"

namespace publish {

std::vector<uint8_t> EncodeRunRecord(const RunRecord& Record);
// The record EncodeRunRecord made; an Error, with the offset of the first byte that does not
// fit, for anything else.
host::Result<RunRecord> DecodeRunRecord(std::span<const uint8_t> Bytes);

} // namespace publish
