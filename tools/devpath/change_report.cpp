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

std::string StepText(const ChangeStep& Step) {
  if (Step.What == ChangeStep::Action::Delete) {
    return "delete " + Step.Name + (Step.Summary.empty() ? "" : " (" + Step.Summary + ")");
  }
  return fmt::format("write {} (attributes 0x{:X}, {} bytes): {}", Step.Name, Step.Attributes,
                     Step.Data.size(), Step.Summary);
}

int CarryOut(const std::string& Command, VariableStore* Store, const ChangePlan& Plan,
             const ChangeOptions& Options, json Result) {
  if (Options.FailAt != 0) {
    Store->FailChange(Options.FailAt, Options.FailErrno);
  }
  host::ChangeResult Carried = host::CarryOutPlan(Store, Plan, Options.DryRun);
  const size_t Done = Carried.Done;
  const std::optional<host::Error>& Failure = Carried.Failure;

  if (Options.Json) {
    json Steps = json::array();
    for (const ChangeStep& Step : Plan.Steps) {
      Steps.push_back(DescribeStep(Step, *Store));
    }
    json Document = {{"command", Command},
                     {"directory", Store->Directory()},
                     {"dryRun", Options.DryRun},
                     {"plan", Steps},
                     {"done", Done},
                     {"notes", Plan.Notes}};
    for (const std::string& Note : Carried.Notes) {
      Document["notes"].push_back(Note);
    }
    Document["result"] = std::move(Result);
    if (Failure) {
      json DoneSteps = json::array();
      json NotDone = json::array();
      for (size_t Index = 0; Index < Plan.Steps.size(); ++Index) {
        (Index < Done ? DoneSteps : NotDone).push_back(StepText(Plan.Steps[Index]));
      }
      Document["error"] = {{"message", Failure->Message},
                           {"step", Done + 1},
                           {"doneSteps", DoneSteps},
                           {"notDoneSteps", NotDone}};
    } else {
      Document["error"] = nullptr;
    }
    Reporter(true).PrintJson(Document);
    return Failure ? ExitBadUsage : ExitSuccess;
  }

  for (const std::string& Note : Plan.Notes) {
    fmt::print("{}\n", Note);
  }
  if (Options.DryRun) {
    for (size_t Index = 0; Index < Plan.Steps.size(); ++Index) {
      const ChangeStep& Step = Plan.Steps[Index];
      fmt::print("would {}\n", StepText(Step));
      if (Step.What == ChangeStep::Action::Write) {
        fmt::print("  {}\n", host::HexBytes(Step.Data));
      }
    }
    fmt::print("--dry-run: nothing changed in {}\n", Store->Directory());
    return ExitSuccess;
  }
  for (size_t Index = 0; Index < Done; ++Index) {
    const ChangeStep& Step = Plan.Steps[Index];
    std::string Text = StepText(Step);
    // "write X" to "wrote X", "delete X" to "deleted X".
    fmt::print("{}\n", Step.What == ChangeStep::Action::Write ? "wrote" + Text.substr(5)
                                                              : "deleted" + Text.substr(6));
  }
  for (const std::string& Note : Carried.Notes) {
    fmt::print("note: {}\n", Note);
  }
  if (Failure) {
    fmt::print(stderr, "devpath: boot {}: step {} of {} failed: {}\n", Command, Done + 1,
               Plan.Steps.size(), Failure->Message);
    for (size_t Index = 0; Index < Plan.Steps.size(); ++Index) {
      fmt::print(stderr, "  {}: {}\n", Index < Done ? "done" : "not done",
                 StepText(Plan.Steps[Index]));
    }
    fmt::print(
        stderr,
        "  no order or BootNext was left naming an entry these steps removed or had not written\n");
    return ExitBadUsage;
  }
  return ExitSuccess;
}

} // namespace devpath
