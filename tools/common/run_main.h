// What both tools' main functions share: the last-resort handler around a command, the check
// that standard output took everything, and the version.
#pragma once

#include <functional>

#include "tools/common/exit_status.h"

namespace tool {

// The project version CMake's project() states, with the commit when built from a git checkout:
// "0.1.0", or "0.1.0 (git 5cb9571)".
const char* Version();

// Runs Body and returns its exit status, then flushes standard output. An exception that
// escapes Body ends the tool with "TOOL: MESSAGE" on standard error and ExitBadUsage; so does
// standard output that did not take everything written to it ("TOOL: standard output: REASON"),
// whatever Body returned.
int RunMain(const char* Tool, const std::function<int()>& Body);

// Flushes standard output early, as before writing to standard error what must come after it;
// false when standard output has failed. The reason of the first failed flush is kept for the
// message RunMain gives at the end.
bool FlushStandardOutput();

} // namespace tool
