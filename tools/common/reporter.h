// Where a command's failures become messages and exit statuses: each command hands its first
// failure to one Reporter, which writes it as text for a person or as one JSON document.
#pragma once

#include <string>

#include "host/support/result.h"
#include "tools/common/exit_status.h"
#include "tools/common/json_output.h"

namespace tool {

class Reporter {
public:
  // Tool names the program in its messages ("devpath").
  Reporter(const char* Tool, bool Json) : Tool(Tool), Json(Json) {}
  bool JsonOutput() const { return Json; }

  // A fault of the input InputName. With an offset it is bad data: "TOOL: INPUT: byte 0x1A:
  // MESSAGE" (or "character 26") on standard error, with the line of Text that holds the offset
  // and a caret under the character when Text is given and that line is short, and the line and
  // column after the offset when Text has several lines; or, as JSON, ErrorDocument with the
  // input, offset and unit; returns ExitBadData. Without one the input could not be used at all,
  // and it is reported as Fail(Fault) is.
  int Fail(const std::string& InputName, const host::Error& Fault,
           const std::string* Text = nullptr);
  // An input that could not be read or an option that cannot be followed, the message naming
  // it: "TOOL: MESSAGE", or {"error": {"message"}}. Returns ExitBadUsage.
  int Fail(const host::Error& Fault);
  // Prints Document (JSON mode only), as PrintJson does.
  void PrintJson(const json& Document);

private:
  const char* Tool;
  bool Json;
};

} // namespace tool
