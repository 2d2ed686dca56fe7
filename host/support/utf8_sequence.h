// One well-formed UTF-8 sequence read from arbitrary bytes, for the readers that must tell text
// from binary data without failing on either, and the one writer of a character as UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace host {

struct Utf8Sequence {
  char32_t Char = 0;
  size_t Length = 0; // 0: no well-formed sequence starts here
};

// The character whose sequence starts at Bytes[Index] (Index inside Bytes), or a Length of 0
// for a stray continuation byte, a sequence cut short, an overlong or surrogate form, or a
// value past U+10FFFF.
inline Utf8Sequence ReadUtf8Sequence(std::span<const uint8_t> Bytes, size_t Index) {
  uint8_t Lead = Bytes[Index];
  if (Lead < 0x80) {
    return {Lead, 1};
  }
  size_t Length = Lead >= 0xC2 && Lead <= 0xDF   ? 2
                  : (Lead & 0xF0) == 0xE0        ? 3
                  : Lead >= 0xF0 && Lead <= 0xF4 ? 4
                                                 : 0;
  if (Length == 0 || Bytes.size() - Index < Length) {
    return {};
  }
  char32_t Char = Lead & (0x7F >> Length);
  for (size_t Next = 1; Next < Length; ++Next) {
    if ((Bytes[Index + Next] & 0xC0) != 0x80) {
      return {};
    }
    Char = (Char << 6) | (Bytes[Index + Next] & 0x3F);
  }
  constexpr char32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (Char < Smallest[Length] || Char > 0x10FFFF || (Char >= 0xD800 && Char <= 0xDFFF)) {
    return {};
  }
  return {Char, Length};
}

// Appends Char (at most U+10FFFF, no surrogate) to Out as its UTF-8 sequence of 1 to 4 bytes.
inline void AppendUtf8Sequence(std::string* Out, char32_t Char) {
  if (Char < 0x80) {
    Out->push_back(static_cast<char>(Char));
  } else if (Char < 0x800) {
    Out->push_back(static_cast<char>(0xC0 | (Char >> 6)));
    Out->push_back(static_cast<char>(0x80 | (Char & 0x3F)));
  } else if (Char < 0x10000) {
    Out->push_back(static_cast<char>(0xE0 | (Char >> 12)));
    Out->push_back(static_cast<char>(0x80 | ((Char >> 6) & 0x3F)));
    Out->push_back(static_cast<char>(0x80 | (Char & 0x3F)));
  } else {
    Out->push_back(static_cast<char>(0xF0 | (Char >> 18)));
    Out->push_back(static_cast<char>(0x80 | ((Char >> 12) & 0x3F)));
    Out->push_back(static_cast<char>(0x80 | ((Char >> 6) & 0x3F)));
    Out->push_back(static_cast<char>(0x80 | (Char & 0x3F)));
  }
}

} // namespace host
