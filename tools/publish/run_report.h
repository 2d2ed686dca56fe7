// The text report of one driver run, as a firmware engineer reads it: the volumes probed and
// the section that held the table, the processor and the area, each GGGT region, the checksum,
// the install, and what the pool was left with. Warnings are lines of their own that begin
// with "warning:"; among them, under its volume, each section the volume reader left unopened.
#pragma once

#include <string>
#include <vector>

#include "tools/publish/publish_run.h"

namespace publish {

// The report of Record, a run over Options: its text, each warning of it (without
// "warning: "), and the result it ends with ("DriverEntry returned EFI_SUCCESS").
struct RunReport {
  std::string Text;
  std::vector<std::string> Warnings;
  std::string Result;
};
RunReport MakeRunReport(const RunOptions& Options, const RunRecord& Record);

// Prints the report's text to standard output.
void PrintRunReport(const RunOptions& Options, const RunRecord& Record);

} // namespace publish
