// Change plans (host/bootvar/change_plan.h) printed as they are (--dry-run) or carried out and
// reported, for a person or as JSON.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/bootvar/change_plan.h"
#include "host/bootvar/variable_store.h"

namespace devpath {

// What every changing command takes besides its own options.
struct ChangeOptions {
  std::string Directory;
  bool DryRun = false;
  bool Json = false;
  double WaitSeconds = 10; // for another process's change of the folder to end
  // For tests, no option sets it: the FailAt-th change fails with FailErrno.
  size_t FailAt = 0;
  int FailErrno = EIO;
};

// Carries Plan out on Store step by step, stopping at the first failure (or, with DryRun, only
// prints it), and reports: each step done (or planned), the store's notes, and on failure the
// step that failed, those done and those not done. Result holds the command's own members of
// the JSON document. Returns ExitSuccess, or ExitBadUsage when a step failed.
int CarryOut(const std::string& Command, host::VariableStore* Store, const host::ChangePlan& Plan,
             const ChangeOptions& Options, nlohmann::ordered_json Result);

enum class StepTense { Planned, Done };

// "write Boot0003 (attributes 0x7, 16 bytes): SUMMARY" or "delete Boot0003"; with Done "wrote"
// and "deleted".
std::string StepText(const host::ChangeStep& Step, StepTense Tense = StepTense::Planned);

} // namespace devpath
