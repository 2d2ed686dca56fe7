// Counts the calls of every named firmware operation and fails the ones a test or a tool asks
// for: "fail the 3rd AllocatePool with EFI_OUT_OF_RESOURCES".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/uefi/efi_types.h"

namespace host {

class FailureInjector {
public:
  // Fails calls Nth (counting from 1) to Nth + Count - 1 of Operation with Status.
  void Fail(std::string_view Operation, uint64_t Nth, EFI_STATUS Status, uint64_t Count = 1);
  // Counts one call of Operation; returns the status to fail it with, if it is to fail.
  std::optional<EFI_STATUS> Enter(std::string_view Operation);
  uint64_t Calls(std::string_view Operation) const;
  // Forgets the counts and the planned failures.
  void Reset();

private:
  // One per operation named so far: a handful, so a linear search is the quickest lookup.
  struct Tally {
    std::string Name;
    uint64_t Calls = 0;
    uint64_t First = 0; // the first call to fail, from 1; 0 when none is planned
    uint64_t Count = 0;
    EFI_STATUS Status = 0;
  };
  Tally& Named(std::string_view Name);
  const Tally* Find(std::string_view Name) const;

  std::vector<Tally> Tallies;
};

} // namespace host
