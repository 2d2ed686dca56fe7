// A whole path text as a person gives it, read into bytes: by the canonical reader, by one of
// the dialects, or by auto's choice among them, which asks the dialects only where the
// canonical reading fails or loses a parameter (meaning_check.h). Refusals carry a message and
// the character they stand at. Freestanding: the page's module and the host's path-text library
// run this one reading.
#pragma once

#include <stdint.h>

#include "base/uefi/efi_types.h"
#include "devicepath/model/device_path_node.h"
#include "dialect/meaning_check.h"

// --dialect: the reader of a path text.
enum class DialectChoice : uint8_t { Auto, Canonical, Efibootmgr, Legacy, Shell };

// "auto", "canonical", "efibootmgr", "legacy" or "shell".
const char* DialectChoiceName(DialectChoice Choice);

// Room for the longest refusal message, its 0 included.
constexpr uint32_t PathReadingMessageSize = 192;

struct PathTextReading {
  EFI_DEVICE_PATH_PROTOCOL* Path; // pool; absent when refused
  uint64_t PathSize;
  DialectChoice Reader; // what read the text: Canonical or a dialect
  // What a canonical reading lost of the text, offsets into it; a dialect reading keeps every
  // parameter, so none.
  ParameterLossList Losses;
  // When refused: the character of the text the refusal stands at, and why (7-bit text).
  uint64_t FaultOffset;
  char Message[PathReadingMessageSize];
};

// The Length characters at Text read by the canonical reader alone, as TextToDevicePath reads
// them, a leading byte-order mark and white space (space, tab, line breaks, vertical tab, form
// feed) around the text ignored. Refused at a 0 character, past MaxTextLength characters, at the
// end of the text where a node's ")" is missing, or where the library stops. Out starts all zero
// and is released with ReleasePathTextReading. EFI_SUCCESS, EFI_INVALID_PARAMETER (refused, with
// the message) or EFI_OUT_OF_RESOURCES (the pool refused a block: no reader answered, and no
// other stood in; the message is the library's when it gave one, else empty).
EFI_STATUS ReadCanonicalPathText(const char16_t* Text, uint64_t Length, PathTextReading* Out);

// The text read in Choice. A dialect's reading is refused where its canonical text loses a
// parameter. Auto reads it as canonical text when the canonical reader accepts it and nothing of
// its meaning is lost, and otherwise in each dialect: the one that reads it, or a refusal when
// two read it to different paths; when none does and the canonical reading lost a parameter, the
// canonical reading with its losses; when none reads it at all, the fault of the reading that got
// furthest (the canonical one where it got as far as any dialect), naming its dialect. Canonical
// also gives its losses.
EFI_STATUS ReadPathTextAs(const char16_t* Text, uint64_t Length, DialectChoice Choice,
                          PathTextReading* Out);

void ReleasePathTextReading(PathTextReading* Reading);
