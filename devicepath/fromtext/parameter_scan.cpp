#include "devicepath/fromtext/parameter_scan.h"

#include "base/number_text.h"

char16_t* NextPiece(char16_t** Cursor, char16_t Separator) {
  char16_t* Start = *Cursor;
  char16_t* Scan = Start;
  while (*Scan != 0 && *Scan != Separator) {
    ++Scan;
  }
  if (*Scan == Separator) {
    *Scan = 0;
    ++Scan;
  }
  *Cursor = Scan;
  return Start;
}

char16_t* NextParameter(char16_t** Cursor) {
  return NextPiece(Cursor, u',');
}

namespace {

// True when the number is hexadecimal: the first character after spaces and zeros is an "x".
// Only the space counts here; the conversions then step over spaces, tabs and zeros themselves.
bool WrittenInHex(const char16_t* Text) {
  while (*Text == u' ') {
    ++Text;
  }
  while (*Text == u'0') {
    ++Text;
  }
  return *Text == u'x' || *Text == u'X';
}

} // namespace

// The conversions write nothing when they refuse a text (too long), so Value stays 0 there.
uint64_t TextToNumber(const char16_t* Text) {
  uint64_t Value = 0;
  if (WrittenInHex(Text)) {
    HexTextToU64(Text, nullptr, &Value);
  } else {
    DecimalTextToU64(Text, nullptr, &Value);
  }
  return Value;
}

// HexTextToValue gives 0 for a text longer than MaxTextLength, as the refused decimal case does.
void TextToNumber64(const char16_t* Text, uint64_t* Value) {
  uint64_t Number = 0;
  if (WrittenInHex(Text)) {
    Number = HexTextToValue(Text);
  } else {
    DecimalTextToU64(Text, nullptr, &Number);
  }
  *Value = Number;
}
