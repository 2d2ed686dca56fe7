// devpath boot order, next and timeout: the variables that name entries or hold a number,
// planned in the order change_plan.h keeps and carried out.
#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <utility>

#include "host/bootvar/boot_entries.h"
#include "host/bootvar/boot_variables.h"
#include "host/bootvar/load_option.h"
#include "host/support/number_text.h"
#include "tools/devpath/boot_change_commands.h"
#include "tools/devpath/boot_change_state.h"
#include "tools/devpath/boot_variable_summary.h"
#include "tools/devpath/devpath_reporter.h"

namespace devpath {

using namespace host;

// The three forms exclude each other. Each adds at most one step to the plan, or a note where
// there is nothing to do, and CarryOut gets the same Store that the checks used.
int RunBootOrder(const BootOrderOptions& Options) {
  Reporter Report(Options.Change.Json);
  std::vector<std::string> Given;
  // Collects each form given instead of stopping at the first, so the refusal can name them, as in
  // "NUMBERS and --delete".
  for (const auto& [Was, Name] : {std::pair(Options.Numbers.has_value(), "NUMBERS"),
                                  std::pair(Options.RemoveDuplicates, "--remove-dups"),
                                  std::pair(Options.Delete, "--delete")}) {
    if (Was) {
      Given.push_back(Name);
    }
  }
  if (Given.empty()) {
    return Report.Fail(host::Error("boot order needs one of NUMBERS, --remove-dups or --delete"));
  }
  if (Given.size() > 1) {
    return Report.Fail(host::Error(
        fmt::format("boot order takes one of NUMBERS, --remove-dups and --delete; it was given {}",
                    fmt::join(Given, " and "))));
  }
  VariableStore Store(Options.Change.Directory);
  host::Result<KindState> State =
      LockAndLoadKind(Store, Options.Change.WaitSeconds, Options.Driver);
  if (!State) {
    return Report.Fail(State.Failure());
  }
  ChangePlan Plan;
  std::vector<uint16_t> Order;
  if (Options.Delete) {
    // Only the variable's presence counts here. OrderUsable is not asked, since deleting needs
    // none of the old numbers.
    if (State->Order) {
      Plan.Steps.push_back(ChangeStep{ChangeStep::Action::Delete, State->OrderName, 0, {}, ""});
    } else {
      Plan.Notes.push_back("no " + State->OrderName + ": nothing to delete");
    }
  } else if (Options.RemoveDuplicates && !State->Order) {
    Plan.Notes.push_back("no " + State->OrderName + ": nothing to change");
  } else if (Options.RemoveDuplicates) {
    // The new order is built from the old numbers, so they have to be usable first.
    if (host::Outcome Usable = OrderUsable(*State); !Usable) {
      return Report.Fail(Usable.Failure());
    }
    // Keeps the first of each repeated number, because position is what an order expresses:
    // 0001,0000,0001 becomes 0001,0000.
    for (uint16_t Number : State->OrderNumbers) {
      if (std::find(Order.begin(), Order.end(), Number) == Order.end()) {
        Order.push_back(Number);
      }
    }
    // The loop can only drop numbers, so equal sizes mean an unchanged order and no write.
    if (Order.size() == State->OrderNumbers.size()) {
      Plan.Notes.push_back(State->OrderName + " names no number twice: nothing to change");
    } else {
      Plan.Steps.push_back(OrderStep(*State, Order));
    }
  } else {
    size_t Start = 0;
    // Neither flag is set in this branch, so the count above guarantees that Numbers holds a
    // value.
    const std::string& Text = *Options.Numbers;
    for (;;) {
      size_t Comma = Text.find(',', Start);
      // A count of npos takes the rest of the text. After a trailing comma Start equals the text's
      // size, which substr allows, and the empty Word goes to NumberArgument like any other.
      std::string Word = Text.substr(Start, Comma == std::string::npos ? Comma : Comma - Start);
      host::Result<uint16_t> Number = NumberArgument(Word, "order entry");
      if (!Number) {
        return Report.Fail(Number.Failure());
      }
      // Asked before the lookup, so that its reason is reported rather than "no such entry" when
      // both apply.
      if (host::Outcome Usable = NotAnEntryFile(Store, *State, *Number); !Usable) {
        return Report.Fail(Usable.Failure());
      }
      if (State->Entries.count(*Number) == 0) {
        return Report.Fail(host::Error(EntryName(*State, *Number) + ": no such entry; " +
                                       State->OrderName +
                                       " would name an entry that is not there"));
      }
      // A repeat typed by the user is refused, not dropped as --remove-dups does with a stored
      // one.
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
  // Reports the order as planned: empty for --delete or a missing variable, and the numbers
  // without repeats for --remove-dups even if nothing changes. Numbers are text of four hex digits
  // as in entry names, so 10 becomes "000A".
  json Result = {{"variable", State->OrderName}, {"order", json::array()}};
  for (uint16_t Number : Options.Delete ? std::vector<uint16_t>() : Order) {
    Result["order"].push_back(fmt::format("{:04X}", Number));
  }
  return CarryOut("order", &Store, Plan, Options.Change, Result);
}

namespace {

// A variable of one 16-bit number that a command sets or deletes: BootNext (an entry's number)
// or Timeout (seconds).
struct SmallNumberVariable {
  const char* Name;         // "BootNext"
  const char* Command;      // "next", for the report
  const char* ResultMember; // the result's member holding the number
  const char* Needs;        // the refusal when neither a number nor --delete is given
  const char* TakesOne;     // the refusal when both are
  // The number of Text, or why it is none.
  host::Result<uint16_t> (*Read)(const std::string& Text);
  // Fails when the folder cannot take Number (BootNext naming an entry that is not there).
  host::Outcome (*Fits)(const VariableStore& Store, uint16_t Number);
  // The number as the result shows it.
  json (*Shown)(uint16_t Number);
};

host::Result<uint16_t> EntryNumber(const std::string& Text) {
  return NumberArgument(Text, "entry");
}

// Loads without locking, unlike RunBootOrder, because SetSmallNumber has already locked Store when
// it calls this.
host::Outcome NamesAnEntry(const VariableStore& Store, uint16_t Number) {
  host::Result<KindState> State = LoadKind(Store, false);
  if (!State) {
    return State.Failure();
  }
  if (State->Entries.count(Number) == 0) {
    return host::Error(EntryName(*State, Number) +
                       ": no such entry; BootNext would name an entry that is not there");
  }
  return host::Done{};
}

// The limit 0xFFFF keeps the value within 16 bits, so the cast loses nothing: 65535 passes and
// 65536 is refused.
host::Result<uint16_t> Seconds(const std::string& Text) {
  host::NumberReading Read = host::ReadNumber(Text, host::NumberBase::Decimal, 0xFFFF);
  if (!Read) {
    return host::Error("timeout " + Text + ": not a number of seconds from 0 to 65535");
  }
  return static_cast<uint16_t>(Read.Value);
}

// A timeout names nothing in the folder, so there is nothing to look up. The function fills the
// Fits slot, which SetSmallNumber calls without a null test.
host::Outcome AnyNumber(const VariableStore&, uint16_t) {
  return host::Done{};
}

// Filled by position, so the rows must follow the member order of SmallNumberVariable; the first
// five are all strings, and the compiler would not notice two of them swapped.
constexpr SmallNumberVariable BootNext = {
    "BootNext",
    "next",
    "number",
    "boot next needs a NUMBER or --delete",
    "boot next takes NUMBER or --delete, not both",
    EntryNumber,
    NamesAnEntry,
    [](uint16_t Number) { return json(fmt::format("{:04X}", Number)); }};
// Shown as a JSON number, where BootNext gives hex text: 30 seconds stays 30.
constexpr SmallNumberVariable Timeout = {"Timeout",
                                         "timeout",
                                         "seconds",
                                         "boot timeout needs SECONDS or --delete",
                                         "boot timeout takes SECONDS or --delete, not both",
                                         Seconds,
                                         AnyNumber,
                                         [](uint16_t Number) { return json(Number); }};

// Sets Variable to the number Options give, or deletes it.
int SetSmallNumber(const SmallNumberVariable& Variable, const BootNumberOptions& Options) {
  Reporter Report(Options.Change.Json);
  // Equality catches both misuses: true on both sides means both were given, false on both sides
  // neither. Delete then tells which message fits.
  if (Options.Number.has_value() == Options.Delete) {
    return Report.Fail(host::Error(Options.Delete ? Variable.TakesOne : Variable.Needs));
  }
  VariableStore Store(Options.Change.Directory);
  // Locked before the first read, so that the value compared below is not changed by another
  // holder of the lock before CarryOut acts.
  if (host::Outcome Locked = Store.Lock(Options.Change.WaitSeconds); !Locked) {
    return Report.Fail(Locked.Failure());
  }
  // Two layers: the Result fails when reading does, and the optional inside it is empty when there
  // is no such variable.
  host::Result<std::optional<StoredVariable>> Stored = Store.Read(Variable.Name);
  if (!Stored) {
    return Report.Fail(Stored.Failure());
  }
  ChangePlan Plan;
  // The number's member starts as null and stays so for --delete; a number replaces it after
  // passing both Read and Fits.
  json Result = {{"variable", Variable.Name}, {Variable.ResultMember, nullptr}};
  if (Options.Delete) {
    if (*Stored) {
      Plan.Steps.push_back(ChangeStep{ChangeStep::Action::Delete, Variable.Name, 0, {}, ""});
    } else {
      Plan.Notes.push_back(std::string("no ") + Variable.Name + ": nothing to delete");
    }
    return CarryOut(Variable.Command, &Store, Plan, Options.Change, Result);
  }
  host::Result<uint16_t> Number = Variable.Read(*Options.Number);
  if (!Number) {
    return Report.Fail(Number.Failure());
  }
  if (host::Outcome Fits = Variable.Fits(Store, *Number); !Fits) {
    return Report.Fail(Fits.Failure());
  }
  std::vector<uint8_t> Data = EncodeVariableNumber(*Number);
  Result[Variable.ResultMember] = Variable.Shown(*Number);
  // Compares encoded bytes, not numbers, so stored data of another length counts as different and
  // is rewritten.
  if (*Stored && (*Stored)->Data == Data) {
    Plan.Notes.push_back(std::string(Variable.Name) + " already holds " +
                         BootVariableSummary(Variable.Name, Data) + ": nothing to change");
    return CarryOut(Variable.Command, &Store, Plan, Options.Change, Result);
  }
  // A variable that exists keeps its attributes; the defaults serve a new one.
  Plan.Steps.push_back(ChangeStep{ChangeStep::Action::Write, Variable.Name,
                                  *Stored ? (*Stored)->Attributes : DefaultVariableAttributes, Data,
                                  BootVariableSummary(Variable.Name, Data)});
  return CarryOut(Variable.Command, &Store, Plan, Options.Change, Result);
}

} // namespace

int RunBootNext(const BootNumberOptions& Options) {
  return SetSmallNumber(BootNext, Options);
}

int RunBootTimeout(const BootNumberOptions& Options) {
  return SetSmallNumber(Timeout, Options);
}

} // namespace devpath
