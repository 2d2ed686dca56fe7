// The host side's one reader of numbers written in options and files, on std::from_chars: the
// whole text, unsigned, in a stated base, with the reason when it is no such number.
#pragma once

#include <cstdint>
#include <string_view>

namespace host {

enum class NumberBase {
  Decimal,      // "0" to "9" only
  Hexadecimal,  // hexadecimal digits only, no "0x"
  DecimalOrHex, // decimal, or hexadecimal after "0x" or "0X"
  C,            // as C's strtoull with base 0: decimal, "0x" hexadecimal, "0" octal
};

struct NumberReading {
  enum class Fault {
    None,
    Empty,     // no digits at all
    Signed,    // a leading "-" or "+"
    NotNumber, // another character, or none where a digit must be
    TooLarge,  // more than the largest value asked for
  };
  uint64_t Value = 0;
  Fault Failure = Fault::None;
  explicit operator bool() const { return Failure == Fault::None; }
};

// All of Text as a number in Base of at most Max. Nothing is skipped: a blank is NotNumber.
NumberReading ReadNumber(std::string_view Text, NumberBase Base, uint64_t Max = UINT64_MAX);

} // namespace host
