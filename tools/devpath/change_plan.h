// A change to the firmware's boot variables as a list of single-variable steps, laid out so
// that stopping after any step leaves no order or BootNext naming an entry that is gone: an
// entry is written before an order names it, and orders stop naming an entry before it is
// deleted. The steps are printed as they are (--dry-run) or carried out and reported.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/devpath/variable_store.h"

namespace devpath {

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

// What every changing command takes besides its own options.
struct ChangeOptions {
  std::string Directory;
  bool DryRun = false;
  bool Json = false;
  // For tests, no option sets it: the FailAt-th change fails with FailErrno.
  size_t FailAt = 0;
  int FailErrno = EIO;
};

// Carries Plan out on Store step by step, stopping at the first failure (or, with DryRun, only
// prints it), and reports: each step done (or planned), the store's notes, and on failure the
// step that failed, those done and those not done. Result holds the command's own members of
// the JSON document. Returns ExitSuccess, or ExitBadUsage when a step failed.
int CarryOut(const std::string& Command, VariableStore* Store, const ChangePlan& Plan,
             const ChangeOptions& Options, nlohmann::ordered_json Result);

// "write Boot0003: SUMMARY" or "delete Boot0003".
std::string StepText(const ChangeStep& Step);

} // namespace devpath
