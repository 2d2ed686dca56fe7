// devpath boot export and import: every boot variable of a folder into one JSON file, bytes as
// hex with their decoded form beside them, and back, the difference shown before anything is
// written.
#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <set>

#include "host/bootvar/boot_entries.h"
#include "host/bootvar/boot_variables.h"
#include "host/bootvar/load_option.h"
#include "host/support/bounded_file_read.h"
#include "host/support/text_encoding.h"
#include "tools/devpath/boot_change_commands.h"
#include "tools/devpath/boot_report.h"
#include "tools/devpath/boot_variable_summary.h"
#include "tools/devpath/command_files.h"
#include "tools/devpath/devpath_reporter.h"

namespace devpath {

using namespace host;
namespace {

// RunBootExport writes this string as "format" and ParseExport compares it for equality, so a
// changed string makes import refuse the files exported before the change.
constexpr const char* ExportFormat = "devpath boot export";
constexpr int ExportVersion = 1;
// A file of every boot variable a firmware can hold, in hex, with room to spare.
constexpr uint64_t MaxExportFileSize = 64 * 1024 * 1024;

// Both directions share this test: export skips the names it refuses, and import rejects a file
// that holds one.
bool IsExported(const std::string& Name) {
  return ClassifyBootVariable(Name) != BootVariableKind::Other;
}

// Entries first, then Timeout, the orders and BootNext last: the order import writes them in,
// so that an order never names an entry not yet written.
int WriteRank(const std::string& Name) {
  switch (ClassifyBootVariable(Name)) {
  case BootVariableKind::Entry:
    return 0;
  case BootVariableKind::Timeout:
    return 1;
  case BootVariableKind::Order:
    return 2;
  // Other shares the last rank only to complete the switch, since ParseExport has refused such
  // names before anything is sorted.
  case BootVariableKind::Next:
  case BootVariableKind::Other:
    break;
  }
  return 3;
}

json Decoded(const std::string& Name, std::span<const uint8_t> Data) {
  json Form = json::object();
  switch (ClassifyBootVariable(Name)) {
  case BootVariableKind::Entry:
    Form = DescribeLoadOption(DecodeLoadOption(Data), 4, RenderFlags{});
    break;
  case BootVariableKind::Order: {
    OptionOrder Order = DecodeOptionOrder(Data);
    Form["order"] = json::array();
    for (uint16_t Number : Order.Numbers) {
      Form["order"].push_back(fmt::format("{:04X}", Number));
    }
    break;
  }
  case BootVariableKind::Next:
  case BootVariableKind::Timeout: {
    VariableNumber Number = DecodeVariableNumber(Data);
    Form["value"] = Number.Value ? json(*Number.Value) : json();
    break;
  }
  case BootVariableKind::Other:
    break;
  }
  host::Outcome Checked = CheckBootVariable(Name, Data);
  Form["error"] = Checked ? json()
                          : json{{"offset", 4 + Checked.Failure().Offset.value_or(0)},
                                 {"message", Checked.Failure().Message}};
  return Form;
}

// One row of the file after its checks. Data is the variable's content alone; the attribute word
// is kept apart from it.
struct ImportedVariable {
  std::string Name;
  uint32_t Attributes = 0;
  std::vector<uint8_t> Data;
};

// The variables of an export file, each checked: a boot variable's name, an attribute word of
// at least NV+BS, hex that decodes as its kind. Fails at the first that does not.
host::Result<std::vector<ImportedVariable>> ParseExport(const std::string& File,
                                                        const std::vector<uint8_t>& Bytes) {
  json Document = json::parse(Bytes.begin(), Bytes.end(), nullptr, false);
  if (Document.is_discarded() || !Document.is_object()) {
    return host::Error(File + ": not a JSON document");
  }
  if (Document.value("format", "") != ExportFormat || !Document.contains("variables") ||
      !Document["variables"].is_array()) {
    return host::Error(File + ": not a file of devpath boot export (no \"format\": \"" +
                       ExportFormat + "\" and \"variables\")");
  }
  if (!Document.contains("version") || Document["version"] != ExportVersion) {
    return host::Error(fmt::format("{}: \"version\": {}: not a version this devpath reads (it "
                                   "reads version {})",
                                   File, Document.value("version", json()).dump(), ExportVersion));
  }
  if (Document.contains("guid") && (!Document["guid"].is_string() ||
                                    !IsGlobalVariableGuid(Document["guid"].get<std::string>()))) {
    return host::Error(fmt::format("{}: \"guid\": {}: not the global-variable GUID {}, whose "
                                   "variables alone import writes",
                                   File, Document["guid"].dump(), GlobalVariableGuidText));
  }
  std::vector<ImportedVariable> Variables;
  std::set<std::string> Seen;
  size_t Index = 0;
  for (const json& Row : Document["variables"]) {
    std::string Where = fmt::format("{}: variables[{}]", File, Index++);
    if (!Row.is_object()) {
      return host::Error(Where + ": needs \"name\", \"attributes\" and \"hex\"");
    }
    for (const char* Field : {"name", "attributes", "hex"}) {
      if (!Row.contains(Field)) {
        return host::Error(Where + ": needs \"" + Field + "\"");
      }
    }
    if (!Row["name"].is_string()) {
      return host::Error(Where + ": \"name\": " + Row["name"].dump() + ": not a text");
    }
    if (!Row["attributes"].is_number_unsigned() || Row["attributes"].get<uint64_t>() > UINT32_MAX) {
      return host::Error(Where + ": \"attributes\": " + Row["attributes"].dump() +
                         ": not a number from 0 to 4294967295");
    }
    if (!Row["hex"].is_string()) {
      return host::Error(Where + ": \"hex\": " + Row["hex"].dump() + ": not a text");
    }
    ImportedVariable Variable;
    Variable.Name = Row["name"].get<std::string>();
    Where += " (" + Variable.Name + ")";
    if (!IsExported(Variable.Name)) {
      return host::Error(Where + ": not a boot variable; import writes only Boot####, "
                                 "Driver####, BootOrder, DriverOrder, BootNext and Timeout");
    }
    if (!Seen.insert(Variable.Name).second) {
      return host::Error(Where + ": named twice");
    }
    uint64_t Attributes = Row["attributes"].get<uint64_t>();
    constexpr uint32_t Required =
        VariableAttribute::NonVolatile | VariableAttribute::BootserviceAccess;
    if (Attributes > UINT32_MAX || (Attributes & Required) != Required) {
      return host::Error(fmt::format("{}: attributes 0x{:X}: a boot variable needs at least NV "
                                     "and BS (0x3)",
                                     Where, Attributes));
    }
    Variable.Attributes = static_cast<uint32_t>(Attributes);
    host::Result<std::vector<uint8_t>> Data = ParseHex(Row["hex"].get<std::string>());
    if (!Data) {
      return host::Error(Where + ": hex: " + Data.Message());
    }
    Variable.Data = std::move(*Data);
    if (host::Outcome Checked = CheckBootVariable(Variable.Name, Variable.Data); !Checked) {
      return host::Error(fmt::format("{}: does not decode: byte 0x{:X} of its data: {}", Where,
                                     Checked.Failure().Offset.value_or(0),
                                     Checked.Failure().Message));
    }
    // The decoded form is what export saw in the bytes; one edited by hand would otherwise be
    // dropped in silence for the hex.
    if (Row.contains("decoded") && Row["decoded"] != Decoded(Variable.Name, Variable.Data)) {
      return host::Error(Where + ": \"decoded\" does not say what \"hex\" holds; import "
                                 "writes the hex: change it, or remove \"decoded\"");
    }
    Variables.push_back(std::move(Variable));
  }
  return Variables;
}

// A file that does not decode, or names what is not there, is bad data, though its place is in
// words.
int BadImport(Reporter& Report, const std::string& File, const std::string& Message) {
  if (Report.JsonOutput()) {
    Report.PrintJson({{"error", {{"input", File}, {"message", Message}}}});
  } else {
    fmt::print(stderr, "devpath: {}; nothing written\n", Message);
  }
  return ExitBadData;
}

} // namespace

int RunBootExport(const BootExportOptions& Options) {
  Reporter Report(Options.Json);
  if (host::Outcome Usable = RefuseJsonOnStandardOutput("file", Options.File, Options.Json);
      !Usable) {
    return Report.Fail(Usable.Failure());
  }
  VariableStore Store(Options.Directory);
  host::Result<std::vector<std::string>> Names = Store.Names();
  if (!Names) {
    return Report.Fail(Names.Failure());
  }
  json Variables = json::array();
  std::vector<std::string> Undecoded;
  for (const std::string& Name : *Names) {
    if (!IsExported(Name)) {
      continue;
    }
    host::Result<std::optional<StoredVariable>> Stored = Store.Read(Name);
    if (!Stored) {
      return Report.Fail(Stored.Failure());
    }
    if (!*Stored) {
      continue; // gone since the folder was listed
    }
    const StoredVariable& Variable = **Stored;
    if (!CheckBootVariable(Name, Variable.Data)) {
      Undecoded.push_back(Name);
    }
    Variables.push_back({{"name", Name},
                         {"attributes", Variable.Attributes},
                         {"hex", host::HexBytes(Variable.Data)},
                         {"decoded", Decoded(Name, Variable.Data)}});
  }
  json Document = {{"format", ExportFormat},
                   {"version", ExportVersion},
                   {"guid", GlobalVariableGuidText},
                   {"directory", Options.Directory},
                   {"variables", Variables}};
  std::string Text = Document.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
  if (host::Outcome Written = WriteOutputFile(
          Options.File, std::span(reinterpret_cast<const uint8_t*>(Text.data()), Text.size()));
      !Written) {
    return Report.Fail(Written.Failure());
  }
  std::vector<std::string> Exported;
  for (const json& Row : Variables) {
    Exported.push_back(Row["name"].get<std::string>());
  }
  if (Report.JsonOutput()) {
    Report.PrintJson({{"command", "export"},
                      {"directory", Options.Directory},
                      {"file", Options.File},
                      {"variables", Exported},
                      {"undecoded", Undecoded}});
    return ExitSuccess;
  }
  // With the export on standard output, what was done goes to standard error.
  fmt::print(IsStandardStream(Options.File) ? stderr : stdout,
             "exported {} variables from {} to {}\n", Exported.size(), Options.Directory,
             OutputName(Options.File));
  for (const std::string& Name : Undecoded) {
    fmt::print(stderr, "devpath: warning: {} does not decode; import refuses a file holding it\n",
               Name);
  }
  return ExitSuccess;
}

namespace {

// How a variable of the export file stands to the folder.
struct VariableDifference {
  std::string Name;
  const char* Change; // "new", "changed", "same", or "kept": in the folder, not in the file
  std::optional<std::string> From, To; // summaries of the folder's and the file's
};

json DifferenceJson(const std::vector<VariableDifference>& Difference) {
  json Rows = json::array();
  for (const VariableDifference& Row : Difference) {
    Rows.push_back({{"variable", Row.Name},
                    {"change", Row.Change},
                    {"from", Row.From ? json(*Row.From) : json()},
                    {"to", Row.To ? json(*Row.To) : json()}});
  }
  return Rows;
}

void PrintDifference(const std::string& File, const std::string& Directory,
                     const std::vector<VariableDifference>& Difference) {
  fmt::print("difference between {} and {}:\n", File, Directory);
  for (const VariableDifference& Row : Difference) {
    const std::string Change = Row.Change;
    if (Change == "changed") {
      fmt::print("  ~ {}: {}\n      -> {}\n", Row.Name, *Row.From, *Row.To);
    } else if (Change == "new") {
      fmt::print("  + {}: {}\n", Row.Name, *Row.To);
    } else if (Change == "same") {
      fmt::print("  = {}\n", Row.Name);
    } else {
      fmt::print("  . {}: not in the file, left as it is\n", Row.Name);
    }
  }
}

// Every order and BootNext of the file must name an entry the folder will hold once the file's
// variables are written.
host::Outcome ReferencesHold(const std::string& File, const VariableStore& Store,
                             const std::vector<std::string>& Names,
                             const std::vector<ImportedVariable>& Imported) {
  std::set<std::string> After(Names.begin(), Names.end());
  for (const ImportedVariable& Variable : Imported) {
    After.insert(Variable.Name);
  }
  for (const ImportedVariable& Variable : Imported) {
    BootVariableKind Kind = ClassifyBootVariable(Variable.Name);
    if (Kind != BootVariableKind::Order && Kind != BootVariableKind::Next) {
      continue;
    }
    LoadOptionKind Entries =
        Variable.Name == "DriverOrder" ? LoadOptionKind::Driver : LoadOptionKind::Boot;
    for (uint16_t Number : DecodeOptionOrder(Variable.Data).Numbers) {
      std::string Entry = LoadOptionVariableName({Entries, Number});
      if (After.count(Entry) == 0) {
        return host::Error(File + ": " + Variable.Name + " names " + Entry +
                           ", which neither the file nor " + Store.Directory() + " holds");
      }
    }
  }
  return host::Done{};
}

} // namespace

int RunBootImport(const BootImportOptions& Options) {
  Reporter Report(Options.Change.Json);
  // "-": standard input.
  host::Result<Input> In = ReadInput(Options.File, MaxExportFileSize);
  if (!In) {
    return Report.Fail(In.Failure());
  }
  const std::string& File = In->Name;
  host::Result<std::vector<ImportedVariable>> Imported = ParseExport(File, In->Bytes);
  if (!Imported) {
    return BadImport(Report, File, Imported.Message());
  }
  VariableStore Store(Options.Change.Directory);
  if (host::Outcome Locked = Store.Lock(Options.Change.WaitSeconds); !Locked) {
    return Report.Fail(Locked.Failure());
  }
  host::Result<std::vector<std::string>> Names = Store.Names();
  if (!Names) {
    return Report.Fail(Names.Failure());
  }
  if (host::Outcome Hold = ReferencesHold(File, Store, *Names, *Imported); !Hold) {
    return BadImport(Report, File, Hold.Message());
  }

  std::vector<ImportedVariable> Sorted = *Imported;
  std::stable_sort(Sorted.begin(), Sorted.end(), [](const auto& Left, const auto& Right) {
    return WriteRank(Left.Name) < WriteRank(Right.Name);
  });
  ChangePlan Plan;
  std::vector<VariableDifference> Difference;
  std::set<std::string> InFile;
  for (const ImportedVariable& Variable : Sorted) {
    InFile.insert(Variable.Name);
    host::Result<std::optional<StoredVariable>> Stored = Store.Read(Variable.Name);
    if (!Stored) {
      return Report.Fail(Stored.Failure());
    }
    VariableDifference Row{Variable.Name, "new", std::nullopt,
                           BootVariableSummary(Variable.Name, Variable.Data)};
    if (*Stored) {
      bool Same = (*Stored)->Attributes == Variable.Attributes && (*Stored)->Data == Variable.Data;
      Row.Change = Same ? "same" : "changed";
      Row.From = BootVariableSummary(Variable.Name, (*Stored)->Data);
      if ((*Stored)->Attributes != Variable.Attributes) {
        // Otherwise a change of the attributes alone shows as two identical lines.
        Row.From = fmt::format("attributes 0x{:X}: {}", (*Stored)->Attributes, *Row.From);
        Row.To = fmt::format("attributes 0x{:X}: {}", Variable.Attributes, *Row.To);
      }
    }
    if (std::string(Row.Change) != "same") {
      Plan.Steps.push_back(ChangeStep{ChangeStep::Action::Write, Variable.Name, Variable.Attributes,
                                      Variable.Data,
                                      BootVariableSummary(Variable.Name, Variable.Data)});
    }
    Difference.push_back(std::move(Row));
  }
  for (const std::string& Name : *Names) {
    if (IsExported(Name) && InFile.count(Name) == 0) {
      Difference.push_back(VariableDifference{Name, "kept", std::nullopt, std::nullopt});
    }
  }
  if (!Options.Change.Json) {
    PrintDifference(File, Store.Directory(), Difference);
  }
  if (Plan.Steps.empty()) {
    Plan.Notes.push_back("the folder already holds every variable of the file: nothing to write");
  }
  return CarryOut("import", &Store, Plan, Options.Change,
                  {{"file", File}, {"difference", DifferenceJson(Difference)}});
}

} // namespace devpath
