// What the commands that read a path text say on standard error about the reading: the dialect
// that read it, and the parameters whose meaning a canonical reading lost.
#pragma once

#include <string>
#include <vector>

#include "host/pathtext/meaning_check.h"
#include "host/support/result.h"

namespace devpath {

// "devpath: INPUT: read as efibootmgr text" on standard error, for a text that was not
// canonical.
void ReportDialect(const std::string& InputName, const std::string& Dialect);

// The first of a text's Losses as a fault at its character (InputName is for warnings); with
// Lenient, or without losses, Done, each loss then warned on standard error as
// "devpath: INPUT: character N: warning: ...".
host::Outcome RefuseLosses(const std::string& InputName,
                           const std::vector<host::ParameterLoss>& Losses, bool Lenient);

// Each of Losses as that warning on standard error.
void WarnLosses(const std::string& InputName, const std::vector<host::ParameterLoss>& Losses);

} // namespace devpath
