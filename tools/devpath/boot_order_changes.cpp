// devpath boot order, next and timeout: the variables that name entries or hold a number,
// planned in the order change_plan.h keeps and carried out.
#include <fmt/format.h>

#include <algorithm>

#include "host/bootvar/boot_entries.h"
#include "host/bootvar/boot_variables.h"
#include "host/bootvar/load_option.h"
#include "tools/devpath/boot_change_commands.h"
#include "tools/devpath/boot_change_state.h"
#include "tools/devpath/boot_variable_summary.h"
#include "tools/devpath/devpath_reporter.h"

namespace devpath {

using namespace host;

int RunBootOrder(const BootOrderOptions& Options) {
  Reporter Report(Options.Change.Json);
  int Ways = Options.Numbers.has_value() + Options.RemoveDuplicates + Options.Delete;
  if (Ways != 1) {
    return Report.Fail(host::Error("boot order needs one of NUMBERS, --remove-dups or --delete"));
  }
  VariableStore Store(Options.Change.Directory);
  host::Result<KindState> State = LoadKind(Store, Options.Driver);
  if (!State) {
    return Report.Fail(State.Failure());
  }
  ChangePlan Plan;
  std::vector<uint16_t> Order;
  if (Options.Delete) {
    if (State->Order) {
      Plan.Steps.push_back(ChangeStep{ChangeStep::Action::Delete, State->OrderName, 0, {}, ""});
    } else {
      Plan.Notes.push_back("no " + State->OrderName + ": nothing to delete");
    }
  } else if (Options.RemoveDuplicates) {
    if (host::Outcome Usable = OrderUsable(*State); !Usable) {
      return Report.Fail(Usable.Failure());
    }
    for (uint16_t Number : State->OrderNumbers) {
      if (std::find(Order.begin(), Order.end(), Number) == Order.end()) {
        Order.push_back(Number);
      }
    }
    if (Order.size() == State->OrderNumbers.size()) {
      Plan.Notes.push_back(State->OrderName + " names no number twice: nothing to change");
    } else {
      Plan.Steps.push_back(OrderStep(*State, Order));
    }
  } else {
    size_t Start = 0;
    const std::string& Text = *Options.Numbers;
    for (;;) {
      size_t Comma = Text.find(',', Start);
      std::string Word = Text.substr(Start, Comma == std::string::npos ? Comma : Comma - Start);
      host::Result<uint16_t> Number = NumberArgument(Word, "order entry");
      if (!Number) {
        return Report.Fail(Number.Failure());
      }
      if (State->Entries.count(*Number) == 0) {
        return Report.Fail(host::Error(EntryName(*State, *Number) + ": no such entry; " +
                                       State->OrderName +
                                       " would name an entry that is not there"));
      }
      if (std::find(Order.begin(), Order.end(), *Number) != Order.end()) {
        return Report.Fail(host::Error(fmt::format("{:04X} is named twice", *Number)));
      }
      Order.push_back(*Number);
      if (Comma == std::string::npos) {
        break;
      }
      Start = Comma + 1;
    }
    Plan.Steps.push_back(OrderStep(*State, Order));
  }
  json Result = {{"variable", State->OrderName}, {"order", json::array()}};
  for (uint16_t Number : Options.Delete ? std::vector<uint16_t>() : Order) {
    Result["order"].push_back(fmt::format("{:04X}", Number));
  }
  return CarryOut("order", &Store, Plan, Options.Change, Result);
}

int RunBootNext(const BootNumberOptions& Options) {
  Reporter Report(Options.Change.Json);
  if (Options.Number.has_value() == Options.Delete) {
    return Report.Fail(host::Error("boot next needs a NUMBER or --delete"));
  }
  VariableStore Store(Options.Change.Directory);
  host::Result<std::optional<StoredVariable>> Next = Store.Read("BootNext");
  if (!Next) {
    return Report.Fail(Next.Failure());
  }
  ChangePlan Plan;
  json Result = {{"variable", "BootNext"}, {"number", nullptr}};
  if (Options.Delete) {
    if (*Next) {
      Plan.Steps.push_back(ChangeStep{ChangeStep::Action::Delete, "BootNext", 0, {}, ""});
    } else {
      Plan.Notes.push_back("no BootNext: nothing to delete");
    }
    return CarryOut("next", &Store, Plan, Options.Change, Result);
  }
  host::Result<uint16_t> Number = NumberArgument(*Options.Number, "entry");
  if (!Number) {
    return Report.Fail(Number.Failure());
  }
  host::Result<KindState> State = LoadKind(Store, false);
  if (!State) {
    return Report.Fail(State.Failure());
  }
  if (State->Entries.count(*Number) == 0) {
    return Report.Fail(
        host::Error(EntryName(*State, *Number) +
                    ": no such entry; BootNext would name an entry that is not there"));
  }
  uint16_t Value = *Number;
  std::vector<uint8_t> Data = EncodeOptionOrder(std::span<const uint16_t>(&Value, 1));
  Plan.Steps.push_back(ChangeStep{ChangeStep::Action::Write, "BootNext",
                                  *Next ? (*Next)->Attributes : DefaultVariableAttributes, Data,
                                  BootVariableSummary("BootNext", Data)});
  Result["number"] = fmt::format("{:04X}", Value);
  return CarryOut("next", &Store, Plan, Options.Change, Result);
}

int RunBootTimeout(const BootNumberOptions& Options) {
  Reporter Report(Options.Change.Json);
  if (Options.Number.has_value() == Options.Delete) {
    return Report.Fail(host::Error("boot timeout needs SECONDS or --delete"));
  }
  VariableStore Store(Options.Change.Directory);
  host::Result<std::optional<StoredVariable>> Timeout = Store.Read("Timeout");
  if (!Timeout) {
    return Report.Fail(Timeout.Failure());
  }
  ChangePlan Plan;
  json Result = {{"variable", "Timeout"}, {"seconds", nullptr}};
  if (Options.Delete) {
    if (*Timeout) {
      Plan.Steps.push_back(ChangeStep{ChangeStep::Action::Delete, "Timeout", 0, {}, ""});
    } else {
      Plan.Notes.push_back("no Timeout: nothing to delete");
    }
    return CarryOut("timeout", &Store, Plan, Options.Change, Result);
  }
  const std::string& Text = *Options.Number;
  unsigned long Seconds = 0;
  bool Digits = !Text.empty() && Text.size() <= 5 &&
                Text.find_first_not_of("0123456789") == std::string::npos;
  if (Digits) {
    Seconds = std::stoul(Text);
  }
  if (!Digits || Seconds > 0xFFFF) {
    return Report.Fail(
        host::Error("timeout " + Text + ": not a number of seconds from 0 to 65535"));
  }
  uint16_t Value = static_cast<uint16_t>(Seconds);
  std::vector<uint8_t> Data = EncodeOptionOrder(std::span<const uint16_t>(&Value, 1));
  Plan.Steps.push_back(ChangeStep{ChangeStep::Action::Write, "Timeout",
                                  *Timeout ? (*Timeout)->Attributes : DefaultVariableAttributes,
                                  Data, BootVariableSummary("Timeout", Data)});
  Result["seconds"] = Value;
  return CarryOut("timeout", &Store, Plan, Options.Change, Result);
}

} // namespace devpath
