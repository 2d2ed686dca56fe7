// The exit statuses of every tool of the project, one vocabulary for ssdt-publish and devpath.
#pragma once

namespace tool {

// The work was done and its result is on standard output.
constexpr int ExitSuccess = 0;
// The input was read and is wrong (a malformed path or entry; the driver returned a failure).
constexpr int ExitBadData = 1;
// Bad usage, or an input or output file that cannot be used.
constexpr int ExitBadUsage = 2;

} // namespace tool
