// The engine's working state for one item (one format character or one directive) and the output
// it goes to, shared by the walk, the number conversion and the record texts.
#pragma once

#include <stdint.h>

#include "base/uefi/efi_types.h"

// The 8-bit scratch text on the engine's stack: the digits of a number, or a GUID, time or status
// text. The longest is a GUID, 36 characters and its 0.
constexpr uint64_t ScratchLength = 38;

// Where produced characters go. In writing mode Position advances over the buffer and never
// passes End, the last slot, which only the terminating 0 takes. In counting mode only Count
// moves.
struct FormatOutput {
  uint8_t* Position;
  uint8_t* End;
  uint64_t Step; // bytes per output character, 1 or 2
  uint64_t Count;
  bool Counting;
};

// One item. Text is 8-bit unless FmtTextUcs2; with FmtDigitsReversed it is the scratch text,
// last digit first, and Count already holds the number's whole length (digits, commas, prefix).
struct FormatItem {
  uint64_t Flags;
  uint64_t Width;
  uint64_t Precision;
  const void* Text;
  uint64_t Count;
  uint64_t Digits;     // numbers: digits in the scratch text
  uint64_t GroupPhase; // numbers with grouping: where the first digit stands in its group
  bool Grouping;
  char Prefix;           // numbers: '+', ' ', '-' or 0 for none
  char16_t Character[2]; // the one-character text of "c" and of a plain character
};

// Turns Value, read for a "d", "u", "x", "X" or "p" directive, into the item's digits in Scratch
// (ScratchLength characters), with its prefix, count and final precision.
void ConvertNumber(FormatItem& Item, uint64_t Value, char* Scratch);

// The 8-bit text of a GUID, an EFI_TIME or a status, formatted into Scratch (ScratchLength
// characters) or taken from the constant texts. An absent Guid or Time gives "<null guid>" or
// "<null time>".
const char* GuidText(const EFI_GUID* Guid, char* Scratch);
const char* TimeText(const EFI_TIME* Time, char* Scratch);
const char* StatusText(EFI_STATUS Status, char* Scratch);
