// The format engine: the entry checks, the walk over the format, the reading of directives and
// the emitting of each item. The walk is built for each format width (1 or 2 bytes) and each
// kind of output (counting, 8-bit, UCS-2); items and numbers are shared by all of them.
#include "base/text_length.h"
#include "print/format.h"
#include "print/format_item.h"
#include "print/format_numbers.h"
#include "print/format_output.h"

namespace {

constexpr char NullStringText[] = "<null string>";
constexpr char LineBreakText[] = "\r\n";
constexpr char CarriageReturnText[] = "\r";
constexpr char EmptyText[] = "";

// The engine's own copy of the caller's argument list, passed by reference to the readers so
// that every directive takes the next argument, on the System V and on the Microsoft ABI alike.
struct ArgumentList {
  va_list List;
};

// A format character: 1 byte, or 2 bytes little-endian.
template <uint64_t Step>
uint16_t FormatCharAt(const uint8_t* Position) {
  if constexpr (Step == 2) {
    return static_cast<uint16_t>(Position[0] | Position[1] << 8);
  } else {
    return Position[0];
  }
}

// A character that is an item of exactly itself: no width, precision 1, one character out.
bool IsPlain(uint16_t Char) {
  return Char > '%' || (Char != 0 && Char != '%' && Char != '\n' && Char != '\r');
}

// ---- Items -----------------------------------------------------------------------------------

// Characters of a text item before its 0 character, at most Limit. UCS-2 texts are measured
// with the bounded length routine; 8-bit texts too when no precision bounds them.
uint64_t TextCount(const void* Text, bool Wide, uint64_t Limit) {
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
// the last one.
template <typename Output>
void PutDigits(Output& Out, const FormatItem& Item) {
  const char* Digits = static_cast<const char*>(Item.Text);
  uint64_t Index = Item.Digits;
  if (!Item.Grouping || Output::Counting) {
    Out.Digits(Digits, Item.Count - (Item.Prefix != 0 ? 1 : 0));
    return;
  }
  uint64_t Phase = Item.GroupPhase;
  for (; Index > 0; --Index) {
    Out.Put(static_cast<uint8_t>(Digits[Index - 1]));
    if (++Phase == 3) {
      Phase = 0;
      if (Index > 1) {
        Out.Put(',');
      }
    }
  }
}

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
    if (Wide) {
      Out.Text(static_cast<const char16_t*>(Item.Text), Item.Count);
    } else {
      Out.Text(static_cast<const char*>(Item.Text), Item.Count);
    }
  }
  if (Pads && LeftAlign) {
    Out.Fill(Item.Width - Precision, ' ');
  }
}

// A line feed or a carriage return at Position: carriage return and line feed when the two
// come in either order, else the carriage return alone. Returns the position after it.
template <uint64_t Step>
const uint8_t* ReadLineBreak(const uint8_t* Position, FormatItem& Item) {
  const uint16_t Char = FormatCharAt<Step>(Position);
  const uint16_t Next = FormatCharAt<Step>(Position + Step);
  if (Char == '\n' || Next == '\n') {
    Item.Text = LineBreakText;
    Item.Length = 2;
    return Position + ((Char == '\n' && Next != '\r') ? Step : 2 * Step);
  }
  Item.Text = CarriageReturnText;
  Item.Length = 1;
  return Position + Step;
}

void StringItem(FormatItem& Item, const void* Text, bool Wide) {
  if (Text == nullptr) {
    Item.Text = NullStringText;
    Item.Length = sizeof NullStringText - 1;
  } else {
    Item.Text = Text;
    Item.Flags |= Wide ? FmtTextUcs2 : 0;
  }
  if ((Item.Flags & FmtPrecisionGiven) == 0) {
    Item.Precision = 0;
  }
}

void CharacterItem(FormatItem& Item, uint16_t Char) {
  Item.Character[0] = Char;
  Item.Character[1] = 0;
  Item.Text = Item.Character;
  Item.Length = Char != 0 ? 1 : 0;
  Item.Flags |= FmtTextUcs2;
}

void RecordItem(FormatItem& Item, RecordText Record) {
  Item.Text = Record.Text;
  Item.Length = Record.Length;
}

uint64_t NumberArgument(ArgumentList& Arguments, uint64_t Flags) {
  if ((Flags & FmtLong) != 0) {
    return va_arg(Arguments.List, uint64_t);
  }
  return static_cast<uint64_t>(static_cast<int64_t>(va_arg(Arguments.List, int)));
}

// The item of a type character other than a line break; takes its argument.
void ReadType(uint16_t Type, FormatItem& Item, ArgumentList& Arguments, char* Scratch) {
  uint64_t& Flags = Item.Flags;
  uint64_t Value;
  switch (Type) {
  case 'd':
    Value = NumberArgument(Arguments, Flags);
    break;
  case 'u':
    Flags = (Flags & ~FmtSignPlus) | FmtUnsigned;
    Value = NumberArgument(Arguments, Flags);
    break;
  case 'x':
    Flags |= FmtHex;
    Value = NumberArgument(Arguments, Flags);
    break;
  case 'X':
    Flags |= FmtZeroFill | FmtHex;
    Value = NumberArgument(Arguments, Flags);
    break;
  case 'p':
    Flags = (Flags & ~(FmtSignSpace | FmtSignPlus)) | FmtLong | FmtZeroFill | FmtHex;
    Value = reinterpret_cast<uintptr_t>(va_arg(Arguments.List, const void*));
    break;
  case 'a':
    StringItem(Item, va_arg(Arguments.List, const char*), false);
    return;
  case 's':
  case 'S':
    StringItem(Item, va_arg(Arguments.List, const char16_t*), true);
    return;
  case 'c':
    CharacterItem(Item, static_cast<uint16_t>(va_arg(Arguments.List, int)));
    return;
  case 'g':
    RecordItem(Item, GuidText(va_arg(Arguments.List, const EFI_GUID*), Scratch));
    return;
  case 't':
    RecordItem(Item, TimeText(va_arg(Arguments.List, const EFI_TIME*), Scratch));
    return;
  case 'r':
    RecordItem(Item, StatusText(va_arg(Arguments.List, EFI_STATUS), Scratch));
    return;
  default:
    CharacterItem(Item, Type);
    return;
  }
  ConvertNumber(Item, Value, Scratch);
}

// Reads the directive whose characters begin at Position, just after its "%", into Item, and
// returns the position after its type character. When the format ends inside the directive,
// the item is empty under the width read so far, and the result is the position of the 0.
template <uint64_t Step>
const uint8_t* ReadDirective(const uint8_t* Position, FormatItem& Item, ArgumentList& Arguments,
                             char* Scratch) {
  uint64_t& Flags = Item.Flags;
  for (;; Position += Step) {
    const uint16_t Char = FormatCharAt<Step>(Position);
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
        Digit = FormatCharAt<Step>(Position + Step);
        if (Digit >= '0' && Digit <= '9') {
          Position += Step;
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
      return Position + Step;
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

// Walks the format from Position until its 0 character or, in writing mode, until the output
// is full. Returns the position where the walk stopped.
template <uint64_t Step, typename Output>
const uint8_t* Walk(const uint8_t* Position, Output& Out, ArgumentList& Arguments,
                    uint64_t CallerFlags) {
  char Scratch[ScratchLength];
  for (;;) {
    Position = Out.template PlainRun<Step>(
        Position, [](const uint8_t* At) { return IsPlain(FormatCharAt<Step>(At)); });
    const uint16_t Char = FormatCharAt<Step>(Position);
    if (Char == 0 || Out.Full()) {
      return Position;
    }
    FormatItem Item;
    Item.Flags = CallerFlags;
    Item.Width = 0;
    Item.Precision = 1;
    Item.Length = UnknownLength;
    Item.Prefix = 0;
    Position = Char == '%' ? ReadDirective<Step>(Position + Step, Item, Arguments, Scratch)
                           : ReadLineBreak<Step>(Position, Item);
    EmitItem(Out, Item);
  }
}

template <typename Output>
const uint8_t* WalkFormat(const void* Format, uint64_t FormatStep, Output& Out,
                          ArgumentList& Arguments, uint64_t CallerFlags) {
  const uint8_t* Start = static_cast<const uint8_t*>(Format);
  return FormatStep == 2 ? Walk<2>(Start, Out, Arguments, CallerFlags)
                         : Walk<1>(Start, Out, Arguments, CallerFlags);
}

// The characters of Format before its 0 character, or MaxTextLength + 1 when there are more:
// the bounded measure of Ucs2LengthBounded and AsciiLengthBounded, four characters a round.
template <uint64_t Step>
uint64_t FormatLength(const uint8_t* Format) {
  constexpr uint64_t Bound = MaxTextLength + 1;
  static_assert(Bound % 4 == 1, "the rounds stop one character short of the bound");
  uint64_t Index = 0;
  for (; Index + 4 < Bound; Index += 4) {
    const uint8_t* Round = Format + Index * Step;
    if (FormatCharAt<Step>(Round) == 0) {
      return Index;
    }
    if (FormatCharAt<Step>(Round + Step) == 0) {
      return Index + 1;
    }
    if (FormatCharAt<Step>(Round + 2 * Step) == 0) {
      return Index + 2;
    }
    if (FormatCharAt<Step>(Round + 3 * Step) == 0) {
      return Index + 3;
    }
  }
  return FormatCharAt<Step>(Format + Index * Step) == 0 ? Index : Bound;
}

// Entry steps 1 to 5: the calls that are refused before anything is written. The format's
// length is checked here only for writing mode; counting mode writes nothing, so its walk
// measures the format as it goes (see FormatEngine).
bool Refused(const void* Buffer, uint64_t BufferSize, uint64_t Flags, const void* Format) {
  const bool Counting = (Flags & FmtCountOnly) != 0;
  if (!Counting && BufferSize != 0 && Buffer == nullptr) {
    return true;
  }
  if (Format == nullptr && (Counting || BufferSize != 0)) {
    return true;
  }
  if (BufferSize > MaxTextLength) {
    return true;
  }
  if (Counting) {
    return false;
  }
  // All that is refused is refused alike, so a size of 0 may go first: a writing call that
  // gets this far without a format has a size of 0.
  if (BufferSize == 0) {
    return true;
  }
  const uint8_t* Characters = static_cast<const uint8_t*>(Format);
  const uint64_t Length =
      (Flags & FmtFormatUcs2) != 0 ? FormatLength<2>(Characters) : FormatLength<1>(Characters);
  return Length > MaxTextLength;
}

} // namespace

uint64_t FormatEngine(void* Buffer, uint64_t BufferSize, uint64_t Flags, const void* Format,
                      va_list Arguments) {
  if (Refused(Buffer, BufferSize, Flags, Format)) {
    return 0;
  }
  const uint64_t CallerFlags = Flags & FmtCallerFlags;
  const uint64_t FormatStep = (Flags & FmtFormatUcs2) != 0 ? 2 : 1;
  ArgumentList List;
  va_copy(List.List, Arguments);
  uint64_t Result;
  if ((Flags & FmtCountOnly) != 0) {
    CountingOutput Out;
    const uint8_t* Stop = WalkFormat(Format, FormatStep, Out, List, CallerFlags);
    // The walk of a counting call ends at the format's 0 character: that is its length.
    const uint64_t Length =
        static_cast<uint64_t>(Stop - static_cast<const uint8_t*>(Format)) / FormatStep;
    Result = Length > MaxTextLength ? 0 : Out.Count;
  } else if ((Flags & FmtOutputUcs2) != 0) {
    WritingOutput<2> Out{static_cast<uint8_t*>(Buffer),
                         static_cast<uint8_t*>(Buffer) + (BufferSize - 1) * 2};
    WalkFormat(Format, FormatStep, Out, List, CallerFlags);
    Result = Out.Finish(Buffer);
  } else {
    WritingOutput<1> Out{static_cast<uint8_t*>(Buffer),
                         static_cast<uint8_t*>(Buffer) + (BufferSize - 1)};
    WalkFormat(Format, FormatStep, Out, List, CallerFlags);
    Result = Out.Finish(Buffer);
  }
  va_end(List.List);
  return Result;
}

uint64_t FormatScratch(char* Scratch, const char* Template, ...) {
  va_list Arguments;
  va_start(Arguments, Template);
  ArgumentList List;
  va_copy(List.List, Arguments);
  uint8_t* Start = reinterpret_cast<uint8_t*>(Scratch);
  WritingOutput<1> Out{Start, Start + (ScratchLength - 1)};
  Walk<1>(reinterpret_cast<const uint8_t*>(Template), Out, List, 0);
  va_end(List.List);
  va_end(Arguments);
  return Out.Finish(Scratch);
}
