// The reporter and exit statuses of tools/common under the names the devpath commands use.
#pragma once

#include "tools/common/exit_status.h"
#include "tools/common/reporter.h"

namespace devpath {

using tool::ExitBadData;
using tool::ExitBadUsage;
using tool::ExitSuccess;
using json = tool::json;

// A tool::Reporter whose messages start "devpath: ".
class Reporter : public tool::Reporter {
public:
  explicit Reporter(bool Json) : tool::Reporter("devpath", Json) {}
};

} // namespace devpath
