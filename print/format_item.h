// The engine's working state for one item (one format character or one directive), shared by
// the walk, the number conversion and the record texts.
#pragma once

#include <stdint.h>

#include "base/uefi/efi_types.h"

// The 8-bit scratch text on the engine's stack: the digits of a number, or a GUID, time or status
// text. The longest is a GUID, 36 characters and its 0.
constexpr uint64_t ScratchLength = 38;

// FormatItem::Length of a text that has to be measured.
constexpr uint64_t UnknownLength = UINT64_MAX;

// One item. Text is 8-bit unless FmtTextUcs2; with FmtDigitsReversed it is the scratch text,
// last digit first, and Count already holds the number's whole length (digits, commas, prefix);
// with FmtGuidText it is the EFI_GUID whose text the output writes.
struct FormatItem {
  uint64_t Flags;
  uint64_t Width;
  uint64_t Precision;
  const void* Text;
  uint64_t Length; // characters before Text's 0, when the engine knows it, else UnknownLength
  uint64_t Count;
  uint64_t Digits; // numbers: digits in the scratch text
  bool Grouping;
  char Prefix;           // numbers: '+', ' ', '-' or 0 for none
  char16_t Character[2]; // the one-character text of "c" and of a plain character
};

// An 8-bit text and its length in characters.
struct RecordText {
  const char* Text;
  uint64_t Length;
};

// The text of a GUID, an EFI_TIME or a status, formatted into Scratch (ScratchLength
// characters) or taken from the constant texts. An absent Guid or Time gives "<null guid>" or
// "<null time>".
RecordText GuidText(const EFI_GUID* Guid, char* Scratch);
RecordText TimeText(const EFI_TIME* Time, char* Scratch);
RecordText StatusText(EFI_STATUS Status, char* Scratch);

// Formats one of the engine's own 8-bit templates with 8-bit output into Scratch
// (ScratchLength characters), as FormatToBuffer with the flag word 0 would, and returns the
// characters written. The checks of a caller's call are left out: the templates are constant
// and short, and Scratch is always there.
uint64_t FormatScratch(char* Scratch, const char* Template, ...);
