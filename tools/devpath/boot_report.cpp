/*
 * Turns decoded load options, order lists and single-number variables into JSON and into printed
 * text. An entry is first made into a report, which renders its paths and tries its optional data
 * as text; the describing and printing functions then share that result. Decoding faults count
 * from the start of the decoded data and are moved to offsets in the file before they are shown.
 * An entry whose file could not be read has no option in its report, so the option's members are
 * left out and the fault remains. Printed faults go to standard output and to standard error.
 */
#include "tools/devpath/boot_report.h"

#include <fmt/format.h>

#include <string>

#include "host/pathtext/path_text.h"
#include "host/support/text_encoding.h"
#include "tools/common/shown_text.h"

namespace devpath {

using namespace host;
namespace {

struct FlagName {
  uint32_t Bit;
  const char* Name;
};
// Row order is the order of the words in the output. The category is not listed because it is a
// field of several bits, which CategoryName handles.
constexpr FlagName LoadOptionFlags[] = {
    {LoadOptionAttribute::Active, "active"},
    {LoadOptionAttribute::ForceReconnect, "force-reconnect"},
    {LoadOptionAttribute::Hidden, "hidden"},
};
constexpr FlagName VariableFlags[] = {
    {VariableAttribute::NonVolatile, "NV"},
    {VariableAttribute::BootserviceAccess, "BS"},
    {VariableAttribute::RuntimeAccess, "RT"},
    {VariableAttribute::HardwareErrorRecord, "HR"},
    {VariableAttribute::AuthenticatedWriteAccess, "AW"},
    {VariableAttribute::TimeBasedAuthenticatedWriteAccess, "AT"},
    {VariableAttribute::AppendWrite, "AP"},
    {VariableAttribute::EnhancedAuthenticatedAccess, "EA"},
};

// Compares the whole masked field rather than testing single bits. A category that is neither boot
// nor app is shown as its bits in place: with UEFI's mask 0x1F00, attributes 0x201 give "0x200".
std::string CategoryName(uint32_t Attributes) {
  uint32_t Category = Attributes & LoadOptionAttribute::CategoryMask;
  return Category == LoadOptionAttribute::CategoryBoot  ? "boot"
         : Category == LoadOptionAttribute::CategoryApp ? "app"
                                                        : fmt::format("0x{:X}", Category);
}

// Known grows with the table, so a row added there stops being reported under other bits without a
// change here. Attributes 0x9 read "active, hidden, category boot", and 0 reads "inactive,
// category boot".
std::string AttributeWords(uint32_t Attributes) {
  std::string Words = (Attributes & LoadOptionAttribute::Active) ? "" : "inactive, ";
  uint32_t Known = LoadOptionAttribute::CategoryMask;
  for (const FlagName& Flag : LoadOptionFlags) {
    Known |= Flag.Bit;
    if (Attributes & Flag.Bit) {
      Words += std::string(Flag.Name) + ", ";
    }
  }
  Words += "category " + CategoryName(Attributes);
  if (Attributes & ~Known) {
    Words += fmt::format(", other bits 0x{:X}", Attributes & ~Known);
  }
  return Words;
}

// The separator goes in front of a word, and only once there is one before it, so none trails: 0x7
// reads "NV, BS, RT" and 0 reads "none".
std::string VariableWords(uint32_t Attributes) {
  std::string Words;
  uint32_t Known = 0;
  for (const FlagName& Flag : VariableFlags) {
    Known |= Flag.Bit;
    if (Attributes & Flag.Bit) {
      Words += (Words.empty() ? "" : ", ") + std::string(Flag.Name);
    }
  }
  if (Attributes & ~Known) {
    Words += fmt::format("{}other bits 0x{:X}", Words.empty() ? "" : ", ", Attributes & ~Known);
  }
  return Words.empty() ? "none" : Words;
}

// One path of a file-path list in text; a path cut short by a fault is rendered up to it.
// Fails when rendering does (offset into the path).
host::Result<std::u16string> LoadOptionPathText(const LoadOptionPath& Path, RenderFlags Options) {
  std::vector<uint8_t> Bytes = Path.Bytes;
  // A path cut short lacks its end, so the copy gets an end-of-entire-path node: type 0x7F,
  // subtype 0xFF, length 4 in little-endian order. Path.Bytes stays as it was, and the reported
  // size and hex show just what the file holds.
  if (!Path.Closed) {
    Bytes.insert(Bytes.end(), {0x7F, 0xFF, 0x04, 0x00});
  }
  host::Result<PathText> Rendered =
      BytesToPathText(Bytes, Options.DisplayOnly, Options.AllowShortcuts);
  if (!Rendered) {
    return Rendered.Failure();
  }
  return std::move(Rendered->Text);
}

// {"offset", "message"}; the offset null for a file that could not be read.
json ErrorJson(const host::Error& Fault) {
  return {{"offset", Fault.Offset ? json(*Fault.Offset) : json()}, {"message", Fault.Message}};
}

// A fault without an offset is a file that could not be read; its message names the file.
void PrintErrorLine(const std::string& File, const host::Error& Fault) {
  bool Located = Fault.Offset.has_value();
  std::string Where = Located ? fmt::format("byte 0x{:X}: ", *Fault.Offset) : "";
  fmt::print("  error        {}{}\n", Where, Fault.Message);
  // On standard error the line stands alone, so it needs the file's name, unless the message
  // already has it. The line on standard output follows its entry or variable and goes without.
  fmt::print(stderr, "devpath: {}{}{}\n", Located ? File + ": " : "", Where, Fault.Message);
}

// A fault of a file's data (offset Base in the file) as a fault in the file.
host::Error InFile(const host::Error& Fault, uint64_t Base) {
  // With Base 4, a fault at offset 2 lands at byte 6. A fault without an offset is placed at Base,
  // so the result has an offset in either case and cannot be taken for a file that could not be
  // read.
  return host::Error(Base + Fault.Offset.value_or(0), Fault.Message);
}

// A backslash in a description is escaped; ReportLoadOption keeps those in paths, where they are
// separators.
std::string ShownDescription(const LoadOption& Option) {
  return tool::ShownText(Option.Description, tool::Backslash::Escaped);
}

// The fault of a single-number variable, as an offset in its file.
std::optional<host::Error> NumberFault(const NumberVariable& Variable) {
  // The file's own error is passed on unshifted. A decoding fault counts from the data, which
  // follows the variable's 4 attribute bytes in an efivarfs file.
  if (Variable.FileError) {
    return Variable.FileError;
  }
  if (Variable.Number.Error) {
    return InFile(*Variable.Number.Error, 4);
  }
  return std::nullopt;
}

} // namespace

// Each path is rendered separately, so one that fails does not hide the others: it gets no Utf8,
// and its Shown text is the reason in parentheses. Base is stored but not yet added to the
// offsets; DescribeLoadOption does that.
LoadOptionReport ReportLoadOption(const LoadOption& Option, uint64_t Base, RenderFlags Options) {
  LoadOptionReport Report{Option, Base, {}, false, std::nullopt};
  for (const LoadOptionPath& Path : Option.FilePaths) {
    host::Result<std::u16string> Rendered = LoadOptionPathText(Path, Options);
    Report.Paths.push_back(
        PathReport{Path, Rendered ? std::optional(Ucs2ToUtf8(*Rendered)) : std::nullopt,
                   Rendered ? tool::ShownText(*Rendered, tool::Backslash::Kept)
                            : "(" + Rendered.Message() + ")"});
  }
  // After a fault, offset 0 means the decoder never reached the optional data, since a load option
  // starts with its attributes and the data cannot lie there. Without this test PrintEntry would
  // show such data as "none".
  Report.DataLocated = !Option.Error || Option.OptionalDataOffset != 0;
  if (Report.DataLocated) {
    Report.DataText = OptionalDataAsText(Option.OptionalData);
  }
  return Report;
}

// Offsets are given within the file: a path at offset 20 of an option with Base 4 is reported at
// 24.
json DescribeLoadOption(const LoadOptionReport& Report) {
  const LoadOption& Option = Report.Option;
  json Paths = json::array();
  for (const PathReport& Path : Report.Paths) {
    Paths.push_back({{"offset", Report.Base + Path.Path.Offset},
                     {"size", Path.Path.Bytes.size()},
                     {"hex", host::HexBytes(Path.Path.Bytes)},
                     {"text", Path.Utf8 ? json(*Path.Utf8) : json()},
                     {"complete", Path.Path.Closed}});
  }
  // Stays null when the data's place is unknown, which differs from data known to be empty: that
  // is an object of size 0.
  json Optional;
  if (Report.DataLocated) {
    const std::optional<OptionalText>& Text = Report.DataText;
    Optional = {{"offset", Report.Base + Option.OptionalDataOffset},
                {"size", Option.OptionalData.size()},
                {"hex", host::HexBytes(Option.OptionalData)},
                {"text", Text ? json(Text->Utf8) : json()},
                {"encoding", Text ? json(Text->Encoding) : json()}};
  }
  uint32_t Attributes = Option.Attributes;
  // The raw attributes stand beside their parts, so bits without a member of their own are not
  // lost. The description skips ShownText here, as JSON has its own escaping.
  return {{"attributes", Attributes},
          {"active", (Attributes & LoadOptionAttribute::Active) != 0},
          {"forceReconnect", (Attributes & LoadOptionAttribute::ForceReconnect) != 0},
          {"hidden", (Attributes & LoadOptionAttribute::Hidden) != 0},
          {"category", CategoryName(Attributes)},
          {"description", Ucs2ToUtf8(Option.Description)},
          {"filePathListLength", Option.FilePathListLength},
          {"paths", Paths},
          {"optionalData", Optional}};
}

// For callers that hold an option but no entry, such as boot make with the bytes it has just
// built.
json DescribeLoadOption(const LoadOption& Option, uint64_t Base, RenderFlags Options) {
  return DescribeLoadOption(ReportLoadOption(Option, Base, Options));
}

// The fault of an entry, as an offset in its file and a message; none for a sound entry.
std::optional<host::Error> EntryFault(const BootEntry& Entry) {
  // Passed on as it is, because a missing offset tells RunBoot and PrintErrorLine that the file
  // itself could not be read.
  if (Entry.FileError) {
    return Entry.FileError;
  }
  if (Entry.Decoded.Error) {
    return InFile(*Entry.Decoded.Error, Entry.DataOffset);
  }
  return std::nullopt;
}

EntryReport ReportEntry(const BootEntry& Entry, RenderFlags Options) {
  EntryReport Report{Entry, std::nullopt, EntryFault(Entry)};
  // Leaving Option empty is the signal the functions below test before they show anything decoded.
  if (!Entry.FileError) {
    Report.Option.emplace(ReportLoadOption(Entry.Decoded, Entry.DataOffset, Options));
  }
  return Report;
}

json DescribeEntry(const EntryReport& Report) {
  const BootEntry& Entry = Report.Entry;
  json Document = {
      {"name", Entry.Name},
      {"kind", Entry.Number ? json(LoadOptionKindName(Entry.Number->Kind)) : json()},
      {"number", Entry.Number ? json(Entry.Number->Number) : json()},
      {"file", Entry.File},
      {"inOrder", Entry.InOrder},
      {"variableAttributes",
       Entry.Variable && !Entry.FileError ? json(Entry.VariableAttributes) : json()},
  };
  // Merges the option's members into the same level as the name and file. For a file that could
  // not be read they are absent, not null.
  if (Report.Option) {
    Document.update(DescribeLoadOption(*Report.Option));
  }
  Document["error"] = Report.Fault ? ErrorJson(*Report.Fault) : json();
  return Document;
}

// Null means there is no such variable. Otherwise the numbers are given even when an error stands
// beside them.
json DescribeOrder(const std::optional<OrderVariable>& Order) {
  if (!Order) {
    return nullptr;
  }
  json Error;
  if (Order->FileError) {
    Error = ErrorJson(*Order->FileError);
  } else if (Order->Order.Error) {
    Error = ErrorJson(InFile(*Order->Order.Error, 4));
  }
  return {{"file", Order->File}, {"numbers", Order->Order.Numbers}, {"error", Error}};
}

// Shows what was decoded and then the fault: the description, attributes and optional data each
// have a guard, so a damaged option still prints its readable parts. Listed is false for files
// named on the command line, where the remark about the order would say nothing.
void PrintEntry(const EntryReport& Report, bool Listed, const EntryLocation* Location) {
  const BootEntry& Entry = Report.Entry;
  const LoadOption& Option = Entry.Decoded;
  fmt::print("\n{}  {}\n", Entry.Name,
             Report.Option && Option.HasDescription ? "\"" + ShownDescription(Option) + "\""
                                                    : std::string());
  if (Listed && Entry.Number && !Entry.InOrder) {
    fmt::print("  not in {}Order\n", LoadOptionKindName(Entry.Number->Kind));
  }
  if (Report.Option) {
    if (Entry.Variable) {
      fmt::print("  variable     0x{:08X}: {}\n", Entry.VariableAttributes,
                 VariableWords(Entry.VariableAttributes));
    }
    if (Option.HasAttributes) {
      fmt::print("  attributes   0x{:08X}: {}\n", Option.Attributes,
                 AttributeWords(Option.Attributes));
    }
    const std::vector<PathReport>& Paths = Report.Option->Paths;
    for (size_t Index = 0; Index < Paths.size(); ++Index) {
      const PathReport& Path = Paths[Index];
      std::string Label = Paths.size() == 1 ? "path" : "path " + std::to_string(Index + 1);
      std::string Text = Path.Shown;
      // The count covers the bytes from the file, without the end node added for rendering.
      if (!Path.Path.Closed) {
        Text += "  (cut short: " + std::to_string(Path.Path.Bytes.size()) + " valid bytes)";
      }
      fmt::print("  {:<12} {}\n", Label, Text);
    }
    if (Location != nullptr) {
      fmt::print("  location     {}\n", Location->Summary);
      // The width of 12 lines these labels up with the fixed ones, such as "variable" and
      // "location".
      for (const auto& [Label, Text] : Location->Details) {
        fmt::print("  {:<12} {}\n", Label, Text);
      }
    }
    if (Report.Option->DataLocated) {
      std::string Data = Option.OptionalData.empty()
                             ? "none"
                             : fmt::format("0x{:X} bytes: {}", Option.OptionalData.size(),
                                           host::HexBytes(Option.OptionalData));
      fmt::print("  optional     {}\n", Data);
      if (const std::optional<OptionalText>& Text = Report.Option->DataText) {
        fmt::print("  as text      \"{}\"  ({})\n",
                   tool::ShownText(Text->Utf8, tool::Backslash::Escaped), Text->Encoding);
      }
    }
  }
  if (Report.Fault) {
    PrintErrorLine(Entry.File, *Report.Fault);
  }
}

// A missing variable prints nothing, while one that holds no numbers prints "(empty)".
void PrintOrder(const std::optional<OrderVariable>& Order) {
  if (!Order) {
    return;
  }
  std::string Numbers;
  for (uint16_t Number : Order->Order.Numbers) {
    Numbers += fmt::format("{}{:04X}", Numbers.empty() ? "" : ",", Number);
  }
  fmt::print("{}: {}\n", Order->Name, Numbers.empty() ? "(empty)" : Numbers);
  if (Order->FileError) {
    PrintErrorLine(Order->File, *Order->FileError);
  } else if (Order->Order.Error) {
    PrintErrorLine(Order->File, InFile(*Order->Order.Error, 4));
  }
}

// One line per entry: the name, "*" if active or a blank if not, the description, then each path
// after a tab, as in "Boot0001* Linux" followed by its path. Without decoded attributes there is
// neither star nor blank. Location and fault follow on lines of their own.
void PrintEntryLine(const EntryReport& Report, const EntryLocation* Location) {
  const BootEntry& Entry = Report.Entry;
  const LoadOption& Option = Entry.Decoded;
  std::string Line = Entry.Name;
  if (Report.Option && Option.HasAttributes) {
    Line += (Option.Attributes & LoadOptionAttribute::Active) ? "*" : " ";
  }
  if (Report.Option && Option.HasDescription) {
    Line += " " + ShownDescription(Option);
  }
  if (Report.Option) {
    for (const PathReport& Path : Report.Option->Paths) {
      Line += "\t" + Path.Shown;
    }
  }
  fmt::print("{}\n", Line);
  if (Location != nullptr) {
    fmt::print("  location     {}\n", Location->Summary);
  }
  if (Report.Fault) {
    PrintErrorLine(Entry.File, *Report.Fault);
  }
}

// Value and error are filled independently of each other; null as a whole means there is no such
// variable.
json DescribeNumber(const std::optional<NumberVariable>& Variable) {
  if (!Variable) {
    return nullptr;
  }
  std::optional<host::Error> Fault = NumberFault(*Variable);
  return {{"file", Variable->File},
          {"value", Variable->Number.Value ? json(*Variable->Number.Value) : json()},
          {"error", Fault ? ErrorJson(*Fault) : json()}};
}

void PrintNumber(const std::optional<NumberVariable>& Variable) {
  if (!Variable) {
    return;
  }
  std::string Value = "(no value)";
  // The name picks the notation: 10 prints as "10 seconds" for Timeout and as "000A" for a
  // variable that names an entry.
  if (std::optional<uint16_t> Number = Variable->Number.Value) {
    Value = Variable->Name == "Timeout" ? fmt::format("{} seconds", *Number)
                                        : fmt::format("{:04X}", *Number);
  }
  fmt::print("{}: {}\n", Variable->Name, Value);
  if (std::optional<host::Error> Fault = NumberFault(*Variable)) {
    PrintErrorLine(Variable->File, *Fault);
  }
}

// A variable that is not there is not bad, so its absence leaves RunBoot's exit status alone.
bool NumberBad(const std::optional<NumberVariable>& Variable) {
  return Variable && NumberFault(*Variable).has_value();
}

// As with NumberBad, absence is no fault; an error of the file or of its decoding makes RunBoot
// report bad data.
bool OrderBad(const std::optional<OrderVariable>& Order) {
  return Order && (Order->FileError || Order->Order.Error);
}

} // namespace devpath
