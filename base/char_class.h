// Character classes of the text-to-value conversions. A decimal digit is "0" to "9", a
// hexadecimal digit also "A" to "F" and "a" to "f"; white space is the space and the tab only.
#pragma once

#include <stdint.h>

constexpr uint32_t NotHexDigit = 16;

inline bool IsDecimalDigit(char16_t Char) {
  return static_cast<uint32_t>(Char) - u'0' < 10;
}

inline bool IsTextSpace(char16_t Char) {
  return Char == u' ' || Char == u'\t';
}

// The value of each 7-bit character as a hexadecimal digit, NotHexDigit for the others: one load
// instead of branches that mixed digits and letters would mispredict.
struct HexValueTable {
  uint8_t Values[128];
};

constexpr HexValueTable MakeHexValueTable() {
  HexValueTable Table = {};
  for (uint32_t Char = 0; Char < 128; ++Char) {
    Table.Values[Char] = NotHexDigit;
  }
  for (uint32_t Digit = 0; Digit < 10; ++Digit) {
    Table.Values[u'0' + Digit] = static_cast<uint8_t>(Digit);
  }
  for (uint32_t Letter = 0; Letter < 6; ++Letter) {
    Table.Values[u'A' + Letter] = static_cast<uint8_t>(10 + Letter);
    Table.Values[u'a' + Letter] = static_cast<uint8_t>(10 + Letter);
  }
  return Table;
}

inline constexpr HexValueTable HexValues = MakeHexValueTable();
static_assert(HexValues.Values[u'f'] == 15 && HexValues.Values[u'G'] == NotHexDigit &&
                  HexValues.Values[u'9'] == 9 && HexValues.Values[0] == NotHexDigit,
              "hexadecimal digit values");

// The value 0 to 15 of a hexadecimal digit, NotHexDigit for any other character.
inline uint32_t HexValueOf(char16_t Char) {
  return Char < 128 ? HexValues.Values[Char] : NotHexDigit;
}

inline bool IsHexDigit(char16_t Char) {
  return HexValueOf(Char) != NotHexDigit;
}
