// devpath boot make: a load option built from its parts or from an entry to start from.
#include <fmt/format.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "host/bootvar/boot_entries.h"
#include "host/bootvar/efi_variable.h"
#include "host/bootvar/load_option.h"
#include "host/pathtext/dialect_choice.h"
#include "host/pathtext/meaning_check.h"
#include "host/pathtext/path_text.h"
#include "host/support/bounded_file_read.h"
#include "tools/devpath/boot_report.h"
#include "tools/devpath/command_files.h"
#include "tools/devpath/commands.h"
#include "tools/devpath/devpath_reporter.h"
#include "tools/devpath/path_reading_notes.h"
#include "tools/devpath/text_encoding.h"

namespace devpath {

using namespace host;
namespace {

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
  if (Text.empty() || Text[0] == '-' || Text[0] == '+' || Text[0] == ' ') {
    return std::nullopt;
  }
  char* End = nullptr;
  errno = 0;
  unsigned long long Value = std::strtoull(Text.c_str(), &End, 0);
  if (errno != 0 || End == Text.c_str() || *End != 0 || Value > UINT32_MAX) {
    return std::nullopt;
  }
  return static_cast<uint32_t>(Value);
}

// "0x9", "9" or "active,hidden".
std::optional<uint32_t> ParseAttributes(const std::string& Text) {
  if (std::optional<uint32_t> Number = ParseNumber32(Text)) {
    return Number;
  }
  uint32_t Bits = 0;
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
    Bits |= Found->Bits;
    if (Comma == std::string::npos) {
      return Bits;
    }
    Start = Comma + 1;
  }
}

// The UCS-2 code units of Text, little-endian, without a terminating 0.
std::vector<uint8_t> Ucs2Bytes(std::u16string_view Text) {
  std::vector<uint8_t> Bytes;
  for (char16_t Char : Text) {
    Bytes.push_back(static_cast<uint8_t>(Char));
    Bytes.push_back(static_cast<uint8_t>(Char >> 8));
  }
  return Bytes;
}

} // namespace

int RunBootMake(const BootMakeOptions& Options) {
  Reporter Report(Options.Json);
  LoadOption Option;
  Option.Attributes = LoadOptionAttribute::Active;
  uint32_t VariableAttributes = DefaultVariableAttributes;
  if (Options.From) {
    // The load option to start from, with the variable attributes of its file.
    BootEntry Entry = ReadLoadOptionFile(*Options.From, Options.FromRaw);
    if (std::optional<host::Error> Fault = EntryFault(Entry)) {
      return Report.Fail(*Options.From, *Fault);
    }
    Option = std::move(Entry.Decoded);
    if (!Options.FromRaw) {
      VariableAttributes = Entry.VariableAttributes;
    }
  } else if (!Options.Description || Options.Paths.empty()) {
    return Report.Fail(
        host::Error("boot make needs --description and at least one --path, or --from"));
  }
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
      if (Utf8.find_first_not_of(" \t\r\n") == std::string::npos) {
        // An empty text would be a path of its end node alone, which names no device.
        return Report.Fail(host::Error(Name + ": an empty path text names no device"));
      }
      host::Result<std::u16string> Text = Utf8ToUcs2(Utf8);
      if (!Text) {
        return Report.Fail(Name, Text.Failure());
      }
      host::Result<DialectReading> Path =
          ReadDialectText(*Text, DialectChoiceOf(Options.Dialect).value_or(DialectChoice::Auto));
      if (!Path) {
        return Report.Fail(Name, Path.Failure(), &Utf8);
      }
      ReportDialect(Name, Path->Dialect);
      if (host::Outcome Kept = RefuseLosses(Name, Path->Losses, Options.Lenient); !Kept) {
        return Report.Fail(Name, Kept.Failure(), &Utf8);
      }
      Option.FilePaths.push_back(LoadOptionPath{0, std::move(Path->Bytes), true});
    }
  }
  if (Options.Attributes) {
    std::optional<uint32_t> Bits = ParseAttributes(*Options.Attributes);
    if (!Bits) {
      return Report.Fail(host::Error("--attributes " + *Options.Attributes +
                                     ": neither a number nor words from active, inactive, "
                                     "force-reconnect, hidden, boot, app"));
    }
    Option.Attributes = *Bits;
  }
  // The optional data of --data-hex, --data-text (UCS-2, without a terminating 0) or
  // --data-file; --from's when none of them gives it.
  if (Options.DataHex) {
    host::Result<std::vector<uint8_t>> Data = ParseHex(*Options.DataHex);
    if (!Data) {
      return Report.Fail("--data-hex", Data.Failure(), &*Options.DataHex);
    }
    Option.OptionalData = std::move(*Data);
  } else if (Options.DataText) {
    host::Result<std::u16string> Text = Utf8ToUcs2(*Options.DataText);
    if (!Text) {
      return Report.Fail("--data-text", Text.Failure());
    }
    Option.OptionalData = Ucs2Bytes(*Text);
  } else if (Options.DataFile) {
    host::Result<std::vector<uint8_t>> Data = ReadFileUpTo(*Options.DataFile, MaxVariableFileSize);
    if (!Data) {
      return Report.Fail(Data.Failure());
    }
    Option.OptionalData = std::move(*Data);
  }
  VariableAttributes = Options.VariableAttributes.value_or(VariableAttributes);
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

  host::Result<std::vector<uint8_t>> Encoded = EncodeLoadOption(Option);
  if (!Encoded) {
    // What the encoder refuses is the load option as a whole: placed at its first byte.
    return Report.Fail("load option", host::Error(0, Encoded.Message()));
  }
  std::vector<uint8_t> Bytes =
      Options.Raw ? *Encoded : MakeVariableFile(VariableAttributes, *Encoded);
  if (!Options.Output.empty()) {
    if (host::Outcome Written = WriteOutputFile(Options.Output, Bytes, &Options.OutputSeam);
        !Written) {
      return Report.Fail(Written.Failure());
    }
  }
  if (Report.JsonOutput()) {
    json Document = {{"output", Options.Output.empty() ? json() : json(Options.Output)},
                     {"variableAttributes", Options.Raw ? json() : json(VariableAttributes)},
                     {"size", Bytes.size()},
                     {"hex", HexText(Bytes)},
                     {"loadOption", DescribeLoadOption(DecodeLoadOption(*Encoded),
                                                       Options.Raw ? 0 : 4, RenderFlags{})}};
    Report.PrintJson(Document);
  } else if (Options.Output.empty()) {
    fmt::print("{}\n", HexText(Bytes));
  } else {
    fmt::print(stderr, "wrote {} bytes to {}\n", Bytes.size(), Options.Output);
  }
  return ExitSuccess;
}

} // namespace devpath
