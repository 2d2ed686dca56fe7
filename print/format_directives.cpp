// The type characters of directives: which argument each takes and the item it makes.
#include "print/format_directives.h"
#include "print/format_guid.h"
#include "print/format_numbers.h"

namespace {

constexpr char NullStringText[] = "<null string>";

// Null text becomes the 13-character literal, which is 8-bit, so FmtTextUcs2 stays unset even for
// a wide directive. For other text, Length is not set here.
void StringItem(FormatItem& Item, const void* Text, bool Wide) {
  if (Text == nullptr) {
    Item.Text = NullStringText;
    Item.Length = sizeof NullStringText - 1;
  } else {
    Item.Text = Text;
    Item.Flags |= Wide ? FmtTextUcs2 : 0;
  }
  // Without a "." the item carries precision 0, whatever it held before; a precision that was
  // given is kept.
  if ((Item.Flags & FmtPrecisionGiven) == 0) {
    Item.Precision = 0;
  }
}

// Text points into Item itself, so a copied item would still refer to the original's Character
// array. Character 0 gives an empty item, not a 0 in the output.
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

// Without FmtLong an int is taken and sign-extended, even for unsigned and hex directives: -1
// arrives as 0xFFFFFFFFFFFFFFFF.
uint64_t NumberArgument(ArgumentList& Arguments, uint64_t Flags) {
  if ((Flags & FmtLong) != 0) {
    return va_arg(Arguments.List, uint64_t);
  }
  return static_cast<uint64_t>(static_cast<int64_t>(va_arg(Arguments.List, int)));
}

} // namespace

// Number cases set Value and break to reach ConvertNumber; the others fill Item and return. A new
// case that breaks must set Value first.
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
    // A pointer is fetched directly, not through NumberArgument, so FmtLong here only informs
    // ConvertNumber.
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
  case 'g': {
    const EFI_GUID* Guid = va_arg(Arguments.List, const EFI_GUID*);
    if (Guid == nullptr) {
      RecordItem(Item, GuidText(Guid, Scratch));
      return;
    }
    // Its length is known without its digits, which the output writes straight from the GUID:
    // counting mode needs no digits at all.
    Flags |= FmtGuidText;
    // Item keeps the caller's pointer, so the GUID must stay readable until the item is written.
    Item.Text = Guid;
    Item.Length = GuidTextLength;
    return;
  }
  case 't':
    RecordItem(Item, TimeText(va_arg(Arguments.List, const EFI_TIME*), Scratch));
    return;
  case 'r':
    RecordItem(Item, StatusText(va_arg(Arguments.List, EFI_STATUS), Scratch));
    return;
  default:
    // An unknown type character prints itself and takes no argument, which is how "%%" yields "%".
    CharacterItem(Item, Type);
    return;
  }
  ConvertNumber(Item, Value, Scratch);
}
