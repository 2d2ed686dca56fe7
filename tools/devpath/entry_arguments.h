// What the commands that build a load option read from their options: a --path text and the
// optional data.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/support/result.h"
#include "tools/devpath/boot_change_commands.h"

namespace devpath {

// The bytes of a --path text, canonical or in a dialect as devpath bytes reads it (--dialect
// auto); a text whose parameters the parse would change is refused as by devpath bytes, or with
// Lenient taken with a warning.
host::Result<std::vector<uint8_t>> PathBytes(const std::string& Utf8, bool Lenient);

// The optional data an option gives, or none when no option gives it.
host::Result<std::optional<std::vector<uint8_t>>> OptionalData(const OptionalDataOptions& Data);

} // namespace devpath
