// ssdt-publish's limits, read strictly: --max-input-size, the most bytes an input file may
// hold, and --timeout, the seconds an image may run.
#pragma once

#include <cstdint>
#include <string_view>

#include "host/support/result.h"

namespace publish {

// A positive number of bytes, decimal or 0x hexadecimal (as ParseMsrValue reads it); 0, a
// sign, other characters and values past 64 bits are refused with why. The caller names the
// option.
host::Result<uint64_t> ParseInputSize(std::string_view Text);

// The longest --timeout: a day.
constexpr uint64_t MaxTimeoutSeconds = 86400;
// A whole number of seconds, decimal, from 1 to MaxTimeoutSeconds.
host::Result<uint64_t> ParseTimeoutSeconds(std::string_view Text);

} // namespace publish
