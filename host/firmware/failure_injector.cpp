// The injector's tallies: one per failable operation, indexed by it.
#include "host/firmware/failure_injector.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace host {
namespace {

FailableOperation Named(std::string_view Name) {
  std::optional<FailableOperation> Operation = FailableOperationNamed(Name);
  if (!Operation) {
    std::fprintf(stderr, "host firmware: no failable operation is named \"%s\"\n",
                 std::string(Name).c_str());
    std::abort();
  }
  return *Operation;
}

} // namespace

void FailureInjector::Fail(FailableOperation Operation, uint64_t Nth, EFI_STATUS Status,
                           uint64_t Count) {
  // Room for every failure kept, taken here and not when one fires: Enter runs inside the
  // services and must not allocate.
  FiredList.reserve(MaxFiredKept);
  Tally& Entry = Tallies[static_cast<size_t>(Operation)];
  Entry.First = Nth;
  Entry.Count = Count;
  Entry.Status = Status;
}

std::optional<EFI_STATUS> FailureInjector::EnterWithPlan(FailableOperation Operation,
                                                         const Tally& Entry) {
  const uint64_t Call = Entry.Calls;
  for (; AwaitingNext < FiredList.size(); ++AwaitingNext) {
    FiredList[AwaitingNext].Next = Operation;
    FiredList[AwaitingNext].NextCall = Call;
  }
  if (Entry.First != 0 && Call >= Entry.First && Call - Entry.First < Entry.Count) {
    if (FiredList.size() < MaxFiredKept) {
      FiredList.push_back({Operation, Call, Entry.Status, std::nullopt, 0});
    }
    return Entry.Status;
  }
  return std::nullopt;
}

uint64_t FailureInjector::Calls(FailableOperation Operation) const {
  return Tallies[static_cast<size_t>(Operation)].Calls;
}

void FailureInjector::Fail(std::string_view Operation, uint64_t Nth, EFI_STATUS Status,
                           uint64_t Count) {
  Fail(Named(Operation), Nth, Status, Count);
}

uint64_t FailureInjector::Calls(std::string_view Operation) const {
  return Calls(Named(Operation));
}

void FailureInjector::Reset() {
  Tallies = {};
  FiredList.clear();
  AwaitingNext = 0;
}

} // namespace host
