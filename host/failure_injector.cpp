/*
 * Counts calls by operation name and turns planned ones into failures. Enter counts a call even
 * when no plan exists, so Nth in Fail is measured from the last Reset, not from the moment of
 * planning.
 */
#include "host/failure_injector.h"

namespace host {

void FailureInjector::Fail(std::string_view Operation, uint64_t Nth, EFI_STATUS Status,
                           uint64_t Count) {
  // A new plan for the same operation replaces the earlier one.
  Plans[std::string(Operation)] = Plan{Nth, Count, Status};
}

std::optional<EFI_STATUS> FailureInjector::Enter(std::string_view Operation) {
  auto Counted = CallCounts.find(Operation);
  if (Counted == CallCounts.end()) {
    Counted = CallCounts.emplace(std::string(Operation), 0).first;
  }
  uint64_t Call = ++Counted->second;
  auto Planned = Plans.find(Operation);
  if (Planned == Plans.end()) {
    return std::nullopt;
  }
  const Plan& P = Planned->second;
  // Calls count from 1, and the first test keeps the subtraction from wrapping: First 3 with Count
  // 2 fails calls 3 and 4.
  if (Call >= P.First && Call - P.First < P.Count) {
    return P.Status;
  }
  return std::nullopt;
}

uint64_t FailureInjector::Calls(std::string_view Operation) const {
  auto Counted = CallCounts.find(Operation);
  return Counted == CallCounts.end() ? 0 : Counted->second;
}

void FailureInjector::Reset() {
  CallCounts.clear();
  Plans.clear();
}

} // namespace host
