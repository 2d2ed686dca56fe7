/*
 * Measures texts up to a terminating 0 or a bound, and turns one hexadecimal digit into its
 * number.
 */
#include "base/text_length.h"

uint64_t Ucs2LengthBounded(const char16_t* String, uint64_t MaxCount) {
  if (String == nullptr) {
    return 0;
  }
  uint64_t Count = 0;
  // The bound is tested before the load, so String[MaxCount] is never read.
  while (Count < MaxCount && String[Count] != 0) {
    ++Count;
  }
  return Count;
}

uint64_t AsciiLengthBounded(const char* String) {
  if (String == nullptr) {
    return 0;
  }
  uint64_t Count = 0;
  while (Count < MaxTextLength + 1 && String[Count] != 0) {
    ++Count;
  }
  return Count;
}

uint64_t HexDigitValue(char16_t Char) {
  if (Char >= u'0' && Char <= u'9') {
    return Char - u'0';
  }
  // Folding to upper case leaves one subtraction for both cases: "c" becomes "C", giving 2 + 10 =
  // 12.
  if (Char >= u'a' && Char <= u'f') {
    Char = static_cast<char16_t>(Char - u'a' + u'A');
  }
  return Char - u'A' + 10;
}
