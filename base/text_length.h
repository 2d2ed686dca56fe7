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

// The value 0 to 15 of a hexadecimal digit; callers test the character first.
uint64_t HexDigitValue(char16_t Char);
