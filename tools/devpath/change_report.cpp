// Plans of variable changes carried out and reported, for a person or as JSON.
#include "tools/devpath/change_report.h"

#include <fmt/format.h>

#include <optional>

#include "host/support/text_encoding.h"
#include "tools/devpath/command_files.h"
#include "tools/devpath/devpath_reporter.h"

namespace devpath {
namespace {

using host::ChangePlan;
using host::ChangeStep;
using host::VariableStore;

// Carries out a plan of variable changes on a store and reports the outcome, as one JSON document
// or as lines of text. CarryOut runs the plan first and gathers the outcome in a CarriedPlan,
// which one of the two printers then reads. Both printers split the steps at the count of steps
// done: indexes below it are done, the rest are not. StepText words a step for either printer,
// while DescribeStep builds its JSON row, where a delete has no attributes, size or hex.
json DescribeStep(const ChangeStep& Step, const VariableStore& Store) {
  bool Write = Step.What == ChangeStep::Action::Write;
  json Row = {{"action", Write ? "write" : "delete"},
              {"variable", Step.Name},
              {"file", Store.FileOf(Step.Name)}};
  if (Write) {
    Row["attributes"] = Step.Attributes;
    Row["size"] = Step.Data.size();
    Row["hex"] = host::HexBytes(Step.Data);
  }
  Row["summary"] = Step.Summary;
  return Row;
}

} // namespace

std::string StepText(const ChangeStep& Step, StepTense Tense) {
  const bool Write = Step.What == ChangeStep::Action::Write;
  const char* Verb =
      Tense == StepTense::Planned ? (Write ? "write" : "delete") : (Write ? "wrote" : "deleted");
  if (!Write) {
    // The summary of a delete is optional: "delete Timeout (5 seconds)" with one, "delete Timeout"
    // without.
    return std::string(Verb) + " " + Step.Name +
           (Step.Summary.empty() ? "" : " (" + Step.Summary + ")");
  }
  return fmt::format("{} {} (attributes 0x{:X}, {} bytes): {}", Verb, Step.Name, Step.Attributes,
                     Step.Data.size(), Step.Summary);
}

namespace {

// What carrying a plan out came to: the command's report, whichever way it is printed.
struct CarriedPlan {
  // The references point at CarryOut's own arguments, so a CarriedPlan must not outlive that call.
  // The outcome and the command's result are held by value.
  const std::string& Command;
  const VariableStore& Store;
  const ChangePlan& Plan;
  bool DryRun;
  host::ChangeResult Carried;
  json Result;
};

void PrintPlanJson(const CarriedPlan& Run) {
  const ChangePlan& Plan = Run.Plan;
  const size_t Done = Run.Carried.Done;
  json Steps = json::array();
  for (const ChangeStep& Step : Plan.Steps) {
    Steps.push_back(DescribeStep(Step, Run.Store));
  }
  json Document = {{"command", Run.Command}, {"directory", Run.Store.Directory()},
                   {"dryRun", Run.DryRun},   {"plan", Steps},
                   {"done", Done},           {"notes", Plan.Notes}};
  // The plan's own notes are already in the array, so the store's notes come after them.
  for (const std::string& Note : Run.Carried.Notes) {
    Document["notes"].push_back(Note);
  }
  Document["result"] = Run.Result;
  // Set even without a failure, so that a script finds the member in every document.
  Document["error"] = nullptr;
  if (const std::optional<host::Error>& Failure = Run.Carried.Failure) {
    json DoneSteps = json::array();
    json NotDone = json::array();
    for (size_t Index = 0; Index < Plan.Steps.size(); ++Index) {
      (Index < Done ? DoneSteps : NotDone).push_back(StepText(Plan.Steps[Index]));
    }
    // Done is a count, so it is also the index of the step that failed, and the number shown is
    // one higher. With 2 of 5 steps done, "step" is 3 and "notDoneSteps" holds three steps, the
    // failed one first.
    Document["error"] = {{"message", Failure->Message},
                         {"step", Done + 1},
                         {"doneSteps", DoneSteps},
                         {"notDoneSteps", NotDone}};
  }
  tool::PrintJson(Document);
}

void PrintPlanText(const CarriedPlan& Run) {
  const ChangePlan& Plan = Run.Plan;
  const size_t Done = Run.Carried.Done;
  for (const std::string& Note : Plan.Notes) {
    fmt::print("{}\n", Note);
  }
  // A dry run that failed skips this branch and is reported as a failure below, without the line
  // that says nothing changed.
  if (Run.DryRun && !Run.Carried.Failure) {
    for (const ChangeStep& Step : Plan.Steps) {
      fmt::print("would {}\n", StepText(Step));
      if (Step.What == ChangeStep::Action::Write) {
        fmt::print("  {}\n", host::HexBytes(Step.Data));
      }
    }
    fmt::print("--dry-run: nothing changed in {}\n", Run.Store.Directory());
    return;
  }
  for (size_t Index = 0; Index < Done; ++Index) {
    fmt::print("{}\n", StepText(Plan.Steps[Index], StepTense::Done));
  }
  for (const std::string& Note : Run.Carried.Notes) {
    fmt::print("note: {}\n", Note);
  }
  if (const std::optional<host::Error>& Failure = Run.Carried.Failure) {
    fmt::print(stderr, "devpath: boot {}: step {} of {} failed: {}\n", Run.Command, Done + 1,
               Plan.Steps.size(), Failure->Message);
    for (size_t Index = 0; Index < Plan.Steps.size(); ++Index) {
      // The steps keep the planned wording here, because the word before the colon already says
      // whether each was done.
      fmt::print(stderr, "  {}: {}\n", Index < Done ? "done" : "not done",
                 StepText(Plan.Steps[Index]));
    }
    fmt::print(
        stderr,
        "  no order or BootNext was left naming an entry these steps removed or had not written\n");
  }
}

} // namespace

int CarryOut(const std::string& Command, VariableStore* Store, const ChangePlan& Plan,
             const ChangeOptions& Options, json Result) {
  // Zero means no forced failure. This must come before the plan is run, which happens while Run
  // is being initialized.
  if (Options.FailAt != 0) {
    Store->FailChange(Options.FailAt, Options.FailErrno);
  }
  // The values follow the order of CarriedPlan's members, so a member added or moved there must be
  // matched here.
  CarriedPlan Run{Command,
                  *Store,
                  Plan,
                  Options.DryRun,
                  host::CarryOutPlan(Store, Plan, Options.DryRun),
                  std::move(Result)};
  if (Options.Json) {
    PrintPlanJson(Run);
  } else {
    PrintPlanText(Run);
  }
  return Run.Carried.Failure ? ExitBadUsage : ExitSuccess;
}

} // namespace devpath
