// --dialect: which reader reads a path text, and auto's choice among them.
#include "host/pathtext/dialect_choice.h"

#include "base/saved_tables.h"
#include "dialect/dialect_text.h"
#include "host/pathtext/meaning_check.h"
#include "host/support/text_encoding.h"

namespace host {
namespace {

constexpr Dialect Dialects[] = {Dialect::Efibootmgr, Dialect::Legacy, Dialect::Shell};

// Whether the canonical text a dialect reading gave, which the library accepted, says what the
// dialect's text said.
bool CanonicalReadingKept(std::u16string_view Text) {
  return PathParameterLosses(Text).empty();
}

// A refusal's message is the reason alone; the caller says which reading it is.
host::Result<std::vector<uint8_t>> ReadInDialect(std::u16string_view Text, Dialect Which) {
  const host::TextSpan Meant = host::TrimmedSpan(Text);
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
    return host::Error(Meant.Start + Fault.Offset, DialectFaultName(Fault.Fault),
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
    return host::Error(Meant.Start, "a parameter does not read as written",
                       host::OffsetUnit::Character);
  }
  return Result;
}

host::Error Led(const host::Error& Failure, const std::string& Lead) {
  host::Error Failed = Failure;
  Failed.Message = Lead + Failed.Message;
  return Failed;
}

uint64_t OffsetOf(const host::Error& Failure) {
  return Failure.Offset.value_or(0);
}

} // namespace

std::vector<std::string> DialectWordTexts() {
  std::vector<std::string> Words;
  for (const DialectWord& Row : DialectWords) {
    Words.emplace_back(Row.Word);
  }
  return Words;
}

std::optional<DialectChoice> DialectChoiceOf(std::string_view Word) {
  for (const DialectWord& Row : DialectWords) {
    if (Word == Row.Word) {
      return Row.Choice;
    }
  }
  return std::nullopt;
}

host::Result<DialectReading> ReadDialectText(std::u16string_view Text, DialectChoice Choice) {
  if (Choice != DialectChoice::Auto && Choice != DialectChoice::Canonical) {
    Dialect Which = Dialects[static_cast<size_t>(Choice) - 2];
    host::Result<std::vector<uint8_t>> Bytes = ReadInDialect(Text, Which);
    if (!Bytes) {
      return Led(Bytes.Failure(), std::string("not ") + DialectName(Which) + " text: ");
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
  // The refusal of the dialect that read furthest, for when every reader refuses.
  std::optional<host::Error> Furthest;
  for (Dialect Which : Dialects) {
    host::Result<std::vector<uint8_t>> Bytes = ReadInDialect(Text, Which);
    if (!Bytes) {
      if (!Furthest || OffsetOf(Bytes.Failure()) > OffsetOf(*Furthest)) {
        Furthest =
            Led(Bytes.Failure(), std::string("no reader takes this text; ") + DialectName(Which) +
                                     " reads furthest and stops here: ");
      }
      continue;
    }
    if (Found && Found->Bytes != *Bytes) {
      return host::Error(host::TrimmedSpan(Text).Start,
                         "the " + Found->Dialect + " and " + DialectName(Which) +
                             " readings of this text differ; --dialect says which is meant",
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
  if (Furthest && OffsetOf(*Furthest) > OffsetOf(Canonical.Failure())) {
    return *Furthest;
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

} // namespace host
