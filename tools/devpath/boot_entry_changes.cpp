// devpath boot create, delete and set: an entry added, removed with every mention of it, or
// changed in place, each planned in the order change_plan.h keeps and carried out.
#include <fmt/format.h>

#include <algorithm>

#include "host/bootvar/boot_entries.h"
#include "host/bootvar/boot_variables.h"
#include "host/bootvar/load_option.h"
#include "host/support/number_text.h"
#include "host/support/text_encoding.h"
#include "tools/devpath/boot_change_commands.h"
#include "tools/devpath/boot_change_state.h"
#include "tools/devpath/boot_variable_summary.h"
#include "tools/devpath/devpath_reporter.h"
#include "tools/devpath/entry_arguments.h"
#include "tools/devpath/entry_target.h"

namespace devpath {

using namespace host;
namespace {

// A fault of the optional data as a usage error, the option and its place named.
int FailData(Reporter& Report, const DataFault& Fault, const host::Error& Failure) {
  if (Fault.Option.empty()) {
    return Report.Fail(Failure);
  }
  return Report.Fail(PlacedFault(Fault.Option, Failure));
}

json NumberResult(const std::string& Name, uint16_t Number) {
  return {{"variable", Name}, {"number", fmt::format("{:04X}", Number)}};
}

} // namespace

int RunBootCreate(const BootCreateOptions& Options) {
  Reporter Report(Options.Change.Json);
  if (Options.CreateOnly && Options.AtIndex) {
    // A place in an order that is left as it is means nothing.
    return Report.Fail(host::Error("--create-only leaves the order as it is, so it takes no "
                                   "--at-index"));
  }
  host::Result<std::vector<uint8_t>> Path =
      Options.Path ? ReadPathArgument("--path", *Options.Path, Options.Dialect, Options.Lenient)
                   : EntryTargetPath(Options);
  if (!Path) {
    return Options.Path ? FailPathArgument(Report, "--path", Path.Failure(), *Options.Path)
                        : Report.Fail(Path.Failure());
  }
  LoadOption Option;
  Option.Attributes = Options.Inactive ? 0 : LoadOptionAttribute::Active;
  host::Result<std::u16string> Label = Utf8ToUcs2(Options.Label);
  if (!Label) {
    return Report.Fail(PlacedFault("--label", Label.Failure()));
  }
  Option.Description = std::move(*Label);
  Option.FilePaths.push_back(LoadOptionPath{0, std::move(*Path), true});
  DataFault Fault;
  host::Result<std::optional<std::vector<uint8_t>>> Data = ReadOptionalData(Options.Data, &Fault);
  if (!Data) {
    return FailData(Report, Fault, Data.Failure());
  }
  Option.OptionalData = Data->value_or(std::vector<uint8_t>());
  host::Result<std::vector<uint8_t>> Encoded = EncodeLoadOption(Option);
  if (!Encoded) {
    return Report.Fail(host::Error("load option: " + Encoded.Message()));
  }

  VariableStore Store(Options.Change.Directory);
  host::Result<KindState> State =
      LockAndLoadKind(Store, Options.Change.WaitSeconds, Options.Driver);
  if (!State) {
    return Report.Fail(State.Failure());
  }
  if (!Options.CreateOnly) {
    if (host::Outcome Usable = OrderUsable(*State); !Usable) {
      return Report.Fail(Usable.Failure());
    }
  }
  uint16_t Number = 0;
  if (Options.Number) {
    host::Result<uint16_t> Given = NumberArgument(*Options.Number, "--bootnum");
    if (!Given) {
      return Report.Fail(Given.Failure());
    }
    Number = *Given;
    if (State->Taken.count(Number) != 0) {
      return Report.Fail(host::Error(EntryName(*State, Number) +
                                     " exists: boot set changes it, boot delete removes it"));
    }
  } else {
    // The lowest number that neither an entry nor the order holds: a number the order names
    // without its entry would otherwise come back to life as the new one.
    uint32_t Free = 0;
    while (Free <= 0xFFFF && (State->Taken.count(static_cast<uint16_t>(Free)) != 0 ||
                              std::find(State->OrderNumbers.begin(), State->OrderNumbers.end(),
                                        Free) != State->OrderNumbers.end())) {
      ++Free;
    }
    if (Free > 0xFFFF) {
      return Report.Fail(host::Error(std::string("every ") + LoadOptionKindName(State->Kind) +
                                     "#### number is taken"));
    }
    Number = static_cast<uint16_t>(Free);
  }
  std::string Name = EntryName(*State, Number);

  ChangePlan Plan;
  Plan.Steps.push_back(EntryStep(Name, DefaultVariableAttributes, *Encoded));
  Plan.Steps.back().MustBeNew = true;
  std::vector<uint16_t> Order = State->OrderNumbers;
  if (!Options.CreateOnly) {
    Order.erase(std::remove(Order.begin(), Order.end(), Number), Order.end());
    const host::NumberReading Index =
        host::ReadNumber(Options.AtIndex.value_or("0"), host::NumberBase::Decimal, Order.size());
    if (!Index) {
      return Report.Fail(host::Error(
          fmt::format("--at-index {}: not a place in {}, which holds {} numbers: 0 is the front, "
                      "{} the end",
                      *Options.AtIndex, State->OrderName, Order.size(), Order.size())));
    }
    Order.insert(Order.begin() + static_cast<std::ptrdiff_t>(Index.Value), Number);
    Plan.Steps.push_back(OrderStep(*State, Order));
  }
  json Result = NumberResult(Name, Number);
  Result["order"] = json::array();
  for (uint16_t Each : Order) {
    Result["order"].push_back(fmt::format("{:04X}", Each));
  }
  return CarryOut("create", &Store, Plan, Options.Change, Result);
}

int RunBootDelete(const BootDeleteOptions& Options) {
  Reporter Report(Options.Change.Json);
  host::Result<uint16_t> Number = NumberArgument(Options.Number, "entry");
  if (!Number) {
    return Report.Fail(Number.Failure());
  }
  VariableStore Store(Options.Change.Directory);
  host::Result<KindState> State =
      LockAndLoadKind(Store, Options.Change.WaitSeconds, Options.Driver);
  if (!State) {
    return Report.Fail(State.Failure());
  }
  std::string Name = EntryName(*State, *Number);
  if (host::Outcome Usable = NotAnEntryFile(Store, *State, *Number); !Usable) {
    return Report.Fail(Usable.Failure());
  }
  ChangePlan Plan;
  // First nothing may name the entry any more, then it goes.
  if (State->Kind == LoadOptionKind::Boot) {
    host::Result<std::optional<StoredVariable>> Next = Store.Read("BootNext");
    if (!Next) {
      return Report.Fail(Next.Failure());
    }
    if (*Next && DecodeVariableNumber((*Next)->Data).Value == *Number) {
      Plan.Steps.push_back(
          ChangeStep{ChangeStep::Action::Delete, "BootNext", 0, {}, "it names " + Name});
    }
  }
  if (std::find(State->OrderNumbers.begin(), State->OrderNumbers.end(), *Number) !=
      State->OrderNumbers.end()) {
    if (host::Outcome Usable = OrderUsable(*State); !Usable) {
      return Report.Fail(Usable.Failure());
    }
    std::vector<uint16_t> Order = State->OrderNumbers;
    Order.erase(std::remove(Order.begin(), Order.end(), *Number), Order.end());
    Plan.Steps.push_back(OrderStep(*State, Order));
  }
  if (State->Entries.count(*Number) != 0) {
    Plan.Steps.push_back(ChangeStep{ChangeStep::Action::Delete, Name, 0, {}, ""});
  } else if (Plan.Steps.empty()) {
    return Report.Fail(host::Error(Name + ": no such entry in " + Store.Directory()));
  } else {
    Plan.Notes.push_back(Name + " is not there; only what names it is changed");
  }
  return CarryOut("delete", &Store, Plan, Options.Change, NumberResult(Name, *Number));
}

int RunBootSet(const BootSetOptions& Options) {
  Reporter Report(Options.Change.Json);
  host::Result<uint16_t> Number = NumberArgument(Options.Number, "entry");
  if (!Number) {
    return Report.Fail(Number.Failure());
  }
  DataFault Fault;
  host::Result<std::optional<std::vector<uint8_t>>> Data = ReadOptionalData(Options.Data, &Fault);
  if (!Data) {
    return FailData(Report, Fault, Data.Failure());
  }
  if (!Options.Active && !Options.Inactive && !Options.Label && !Options.Path && !*Data) {
    return Report.Fail(host::Error(
        "boot set needs --active, --inactive, --label, --path or --data-text, --data-ucs2, "
        "--data-file or --data-hex"));
  }
  VariableStore Store(Options.Change.Directory);
  if (host::Outcome Locked = Store.Lock(Options.Change.WaitSeconds); !Locked) {
    return Report.Fail(Locked.Failure());
  }
  std::string Name = LoadOptionVariableName(
      {Options.Driver ? LoadOptionKind::Driver : LoadOptionKind::Boot, *Number});
  host::Result<std::optional<StoredVariable>> Stored = Store.Read(Name);
  if (!Stored) {
    return Report.Fail(Stored.Failure());
  }
  if (!*Stored) {
    return Report.Fail(host::Error(Name + ": no such entry in " + Store.Directory()));
  }
  LoadOption Option = DecodeLoadOption((*Stored)->Data);
  if (Option.Error) {
    // Re-encoding a load option that does not decode would lose what lies past its fault.
    return Report.Fail(Store.FileOf(Name), host::Error(4 + Option.Error->Offset.value_or(0),
                                                       Option.Error->Message + "; not changed"));
  }
  if (Options.Active) {
    Option.Attributes |= LoadOptionAttribute::Active;
  }
  if (Options.Inactive) {
    Option.Attributes &= ~LoadOptionAttribute::Active;
  }
  if (Options.Label) {
    host::Result<std::u16string> Label = Utf8ToUcs2(*Options.Label);
    if (!Label) {
      return Report.Fail(PlacedFault("--label", Label.Failure()));
    }
    Option.Description = std::move(*Label);
  }
  if (Options.Path) {
    host::Result<std::vector<uint8_t>> Path =
        ReadPathArgument("--path", *Options.Path, Options.Dialect, Options.Lenient);
    if (!Path) {
      return FailPathArgument(Report, "--path", Path.Failure(), *Options.Path);
    }
    Option.FilePaths.assign(1, LoadOptionPath{0, std::move(*Path), true});
  }
  if (*Data) {
    Option.OptionalData = std::move(**Data);
  }
  host::Result<std::vector<uint8_t>> Encoded = EncodeLoadOption(Option);
  if (!Encoded) {
    return Report.Fail(host::Error("load option: " + Encoded.Message()));
  }
  ChangePlan Plan;
  if (*Encoded == (*Stored)->Data) {
    Plan.Notes.push_back(Name + " already holds this: nothing to change");
  } else {
    Plan.Steps.push_back(EntryStep(Name, (*Stored)->Attributes, *Encoded));
  }
  return CarryOut("set", &Store, Plan, Options.Change, NumberResult(Name, *Number));
}

} // namespace devpath
