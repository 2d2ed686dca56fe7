// devpath boot check: findings one a line or as JSON, and --fix's plan carried out through the
// change report every changing command shares.
#include "tools/devpath/boot_check_commands.h"

#include <fmt/format.h>

#include "host/bootvar/boot_entries.h"
#include "host/bootvar/load_option.h"
#include "host/bootvar/variable_store.h"
#include "host/machine/boot_check.h"
#include "host/machine/boot_fix.h"
#include "tools/devpath/command_files.h"
#include "tools/devpath/devpath_reporter.h"

namespace devpath {
namespace {

using json = nlohmann::ordered_json;

constexpr const char* CheckFooter =
    R"(One finding a line, "warning:" or "note:", the variable, then what is wrong:
  warnings: an entry whose partition (its HD() node) is on no disk of this
    machine, or whose loader is missing from its mounted partition; an entry
    with the same path and optional data as another; BootOrder or DriverOrder
    naming an entry that is not there, or a number twice; BootNext naming an
    entry that is not there; a name like an entry's that is not Boot####
    (four upper-case hexadecimal digits: Boot000d, Boot000D_BbsIndex); data that
    does not decode; attributes without NV and BS.
  notes: an entry no order names; the same label with different paths; an
    entry whose disk could not be read (reading disks needs root), or found on
    several partitions (a cloned disk); a full path whose nodes above HD() are
    not this machine's.
Exit status 0 without a warning, 1 with one, 2 when the folder cannot be read.
--fix removes what is plainly dead: order numbers naming no entry, numbers named
twice, BootNext naming no entry, and entries identical byte for byte to another
(the one BootCurrent names, else the first, stays, and takes its place in the
order); --remove-stale also the entries whose partition is not on this machine
(only when every disk could be read; never BootCurrent's or BootNext's). A name
that is not Boot#### is deleted only by its whole name: boot delete --name NAME.
Examples:
  devpath boot check
  sudo devpath boot check --fix --remove-stale --dry-run
  devpath boot check --dir ./efivars-copy --root ./machine-copy --json)";

json FindingJson(const machine::BootFinding& Finding) {
  return {{"level", machine::FindingLevelName(machine::LevelOf(Finding.Kind))},
          {"kind", machine::FindingKindName(Finding.Kind)},
          {"variable", Finding.Variable},
          {"message", Finding.Message}};
}

std::string FindingLine(const machine::BootFinding& Finding) {
  return fmt::format("{}: {}: {}", machine::FindingLevelName(machine::LevelOf(Finding.Kind)),
                     Finding.Variable, Finding.Message);
}

json FindingsJson(const machine::BootCheck& Check) {
  json Findings = json::array();
  size_t Warnings = 0;
  for (const machine::BootFinding& Finding : Check.Findings) {
    Findings.push_back(FindingJson(Finding));
    Warnings += machine::LevelOf(Finding.Kind) == machine::FindingLevel::Warning;
  }
  return {
      {"findings", Findings}, {"warnings", Warnings}, {"notes", Check.Findings.size() - Warnings}};
}

} // namespace

int RunBootCheck(const BootCheckOptions& Options) {
  Reporter Report(Options.Change.Json);
  if (Options.RemoveStale && !Options.Fix) {
    return Report.Fail(host::Error("--remove-stale is a choice of --fix"));
  }
  if (Options.Change.DryRun && !Options.Fix) {
    return Report.Fail(host::Error("--dry-run is a choice of --fix: boot check changes nothing"));
  }
  host::Result<machine::BootCheck> Check =
      machine::CheckBootEntries(machine::MachineRoot(Options.Root), Options.Change.Directory);
  if (!Check) {
    return Report.Fail(Check.Failure());
  }
  const int Status = machine::HasWarning(*Check) ? ExitBadData : ExitSuccess;
  if (!Options.Fix) {
    if (Report.JsonOutput()) {
      json Document = {{"directory", Options.Change.Directory}};
      Document.update(FindingsJson(*Check));
      Report.PrintJson(Document);
      return Status;
    }
    for (const machine::BootFinding& Finding : Check->Findings) {
      fmt::print("{}\n", FindingLine(Finding));
    }
    const json Counts = FindingsJson(*Check);
    const size_t Warnings = Counts["warnings"].get<size_t>();
    const size_t Notes = Counts["notes"].get<size_t>();
    fmt::print("{} warning{}, {} note{} in {}\n", Warnings, Warnings == 1 ? "" : "s", Notes,
               Notes == 1 ? "" : "s", Options.Change.Directory);
    return Status;
  }
  machine::FixChoice Choice;
  Choice.RemoveStale = Options.RemoveStale;
  host::Result<host::ChangePlan> Plan = machine::PlanBootFix(*Check, Choice);
  if (!Plan) {
    return Report.Fail(Plan.Failure());
  }
  if (!Report.JsonOutput()) {
    for (const machine::BootFinding& Finding : Check->Findings) {
      fmt::print("{}\n", FindingLine(Finding));
    }
  }
  host::VariableStore Store(Options.Change.Directory);
  return CarryOut("check --fix", &Store, *Plan, Options.Change, FindingsJson(*Check));
}

int RunBootDeleteByName(const BootDeleteOptions& Options) {
  Reporter Report(Options.Change.Json);
  if (!Options.Name) {
    return Report.Fail(host::Error("boot delete needs an entry's NUMBER or --name NAME"));
  }
  const std::string& Name = *Options.Name;
  if (std::optional<host::LoadOptionName> Entry = host::ParseLoadOptionName(Name)) {
    BootDeleteOptions ByNumber = Options;
    ByNumber.Number = Name.substr(Name.size() - 4);
    ByNumber.Driver = Entry->Kind == host::LoadOptionKind::Driver;
    ByNumber.Name.reset();
    return RunBootDelete(ByNumber);
  }
  std::optional<std::string> Why = machine::NonConformingEntryName(Name);
  if (!Why) {
    return Report.Fail(host::Error(
        "--name " + Name +
        ": not a name like an entry's; boot delete --name removes only Boot####, Driver#### and "
        "names boot check reports as not an entry's"));
  }
  host::VariableStore Store(Options.Change.Directory);
  host::Result<std::optional<host::StoredVariable>> Stored = Store.Read(Name);
  if (!Stored) {
    return Report.Fail(Stored.Failure());
  }
  if (!*Stored) {
    return Report.Fail(host::Error(Name + ": no such variable in " + Store.Directory()));
  }
  host::ChangePlan Plan;
  Plan.Steps.push_back(host::ChangeStep{host::ChangeStep::Action::Delete, Name, 0, {}, *Why});
  return CarryOut("delete", &Store, Plan, Options.Change,
                  {{"variable", Name}, {"number", nullptr}});
}

host::Result<std::vector<uint8_t>> EntryPathBytes(const std::string& Directory, uint16_t Number) {
  const std::string Name = host::LoadOptionVariableName({host::LoadOptionKind::Boot, Number});
  host::VariableStore Store(Directory);
  host::Result<std::optional<host::StoredVariable>> Stored = Store.Read(Name);
  if (!Stored) {
    return Stored.Failure();
  }
  if (!*Stored) {
    return host::Error(Name + ": no such entry in " + Directory);
  }
  host::LoadOption Option = host::DecodeLoadOption((*Stored)->Data);
  if (Option.FilePaths.empty() || !Option.FilePaths.front().Closed) {
    return host::Error(Store.FileOf(Name) + ": " +
                       (Option.Error
                            ? fmt::format("byte 0x{:X}: {}", 4 + Option.Error->Offset.value_or(0),
                                          Option.Error->Message)
                            : std::string("no device path")));
  }
  return std::move(Option.FilePaths.front().Bytes);
}

void BootCheckCommandLine::Add(CLI::App* Boot) {
  CheckCommand = Boot->add_subcommand(
      "check", "find stale, duplicate and broken boot entries, and with --fix remove the dead");
  Check.Change.Directory = host::DefaultVariableDirectory;
  CheckCommand->add_option("-d,--dir", Check.Change.Directory, "the efivarfs directory")
      ->capture_default_str();
  CheckCommand->add_option("--root", Check.Root, "read /sys, /dev and mountinfo below DIR")
      ->capture_default_str();
  CheckCommand->add_flag("--fix", Check.Fix, "remove what is plainly dead");
  CheckCommand->add_flag("--remove-stale", Check.RemoveStale,
                         "--fix: also the entries whose partition is not on this machine");
  CheckCommand->add_flag("--dry-run", Check.Change.DryRun,
                         "--fix: print what would be written and deleted, and change nothing");
  CheckCommand->add_flag("--json", Check.Change.Json, "one JSON document on standard output");
  CheckCommand->footer(CheckFooter);
}

std::optional<int> BootCheckCommandLine::Run() const {
  if (CheckCommand != nullptr && *CheckCommand) {
    return RunBootCheck(Check);
  }
  return std::nullopt;
}

} // namespace devpath
