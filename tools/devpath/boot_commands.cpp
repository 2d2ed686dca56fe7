// devpath boot: the firmware's load options listed from efivarfs or from files, and built.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/devpath/boot_entries.h"
#include "tools/devpath/boot_report.h"
#include "tools/devpath/commands.h"
#include "tools/devpath/efi_variable.h"
#include "tools/devpath/load_option.h"
#include "tools/devpath/path_text.h"
#include "tools/devpath/text_encoding.h"
#include "tools/devpath/tool_io.h"

namespace devpath {
namespace {

// Bits may be 0, so a zero mask cannot mark an unknown word. ParseAttributes tells one by finding
// no row at all.
struct AttributeWord {
  const char* Word;
  uint32_t Bits;
};
// Words of --attributes; "boot" and "inactive" stand for no bit, for clarity.
constexpr AttributeWord AttributeWords[] = {
    {"active", LoadOptionAttribute::Active},
    {"inactive", 0},
    {"force-reconnect", LoadOptionAttribute::ForceReconnect},
    {"hidden", LoadOptionAttribute::Hidden},
    {"boot", LoadOptionAttribute::CategoryBoot},
    {"app", LoadOptionAttribute::CategoryApp},
};

// A number (decimal or 0x hexadecimal) of at most 32 bits.
std::optional<uint32_t> ParseNumber32(const std::string& Text) {
  // strtoull takes a sign and would turn "-1" into a huge unsigned value without an error, so
  // signs and a leading space are refused before it runs.
  if (Text.empty() || Text[0] == '-' || Text[0] == '+' || Text[0] == ' ') {
    return std::nullopt;
  }
  char* End = nullptr;
  // strtoull sets errno on overflow but does not clear it on success, so a value left by an
  // earlier call would make a good number look bad.
  errno = 0;
  // Base 0 takes the base from the prefix: "0x9" and "9" both give 9.
  unsigned long long Value = std::strtoull(Text.c_str(), &End, 0);
  // Refuses, in turn, a value too big for strtoull, a text without digits, trailing characters
  // ("12abc" stops at the 'a') and a value that would be cut when narrowed to 32 bits.
  if (errno != 0 || End == Text.c_str() || *End != 0 || Value > UINT32_MAX) {
    return std::nullopt;
  }
  return static_cast<uint32_t>(Value);
}

// "0x9", "9" or "active,hidden".
std::optional<uint32_t> ParseAttributes(const std::string& Text) {
  // A number is tried first. A text that fails here, even a number over 32 bits, goes on to the
  // word lookup, where it matches no row and is refused.
  if (std::optional<uint32_t> Number = ParseNumber32(Text)) {
    return Number;
  }
  uint32_t Bits = 0;
  size_t Start = 0;
  // Takes one word per pass. For "active,hidden" the comma is at 6, so the second pass starts at
  // 7, finds no comma and returns both bits. An empty word, as after the comma in "active,",
  // matches no row and refuses the whole text.
  for (;;) {
    size_t Comma = Text.find(',', Start);
    std::string Word = Text.substr(Start, Comma == std::string::npos ? Comma : Comma - Start);
    const AttributeWord* Found = nullptr;
    for (const AttributeWord& Row : AttributeWords) {
      // The loop runs on after a match, so a row that does not match has to keep Found instead of
      // resetting it.
      Found = Word == Row.Word ? &Row : Found;
    }
    if (Found == nullptr) {
      return std::nullopt;
    }
    Bits |= Found->Bits;
    if (Comma == std::string::npos) {
      return Bits;
    }
    Start = Comma + 1;
  }
}

// The load option that --from names, with the variable attributes of its file.
struct StartingPoint {
  LoadOption Option;
  std::optional<uint32_t> VariableAttributes;
  std::optional<int> Exit;
};

StartingPoint ReadStartingPoint(const BootMakeOptions& Options, Reporter& Report) {
  StartingPoint Start;
  BootEntry Entry = ReadLoadOptionFile(*Options.From, Options.FromRaw);
  if (Entry.ReadError) {
    Start.Exit = Report.UsageError(*Entry.ReadError);
    return Start;
  }
  if (std::optional<DecodeError> Fault = EntryFault(Entry)) {
    Start.Exit = Report.DataError(*Options.From, "byte", Fault->Offset, Fault->Message);
    return Start;
  }
  Start.Option = std::move(Entry.Decoded);
  if (!Options.FromRaw) {
    Start.VariableAttributes = Entry.VariableAttributes;
  }
  return Start;
}

// The optional data of --data-hex, --data-text (UCS-2, without a terminating 0) or
// --data-file; none when no option gives it.
struct DataResult {
  std::optional<std::vector<uint8_t>> Data;
  std::optional<int> Exit;
};

DataResult ReadOptionalData(const BootMakeOptions& Options, Reporter& Report) {
  DataResult Result;
  DecodeError Error;
  if (Options.DataHex) {
    Result.Data = ParseHex(*Options.DataHex, &Error);
    if (!Result.Data) {
      Result.Exit = Report.DataError("--data-hex", "character", Error.Offset, Error.Message,
                                     &*Options.DataHex);
    }
  } else if (Options.DataText) {
    std::optional<std::u16string> Text = Utf8ToUcs2(*Options.DataText, &Error);
    if (!Text) {
      Result.Exit = Report.DataError("--data-text", "byte", Error.Offset, Error.Message);
      return Result;
    }
    std::vector<uint8_t> Bytes;
    for (char16_t Char : *Text) {
      Bytes.push_back(static_cast<uint8_t>(Char));
      Bytes.push_back(static_cast<uint8_t>(Char >> 8));
    }
    Result.Data = std::move(Bytes);
  } else if (Options.DataFile) {
    FileBytes Contents = ReadWholeFile(*Options.DataFile);
    if (Contents.Error) {
      Result.Exit = Report.UsageError(*Contents.Error);
      return Result;
    }
    Result.Data = std::move(Contents.Bytes);
  }
  return Result;
}

} // namespace

int RunBoot(const BootOptions& Options) {
  Reporter Report(Options.Json);
  RenderFlags Flags{Options.DisplayOnly, Options.AllowShortcuts};
  std::vector<BootEntry> Entries;
  std::optional<BootListing> Listing;
  if (Options.Files.empty()) {
    ListingResult Found = ListBootEntries(Options.Directory);
    if (!Found.Listing) {
      return Report.UsageError(Found.Error);
    }
    Listing = std::move(Found.Listing);
  } else {
    for (const std::string& File : Options.Files) {
      Entries.push_back(ReadLoadOptionFile(File, Options.Raw));
    }
  }
  const std::vector<BootEntry>& Shown = Listing ? Listing->Entries : Entries;
  bool BadData = Listing && (OrderBad(Listing->BootOrder) || OrderBad(Listing->DriverOrder));
  bool Unreadable = false;
  for (const BootEntry& Entry : Shown) {
    BadData = BadData || EntryFault(Entry).has_value();
    Unreadable = Unreadable || (!Listing && Entry.ReadError);
  }
  int Exit = Unreadable ? ExitBadUsage : BadData ? ExitBadData : ExitSuccess;

  if (Report.JsonOutput()) {
    json Document = json::object();
    json List = json::array();
    for (const BootEntry& Entry : Shown) {
      List.push_back(DescribeEntry(Entry, Flags));
    }
    Document["directory"] = Listing ? json(Listing->Directory) : json();
    Document["bootOrder"] = Listing ? DescribeOrder(Listing->BootOrder) : json();
    Document["driverOrder"] = Listing ? DescribeOrder(Listing->DriverOrder) : json();
    Document["entries"] = List;
    Document["notes"] = Listing ? json(Listing->Notes) : json::array();
    Report.PrintJson(Document);
    return Exit;
  }
  if (Listing) {
    std::printf("%s\n", Listing->Directory.c_str());
    PrintOrder(Listing->BootOrder);
    PrintOrder(Listing->DriverOrder);
    for (const std::string& Note : Listing->Notes) {
      std::printf("note: %s\n", Note.c_str());
    }
    if (Shown.empty()) {
      std::printf("no Boot#### or Driver#### variables\n");
    }
  }
  for (const BootEntry& Entry : Shown) {
    PrintEntry(Entry, Flags, Listing.has_value());
  }
  return Exit;
}

int RunBootMake(const BootMakeOptions& Options) {
  Reporter Report(Options.Json);
  LoadOption Option;
  Option.Attributes = LoadOptionAttribute::Active;
  uint32_t VariableAttributes = DefaultVariableAttributes;
  if (Options.From) {
    StartingPoint Start = ReadStartingPoint(Options, Report);
    if (Start.Exit) {
      return *Start.Exit;
    }
    Option = std::move(Start.Option);
    VariableAttributes = Start.VariableAttributes.value_or(VariableAttributes);
  } else if (!Options.Description || Options.Paths.empty()) {
    return Report.UsageError("boot make needs --description and at least one --path, or --from");
  }
  if (Options.Description) {
    DecodeError Error;
    std::optional<std::u16string> Text = Utf8ToUcs2(*Options.Description, &Error);
    if (!Text) {
      return Report.DataError("--description", "byte", Error.Offset, Error.Message);
    }
    Option.Description = std::move(*Text);
  }
  if (!Options.Paths.empty()) {
    Option.FilePaths.clear();
    for (size_t Index = 0; Index < Options.Paths.size(); ++Index) {
      const std::string& Utf8 = Options.Paths[Index];
      std::string Name = "--path " + std::to_string(Index + 1);
      DecodeError Error;
      std::optional<std::u16string> Text = Utf8ToUcs2(Utf8, &Error);
      if (!Text) {
        return Report.DataError(Name, "byte", Error.Offset, Error.Message);
      }
      PathBytes Path = PathTextToBytes(*Text);
      if (Path.Error) {
        return Report.DataError(Name, "character", Path.Error->Offset, Path.Error->Message, &Utf8);
      }
      Option.FilePaths.push_back(LoadOptionPath{0, std::move(Path.Bytes), true});
    }
  }
  if (Options.Attributes) {
    std::optional<uint32_t> Bits = ParseAttributes(*Options.Attributes);
    if (!Bits) {
      return Report.UsageError("--attributes " + *Options.Attributes +
                               ": neither a number nor words from active, inactive, "
                               "force-reconnect, hidden, boot, app");
    }
    Option.Attributes = *Bits;
  }
  DataResult Data = ReadOptionalData(Options, Report);
  if (Data.Exit) {
    return *Data.Exit;
  }
  if (Data.Data) {
    Option.OptionalData = std::move(*Data.Data);
  }
  VariableAttributes = Options.VariableAttributes.value_or(VariableAttributes);

  EncodedLoadOption Encoded = EncodeLoadOption(Option);
  if (Encoded.Error) {
    return Report.DataError("load option", "byte", 0, *Encoded.Error);
  }
  std::vector<uint8_t> Bytes =
      Options.Raw ? Encoded.Bytes : MakeVariableFile(VariableAttributes, Encoded.Bytes);
  if (!Options.Output.empty()) {
    if (std::optional<std::string> Failure = WriteOutputFile(Options.Output, Bytes)) {
      return Report.UsageError(*Failure);
    }
  }
  if (Report.JsonOutput()) {
    json Document = {{"output", Options.Output.empty() ? json() : json(Options.Output)},
                     {"variableAttributes", Options.Raw ? json() : json(VariableAttributes)},
                     {"size", Bytes.size()},
                     {"hex", HexText(Bytes)},
                     {"loadOption", DescribeLoadOption(DecodeLoadOption(Encoded.Bytes),
                                                       Options.Raw ? 0 : 4, RenderFlags{})}};
    Report.PrintJson(Document);
  } else if (Options.Output.empty()) {
    std::printf("%s\n", HexText(Bytes).c_str());
  } else {
    std::printf("wrote %zu bytes to %s\n", Bytes.size(), Options.Output.c_str());
  }
  return ExitSuccess;
}

} // namespace devpath
