// --path texts and optional data of the commands that build a load option (entry_arguments.h).
#include "tools/devpath/entry_arguments.h"

#include <fmt/format.h>

#include "host/bootvar/boot_entries.h"
#include "host/pathtext/dialect_choice.h"
#include "host/support/bounded_file_read.h"
#include "tools/devpath/path_reading_notes.h"
#include "tools/devpath/text_encoding.h"

namespace devpath {

using namespace host;

host::Result<std::vector<uint8_t>> PathBytes(const std::string& Utf8, bool Lenient) {
  if (Utf8.find_first_not_of(" \t\r\n") == std::string::npos) {
    return host::Error("--path: an empty path text names no device");
  }
  host::Result<std::u16string> Text = Utf8ToUcs2(Utf8);
  if (!Text) {
    return host::Error("--path: " + Text.Message());
  }
  host::Result<DialectReading> Read = ReadDialectText(*Text, DialectChoice::Auto);
  if (!Read) {
    return host::Error(
        fmt::format("--path: character {}: {}", Read.Failure().Offset.value_or(0), Read.Message()));
  }
  ReportDialect("--path", Read->Dialect);
  if (host::Outcome Kept = RefuseLosses("--path", Read->Losses, Lenient); !Kept) {
    return host::Error(
        fmt::format("--path: character {}: {}", Kept.Failure().Offset.value_or(0), Kept.Message()));
  }
  return std::move(Read->Bytes);
}

host::Result<std::optional<std::vector<uint8_t>>> OptionalData(const OptionalDataOptions& Data) {
  int Given =
      Data.Text.has_value() + Data.Ucs2.has_value() + Data.File.has_value() + Data.Hex.has_value();
  if (Given > 1) {
    return host::Error("--data-text, --data-ucs2, --data-file and --data-hex: one at most");
  }
  if (Data.Text) {
    return std::optional(std::vector<uint8_t>(Data.Text->begin(), Data.Text->end()));
  }
  if (Data.Ucs2) {
    host::Result<std::u16string> Text = Utf8ToUcs2(*Data.Ucs2);
    if (!Text) {
      return host::Error("--data-ucs2: " + Text.Message());
    }
    std::vector<uint8_t> Bytes;
    for (char16_t Char : *Text) {
      Bytes.push_back(static_cast<uint8_t>(Char));
      Bytes.push_back(static_cast<uint8_t>(Char >> 8));
    }
    return std::optional(std::move(Bytes));
  }
  if (Data.File) {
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
  return std::optional<std::vector<uint8_t>>();
}

} // namespace devpath
