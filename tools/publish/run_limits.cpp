#include "tools/publish/run_limits.h"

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

} // namespace publish
