// --dialect for the commands that read a path text: the canonical reader, one of the dialect
// reader's dialects, or auto, which asks the dialect reader only where the canonical reading
// fails (dialect/path_reading.h, which the page runs as well). A host::Firmware must be alive:
// the readers take their memory from its pool.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialect/path_reading.h"
#include "host/pathtext/meaning_check.h"
#include "host/pathtext/path_text.h"
#include "host/support/result.h"

namespace host {

using DialectChoice = ::DialectChoice;

// The --dialect words, one row per choice in the enum's order.
struct DialectWord {
  DialectChoice Choice;
  std::string_view Word;
};
inline constexpr DialectWord DialectWords[] = {
    {DialectChoice::Auto, "auto"},
    {DialectChoice::Canonical, "canonical"},
    {DialectChoice::Efibootmgr, "efibootmgr"},
    {DialectChoice::Legacy, "legacy"},
    {DialectChoice::Shell, "shell"},
};

constexpr bool DialectWordsInEnumOrder() {
  for (size_t Index = 0; Index < std::size(DialectWords); ++Index) {
    if (static_cast<size_t>(DialectWords[Index].Choice) != Index) {
      return false;
    }
  }
  return true;
}
static_assert(DialectWordsInEnumOrder(), "a row of DialectWords is out of the enum's order");
static_assert(std::size(DialectWords) == static_cast<size_t>(DialectChoice::Shell) + 1,
              "DialectWords ends at the enum's last choice");

// The words, for the option's check and help.
std::vector<std::string> DialectWordTexts();
std::optional<DialectChoice> DialectChoiceOf(std::string_view Word);

struct DialectReading {
  std::vector<uint8_t> Bytes;
  std::string Dialect; // "canonical", "efibootmgr", "legacy" or "shell": what read the text
  // What a canonical reading lost of the text, offsets into it (PathParameterLosses); a dialect
  // reading keeps every parameter, so none.
  std::vector<ParameterLoss> Losses;
};

// Reads Text (white space and a byte-order mark around it ignored) in Choice. Auto reads it as
// canonical text when the canonical reader accepts it and nothing of its meaning is lost, and
// otherwise in each dialect: the one that reads it, or a refusal when two read it to different
// paths; when none does, the fault of the reading that got furthest (the canonical one where it
// got as far as any dialect), naming its dialect. Faults are at a character of Text.
host::Result<DialectReading> ReadDialectText(std::u16string_view Text, DialectChoice Choice);

// CheckRoundTrip over a text read in Choice: for a dialect text, the trip from its bytes. The
// reading itself goes to *Reading.
host::Result<RoundTrip> CheckDialectRoundTrip(std::u16string_view Text, DialectChoice Choice,
                                              DialectReading* Reading);

} // namespace host
