// A run of a loaded image, or of the volumes' driver files, in a child process of its own: an
// image that faults anywhere (in its own code or in the substitute it called with what it
// passed) or never returns ends in a result line instead of ending the tool.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "host/support/result.h"
#include "tools/publish/publish_run.h"

namespace publish {

// What an image may take before the run is stopped, unless --timeout says otherwise.
constexpr std::chrono::seconds DefaultImageTimeout{10};

struct ApartRun {
  std::optional<RunRecord> Record; // the run's record, when the child came back with one
  // Otherwise how the run ended, said for the report's result line: "the image's entry point did
  // not return: the image faulted: SIGSEGV at 0x..., outside the image, address 0x...; ...",
  // "the image did not return within 10 s (--timeout); ...".
  std::string Ended;
};

// RunDriver(Options) in a child process, its record sent back to this one. An Error when no
// child process could be run or its answer could not be read.
host::Result<ApartRun> RunApart(const RunOptions& Options, std::chrono::seconds Timeout);

} // namespace publish
