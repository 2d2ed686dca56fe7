// --dialect: which reader reads a path text, and auto's choice among them.
#include "tools/devpath/dialect_choice.h"

#include <fmt/format.h>

#include "base/saved_tables.h"
#include "dialect/dialect_text.h"
#include "tools/devpath/meaning_check.h"
#include "tools/devpath/text_encoding.h"

namespace devpath {
namespace {

constexpr Dialect Dialects[] = {Dialect::Efibootmgr, Dialect::Legacy, Dialect::Shell};

// Whether the canonical text a dialect reading gave, which the library accepted, says what the
// dialect's text said.
bool CanonicalReadingKept(std::u16string_view Text) {
  return PathParameterLosses(Text).empty();
}

host::Result<std::vector<uint8_t>> ReadInDialect(std::u16string_view Text, Dialect Which) {
  const TextSpan Meant = TrimmedSpan(Text);
  if (size_t Zero = Text.find(u'\0'); Zero != std::u16string_view::npos) {
    return host::Error(Zero, "a 0 character cannot stand in a path text",
                       host::OffsetUnit::Character);
  }
  std::u16string Copy(Text.substr(Meant.Start, Meant.Length));
  EFI_DEVICE_PATH_PROTOCOL* Path = nullptr;
  uint64_t Size = 0;
  char16_t* Canonical = nullptr;
  DialectFaultAt Fault = {};
  if (EFI_ERROR(DialectTextToDevicePath(Copy.c_str(), Which, &Path, &Size, &Canonical, &Fault))) {
    return host::Error(
        Meant.Start + Fault.Offset,
        fmt::format("not {} text: {}", DialectName(Which), DialectFaultName(Fault.Fault)),
        host::OffsetUnit::Character);
  }
  const auto* Bytes = reinterpret_cast<const uint8_t*>(Path);
  std::vector<uint8_t> Result(Bytes, Bytes + Size);
  std::u16string CanonicalText(Canonical);
  SavedBootServices->FreePool(Path);
  SavedBootServices->FreePool(Canonical);
  // A node the dialect writes as the canonical text does is read by the canonical parsers, which
  // read a malformed parameter as 0: the same check as for a canonical text.
  if (!CanonicalReadingKept(CanonicalText)) {
    return host::Error(
        Meant.Start,
        fmt::format("not {} text: a parameter does not read as written", DialectName(Which)),
        host::OffsetUnit::Character);
  }
  return Result;
}

} // namespace

const std::vector<std::string> DialectWords = {"auto", "canonical", "efibootmgr", "legacy",
                                               "shell"};

std::optional<DialectChoice> DialectChoiceOf(std::string_view Word) {
  for (size_t Index = 0; Index < DialectWords.size(); ++Index) {
    if (Word == DialectWords[Index]) {
      return static_cast<DialectChoice>(Index);
    }
  }
  return std::nullopt;
}

host::Result<DialectReading> ReadDialectText(std::u16string_view Text, DialectChoice Choice) {
  if (Choice != DialectChoice::Auto && Choice != DialectChoice::Canonical) {
    Dialect Which = Dialects[static_cast<size_t>(Choice) - 2];
    host::Result<std::vector<uint8_t>> Bytes = ReadInDialect(Text, Which);
    if (!Bytes) {
      return Bytes.Failure();
    }
    return DialectReading{std::move(*Bytes), DialectName(Which), {}};
  }
  host::Result<std::vector<uint8_t>> Canonical = PathTextToBytes(Text);
  // The one place where auto learns that a canonical reading lost a parameter ("Pci(1F|2)" reads
  // as Pci(0x1,0x0)) and so asks the dialects; the commands refuse or warn of the same losses.
  std::vector<ParameterLoss> Losses;
  if (Canonical) {
    Losses = PathParameterLosses(Text);
  }
  if (Choice == DialectChoice::Canonical || (Canonical && Losses.empty())) {
    if (!Canonical) {
      return Canonical.Failure();
    }
    return DialectReading{std::move(*Canonical), "canonical", std::move(Losses)};
  }
  std::optional<DialectReading> Found;
  for (Dialect Which : Dialects) {
    host::Result<std::vector<uint8_t>> Bytes = ReadInDialect(Text, Which);
    if (!Bytes) {
      continue;
    }
    if (Found && Found->Bytes != *Bytes) {
      return host::Error(TrimmedSpan(Text).Start,
                         fmt::format("the {} and {} readings of this text differ; --dialect "
                                     "says which is meant",
                                     Found->Dialect, DialectName(Which)),
                         host::OffsetUnit::Character);
    }
    if (!Found) {
      Found = DialectReading{std::move(*Bytes), DialectName(Which), {}};
    }
  }
  if (Found) {
    return std::move(*Found);
  }
  if (Canonical) {
    // Canonical text whose reading lost a parameter, and no dialect's: the canonical reading,
    // whose loss the command's own check then names.
    return DialectReading{std::move(*Canonical), "canonical", std::move(Losses)};
  }
  return Canonical.Failure();
}

host::Result<RoundTrip> CheckDialectRoundTrip(std::u16string_view Text, DialectChoice Choice,
                                              DialectReading* Reading) {
  host::Result<DialectReading> Read = ReadDialectText(Text, Choice);
  if (!Read) {
    return Read.Failure();
  }
  *Reading = *Read;
  if (Read->Dialect == "canonical") {
    return CheckRoundTrip(Text);
  }
  host::Result<PathText> Canonical = BytesToPathText(Read->Bytes, false, false);
  if (!Canonical) {
    return Canonical.Failure();
  }
  return CheckTextParsesBack(Read->Bytes, Canonical->Text);
}

void ReportDialect(const std::string& InputName, const std::string& Dialect) {
  if (Dialect != "canonical") {
    fmt::print(stderr, "devpath: {}: read as {} text\n", InputName, Dialect);
  }
}

} // namespace devpath
