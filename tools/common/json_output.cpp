// JSON documents on standard output (json_output.h).
#include "tools/common/json_output.h"

#include <cstdio>

namespace tool {

void PrintJson(const json& Document) {
  std::string Text = Document.dump(2, ' ', false, json::error_handler_t::replace);
  std::fwrite(Text.data(), 1, Text.size(), stdout);
  std::fputc('\n', stdout);
}

json ErrorDocument(const std::string& Message) {
  return {{"error", {{"message", Message}}}};
}

json ErrorDocument(const std::string& Input, uint64_t Offset, const char* Unit,
                   const std::string& Message) {
  return {{"error", {{"input", Input}, {"offset", Offset}, {"unit", Unit}, {"message", Message}}}};
}

} // namespace tool
