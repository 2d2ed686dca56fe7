/*
 * Turns two command-line limits into numbers, returning an Error that says why a text is refused;
 * the size syntax is left to ParseMsrValue, with a sign caught before it and zero after it.
 */
#include "tools/publish/run_limits.h"

#include <charconv>
#include <string>

#include "tools/publish/processor_options.h"

namespace publish {

host::Result<uint64_t> ParseInputSize(std::string_view Text) {
  // strtoull would read "-1" as all ones: no limit at all.
  if (Text.find('-') != std::string_view::npos) {
    return host::Error{"a size cannot be negative; give a positive number of bytes"};
  }
  auto Value = ParseMsrValue(Text);
  if (!Value) {
    return Value.Failure();
  }
  if (Value.Value() == 0) {
    return host::Error{"a size of 0 bytes takes no input; give a positive number of bytes"};
  }
  return Value;
}

host::Result<uint64_t> ParseTimeoutSeconds(std::string_view Text) {
  uint64_t Value = 0;
  const char* End = Text.data() + Text.size();
  auto [Stop, Failure] = std::from_chars(Text.data(), End, Value, 10);
  // from_chars leaves Stop at the first character it cannot use, so "30s" reads as 30 but is
  // refused because Stop is not End.
  if (Text.empty() || Failure != std::errc() || Stop != End || Value == 0 ||
      Value > MaxTimeoutSeconds) {
    return host::Error{"not a whole number of seconds from 1 to " +
                       std::to_string(MaxTimeoutSeconds)};
  }
  return Value;
}

} // namespace publish
