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
  bool MustBeNew = false;    // Write only: a new entry, never written over one of its name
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
// nothing and says so in a result of no step done and no failure. Every variable a step will
// touch is checked first (VariableStore::CheckChange), so that a symbolic link, a file that is
// not a variable, a new entry's name taken or a variable to delete that is gone fails the plan
// before its first step, with nothing done.
ChangeResult CarryOutPlan(VariableStore* Store, const ChangePlan& Plan, bool DryRun);

} // namespace host
