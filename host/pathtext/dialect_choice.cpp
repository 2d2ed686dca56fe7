// --dialect: which reader reads a path text, and auto's choice among them.
#include "host/pathtext/dialect_choice.h"

#include "base/saved_tables.h"
#include "dialect/dialect_text.h"
#include "host/pathtext/meaning_check.h"
#include "host/support/text_encoding.h"

namespace host {
namespace {

// Takes the reading's path, or its refusal, and releases the reading.
host::Result<DialectReading> Taken(std::u16string_view Text, EFI_STATUS Status,
                                   PathTextReading* Reading) {
  // An empty Message is what marks a plain lack of memory. The same status with a message set
  // falls through to the next branch and keeps its own offset and words.
  if (Status == EFI_OUT_OF_RESOURCES && Reading->Message[0] == 0) {
    ReleasePathTextReading(Reading);
    return host::Error(0, "out of memory while reading the path text", host::OffsetUnit::Character);
  }
  if (EFI_ERROR(Status)) {
    // Offset and message are read out of Reading, so the refusal is built before the release.
    host::Error Refusal(Reading->FaultOffset, Reading->Message, host::OffsetUnit::Character);
    ReleasePathTextReading(Reading);
    return Refusal;
  }
  const auto* Bytes = reinterpret_cast<const uint8_t*>(Reading->Path);
  DialectReading Read{std::vector<uint8_t>(Bytes, Bytes + Reading->PathSize),
                      DialectChoiceName(Reading->Reader),
                      {}};
  // Has to run before ReleasePathTextReading, as it still reads the texts that the list of losses
  // points to.
  Read.Losses = TakeParameterLosses(Text, &Reading->Losses);
  ReleasePathTextReading(Reading);
  return Read;
}

} // namespace

std::vector<std::string> DialectWordTexts() {
  std::vector<std::string> Words;
  for (const DialectWord& Row : DialectWords) {
    Words.emplace_back(Row.Word);
  }
  return Words;
}

// The match is exact, case included: "shell" gives a choice, "Shell" gives nothing.
std::optional<DialectChoice> DialectChoiceOf(std::string_view Word) {
  for (const DialectWord& Row : DialectWords) {
    if (Word == Row.Word) {
      return Row.Choice;
    }
  }
  return std::nullopt;
}

host::Result<DialectReading> ReadDialectText(std::u16string_view Text, DialectChoice Choice) {
  PathTextReading Reading = {};
  EFI_STATUS Status = ReadPathTextAs(Text.data(), Text.size(), Choice, &Reading);
  return Taken(Text, Status, &Reading);
}

host::Result<RoundTrip> CheckDialectRoundTrip(std::u16string_view Text, DialectChoice Choice,
                                              DialectReading* Reading) {
  host::Result<DialectReading> Read = ReadDialectText(Text, Choice);
  // On a refusal *Reading stays as the caller left it. Once the text is read, *Reading is filled
  // even if the rendering below fails.
  if (!Read) {
    return Read.Failure();
  }
  *Reading = *Read;
  // Tests the reader that took the text, not Choice, since Auto may end in any of them.
  // CheckRoundTrip parses Text with the canonical reader, so a text read in another dialect starts
  // from its bytes instead: they are rendered in full form, and that text is parsed back.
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
