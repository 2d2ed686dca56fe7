// --path texts and optional data of the commands that build a load option (entry_arguments.h).
#include "tools/devpath/entry_arguments.h"

#include <fmt/format.h>

#include "host/bootvar/boot_entries.h"
#include "host/pathtext/dialect_choice.h"
#include "host/support/bounded_file_read.h"
#include "host/support/text_encoding.h"
#include "tools/devpath/command_files.h"
#include "tools/devpath/path_reading_notes.h"

namespace devpath {

using namespace host;

host::Result<std::vector<uint8_t>> ReadPathArgument(const std::string& Name,
                                                    const std::string& Utf8,
                                                    const std::string& Dialect, bool Lenient) {
  if (Utf8.find_first_not_of(" \t\r\n") == std::string::npos) {
    // An empty text would be a path of its end node alone, which names no device.
    return host::Error(Name + ": an empty path text names no device");
  }
  host::Result<std::u16string> Text = Utf8ToUcs2(Utf8);
  if (!Text) {
    return Text.Failure();
  }
  host::Result<DialectReading> Path =
      ReadDialectText(*Text, DialectChoiceOf(Dialect).value_or(DialectChoice::Auto));
  if (!Path) {
    return Path.Failure();
  }
  ReportDialect(Name, Path->Dialect);
  if (host::Outcome Kept = RefuseLosses(Name, Path->Losses, Lenient); !Kept) {
    return Kept.Failure();
  }
  return std::move(Path->Bytes);
}

int FailPathArgument(Reporter& Report, const std::string& Name, const host::Error& Fault,
                     const std::string& Utf8) {
  const bool InText = Fault.Unit == host::OffsetUnit::Character;
  return Report.Fail(Name, Fault, InText ? &Utf8 : nullptr);
}

host::Error PlacedFault(const std::string& Option, const host::Error& Fault) {
  if (!Fault.Offset) {
    return host::Error(Option + ": " + Fault.Message);
  }
  return host::Error(
      Fault.Unit == host::OffsetUnit::Byte
          ? fmt::format("{}: byte 0x{:X}: {}", Option, *Fault.Offset, Fault.Message)
          : fmt::format("{}: character {}: {}", Option, *Fault.Offset, Fault.Message));
}

host::Result<std::optional<std::vector<uint8_t>>> ReadOptionalData(const OptionalDataOptions& Data,
                                                                   DataFault* Fault) {
  if (Data.Text) {
    return std::optional(std::vector<uint8_t>(Data.Text->begin(), Data.Text->end()));
  }
  if (Data.Ucs2) {
    host::Result<std::u16string> Text = Utf8ToUcs2(*Data.Ucs2);
    if (!Text) {
      *Fault = DataFault{"--data-ucs2", nullptr};
      return Text.Failure();
    }
    return std::optional(Ucs2Bytes(*Text));
  }
  if (Data.File) {
    host::Result<Input> Bytes = ReadInput(*Data.File, MaxVariableFileSize); // "-": standard input
    if (!Bytes) {
      *Fault = DataFault{};
      return Bytes.Failure();
    }
    return std::optional(std::move(Bytes->Bytes));
  }
  if (Data.Hex) {
    host::Result<std::vector<uint8_t>> Bytes = ParseHex(*Data.Hex);
    if (!Bytes) {
      *Fault = DataFault{"--data-hex", &*Data.Hex};
      return Bytes.Failure();
    }
    return std::optional(std::move(*Bytes));
  }
  return std::optional<std::vector<uint8_t>>();
}

} // namespace devpath
