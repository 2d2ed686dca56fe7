// Bounded lengths of UCS-2 and 8-bit texts, and the bound that every conversion with a status
// and the format engine accept.
#pragma once

#include <stdint.h>

// The longest text, in characters, that the conversions and the format engine accept.
constexpr uint64_t MaxTextLength = 1000000;

// Characters before the first 0 character, or MaxCount when none of the first MaxCount
// characters is 0. Reads at most MaxCount characters; an absent String gives 0.
uint64_t Ucs2LengthBounded(const char16_t* String, uint64_t MaxCount);

// The same over 8-bit text with the bound fixed at MaxTextLength + 1.
uint64_t AsciiLengthBounded(const char* String);

// True when String is longer than MaxTextLength characters.
inline bool Ucs2TextTooLong(const char16_t* String) {
  return Ucs2LengthBounded(String, MaxTextLength + 1) > MaxTextLength;
}

// True when a text whose first Known characters are all non-zero is at most MaxTextLength
// characters long: the same answer as !Ucs2TextTooLong(String), for a scan that has already
// stepped over Known characters. Known is at most MaxTextLength + 1; the characters from Known on
// are read up to the first 0 character, and never at or past index MaxTextLength + 1.
inline bool Ucs2TextFitsAfter(const char16_t* String, uint64_t Known) {
  if (Known <= MaxTextLength && String[Known] == 0) {
    return true;
  }
  return Known + Ucs2LengthBounded(String + Known, MaxTextLength + 1 - Known) <= MaxTextLength;
}

// The value 0 to 15 of a hexadecimal digit; callers test the character first.
uint64_t HexDigitValue(char16_t Char);
