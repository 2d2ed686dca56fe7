// Emitting one item: its fill before, its zeros or spaces, its characters and its fill after,
// into any kind of output (format_output.h). Used by the walk of format_engine.cpp.
#pragma once

#include <stdint.h>

#include "base/text_length.h"
#include "print/format_flags.h"
#include "print/format_item.h"

// Characters of a text item before its 0 character, at most Limit. UCS-2 texts are measured
// with the bounded length routine; 8-bit texts too when no precision bounds them.
inline uint64_t TextCount(const void* Text, bool Wide, uint64_t Limit) {
  if (Wide) {
    return Ucs2LengthBounded(static_cast<const char16_t*>(Text), Limit);
  }
  if (Limit > MaxTextLength) {
    return AsciiLengthBounded(static_cast<const char*>(Text));
  }
  const char* Narrow = static_cast<const char*>(Text);
  uint64_t Count = 0;
  while (Count < Limit && Narrow[Count] != 0) {
    ++Count;
  }
  return Count;
}

// A number's digits, most significant first, with a "," after each full group of three but
// the last one. Grouped digits are first made with their commas, last digit first as the
// scratch text is (20 digits and 6 commas at most), so that one bounded write takes either.
template <typename Output>
void PutDigits(Output& Out, const FormatItem& Item) {
  const char* Digits = static_cast<const char*>(Item.Text);
  char Grouped[32];
  if (Item.Grouping && !Out.Counts()) {
    uint64_t Length = 0;
    for (uint64_t Index = 0; Index < Item.Digits; ++Index) {
      if (Index != 0 && Index % 3 == 0) {
        Grouped[Length++] = ',';
      }
      Grouped[Length++] = Digits[Index];
    }
    Digits = Grouped;
  }
  Out.Digits(Digits, Item.Count - (Item.Prefix != 0 ? 1 : 0));
}

// Emits Item into Out. Taken into the walk, once per format width and kind of output, so that
// the output's position stays in registers across the item.
template <typename Output>
[[gnu::always_inline]] inline void EmitItem(Output& Out, FormatItem& Item) {
  const uint64_t Flags = Item.Flags;
  const bool Number = (Flags & FmtDigitsReversed) != 0;
  const bool Wide = (Flags & FmtTextUcs2) != 0;
  if (!Number) {
    uint64_t Limit = MaxTextLength + 1;
    if ((Flags & FmtPrecisionGiven) != 0 && Item.Precision < Limit) {
      Limit = Item.Precision;
    }
    Item.Count = Item.Length != UnknownLength ? (Item.Length < Limit ? Item.Length : Limit)
                                              : TextCount(Item.Text, Wide, Limit);
  }
  const uint64_t Precision = Item.Precision < Item.Count ? Item.Count : Item.Precision;
  const bool Pads = (Flags & FmtWidthGiven) != 0 && Item.Width > Precision;
  const bool LeftAlign = (Flags & FmtLeftAlign) != 0;
  if (Pads && !LeftAlign) {
    Out.Fill(Item.Width - Precision, ' ');
  }
  if (Number) {
    if (Item.Prefix != 0) {
      Out.Put(static_cast<uint8_t>(Item.Prefix));
    }
    Out.Fill(Precision - Item.Count, '0');
    PutDigits(Out, Item);
  } else {
    Out.Fill(Precision - Item.Count, ' ');
    if ((Flags & FmtGuidText) != 0) {
      Out.Guid(static_cast<const EFI_GUID*>(Item.Text), Item.Count);
    } else if (Wide) {
      Out.Text(static_cast<const char16_t*>(Item.Text), Item.Count);
    } else {
      Out.Text(static_cast<const char*>(Item.Text), Item.Count);
    }
  }
  if (Pads && LeftAlign) {
    Out.Fill(Item.Width - Precision, ' ');
  }
}
