// The notes on standard error that follow the reading of a path text.
#include "tools/devpath/path_reading_notes.h"

#include <fmt/format.h>

namespace devpath {

void ReportDialect(const std::string& InputName, const std::string& Dialect) {
  if (Dialect != "canonical") {
    fmt::print(stderr, "devpath: {}: read as {} text\n", InputName, Dialect);
  }
}

host::Outcome RefuseLosses(const std::string& InputName,
                           const std::vector<host::ParameterLoss>& Losses, bool Lenient) {
  if (!Lenient && !Losses.empty()) {
    return host::Error(Losses[0].Offset, host::DescribeLoss(Losses[0]) + " (--lenient accepts it)",
                       host::OffsetUnit::Character);
  }
  WarnLosses(InputName, Losses);
  return host::Done{};
}

void WarnLosses(const std::string& InputName, const std::vector<host::ParameterLoss>& Losses) {
  for (const host::ParameterLoss& Loss : Losses) {
    fmt::print(stderr, "devpath: {}: character {}: warning: {}\n", InputName, Loss.Offset,
               host::DescribeLoss(Loss));
  }
}

} // namespace devpath
