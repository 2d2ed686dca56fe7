#include "host/firmware/failure_injector.h"

namespace host {

const FailureInjector::Tally* FailureInjector::Find(std::string_view Name) const {
  for (const Tally& Entry : Tallies) {
    if (Entry.Name == Name) {
      return &Entry;
    }
  }
  return nullptr;
}

FailureInjector::Tally& FailureInjector::Named(std::string_view Name) {
  for (Tally& Entry : Tallies) {
    if (Entry.Name == Name) {
      return Entry;
    }
  }
  Tallies.push_back(Tally{std::string(Name)});
  return Tallies.back();
}

void FailureInjector::Fail(std::string_view Operation, uint64_t Nth, EFI_STATUS Status,
                           uint64_t Count) {
  auto& Entry = Named(Operation);
  Entry.First = Nth;
  Entry.Count = Count;
  Entry.Status = Status;
}

std::optional<EFI_STATUS> FailureInjector::Enter(std::string_view Operation) {
  auto& Entry = Named(Operation);
  uint64_t Call = ++Entry.Calls;
  if (Entry.First != 0 && Call >= Entry.First && Call - Entry.First < Entry.Count) {
    return Entry.Status;
  }
  return std::nullopt;
}

uint64_t FailureInjector::Calls(std::string_view Operation) const {
  const auto* Entry = Find(Operation);
  return Entry == nullptr ? 0 : Entry->Calls;
}

void FailureInjector::Reset() {
  Tallies.clear();
}

} // namespace host
