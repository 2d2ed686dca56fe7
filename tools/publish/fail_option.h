// ssdt-publish --fail OPERATION:N[:STATUS]: reading one and the option's help, both over the
// substitute's table of failable operations.
#pragma once

#include <string>
#include <string_view>

#include "host/support/result.h"
#include "tools/publish/publish_run.h"

namespace publish {

// OPERATION is a name from host::FailableOperations, N a decimal call number from 1, STATUS an
// error status by name or number (the operation's default status when absent). A failure
// message says which part is wrong and why; the caller names the option.
host::Result<PlannedFailure> ParseFailOption(std::string_view Text);

// When Failure, planned by the option text Text, never fired because the run made only Calls
// calls of its operation: the warning that says so ("--fail AllocatePool:9 never fired: the
// driver made 3 AllocatePool calls"). Empty when the call was made.
std::string NeverFiredWarning(std::string_view Text, const PlannedFailure& Failure, uint64_t Calls);

// The option's help: the form, then every operation with its default status.
std::string FailOptionHelp();

} // namespace publish
