// ACPI identifier parameters as numbers or EISA texts.
#include "devicepath/fromtext/acpi_id_text.h"

#include "devicepath/fromtext/parameter_scan.h"
#include "devicepath/fromtext/parse_support.h"

namespace {

constexpr unsigned EisaLetters = 3;
constexpr unsigned EisaDigits = 4;

bool IsDecimalDigit(char16_t Char) {
  return Char >= u'0' && Char <= u'9';
}

bool IsHexDigit(char16_t Char) {
  return IsDecimalDigit(Char) || (Char >= u'A' && Char <= u'F') || (Char >= u'a' && Char <= u'f');
}

bool IsEisaLetter(char16_t Char) {
  return (Char >= 0x40 && Char <= 0x5F) || (Char >= u'a' && Char <= u'z');
}

// The second character is read only after a "0", so an empty text is not read past its terminator.
bool HasHexPrefix(const char16_t* Text) {
  return Text[0] == u'0' && (Text[1] == u'x' || Text[1] == u'X');
}

// An empty text is not a number here, so AcpiIdTextToValue hands it to EisaIdTextToValue.
bool IsDecimalText(const char16_t* Text) {
  if (*Text == 0) {
    return false;
  }
  for (; *Text != 0; ++Text) {
    if (!IsDecimalDigit(*Text)) {
      return false;
    }
  }
  return true;
}

// Digits of Base only, at least one, with a value below 2^32.
bool IsNumberWithin32Bits(const char16_t* Digits, unsigned Base) {
  if (*Digits == 0) {
    return false;
  }
  // 64 bits hold each step, as Value is below 2^32 before it; testing after every digit keeps a
  // long text from wrapping. "4294967296" fails at its last digit.
  uint64_t Value = 0;
  for (; *Digits != 0; ++Digits) {
    char16_t Char = *Digits;
    if (Base == 16 ? !IsHexDigit(Char) : !IsDecimalDigit(Char)) {
      return false;
    }
    // Setting 0x20 turns "C" into "c", which gives 12.
    unsigned Digit = IsDecimalDigit(Char) ? Char - u'0' : (Char | 0x20) - u'a' + 10;
    Value = Value * Base + Digit;
    if (Value > 0xFFFFFFFF) {
      return false;
    }
  }
  return true;
}

// A short text stops at its terminator, which is neither a letter nor a digit. "PNP0A03" passes;
// "PNP0A031" fails the final test.
bool IsEisaText(const char16_t* Text) {
  for (unsigned Index = 0; Index < EisaLetters; ++Index) {
    if (!IsEisaLetter(Text[Index])) {
      return false;
    }
  }
  for (unsigned Index = EisaLetters; Index < EisaLetters + EisaDigits; ++Index) {
    if (!IsHexDigit(Text[Index])) {
      return false;
    }
  }
  return Text[EisaLetters + EisaDigits] == 0;
}

} // namespace

uint32_t AcpiIdTextToValue(const char16_t* Text) {
  if (HasHexPrefix(Text) || IsDecimalText(Text)) {
    return static_cast<uint32_t>(TextToNumber(Text));
  }
  return EisaIdTextToValue(Text);
}

// The prefix decides first, as in AcpiIdTextToValue, so "0x" alone is refused without an EISA
// attempt.
bool IsAcpiIdText(const char16_t* Text) {
  if (HasHexPrefix(Text)) {
    return IsNumberWithin32Bits(Text + 2, 16);
  }
  return IsNumberWithin32Bits(Text, 10) || IsEisaText(Text);
}
