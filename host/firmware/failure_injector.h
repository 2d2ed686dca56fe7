// Counts the calls of every failable firmware operation and fails the ones a test or a tool asks
// for: "fail the 3rd AllocatePool with EFI_OUT_OF_RESOURCES".
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/uefi/efi_types.h"
#include "host/firmware/failable_operation.h"

namespace host {

// A planned failure that fired: which call it failed, and the failable call made after it, which
// says what the caller did about it.
struct FiredFailure {
  FailableOperation Operation = FailableOperation::AllocatePool;
  uint64_t Call = 0; // of Operation, from 1
  EFI_STATUS Status = 0;
  std::optional<FailableOperation> Next; // none: no failable call came after it
  uint64_t NextCall = 0;                 // of Next, from 1
};

class FailureInjector {
public:
  // Fails calls Nth (counting from 1) to Nth + Count - 1 of Operation with Status.
  void Fail(FailableOperation Operation, uint64_t Nth, EFI_STATUS Status, uint64_t Count = 1);
  // Counts one call of Operation; returns the status to fail it with, if it is to fail. It never
  // allocates (Fail takes the room for the failures kept), so a service may call it first. Inline
  // for the usual call, with no failure planned and none awaiting its next call: every pool
  // block passes here twice.
  std::optional<EFI_STATUS> Enter(FailableOperation Operation) {
    Tally& Entry = Tallies[static_cast<size_t>(Operation)];
    ++Entry.Calls;
    if (Entry.First == 0 && AwaitingNext == FiredList.size()) {
      return std::nullopt;
    }
    return EnterWithPlan(Operation, Entry);
  }
  uint64_t Calls(FailableOperation Operation) const;
  // The failures that fired, in the order they fired; the first MaxFiredKept of them, so that a
  // caller looping on a failing call costs no memory.
  static constexpr size_t MaxFiredKept = 256;
  const std::vector<FiredFailure>& Fired() const { return FiredList; }
  // The same by the operation's name, for tables of named cases. A name the table of failable
  // operations does not hold is a mistake in the test: it aborts, naming it.
  void Fail(std::string_view Operation, uint64_t Nth, EFI_STATUS Status, uint64_t Count = 1);
  uint64_t Calls(std::string_view Operation) const;
  // Forgets the counts, the planned failures and those that fired.
  void Reset();

private:
  struct Tally {
    uint64_t Calls = 0;
    uint64_t First = 0; // the first call to fail, from 1; 0 when none is planned
    uint64_t Count = 0;
    EFI_STATUS Status = 0;
  };

  // Enter for a call already counted in Entry, when a failure is planned or awaits its next call.
  std::optional<EFI_STATUS> EnterWithPlan(FailableOperation Operation, const Tally& Entry);

  std::array<Tally, FailableOperationCount> Tallies{};
  std::vector<FiredFailure> FiredList;
  size_t AwaitingNext = 0; // FiredList from here on has no Next yet
};

} // namespace host
