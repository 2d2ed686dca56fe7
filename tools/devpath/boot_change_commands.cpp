// devpath boot create, delete, order, next, timeout and set: each reads what the folder holds,
// plans its writes and deletes in the order change_plan.h keeps, and carries them out.
#include <fmt/format.h>

#include <algorithm>
#include <set>

#include "host/bootvar/boot_entries.h"
#include "host/bootvar/boot_variables.h"
#include "host/bootvar/load_option.h"
#include "host/disk/disk_partition.h"
#include "host/pathtext/dialect_choice.h"
#include "host/pathtext/meaning_check.h"
#include "host/pathtext/path_text.h"
#include "host/support/bounded_file_read.h"
#include "tools/devpath/boot_change_commands.h"
#include "tools/devpath/boot_variable_summary.h"
#include "tools/devpath/command_files.h"
#include "tools/devpath/devpath_reporter.h"
#include "tools/devpath/path_reading_notes.h"
#include "tools/devpath/text_encoding.h"

namespace devpath {

using namespace host;
namespace {

// What the folder holds of one kind of entry.
struct KindState {
  LoadOptionKind Kind = LoadOptionKind::Boot;
  std::string OrderName; // "BootOrder"
  // Numbers taken from the variables' names alone; an entry counts as present even when its
  // contents do not decode.
  std::set<uint16_t> Entries;
  // None when the variable does not exist, which differs from one that exists with no numbers. Its
  // attributes are used again when the order is rewritten.
  std::optional<StoredVariable> Order;
  // As stored, front first: it may name a number twice or name one that has no entry. With
  // OrderFault set it is no sound base for a rewrite.
  std::vector<uint16_t> OrderNumbers;
  // Set when the order's bytes do not decode cleanly. It is kept here rather than failing the
  // load, so that commands which replace or delete the order can still run.
  std::optional<host::Error> OrderFault;
};

// Gathers what the planning functions need: which numbers have an entry, and what the order
// variable says. It fails only when the folder cannot be listed or the order cannot be read; a
// missing or malformed order is part of the answer.
host::Result<KindState> LoadKind(const VariableStore& Store, bool Driver) {
  KindState State;
  State.Kind = Driver ? LoadOptionKind::Driver : LoadOptionKind::Boot;
  State.OrderName = std::string(LoadOptionKindName(State.Kind)) + "Order";
  host::Result<std::vector<std::string>> Names = Store.Names();
  if (!Names) {
    return Names.Failure();
  }
  for (const std::string& Name : *Names) {
    // Other variables share the folder, so a name that is no load option, or one of the other
    // kind, is passed over.
    std::optional<LoadOptionName> Option = ParseLoadOptionName(Name);
    if (Option && Option->Kind == State.Kind) {
      State.Entries.insert(Option->Number);
    }
  }
  // Two layers: the Result says whether the read worked, the optional inside it whether the
  // variable is there.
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

std::string EntryName(const KindState& State, uint16_t Number) {
  return LoadOptionVariableName(LoadOptionName{State.Kind, Number});
}

// An order that would be written over a malformed one would drop what the bad byte meant.
host::Outcome OrderUsable(const KindState& State) {
  // Callers ask this just before they derive a new order from the old one. The offset counts
  // within the data, while the file begins with a 4-byte attribute word, so a fault at data byte 2
  // is shown as byte 0x6 of the file.
  if (State.OrderFault) {
    return host::Error(fmt::format("{}: byte 0x{:X}: {}; boot order NUMBERS (or --delete) "
                                   "rewrites it",
                                   State.OrderName, 4 + State.OrderFault->Offset.value_or(0),
                                   State.OrderFault->Message));
  }
  return host::Done{};
}

// The step that makes the order Numbers: a delete when it would be empty, as firmware takes a
// variable of no data.
ChangeStep OrderStep(const KindState& State, const std::vector<uint16_t>& Numbers) {
  // Taking 0003 out of an order that holds only 0003 ends here, and the variable is deleted
  // instead of written with no bytes.
  if (Numbers.empty()) {
    return ChangeStep{ChangeStep::Action::Delete, State.OrderName, 0, {}, "it would be empty"};
  }
  // A rewrite keeps the attributes the variable already has; the default serves only an order that
  // does not exist yet.
  uint32_t Attributes = State.Order ? State.Order->Attributes : DefaultVariableAttributes;
  return ChangeStep{ChangeStep::Action::Write, State.OrderName, Attributes,
                    EncodeOptionOrder(Numbers), OrderText(Numbers)};
}

// Attributes are those of the firmware variable, stored outside Option. The load option's own
// attributes, with the active bit, are already encoded inside Option.
ChangeStep EntryStep(const std::string& Name, uint32_t Attributes,
                     const std::vector<uint8_t>& Option) {
  return ChangeStep{ChangeStep::Action::Write, Name, Attributes, Option,
                    BootVariableSummary(Name, Option)};
}

// What names the source of the text in the message: "--bootnum 12345: not a number of 1 to 4
// hexadecimal digits".
host::Result<uint16_t> NumberArgument(const std::string& Text, const char* What) {
  std::optional<uint16_t> Number = ParseOptionNumber(Text);
  if (!Number) {
    return host::Error(std::string(What) + " " + Text +
                       ": not a number of 1 to 4 hexadecimal digits");
  }
  return *Number;
}

// The bytes of a --path text, canonical or in a dialect as devpath bytes reads it (--dialect
// auto); a text whose parameters the parse would change is refused as by devpath bytes, or with
// Lenient taken with a warning.
host::Result<std::vector<uint8_t>> PathBytes(const std::string& Utf8, bool Lenient) {
  // Matches an empty text as well as one of blanks only, since neither holds a character outside
  // the set.
  if (Utf8.find_first_not_of(" \t\r\n") == std::string::npos) {
    return host::Error("--path: an empty path text names no device");
  }
  host::Result<std::u16string> Text = Utf8ToUcs2(Utf8);
  if (!Text) {
    return host::Error("--path: " + Text.Message());
  }
  // The text is converted first because the reader takes UTF-16 units; a fault it reports is
  // therefore placed by character, not by byte of the argument.
  host::Result<DialectReading> Read = ReadDialectText(*Text, DialectChoice::Auto);
  if (!Read) {
    return host::Error(
        fmt::format("--path: character {}: {}", Read.Failure().Offset.value_or(0), Read.Message()));
  }
  ReportDialect("--path", Read->Dialect);
  // The reading succeeded, yet may have dropped or changed parameters. Without Lenient that ends
  // the command here, before the bytes can reach a variable.
  if (host::Outcome Kept = RefuseLosses("--path", Read->Losses, Lenient); !Kept) {
    return host::Error(
        fmt::format("--path: character {}: {}", Kept.Failure().Offset.value_or(0), Kept.Message()));
  }
  // The bytes are a member of Read, not a local variable of their own, so without the move they
  // would be copied.
  return std::move(Read->Bytes);
}

// The optional data an option gives, or none when no option gives it.
host::Result<std::optional<std::vector<uint8_t>>> OptionalData(const OptionalDataOptions& Data) {
  // Each has_value counts as 0 or 1, so the sum is the number of options given.
  int Given =
      Data.Text.has_value() + Data.Ucs2.has_value() + Data.File.has_value() + Data.Hex.has_value();
  // Without this test the chain below would take the first one and silently drop the others.
  if (Given > 1) {
    return host::Error("--data-text, --data-ucs2, --data-file and --data-hex: one at most");
  }
  // The bytes go in as typed, with no terminator: "abc" gives 61 62 63. An empty text still counts
  // as given and yields data of length zero, not none.
  if (Data.Text) {
    return std::optional(std::vector<uint8_t>(Data.Text->begin(), Data.Text->end()));
  }
  if (Data.Ucs2) {
    host::Result<std::u16string> Text = Utf8ToUcs2(*Data.Ucs2);
    if (!Text) {
      return host::Error("--data-ucs2: " + Text.Message());
    }
    std::vector<uint8_t> Bytes;
    // Low byte first, as UEFI stores its 16-bit characters: "A" becomes 41 00 and U+20AC becomes
    // AC 20. No terminating null is added.
    for (char16_t Char : *Text) {
      Bytes.push_back(static_cast<uint8_t>(Char));
      Bytes.push_back(static_cast<uint8_t>(Char >> 8));
    }
    return std::optional(std::move(Bytes));
  }
  if (Data.File) {
    // The read is bounded, so naming a huge file by mistake does not pull it whole into memory.
    host::Result<std::vector<uint8_t>> Bytes = ReadFileUpTo(*Data.File, MaxVariableFileSize);
    if (!Bytes) {
      return Bytes.Failure();
    }
    return std::optional(std::move(*Bytes));
  }
  if (Data.Hex) {
    host::Result<std::vector<uint8_t>> Bytes = ParseHex(*Data.Hex);
    if (!Bytes) {
      return host::Error("--data-hex: " + Bytes.Message());
    }
    return std::optional(std::move(*Bytes));
  }
  // None is not the same as empty: boot set keeps the entry's present data for none and replaces
  // it for empty, while boot create writes no data in both cases.
  return std::optional<std::vector<uint8_t>>();
}

// The device path text of the new entry.
// The entry's path text: --path as given, or HD(...)/LOADER for a partition of --disk, the short
// form efibootmgr builds, read from the disk's own GPT or MBR.
host::Result<std::string> CreatePathText(const BootCreateOptions& Options) {
  // Returned unchecked; PathBytes parses it later, just as it does the text built from a disk.
  if (Options.Path) {
    return *Options.Path;
  }
  if (!Options.Disk || !Options.Partition || !Options.Loader) {
    return host::Error("boot create needs --path, or --disk, --part and --loader");
  }
  host::Result<host::DiskReading> Read = host::ReadDiskPartition(*Options.Disk, *Options.Partition);
  if (!Read) {
    // A copy of the failure, so that its offset can move into the message beside the disk's name.
    // The offset is then cleared, because it counts in the disk and not in anything the user
    // typed.
    host::Error Fault = Read.Failure();
    if (Fault.Offset) {
      Fault.Message =
          fmt::format("{}: byte 0x{:X}: {}", *Options.Disk, *Fault.Offset, Fault.Message);
      Fault.Offset.reset();
    }
    return Fault;
  }
  // Warnings do not stop the command. They go to standard error, so that with --json standard
  // output still holds a single document.
  for (const host::Error& Warning : Read->Warnings) {
    if (Warning.Offset) {
      fmt::print(stderr, "devpath: {}: byte 0x{:X}: warning: {}\n", *Options.Disk, *Warning.Offset,
                 Warning.Message);
    } else {
      fmt::print(stderr, "devpath: {}: warning: {}\n", *Options.Disk, Warning.Message);
    }
  }
  // The empty test comes first because front() of an empty string is undefined.
  // "\EFI\BOOT\BOOTX64.EFI" passes; the same text without its leading backslash is refused.
  if (Options.Loader->empty() || Options.Loader->front() != '\\') {
    return host::Error("--loader " + *Options.Loader +
                       ": a loader is a file path on the partition, starting with \"\\\"");
  }
  return host::HardDriveNodeText(Read->Partition) + "/" + *Options.Loader;
}

// The number is given as text in the form the variable names use: 10 becomes "000A".
json NumberResult(const std::string& Name, uint16_t Number) {
  return {{"variable", Name}, {"number", fmt::format("{:04X}", Number)}};
}

} // namespace

// Works in three stages: build and encode the load option from the arguments, read the folder and
// choose a number, then plan the writes. A bad label, path or data ends the command before the
// folder is looked at, and nothing is written before CarryOut.
int RunBootCreate(const BootCreateOptions& Options) {
  Reporter Report(Options.Change.Json);
  host::Result<std::string> PathText = CreatePathText(Options);
  if (!PathText) {
    return Report.Fail(PathText.Failure());
  }
  LoadOption Option;
  // This is the load option's own attribute word, not the variable's; with --inactive it starts
  // with no bit set.
  Option.Attributes = Options.Inactive ? 0 : LoadOptionAttribute::Active;
  host::Result<std::u16string> Label = Utf8ToUcs2(Options.Label);
  if (!Label) {
    return Report.Fail(host::Error("--label: " + Label.Message()));
  }
  Option.Description = std::move(*Label);
  host::Result<std::vector<uint8_t>> Path = PathBytes(*PathText, Options.Lenient);
  if (!Path) {
    return Report.Fail(Path.Failure());
  }
  Option.FilePaths.push_back(LoadOptionPath{0, std::move(*Path), true});
  host::Result<std::optional<std::vector<uint8_t>>> Data = OptionalData(Options.Data);
  if (!Data) {
    return Report.Fail(Data.Failure());
  }
  Option.OptionalData = Data->value_or(std::vector<uint8_t>());
  host::Result<std::vector<uint8_t>> Encoded = EncodeLoadOption(Option);
  if (!Encoded) {
    return Report.Fail(host::Error("load option: " + Encoded.Message()));
  }

  VariableStore Store(Options.Change.Directory);
  host::Result<KindState> State = LoadKind(Store, Options.Driver);
  if (!State) {
    return Report.Fail(State.Failure());
  }
  // With --create-only the order is not rewritten, so a malformed one need not stop the command.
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
    // Create does not replace an entry. A number that only the order names, with no entry behind
    // it, is accepted when given explicitly.
    if (State->Entries.count(Number) != 0) {
      return Report.Fail(host::Error(EntryName(*State, Number) +
                                     " exists: boot set changes it, boot delete removes it"));
    }
  } else {
    // The lowest number that neither an entry nor the order holds: a number the order names
    // without its entry would otherwise come back to life as the new one.
    uint32_t Free = 0;
    // With entries 0000 and 0001 and an order that also names 0002, this stops at 3. Free is wider
    // than 16 bits so that it can reach 0x10000 when every number is taken; a uint16_t would wrap
    // to 0 and loop for ever.
    while (Free <= 0xFFFF && (State->Entries.count(static_cast<uint16_t>(Free)) != 0 ||
                              std::find(State->OrderNumbers.begin(), State->OrderNumbers.end(),
                                        Free) != State->OrderNumbers.end())) {
      ++Free;
    }
    if (Free > 0xFFFF) {
      return Report.Fail(host::Error(std::string("every ") + LoadOptionKindName(State->Kind) +
                                     "#### number is taken"));
    }
    // The test above leaves at most 0xFFFF, so the cast loses nothing.
    Number = static_cast<uint16_t>(Free);
  }
  std::string Name = EntryName(*State, Number);

  ChangePlan Plan;
  // The entry is the first step and the order the second: if the second fails, an entry is left
  // that nothing names, not an order that names nothing.
  Plan.Steps.push_back(EntryStep(Name, DefaultVariableAttributes, *Encoded));
  // Copied even with --create-only, since the result below lists the order in both cases.
  std::vector<uint16_t> Order = State->OrderNumbers;
  if (!Options.CreateOnly) {
    // A number given with --bootnum may already stand in the order without an entry. It is taken
    // out first, so that it moves instead of appearing twice: 0001,0003,0002 with 0003 at index 0
    // becomes 0003,0001,0002.
    Order.erase(std::remove(Order.begin(), Order.end(), Number), Order.end());
    size_t Index = Options.AtIndex.value_or(0);
    // Measured after the removal above. An index equal to the size is allowed and appends: an
    // order of two numbers takes 0, 1 or 2, and refuses 3.
    if (Index > Order.size()) {
      return Report.Fail(host::Error(fmt::format("--at-index {}: {} holds {} numbers", Index,
                                                 State->OrderName, Order.size())));
    }
    Order.insert(Order.begin() + static_cast<std::ptrdiff_t>(Index), Number);
    // The order holds at least the new number here, so this step is a write and not the delete
    // OrderStep makes of an empty order.
    Plan.Steps.push_back(OrderStep(*State, Order));
  }
  json Result = NumberResult(Name, Number);
  Result["order"] = json::array();
  for (uint16_t Each : Order) {
    Result["order"].push_back(fmt::format("{:04X}", Each));
  }
  return CarryOut("create", &Store, Plan, Options.Change, Result);
}

// Collects the steps that stop other variables naming the entry, then the deletion itself. It also
// serves to clear leftover mentions of an entry that is already gone.
int RunBootDelete(const BootDeleteOptions& Options) {
  Reporter Report(Options.Change.Json);
  host::Result<uint16_t> Number = NumberArgument(Options.Number, "entry");
  if (!Number) {
    return Report.Fail(Number.Failure());
  }
  VariableStore Store(Options.Change.Directory);
  host::Result<KindState> State = LoadKind(Store, Options.Driver);
  if (!State) {
    return Report.Fail(State.Failure());
  }
  std::string Name = EntryName(*State, *Number);
  ChangePlan Plan;
  // First nothing may name the entry any more, then it goes.
  if (State->Kind == LoadOptionKind::Boot) {
    // Read for the Boot kind only: BootNext refers to Boot entries, so Driver0003 must not disturb
    // a BootNext of 0003.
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
    // Asked only when the order names this number. A malformed order that does not name it is left
    // alone and does not block the deletion.
    if (host::Outcome Usable = OrderUsable(*State); !Usable) {
      return Report.Fail(Usable.Failure());
    }
    std::vector<uint16_t> Order = State->OrderNumbers;
    // Takes out every mention, not just the first: 0003,0001,0003 without 0003 leaves 0001. If
    // nothing is left, OrderStep deletes the variable.
    Order.erase(std::remove(Order.begin(), Order.end(), *Number), Order.end());
    Plan.Steps.push_back(OrderStep(*State, Order));
  }
  // Added last, after the steps for BootNext and the order, because the plan's sequence is what
  // keeps them from naming a missing entry.
  if (State->Entries.count(*Number) != 0) {
    Plan.Steps.push_back(ChangeStep{ChangeStep::Action::Delete, Name, 0, {}, ""});
  } else if (Plan.Steps.empty()) {
    // A failure only when there is no entry and nothing names it either, so that the command would
    // have nothing to do.
    return Report.Fail(host::Error(Name + ": no such entry in " + Store.Directory()));
  } else {
    Plan.Notes.push_back(Name + " is not there; only what names it is changed");
  }
  return CarryOut("delete", &Store, Plan, Options.Change, NumberResult(Name, *Number));
}

// Three ways to reach a new order, and they treat a malformed one differently: --remove-dups
// refuses it because it builds on the old numbers, while NUMBERS and --delete do not depend on
// them.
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
    // Deleting an order that is not there is no failure; the plan then carries a note and no step.
    if (State->Order) {
      Plan.Steps.push_back(ChangeStep{ChangeStep::Action::Delete, State->OrderName, 0, {}, ""});
    } else {
      Plan.Notes.push_back("no " + State->OrderName + ": nothing to delete");
    }
  } else if (Options.RemoveDuplicates) {
    if (host::Outcome Usable = OrderUsable(*State); !Usable) {
      return Report.Fail(Usable.Failure());
    }
    // Keeps the first mention of each number and so its priority: 0003,0001,0003 becomes
    // 0003,0001.
    for (uint16_t Number : State->OrderNumbers) {
      if (std::find(Order.begin(), Order.end(), Number) == Order.end()) {
        Order.push_back(Number);
      }
    }
    // Equal sizes mean that nothing was dropped, and the variable is not written again with the
    // same contents.
    if (Order.size() == State->OrderNumbers.size()) {
      Plan.Notes.push_back(State->OrderName + " names no number twice: nothing to change");
    } else {
      Plan.Steps.push_back(OrderStep(*State, Order));
    }
  } else {
    size_t Start = 0;
    const std::string& Text = *Options.Numbers;
    // Takes one word per round: for "0003,0001" the first comma is at 4, the word is "0003" and
    // the next round starts at 5. A doubled or trailing comma gives an empty word, which goes to
    // NumberArgument like any other.
    for (;;) {
      size_t Comma = Text.find(',', Start);
      // Without a further comma the length is npos, which substr takes as the rest of the text.
      std::string Word = Text.substr(Start, Comma == std::string::npos ? Comma : Comma - Start);
      host::Result<uint16_t> Number = NumberArgument(Word, "order entry");
      if (!Number) {
        return Report.Fail(Number.Failure());
      }
      // Each number is checked before any step is planned, so one unknown entry rejects the whole
      // list.
      if (State->Entries.count(*Number) == 0) {
        return Report.Fail(host::Error(EntryName(*State, *Number) + ": no such entry; " +
                                       State->OrderName +
                                       " would name an entry that is not there"));
      }
      // A repeat in typed numbers is refused rather than dropped, since it may be a slip for
      // another number.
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
  // For --remove-dups that found nothing to drop, the list still shows the full order as it
  // stands.
  json Result = {{"variable", State->OrderName}, {"order", json::array()}};
  for (uint16_t Number : Options.Delete ? std::vector<uint16_t>() : Order) {
    Result["order"].push_back(fmt::format("{:04X}", Number));
  }
  return CarryOut("order", &Store, Plan, Options.Change, Result);
}

// Reads BootNext before anything else, as both branches need it: --delete to see whether there is
// something to delete, a number to keep the attributes in use.
int RunBootNext(const BootNumberOptions& Options) {
  Reporter Report(Options.Change.Json);
  // The two sides are equal when both or neither were given, so this one comparison refuses both
  // mistakes.
  if (Options.Number.has_value() == Options.Delete) {
    return Report.Fail(host::Error("boot next needs a NUMBER or --delete"));
  }
  VariableStore Store(Options.Change.Directory);
  host::Result<std::optional<StoredVariable>> Next = Store.Read("BootNext");
  if (!Next) {
    return Report.Fail(Next.Failure());
  }
  ChangePlan Plan;
  // The number stays null for --delete and is filled in only on the way to a write.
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
  // The false asks for the Boot kind, the only one BootNext can name.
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
  // BootNext is a single 16-bit number, which has the same bytes as an order of one: 0003 becomes
  // 03 00. Value is a named variable because the span needs an address to point at.
  std::vector<uint8_t> Data = EncodeOptionOrder(std::span<const uint16_t>(&Value, 1));
  Plan.Steps.push_back(ChangeStep{ChangeStep::Action::Write, "BootNext",
                                  *Next ? (*Next)->Attributes : DefaultVariableAttributes, Data,
                                  BootVariableSummary("BootNext", Data)});
  Result["number"] = fmt::format("{:04X}", Value);
  return CarryOut("next", &Store, Plan, Options.Change, Result);
}

// Follows the same course as RunBootNext, but the number is decimal and refers to no entry, so the
// entries are not loaded.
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
  // Checked before stoul, which would accept a sign or leading blanks and throws on a number too
  // large for it. Five digits are at most 99999, which fits an unsigned long.
  bool Digits = !Text.empty() && Text.size() <= 5 &&
                Text.find_first_not_of("0123456789") == std::string::npos;
  if (Digits) {
    Seconds = std::stoul(Text);
  }
  // Five digits can still exceed 16 bits: 65535 is taken and 65536 refused. Seconds is 0 when the
  // text was no number, so Digits has to be tested as well.
  if (!Digits || Seconds > 0xFFFF) {
    return Report.Fail(
        host::Error("timeout " + Text + ": not a number of seconds from 0 to 65535"));
  }
  uint16_t Value = static_cast<uint16_t>(Seconds);
  // The seconds are one 16-bit number too, so the order encoding serves again: 10 becomes 0A 00.
  std::vector<uint8_t> Data = EncodeOptionOrder(std::span<const uint16_t>(&Value, 1));
  Plan.Steps.push_back(ChangeStep{ChangeStep::Action::Write, "Timeout",
                                  *Timeout ? (*Timeout)->Attributes : DefaultVariableAttributes,
                                  Data, BootVariableSummary("Timeout", Data)});
  // A JSON number, unlike the entry numbers, which are given as hexadecimal text.
  Result["seconds"] = Value;
  return CarryOut("timeout", &Store, Plan, Options.Change, Result);
}

// Reads the stored entry, changes only the fields that options name, and encodes the whole again.
// The order is not touched, so KindState is not needed and the entry is read directly by its name.
int RunBootSet(const BootSetOptions& Options) {
  Reporter Report(Options.Change.Json);
  if (Options.Active && Options.Inactive) {
    return Report.Fail(host::Error("--active and --inactive: one at most"));
  }
  host::Result<uint16_t> Number = NumberArgument(Options.Number, "entry");
  if (!Number) {
    return Report.Fail(Number.Failure());
  }
  host::Result<std::optional<std::vector<uint8_t>>> Data = OptionalData(Options.Data);
  if (!Data) {
    return Report.Fail(Data.Failure());
  }
  // Data is an optional inside a Result: *Data is false when no data option was given, but true
  // for one that gave no bytes, which counts as a change.
  if (!Options.Active && !Options.Inactive && !Options.Label && !Options.Path && !*Data) {
    return Report.Fail(host::Error(
        "boot set needs --active, --inactive, --label, --path or --data-text, --data-ucs2, "
        "--data-file or --data-hex"));
  }
  VariableStore Store(Options.Change.Directory);
  std::string Name = LoadOptionVariableName(
      {Options.Driver ? LoadOptionKind::Driver : LoadOptionKind::Boot, *Number});
  host::Result<std::optional<StoredVariable>> Stored = Store.Read(Name);
  if (!Stored) {
    return Report.Fail(Stored.Failure());
  }
  if (!*Stored) {
    return Report.Fail(host::Error(Name + ": no such entry in " + Store.Directory()));
  }
  // Decoding starts from the stored bytes, so the description, paths and data that no option names
  // are carried over.
  LoadOption Option = DecodeLoadOption((*Stored)->Data);
  if (Option.Error) {
    // Re-encoding a load option that does not decode would lose what lies past its fault.
    return Report.Fail(
        host::Error(fmt::format("{}: byte 0x{:X}: {}; not changed", Store.FileOf(Name),
                                4 + Option.Error->Offset.value_or(0), Option.Error->Message)));
  }
  if (Options.Active) {
    // Sets this one bit and leaves the others as stored; --inactive below clears the same bit in
    // the same way.
    Option.Attributes |= LoadOptionAttribute::Active;
  }
  if (Options.Inactive) {
    Option.Attributes &= ~LoadOptionAttribute::Active;
  }
  if (Options.Label) {
    host::Result<std::u16string> Label = Utf8ToUcs2(*Options.Label);
    if (!Label) {
      return Report.Fail(host::Error("--label: " + Label.Message()));
    }
    Option.Description = std::move(*Label);
  }
  if (Options.Path) {
    host::Result<std::vector<uint8_t>> Path = PathBytes(*Options.Path, Options.Lenient);
    if (!Path) {
      return Report.Fail(Path.Failure());
    }
    // An entry can hold several paths. This replaces the whole list with the one new path, so any
    // further paths are dropped.
    Option.FilePaths.assign(1, LoadOptionPath{0, std::move(*Path), true});
  }
  // Empty data given on purpose gets here as well and clears what the entry held.
  if (*Data) {
    Option.OptionalData = std::move(**Data);
  }
  host::Result<std::vector<uint8_t>> Encoded = EncodeLoadOption(Option);
  if (!Encoded) {
    return Report.Fail(host::Error("load option: " + Encoded.Message()));
  }
  ChangePlan Plan;
  // Compared as encoded bytes, so making an active entry active again plans no write.
  if (*Encoded == (*Stored)->Data) {
    Plan.Notes.push_back(Name + " already holds this: nothing to change");
  } else {
    // The variable's own attributes are written back as they were read; the active bit changed
    // above lies inside the encoded option.
    Plan.Steps.push_back(EntryStep(Name, (*Stored)->Attributes, *Encoded));
  }
  // Called even when there is no step, since the plan also carries the note.
  return CarryOut("set", &Store, Plan, Options.Change, NumberResult(Name, *Number));
}

} // namespace devpath
