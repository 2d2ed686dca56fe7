// Numbers of the "d", "u", "x", "X" and "p" directives: sign prefix, base, digits, grouping and
// the precision that zero filling needs. Inline: the engine's one caller takes it into its walk.
#pragma once

#include "print/format_flags.h"
#include "print/format_item.h"

namespace format_numbers {

// The only digit table: hexadecimal digits above 9 are upper case for "x" as well as for "X".
inline constexpr char DigitTable[] = "0123456789ABCDEF";
static_assert(sizeof(DigitTable) == 17, "sixteen digits and the 0");

inline constexpr uint64_t Low32Bits = 0xFFFFFFFF;

inline bool IsNegative(uint64_t Value) {
  return (Value >> 63) != 0;
}

// Digits of Value, last digit first; at least one.
inline uint64_t HexDigits(uint64_t Value, char* Scratch) {
  uint64_t Count = 0;
  do {
    Scratch[Count++] = DigitTable[Value & 0xF];
    Value >>= 4;
  } while (Value != 0);
  return Count;
}

inline uint64_t DecimalDigits(uint64_t Value, char* Scratch) {
  uint64_t Count = 0;
  do {
    Scratch[Count++] = DigitTable[Value % 10];
    Value /= 10;
  } while (Value != 0);
  return Count;
}

// The digit counts alone, for counting mode.
inline uint64_t HexDigitCount(uint64_t Value) {
  return Value == 0 ? 1 : static_cast<uint64_t>(67 - __builtin_clzll(Value)) / 4;
}

inline uint64_t DecimalDigitCount(uint64_t Value) {
  uint64_t Count = 1;
  // 10^19 is the largest power of ten in 64 bits.
  for (uint64_t Bound = 10; Count < 20 && Value >= Bound; Bound *= 10) {
    ++Count;
  }
  return Count;
}

} // namespace format_numbers

// Turns Value, read for a "d", "u", "x", "X" or "p" directive, into the item's digits in Scratch
// (ScratchLength characters), with its prefix, count and final precision.
inline void ConvertNumber(FormatItem& Item, uint64_t Value, char* Scratch) {
  uint64_t& Flags = Item.Flags;
  // Counting mode reads only the count, so its digits are not made; built for size, they are
  // made all the same, and one way of finding the count serves both modes.
#if defined(__OPTIMIZE_SIZE__)
  const bool Counting = false;
#else
  const bool Counting = (Flags & FmtCountOnly) != 0;
#endif
  Item.Prefix = (Flags & FmtSignPlus) != 0 ? '+' : (Flags & FmtSignSpace) != 0 ? ' ' : 0;
  Item.Grouping = false;
  if ((Flags & FmtHex) != 0) {
    // "x" of a negative 32-bit value prints its 32-bit unsigned form; a "+" still shows.
    if ((Flags & FmtLong) == 0 && format_numbers::IsNegative(Value)) {
      Value &= format_numbers::Low32Bits;
    }
    Item.Digits =
        Counting ? format_numbers::HexDigitCount(Value) : format_numbers::HexDigits(Value, Scratch);
  } else {
    if ((Flags & FmtGroupDigits) != 0) {
      Item.Grouping = true;
      Flags &= ~FmtZeroFill;
      Item.Precision = 1;
    }
    if (format_numbers::IsNegative(Value) && (Flags & FmtUnsigned) == 0) {
      Item.Prefix = '-';
      Value = 0 - Value;
    } else if ((Flags & FmtUnsigned) != 0 && (Flags & FmtLong) == 0) {
      Value &= format_numbers::Low32Bits;
    }
    Item.Digits = Counting ? format_numbers::DecimalDigitCount(Value)
                           : format_numbers::DecimalDigits(Value, Scratch);
  }
  if (Value == 0 && Item.Precision == 0) {
    Item.Digits = 0;
  }
  const uint64_t Digits = Item.Digits;
  Item.Count = Digits;
  if (Item.Grouping && Digits != 0) {
    Item.Count += (Digits - 1) / 3;
  }
  if (Item.Prefix != 0) {
    ++Item.Count;
    ++Item.Precision;
  }
  Flags |= FmtDigitsReversed;
  Item.Text = Scratch;
  const uint64_t FillsWidth = FmtZeroFill | FmtWidthGiven;
  if ((Flags & (FillsWidth | FmtLeftAlign | FmtPrecisionGiven)) == FillsWidth) {
    Item.Precision = Item.Width;
  }
}
