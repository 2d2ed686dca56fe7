// Reading one directive, or one line break, of a format into an item, taking the arguments
// its directives ask for. Used by the walk of format_engine.cpp.
#pragma once

#include <stdarg.h>
#include <stdint.h>

#include "print/format_flags.h"
#include "print/format_item.h"

// The engine's own copy of the caller's argument list, passed by reference to the readers so
// that every directive takes the next argument, on the System V and on the Microsoft ABI alike.
struct ArgumentList {
  va_list List;
};

// Where a list is a record (one element of an array: System V x86-64, two 4-byte offsets and two
// addresses), the copy is made a field at a time. The caller's va_start has just stored the
// fields one by one, and a wider load of them, as va_copy makes, cannot take those stores'
// values in flight: that stall cost a lone "%g" about a fifth of its time. Each field passes
// through a register so that no compiler joins the loads again.
template <typename Record>
void CopyArguments(Record (&Copy)[1], const Record* Arguments) {
  static_assert(sizeof(Record) == 24, "two 4-byte offsets and two 8-byte addresses");
  const uint8_t* From = reinterpret_cast<const uint8_t*>(Arguments);
  uint8_t* To = reinterpret_cast<uint8_t*>(Copy);
  uint32_t GeneralOffset;
  uint32_t FloatingOffset;
  uint64_t Overflow;
  uint64_t Saved;
  __builtin_memcpy(&GeneralOffset, From, 4);
  __builtin_memcpy(&FloatingOffset, From + 4, 4);
  __builtin_memcpy(&Overflow, From + 8, 8);
  __builtin_memcpy(&Saved, From + 16, 8);
  asm("" : "+r"(GeneralOffset), "+r"(FloatingOffset), "+r"(Overflow), "+r"(Saved));
  __builtin_memcpy(To, &GeneralOffset, 4);
  __builtin_memcpy(To + 4, &FloatingOffset, 4);
  __builtin_memcpy(To + 8, &Overflow, 8);
  __builtin_memcpy(To + 16, &Saved, 8);
}

// Where a list is the address of the next argument (the Microsoft x64 ABI, wasm32), the copy is
// that address.
template <typename Target>
void CopyArguments(Target*& Copy, Target* Arguments) {
  Copy = Arguments;
}

// A format character: 1 byte, or 2 bytes little-endian.
template <uint64_t Step>
uint16_t FormatCharAt(const uint8_t* Position) {
  static_assert(Step == 1 || Step == 2, "a walk built for one width");
  if constexpr (Step == 2) {
    return static_cast<uint16_t>(Position[0] | Position[1] << 8);
  } else {
    return Position[0];
  }
}

// The bytes of one format character: the Step that a walk is built for (1 or 2), or, for the
// small walk built once for both widths (Step 0), 2 when the flag word has FmtFormatUcs2, else 1.
// The flag word is passed by reference: a walk built for one width never reads it.
template <uint64_t Step>
uint64_t FormatStepOf(const uint64_t& Flags) {
  if constexpr (Step == 0) {
    return (Flags & FmtFormatUcs2) != 0 ? 2 : 1;
  } else {
    return Step;
  }
}

// The format character at Position, of the width FormatStepOf gives.
template <uint64_t Step>
uint16_t FormatCharAt(const uint8_t* Position, const uint64_t& Flags) {
  if constexpr (Step == 0) {
    return FormatStepOf<0>(Flags) == 2 ? FormatCharAt<2>(Position) : FormatCharAt<1>(Position);
  } else {
    return FormatCharAt<Step>(Position);
  }
}

// The item of a type character other than a line break; takes its argument.
void ReadType(uint16_t Type, FormatItem& Item, ArgumentList& Arguments, char* Scratch);

// The texts of line breaks and of a format that ends inside a directive.
inline constexpr char LineBreakText[] = "\r\n";
inline constexpr char CarriageReturnText[] = "\r";
inline constexpr char EmptyText[] = "";

// A line feed or a carriage return at Position: carriage return and line feed when the two
// come in either order, else the carriage return alone. Returns the position after it.
template <uint64_t Step>
const uint8_t* ReadLineBreak(const uint8_t* Position, FormatItem& Item) {
  // Step itself where it is fixed, not read through the flag word: so both compilers build the
  // fast walks' line breaks as they did before the walk of both widths.
  uint64_t Bytes = Step;
  if constexpr (Step == 0) {
    Bytes = FormatStepOf<0>(Item.Flags);
  }
  const uint16_t Char = FormatCharAt<Step>(Position, Item.Flags);
  const uint16_t Next = FormatCharAt<Step>(Position + Bytes, Item.Flags);
  if (Char == '\n' || Next == '\n') {
    Item.Text = LineBreakText;
    Item.Length = 2;
    return Position + ((Char == '\n' && Next != '\r') ? Bytes : 2 * Bytes);
  }
  Item.Text = CarriageReturnText;
  Item.Length = 1;
  return Position + Bytes;
}

// Reads the directive whose characters begin at Position, just after its "%", into Item, and
// returns the position after its type character. When the format ends inside the directive,
// the item is empty under the width read so far, and the result is the position of the 0.
template <uint64_t Step>
const uint8_t* ReadDirective(const uint8_t* Position, FormatItem& Item, ArgumentList& Arguments,
                             char* Scratch) {
  uint64_t& Flags = Item.Flags;
  const uint64_t Bytes = FormatStepOf<Step>(Flags);
  for (;; Position += Bytes) {
    const uint16_t Char = FormatCharAt<Step>(Position, Flags);
    uint64_t Value = 0;
    switch (Char) {
    case '-':
      Flags |= FmtLeftAlign;
      continue;
    case '+':
      Flags |= FmtSignPlus;
      continue;
    case ' ':
      Flags |= FmtSignSpace;
      continue;
    case ',':
      Flags |= FmtGroupDigits;
      continue;
    case '.':
      Flags |= FmtPrecisionGiven;
      continue;
    case 'l':
    case 'L':
      Flags |= FmtLong;
      continue;
    case '*':
      Value = va_arg(Arguments.List, uint64_t);
      break;
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9':
      if (Char == '0' && (Flags & FmtPrecisionGiven) == 0) {
        Flags |= FmtZeroFill;
      }
      // The whole run is one number; it wraps at 64 bits.
      for (uint16_t Digit = Char; Digit >= '0' && Digit <= '9';) {
        Value = Value * 10 + (Digit - '0');
        Digit = FormatCharAt<Step>(Position + Bytes, Flags);
        if (Digit >= '0' && Digit <= '9') {
          Position += Bytes;
        }
      }
      break;
    case 0:
      Item.Precision = 0;
      Item.Text = EmptyText;
      Item.Length = 0;
      return Position;
    case '\n':
    case '\r':
      return ReadLineBreak<Step>(Position, Item);
    default:
      ReadType(Char, Item, Arguments, Scratch);
      return Position + Bytes;
    }
    // A width or precision, from digits or from "*"; a later one replaces an earlier one.
    if ((Flags & FmtPrecisionGiven) != 0) {
      Item.Precision = Value;
    } else {
      Item.Width = Value;
      Flags |= FmtWidthGiven;
    }
  }
}

// Built once for each format width in format_engine.cpp with the engine's fast walks, which
// call them.
extern template const uint8_t* ReadDirective<1>(const uint8_t*, FormatItem&, ArgumentList&, char*);
extern template const uint8_t* ReadDirective<2>(const uint8_t*, FormatItem&, ArgumentList&, char*);

// The directive reader of the walk of both widths (Step 0), in format_engine.cpp: where the
// engine is built for speed, the reader of the format's width that the fast walks have anyway;
// built for size, ReadDirective<0>, one reader for both widths.
const uint8_t* ReadEitherDirective(const uint8_t* Position, FormatItem& Item,
                                   ArgumentList& Arguments, char* Scratch);
