// The spelling rules of the meaning check: numbers, groups of digits, quotes and IPv6 addresses.
#include "dialect/text_spelling.h"

#include "base/char_class.h"

namespace {

bool IsLetter(char16_t Char) {
  return (Char >= u'A' && Char <= u'Z') || (Char >= u'a' && Char <= u'z');
}

char16_t Lower(char16_t Char) {
  return Char >= u'A' && Char <= u'Z' ? static_cast<char16_t>(Char - u'A' + u'a') : Char;
}

bool IsAlphanumeric(char16_t Char) {
  return IsDecimalDigit(Char) || IsLetter(Char);
}

bool IsWordCharacter(char16_t Char) {
  return IsLetter(Char) || IsDecimalDigit(Char) || Char == u'_' || Char == u'-' || Char == u'.';
}

bool IsGroupSeparator(char16_t Char) {
  return Char == u'-' || Char == u'.' || Char == u':';
}

TextPiece From(TextPiece Text, uint64_t Start) {
  return {Text.Text + Start, Text.Length - Start};
}

TextPiece Prefix(TextPiece Text, uint64_t Length) {
  return {Text.Text, Length};
}

bool AllOf(TextPiece Text, bool (*Test)(char16_t)) {
  for (uint64_t Index = 0; Index < Text.Length; ++Index) {
    if (!Test(Text.Text[Index])) {
      return false;
    }
  }
  return true;
}

bool EqualIgnoringCase(TextPiece Left, TextPiece Right) {
  if (Left.Length != Right.Length) {
    return false;
  }
  for (uint64_t Index = 0; Index < Left.Length; ++Index) {
    if (Lower(Left.Text[Index]) != Lower(Right.Text[Index])) {
      return false;
    }
  }
  return true;
}

// Digits in Base, all of them; nothing past 64 bits.
bool DigitsValue(TextPiece Digits, unsigned Base, uint64_t* Value) {
  if (Digits.Length == 0) {
    return false;
  }
  uint64_t Number = 0;
  for (uint64_t Index = 0; Index < Digits.Length; ++Index) {
    char16_t Char = Digits.Text[Index];
    if (Base == 10 ? !IsDecimalDigit(Char) : !IsHexDigit(Char)) {
      return false;
    }
    uint64_t Digit = HexValueOf(Char);
    if (Number > (UINT64_MAX - Digit) / Base) {
      return false;
    }
    Number = Number * Base + Digit;
  }
  *Value = Number;
  return true;
}

TextPiece Trimmed(TextPiece Text) {
  while (Text.Length != 0 && Text.Text[0] == u' ') {
    Text = From(Text, 1);
  }
  while (Text.Length != 0 && Text.Text[Text.Length - 1] == u' ') {
    --Text.Length;
  }
  return Text;
}

TextPiece WithoutLeadingZeros(TextPiece Text) {
  while (Text.Length > 1 && Text.Text[0] == u'0') {
    Text = From(Text, 1);
  }
  return Text;
}

TextPiece WithoutQuotes(TextPiece Text) {
  if (Text.Length >= 2 && Text.Text[0] == u'"' && Text.Text[Text.Length - 1] == u'"') {
    return {Text.Text + 1, Text.Length - 2};
  }
  return Text;
}

// One group of digits or letters of the written text against the canonical one: equal but for
// case and leading zeros, and a written "0x" before hexadecimal digits.
bool SameGroup(TextPiece Written, TextPiece Canonical) {
  if (Written.Length == 0 || Canonical.Length == 0) {
    return false;
  }
  if (Written.Length > 2 && Written.Text[0] == u'0' && Lower(Written.Text[1]) == u'x' &&
      AllOf(From(Written, 2), IsHexDigit) && AllOf(Canonical, IsHexDigit)) {
    Written = From(Written, 2);
  }
  return AllOf(Written, IsAlphanumeric) && AllOf(Canonical, IsAlphanumeric) &&
         EqualIgnoringCase(WithoutLeadingZeros(Written), WithoutLeadingZeros(Canonical));
}

uint64_t GroupEnd(TextPiece Text) {
  uint64_t End = 0;
  while (End < Text.Length && !IsGroupSeparator(Text.Text[End])) {
    ++End;
  }
  return End;
}

// The same groups in the same order, joined by the same separators.
bool SameGroups(TextPiece Written, TextPiece Canonical) {
  for (;;) {
    uint64_t WrittenEnd = GroupEnd(Written);
    uint64_t CanonicalEnd = GroupEnd(Canonical);
    if (!SameGroup(Prefix(Written, WrittenEnd), Prefix(Canonical, CanonicalEnd))) {
      return false;
    }
    bool WrittenEnds = WrittenEnd == Written.Length;
    bool CanonicalEnds = CanonicalEnd == Canonical.Length;
    if (WrittenEnds || CanonicalEnds) {
      return WrittenEnds && CanonicalEnds;
    }
    if (Written.Text[WrittenEnd] != Canonical.Text[CanonicalEnd]) {
      return false;
    }
    Written = From(Written, WrittenEnd + 1);
    Canonical = From(Canonical, CanonicalEnd + 1);
  }
}

// Four decimal numbers joined by ".", each at most 255 and without a leading zero.
bool ReadIpv4Tail(TextPiece Text, uint8_t Address[4]) {
  unsigned Octets = 0;
  bool SawDigit = false;
  unsigned Value = 0;
  for (uint64_t Index = 0; Index < Text.Length; ++Index) {
    char16_t Char = Text.Text[Index];
    if (IsDecimalDigit(Char)) {
      if (SawDigit && Value == 0) {
        return false;
      }
      Value = Value * 10 + (Char - u'0');
      if (Value > 255) {
        return false;
      }
      if (!SawDigit) {
        if (++Octets > 4) {
          return false;
        }
        SawDigit = true;
      }
      Address[Octets - 1] = static_cast<uint8_t>(Value);
    } else if (Char == u'.' && SawDigit) {
      if (Octets == 4) {
        return false;
      }
      SawDigit = false;
      Value = 0;
    } else {
      return false;
    }
  }
  return Octets == 4 && SawDigit;
}

} // namespace

bool ReadWrittenNumber(TextPiece Text, uint64_t* Value) {
  Text = Trimmed(Text);
  uint64_t Zeros = 0;
  while (Zeros < Text.Length && Text.Text[Zeros] == u'0') {
    ++Zeros;
  }
  if (Zeros < Text.Length && Lower(Text.Text[Zeros]) == u'x') {
    return DigitsValue(From(Text, Zeros + 1), 16, Value);
  }
  return DigitsValue(Text, 10, Value);
}

bool IsRenderedNumber(TextPiece Text) {
  if (Text.Length > 2 && Text.Text[0] == u'0' && Text.Text[1] == u'x') {
    return AllOf(From(Text, 2), IsHexDigit);
  }
  return Text.Length != 0 && AllOf(Text, IsDecimalDigit) &&
         (Text.Length == 1 || Text.Text[0] != u'0');
}

bool IsKeywordWord(TextPiece Text) {
  return Text.Length != 0 && IsLetter(Text.Text[0]) && AllOf(Text, IsWordCharacter);
}

bool ReadIpv6AddressText(TextPiece Text, uint8_t Address[16]) {
  uint8_t Bytes[16] = {};
  uint64_t Filled = 0;
  int64_t Gap = -1; // where "::" stands, in bytes
  uint64_t Index = 0;
  if (Text.Length != 0 && Text.Text[0] == u':') {
    if (Text.Length < 2 || Text.Text[1] != u':') {
      return false;
    }
    Index = 1;
  }
  uint64_t GroupStart = Index;
  bool SawDigit = false;
  unsigned Digits = 0;
  uint32_t Value = 0;
  bool Tail = false;
  for (; Index < Text.Length; ++Index) {
    char16_t Char = Text.Text[Index];
    if (IsHexDigit(Char)) {
      if (++Digits > 4) {
        return false;
      }
      Value = Value << 4 | HexValueOf(Char);
      SawDigit = true;
      continue;
    }
    if (Char == u':') {
      GroupStart = Index + 1;
      if (!SawDigit) {
        if (Gap >= 0) {
          return false;
        }
        Gap = static_cast<int64_t>(Filled);
        continue;
      }
      if (Index + 1 == Text.Length || Filled + 2 > 16) {
        return false;
      }
      Bytes[Filled++] = static_cast<uint8_t>(Value >> 8);
      Bytes[Filled++] = static_cast<uint8_t>(Value);
      SawDigit = false;
      Digits = 0;
      Value = 0;
      continue;
    }
    if (Char == u'.' && Filled + 4 <= 16 && ReadIpv4Tail(From(Text, GroupStart), Bytes + Filled)) {
      Filled += 4;
      SawDigit = false;
      Tail = true;
      break;
    }
    return false;
  }
  if (SawDigit && !Tail) {
    if (Filled + 2 > 16) {
      return false;
    }
    Bytes[Filled++] = static_cast<uint8_t>(Value >> 8);
    Bytes[Filled++] = static_cast<uint8_t>(Value);
  }
  if (Gap >= 0) {
    if (Filled == 16) {
      return false;
    }
    uint64_t Moved = Filled - static_cast<uint64_t>(Gap);
    for (uint64_t Step = 1; Step <= Moved; ++Step) {
      Bytes[16 - Step] = Bytes[Filled - Step];
      Bytes[Filled - Step] = 0;
    }
    Filled = 16;
  }
  if (Filled != 16) {
    return false;
  }
  for (unsigned Byte = 0; Byte < 16; ++Byte) {
    Address[Byte] = Bytes[Byte];
  }
  return true;
}

bool SameSpelling(TextPiece Written, TextPiece Canonical) {
  if (EqualIgnoringCase(Written, Canonical)) {
    return true;
  }
  TextPiece WrittenInside = WithoutQuotes(Written);
  TextPiece CanonicalInside = WithoutQuotes(Canonical);
  if (WrittenInside.Length != Written.Length || CanonicalInside.Length != Canonical.Length) {
    return SameSpelling(WrittenInside, CanonicalInside);
  }
  // A number the renderer printed is compared as a number, and only so.
  uint64_t Number = 0;
  if (IsRenderedNumber(Canonical) && ReadWrittenNumber(Written, &Number)) {
    uint64_t Was = 0;
    return ReadWrittenNumber(Canonical, &Was) && Number == Was;
  }
  if (SameGroups(Written, Canonical)) {
    return true;
  }
  // inet_pton's text: 7-bit characters, and a ":" somewhere.
  bool Colon = false;
  for (uint64_t Index = 0; Index < Written.Length; ++Index) {
    if (Written.Text[Index] == 0 || Written.Text[Index] > 0x7E) {
      return false;
    }
    Colon = Colon || Written.Text[Index] == u':';
  }
  uint8_t WrittenAddress[16];
  uint8_t CanonicalAddress[16];
  if (!Colon || !ReadIpv6AddressText(Written, WrittenAddress) ||
      !ReadIpv6AddressText(Canonical, CanonicalAddress)) {
    return false;
  }
  for (unsigned Byte = 0; Byte < 16; ++Byte) {
    if (WrittenAddress[Byte] != CanonicalAddress[Byte]) {
      return false;
    }
  }
  return true;
}
