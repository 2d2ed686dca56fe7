// The folder's entries and orders as the boot change commands plan from them (boot_change_state.h).
#include "tools/devpath/boot_change_state.h"

#include <fmt/format.h>

#include <utility>

#include "host/bootvar/boot_variables.h"
#include "host/bootvar/load_option.h"
#include "tools/devpath/boot_variable_summary.h"

namespace devpath {

using namespace host;

host::Result<KindState> LoadKind(const VariableStore& Store, bool Driver) {
  KindState State;
  State.Kind = Driver ? LoadOptionKind::Driver : LoadOptionKind::Boot;
  State.OrderName = std::string(LoadOptionKindName(State.Kind)) + "Order";
  host::Result<std::vector<std::string>> Names = Store.Names();
  if (!Names) {
    return Names.Failure();
  }
  host::Result<std::vector<std::string>> AnyNames = Store.Names(true);
  if (!AnyNames) {
    return AnyNames.Failure();
  }
  for (const auto& [List, Into] :
       {std::pair(&*Names, &State.Entries), std::pair(&*AnyNames, &State.Taken)}) {
    for (const std::string& Name : *List) {
      std::optional<LoadOptionName> Option = ParseLoadOptionName(Name);
      if (Option && Option->Kind == State.Kind) {
        Into->insert(Option->Number);
      }
    }
  }
  host::Result<std::optional<StoredVariable>> Order = Store.Read(State.OrderName);
  if (!Order) {
    return Order.Failure();
  }
  State.Order = std::move(*Order);
  if (State.Order) {
    OptionOrder Decoded = DecodeOptionOrder(State.Order->Data);
    State.OrderNumbers = std::move(Decoded.Numbers);
    State.OrderFault = Decoded.Error;
  }
  return State;
}

host::Result<KindState> LockAndLoadKind(VariableStore& Store, double WaitSeconds, bool Driver) {
  if (host::Outcome Locked = Store.Lock(WaitSeconds); !Locked) {
    return Locked.Failure();
  }
  return LoadKind(Store, Driver);
}

std::string EntryName(const KindState& State, uint16_t Number) {
  return LoadOptionVariableName(LoadOptionName{State.Kind, Number});
}

host::Outcome NotAnEntryFile(const VariableStore& Store, const KindState& State, uint16_t Number) {
  if (State.Taken.count(Number) != 0 && State.Entries.count(Number) == 0) {
    host::Outcome Checked = Store.CheckChange(EntryName(State, Number), false, false);
    return host::Error((Checked ? Store.FileOf(EntryName(State, Number)) + ": not a regular file"
                                : Checked.Message()) +
                       "; nothing changed");
  }
  return host::Done{};
}

host::Outcome OrderUsable(const KindState& State) {
  if (State.OrderFault) {
    return host::Error(fmt::format("{}: byte 0x{:X}: {}; boot order NUMBERS (or --delete) "
                                   "rewrites it",
                                   State.OrderName, 4 + State.OrderFault->Offset.value_or(0),
                                   State.OrderFault->Message));
  }
  return host::Done{};
}

ChangeStep OrderStep(const KindState& State, const std::vector<uint16_t>& Numbers) {
  if (Numbers.empty()) {
    return ChangeStep{ChangeStep::Action::Delete, State.OrderName, 0, {}, "it would be empty"};
  }
  uint32_t Attributes = State.Order ? State.Order->Attributes : DefaultVariableAttributes;
  return ChangeStep{ChangeStep::Action::Write, State.OrderName, Attributes,
                    EncodeOptionOrder(Numbers), OrderText(Numbers)};
}

ChangeStep EntryStep(const std::string& Name, uint32_t Attributes,
                     const std::vector<uint8_t>& Option) {
  return ChangeStep{ChangeStep::Action::Write, Name, Attributes, Option,
                    BootVariableSummary(Name, Option)};
}

host::Result<uint16_t> NumberArgument(const std::string& Text, const char* What) {
  std::optional<uint16_t> Number = ParseOptionNumber(Text);
  if (!Number) {
    return host::Error(std::string(What) + " " + Text +
                       ": not a number of 1 to 4 hexadecimal digits");
  }
  return *Number;
}

} // namespace devpath
