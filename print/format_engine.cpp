// The format engine: the entry checks, the walk over the format, the reading of directives and
// the emitting of each item, in 8-bit or UCS-2 on both sides.
#include "base/text_length.h"
#include "print/format.h"
#include "print/format_item.h"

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

uint16_t FormatCharAt(const uint8_t* Position, uint64_t Step) {
  return Step == 2 ? static_cast<uint16_t>(Position[0] | Position[1] << 8) : Position[0];
}

bool IsDecimalDigit(uint16_t Char) {
  return Char >= '0' && Char <= '9';
}

// ---- Output -------------------------------------------------------------------------------

uint64_t Room(const FormatOutput& Out) {
  return static_cast<uint64_t>(Out.End - Out.Position) / Out.Step;
}

void PutChar(FormatOutput& Out, uint16_t Char) {
  if (Out.Counting) {
    ++Out.Count;
    return;
  }
  if (Out.Position >= Out.End) {
    return;
  }
  Out.Position[0] = static_cast<uint8_t>(Char);
  if (Out.Step == 2) {
    Out.Position[1] = static_cast<uint8_t>(Char >> 8);
  }
  Out.Position += Out.Step;
}

void PutFill(FormatOutput& Out, uint64_t Count, uint16_t Char) {
  if (Out.Counting) {
    Out.Count += Count;
    return;
  }
  const uint64_t Fits = Room(Out);
  Count = Count < Fits ? Count : Fits; // at most MaxTextLength, so the signed count holds it
  Out.Position = FillRepeated(Out.Position, Out.End, static_cast<int64_t>(Count), Char, Out.Step);
}

// Count characters of Text, 8-bit or UCS-2, in the output width.
void PutText(FormatOutput& Out, const void* Text, bool Wide, uint64_t Count) {
  if (Out.Counting) {
    Out.Count += Count;
    return;
  }
  const uint64_t Fits = Room(Out);
  Count = Count < Fits ? Count : Fits;
  uint8_t* To = Out.Position;
  const char* Narrow = static_cast<const char*>(Text);
  const char16_t* Ucs2 = static_cast<const char16_t*>(Text);
  if (Out.Step == 1) {
    for (uint64_t Index = 0; Index < Count; ++Index) {
      To[Index] = static_cast<uint8_t>(Wide ? Ucs2[Index] : Narrow[Index]);
    }
  } else {
    for (uint64_t Index = 0; Index < Count; ++Index) {
      const uint16_t Char = Wide ? Ucs2[Index] : static_cast<uint8_t>(Narrow[Index]);
      To[2 * Index] = static_cast<uint8_t>(Char);
      To[2 * Index + 1] = static_cast<uint8_t>(Char >> 8);
    }
  }
  Out.Position += Count * Out.Step;
}

// A number's digits, most significant first, with a "," after each full group of three but the
// last one.
void PutDigits(FormatOutput& Out, const FormatItem& Item) {
  const char* Digits = static_cast<const char*>(Item.Text);
  uint64_t Phase = Item.GroupPhase;
  for (uint64_t Index = Item.Digits; Index > 0; --Index) {
    PutChar(Out, static_cast<uint8_t>(Digits[Index - 1]));
    if (Item.Grouping && ++Phase == 3) {
      Phase = 0;
      if (Index > 1) {
        PutChar(Out, ',');
      }
    }
  }
}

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

void EmitItem(FormatOutput& Out, FormatItem& Item) {
  const uint64_t Flags = Item.Flags;
  const bool Number = (Flags & FmtDigitsReversed) != 0;
  if (!Number) {
    uint64_t Limit = MaxTextLength + 1;
    if ((Flags & FmtPrecisionGiven) != 0 && Item.Precision < Limit) {
      Limit = Item.Precision;
    }
    Item.Count = TextCount(Item.Text, (Flags & FmtTextUcs2) != 0, Limit);
  }
  if (Item.Precision < Item.Count) {
    Item.Precision = Item.Count;
  }
  const bool Pads = (Flags & FmtWidthGiven) != 0 && Item.Width > Item.Precision;
  const bool LeftAlign = (Flags & FmtLeftAlign) != 0;
  if (Pads && !LeftAlign) {
    PutFill(Out, Item.Width - Item.Precision, ' ');
  }
  if (Number) {
    if (Item.Prefix != 0) {
      PutChar(Out, static_cast<uint8_t>(Item.Prefix));
    }
    PutFill(Out, Item.Precision - Item.Count, '0');
    PutDigits(Out, Item);
  } else {
    PutFill(Out, Item.Precision - Item.Count, ' ');
    PutText(Out, Item.Text, (Flags & FmtTextUcs2) != 0, Item.Count);
  }
  if (Pads && LeftAlign) {
    PutFill(Out, Item.Width - Item.Precision, ' ');
  }
}

// ---- Items ---------------------------------------------------------------------------------

// A line feed, or a carriage return, at Position: carriage return and line feed when the two
// come in either order, else the carriage return alone. Returns the position after it.
const uint8_t* ReadLineBreak(const uint8_t* Position, uint64_t Step, FormatItem& Item) {
  const uint16_t Char = FormatCharAt(Position, Step);
  const uint16_t Next = FormatCharAt(Position + Step, Step);
  if (Char == '\n' || Next == '\n') {
    Item.Text = LineBreakText;
    return Position + ((Char == '\n' && Next != '\r') ? Step : 2 * Step);
  }
  Item.Text = CarriageReturnText;
  return Position + Step;
}

void StringItem(FormatItem& Item, const void* Text, bool Wide) {
  if (Text == nullptr) {
    Item.Text = NullStringText;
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
  Item.Flags |= FmtTextUcs2;
}

uint64_t NumberArgument(ArgumentList& Arguments, uint64_t Flags) {
  if ((Flags & FmtLong) != 0) {
    return va_arg(Arguments.List, uint64_t);
  }
  return static_cast<uint64_t>(static_cast<int64_t>(va_arg(Arguments.List, int)));
}

// The item of the type character at Position. Returns the position after it.
const uint8_t* ReadType(const uint8_t* Position, uint64_t Step, FormatItem& Item,
                        ArgumentList& Arguments, char* Scratch) {
  uint64_t& Flags = Item.Flags;
  const uint16_t Type = FormatCharAt(Position, Step);
  switch (Type) {
  case 'u':
    Flags = (Flags & ~FmtSignPlus) | FmtUnsigned;
    ConvertNumber(Item, NumberArgument(Arguments, Flags), Scratch);
    break;
  case 'x':
    Flags |= FmtHex;
    ConvertNumber(Item, NumberArgument(Arguments, Flags), Scratch);
    break;
  case 'X':
    Flags |= FmtZeroFill | FmtHex;
    ConvertNumber(Item, NumberArgument(Arguments, Flags), Scratch);
    break;
  case 'd':
    ConvertNumber(Item, NumberArgument(Arguments, Flags), Scratch);
    break;
  case 'p':
    Flags = (Flags & ~(FmtSignSpace | FmtSignPlus)) | FmtLong | FmtZeroFill | FmtHex;
    ConvertNumber(Item, reinterpret_cast<uintptr_t>(va_arg(Arguments.List, const void*)), Scratch);
    break;
  case 'a':
    StringItem(Item, va_arg(Arguments.List, const char*), false);
    break;
  case 's':
  case 'S':
    StringItem(Item, va_arg(Arguments.List, const char16_t*), true);
    break;
  case 'c':
    CharacterItem(Item, static_cast<uint16_t>(va_arg(Arguments.List, int)));
    break;
  case 'g':
    Item.Text = GuidText(va_arg(Arguments.List, const EFI_GUID*), Scratch);
    break;
  case 't':
    Item.Text = TimeText(va_arg(Arguments.List, const EFI_TIME*), Scratch);
    break;
  case 'r':
    Item.Text = StatusText(va_arg(Arguments.List, EFI_STATUS), Scratch);
    break;
  case '\n':
  case '\r':
    return ReadLineBreak(Position, Step, Item);
  default:
    CharacterItem(Item, Type);
    break;
  }
  return Position + Step;
}

// Reads the directive whose characters begin at Position, just after its "%", into Item.
// Returns the position after its type character, or nullptr when the format ends inside it;
// the item is then empty, under the width read so far.
const uint8_t* ReadDirective(const uint8_t* Position, uint64_t Step, FormatItem& Item,
                             ArgumentList& Arguments, char* Scratch) {
  uint64_t& Flags = Item.Flags;
  for (;;) {
    const uint16_t Char = FormatCharAt(Position, Step);
    uint64_t Value = 0;
    switch (Char) {
    case '-':
      Flags |= FmtLeftAlign;
      break;
    case '+':
      Flags |= FmtSignPlus;
      break;
    case ' ':
      Flags |= FmtSignSpace;
      break;
    case ',':
      Flags |= FmtGroupDigits;
      break;
    case '.':
      Flags |= FmtPrecisionGiven;
      break;
    case 'l':
    case 'L':
      Flags |= FmtLong;
      break;
    case '*':
      Value = va_arg(Arguments.List, uint64_t);
      if ((Flags & FmtPrecisionGiven) != 0) {
        Item.Precision = Value;
      } else {
        Item.Width = Value;
        Flags |= FmtWidthGiven;
      }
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
      for (uint16_t Digit = Char; IsDecimalDigit(Digit); Digit = FormatCharAt(Position, Step)) {
        Value = Value * 10 + (Digit - '0');
        Position += Step;
      }
      if ((Flags & FmtPrecisionGiven) != 0) {
        Item.Precision = Value;
      } else {
        Item.Width = Value;
        Flags |= FmtWidthGiven;
      }
      continue;
    case 0:
      Item.Precision = 0;
      Item.Text = EmptyText;
      return nullptr;
    default:
      return ReadType(Position, Step, Item, Arguments, Scratch);
    }
    Position += Step;
  }
}

// Entry steps 1 to 5: the calls that are refused before anything is written.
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
  const uint64_t FormatLength =
      (Flags & FmtFormatUcs2) != 0
          ? Ucs2LengthBounded(static_cast<const char16_t*>(Format), MaxTextLength + 1)
          : AsciiLengthBounded(static_cast<const char*>(Format));
  if (FormatLength > MaxTextLength) {
    return true;
  }
  return !Counting && BufferSize == 0;
}

} // namespace

uint64_t FormatEngine(void* Buffer, uint64_t BufferSize, uint64_t Flags, const void* Format,
                      va_list Arguments) {
  if (Refused(Buffer, BufferSize, Flags, Format)) {
    return 0;
  }
  const uint64_t CallerFlags = Flags & FmtCallerFlags;
  const uint64_t Step = (Flags & FmtFormatUcs2) != 0 ? 2 : 1;
  FormatOutput Out = {};
  Out.Step = (Flags & FmtOutputUcs2) != 0 ? 2 : 1;
  Out.Counting = (Flags & FmtCountOnly) != 0;
  if (!Out.Counting) {
    Out.Position = static_cast<uint8_t*>(Buffer);
    Out.End = Out.Position + (BufferSize - 1) * Out.Step;
  }
  ArgumentList List;
  va_copy(List.List, Arguments);
  char Scratch[ScratchLength];
  const uint8_t* Position = static_cast<const uint8_t*>(Format);
  for (;;) {
    const uint16_t Char = FormatCharAt(Position, Step);
    if (Char == 0 || (!Out.Counting && Out.Position >= Out.End)) {
      break;
    }
    if (Char != '%' && Char != '\n' && Char != '\r') {
      // A plain character is an item of exactly itself: no width, precision 1.
      PutChar(Out, Char);
      Position += Step;
      continue;
    }
    FormatItem Item = {};
    Item.Flags = CallerFlags;
    Item.Precision = 1;
    Position = Char == '%' ? ReadDirective(Position + Step, Step, Item, List, Scratch)
                           : ReadLineBreak(Position, Step, Item);
    EmitItem(Out, Item);
    if (Position == nullptr) {
      break;
    }
  }
  va_end(List.List);
  if (Out.Counting) {
    return Out.Count;
  }
  Out.Position[0] = 0;
  if (Out.Step == 2) {
    Out.Position[1] = 0;
  }
  return static_cast<uint64_t>(Out.Position - static_cast<uint8_t*>(Buffer)) / Out.Step;
}
