// A change to the firmware's boot variables as a list of single-variable steps, laid out so
// that stopping after any step leaves no order or BootNext naming an entry that is gone: an
// entry is written before an order names it, and orders stop naming an entry before it is
// deleted. Carrying a plan out returns what was done; the caller reports it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/bootvar/variable_store.h"
#include "host/support/result.h"

namespace host {

struct ChangeStep {
  enum class Action { Write, Delete };
  Action What = Action::Write;
  std::string Name;
  uint32_t Attributes = 0;   // Write only
  std::vector<uint8_t> Data; // Write only
  std::string Summary;       // what the data says: "0003,0001", "5 seconds", an entry's line
};

struct ChangePlan {
  std::vector<ChangeStep> Steps;
  std::vector<std::string> Notes; // said before the steps: why there is nothing to do, ...
};

// What carrying out a plan did.
struct ChangeResult {
  size_t Done = 0;                    // the steps carried out, from the first
  std::optional<host::Error> Failure; // of step Done + 1, which stopped the plan
  std::vector<std::string> Notes;     // the store's: immutable flags cleared and restored
};

// Carries Plan out on Store step by step, stopping at the first failure; with DryRun, does
// nothing and says so in a result of no step done and no failure.
ChangeResult CarryOutPlan(VariableStore* Store, const ChangePlan& Plan, bool DryRun);

} // namespace host
