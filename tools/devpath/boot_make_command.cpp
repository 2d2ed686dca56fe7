// devpath boot make: a load option built from its parts or from an entry to start from.
#include <fmt/format.h>

#include <optional>
#include <string>
#include <vector>

#include "host/bootvar/boot_entries.h"
#include "host/bootvar/efi_variable.h"
#include "host/bootvar/load_option.h"
#include "host/support/number_text.h"
#include "host/support/text_encoding.h"
#include "tools/devpath/boot_report.h"
#include "tools/devpath/command_files.h"
#include "tools/devpath/commands.h"
#include "tools/devpath/devpath_reporter.h"
#include "tools/devpath/entry_arguments.h"

namespace devpath {

using namespace host;
namespace {

struct AttributeWord {
  const char* Word;
  uint32_t Attributes;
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

// "0x9", "9" or "active,hidden".
std::optional<uint32_t> ParseAttributes(const std::string& Text) {
  if (host::NumberReading Number = host::ReadNumber(Text, host::NumberBase::C, UINT32_MAX)) {
    return static_cast<uint32_t>(Number.Value);
  }
  uint32_t Attributes = 0;
  size_t Start = 0;
  for (;;) {
    size_t Comma = Text.find(',', Start);
    std::string Word = Text.substr(Start, Comma == std::string::npos ? Comma : Comma - Start);
    const AttributeWord* Found = nullptr;
    for (const AttributeWord& Row : AttributeWords) {
      Found = Word == Row.Word ? &Row : Found;
    }
    if (Found == nullptr) {
      return std::nullopt;
    }
    Attributes |= Found->Attributes;
    if (Comma == std::string::npos) {
      return Attributes;
    }
    Start = Comma + 1;
  }
}

// What boot make made: the bytes written (or to be printed) and what they hold.
struct MadeOption {
  std::string Output;                         // empty: standard output
  std::optional<uint32_t> VariableAttributes; // none with --raw
  std::vector<uint8_t> Bytes;                 // the file's bytes
  std::vector<uint8_t> LoadOption;            // the load option in them
};

void PrintMade(Reporter& Report, const MadeOption& Made) {
  if (Report.JsonOutput()) {
    Report.PrintJson(
        {{"output", Made.Output.empty() ? json() : json(Made.Output)},
         {"variableAttributes", Made.VariableAttributes ? json(*Made.VariableAttributes) : json()},
         {"size", Made.Bytes.size()},
         {"hex", host::HexBytes(Made.Bytes)},
         {"loadOption", DescribeLoadOption(DecodeLoadOption(Made.LoadOption),
                                           Made.VariableAttributes ? 4 : 0, RenderFlags{})}});
  } else if (Made.Output.empty()) {
    fmt::print("{}\n", host::HexBytes(Made.Bytes));
  } else {
    fmt::print(stderr, "wrote {} bytes to {}\n", Made.Bytes.size(), OutputName(Made.Output));
  }
}

// Encodes Option, writes it where Options say and reports it.
int WriteMade(Reporter& Report, const BootMakeOptions& Options, const LoadOption& Option,
              uint32_t VariableAttributes) {
  host::Result<std::vector<uint8_t>> Encoded = EncodeLoadOption(Option);
  if (!Encoded) {
    // What the encoder refuses is the load option as a whole: placed at its first byte.
    return Report.Fail("load option", host::Error(0, Encoded.Message()));
  }
  MadeOption Made;
  Made.Output = Options.Output;
  if (!Options.Raw) {
    Made.VariableAttributes = VariableAttributes;
  }
  Made.Bytes = Options.Raw ? *Encoded : MakeVariableFile(VariableAttributes, *Encoded);
  Made.LoadOption = std::move(*Encoded);
  if (!Options.Output.empty()) {
    if (host::Outcome Written = WriteOutputFile(Options.Output, Made.Bytes, &Options.OutputSeam);
        !Written) {
      return Report.Fail(Written.Failure());
    }
  }
  PrintMade(Report, Made);
  return ExitSuccess;
}

} // namespace

// The load option to start from: --from's, with the variable attributes of its file, or an
// active one with none.
struct Start {
  LoadOption Option;
  uint32_t VariableAttributes = DefaultVariableAttributes;
};

int RunBootMake(const BootMakeOptions& Options) {
  Reporter Report(Options.Json);
  if (host::Outcome Usable = RefuseJsonOnStandardOutput("-o", Options.Output, Options.Json);
      !Usable) {
    return Report.Fail(Usable.Failure());
  }
  Start From;
  From.Option.Attributes = LoadOptionAttribute::Active;
  if (Options.From) {
    BootEntry Entry = ReadLoadOptionFile(*Options.From, Options.FromRaw);
    if (std::optional<host::Error> Fault = EntryFault(Entry)) {
      return Report.Fail(*Options.From, *Fault);
    }
    From.Option = std::move(Entry.Decoded);
    if (!Options.FromRaw) {
      From.VariableAttributes = Entry.VariableAttributes;
    }
  } else if (!Options.Description || Options.Paths.empty()) {
    return Report.Fail(
        host::Error("boot make needs --description and at least one --path, or --from"));
  }
  LoadOption& Option = From.Option;
  if (Options.Description) {
    host::Result<std::u16string> Text = Utf8ToUcs2(*Options.Description);
    if (!Text) {
      return Report.Fail("--description", Text.Failure());
    }
    Option.Description = std::move(*Text);
  }
  if (!Options.Paths.empty()) {
    Option.FilePaths.clear();
    for (size_t Index = 0; Index < Options.Paths.size(); ++Index) {
      const std::string& Utf8 = Options.Paths[Index];
      std::string Name = "--path " + std::to_string(Index + 1);
      host::Result<std::vector<uint8_t>> Path =
          ReadPathArgument(Name, Utf8, Options.Dialect, Options.Lenient);
      if (!Path) {
        return FailPathArgument(Report, Name, Path.Failure(), Utf8);
      }
      Option.FilePaths.push_back(LoadOptionPath{0, std::move(*Path), true});
    }
  }
  if (Options.Attributes) {
    std::optional<uint32_t> Attributes = ParseAttributes(*Options.Attributes);
    if (!Attributes) {
      return Report.Fail(host::Error("--attributes " + *Options.Attributes +
                                     ": neither a number nor words from active, inactive, "
                                     "force-reconnect, hidden, boot, app"));
    }
    Option.Attributes = *Attributes;
  }
  DataFault Fault;
  host::Result<std::optional<std::vector<uint8_t>>> Data = ReadOptionalData(Options.Data, &Fault);
  if (!Data) {
    return Report.Fail(Fault.Option, Data.Failure(), Fault.Text);
  }
  if (*Data) {
    Option.OptionalData = std::move(**Data);
  }
  const uint32_t VariableAttributes = Options.VariableAttributes.value_or(From.VariableAttributes);
  constexpr uint32_t Required =
      VariableAttribute::NonVolatile | VariableAttribute::BootserviceAccess;
  if (Options.VariableAttributes && (*Options.VariableAttributes & Required) != Required) {
    // Firmware deletes a variable rewritten without access attributes and refuses runtime
    // access without boot-service access; a boot entry that is not non-volatile is gone at
    // the next reset.
    return Report.Fail(host::Error(
        fmt::format("--variable-attributes 0x{:X}: a boot entry's variable needs at least NV and "
                    "BS (0x3)",
                    *Options.VariableAttributes)));
  }
  return WriteMade(Report, Options, Option, VariableAttributes);
}

} // namespace devpath
