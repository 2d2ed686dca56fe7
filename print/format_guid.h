// The 36 characters of a GUID's registry form, written straight into 8-bit or UCS-2 text: the
// digits are made eight at a time and stored without a scratch copy.
#pragma once

#include <stdint.h>

#include "base/uefi/efi_types.h"

namespace format_guid {

// Eight upper-case hexadecimal digits of Value, most significant first, as the bytes of a
// little-endian word: each nibble spread to a byte of its own, then turned into its digit
// ('0' + n, and 7 more from "A" on) in all eight bytes at once.
inline uint64_t HexWord(uint32_t Value) {
  uint64_t Nibbles = Value;
  Nibbles = (Nibbles | Nibbles << 16) & 0x0000FFFF0000FFFFu;
  Nibbles = (Nibbles | Nibbles << 8) & 0x00FF00FF00FF00FFu;
  Nibbles = (Nibbles | Nibbles << 4) & 0x0F0F0F0F0F0F0F0Fu;
  Nibbles = __builtin_bswap64(Nibbles);
  const uint64_t Letters = ((Nibbles + 0x0606060606060606u) >> 4) & 0x0101010101010101u;
  return Nibbles + 0x3030303030303030u + Letters * 7;
}

inline uint32_t BigEndianWord(const uint8_t* Bytes) {
  return static_cast<uint32_t>(Bytes[0]) << 24 | static_cast<uint32_t>(Bytes[1]) << 16 |
         static_cast<uint32_t>(Bytes[2]) << 8 | Bytes[3];
}

// Four 8-bit characters as four UCS-2 characters: each byte moved to the low half of its own
// 16 bits.
inline uint64_t Widen(uint32_t Characters) {
  uint64_t Wide = Characters;
  Wide = (Wide | Wide << 16) & 0x0000FFFF0000FFFFu;
  return (Wide | Wide << 8) & 0x00FF00FF00FF00FFu;
}

// Stores four characters, held lowest first in Characters, as Step-byte characters. Whole words
// are stored: byte by byte, the 36 characters cost more than making their digits.
// Both targets are little-endian x86-64, so a word's lowest byte is stored first; the copy of a
// constant size is one store on either compiler.
template <uint64_t Step>
uint8_t* StoreFour(uint8_t* To, uint32_t Characters) {
  if constexpr (Step == 2) {
    const uint64_t Wide = Widen(Characters);
    __builtin_memcpy(To, &Wide, sizeof Wide);
  } else {
    __builtin_memcpy(To, &Characters, sizeof Characters);
  }
  return To + 4 * Step;
}

template <uint64_t Step>
uint8_t* StoreEight(uint8_t* To, uint64_t Characters) {
  To = StoreFour<Step>(To, static_cast<uint32_t>(Characters));
  return StoreFour<Step>(To, static_cast<uint32_t>(Characters >> 32));
}

template <uint64_t Step>
uint8_t* StoreDash(uint8_t* To) {
  To[0] = '-';
  if constexpr (Step == 2) {
    To[1] = 0;
  }
  return To + Step;
}

} // namespace format_guid

// The characters of a GUID's text, always the same.
constexpr uint64_t GuidTextLength = 36;

// Writes the text of Guid at To, Step bytes a character (1, or 2 for little-endian UCS-2), with
// no terminating 0, and returns the position after it. UEFI 2.10, Appendix A: 8-4-4-4-12
// digits, the first three fields as numbers and the last eight bytes in their order.
template <uint64_t Step>
uint8_t* StoreGuidText(uint8_t* To, const EFI_GUID* Guid) {
  using namespace format_guid;
  const uint64_t Fields = HexWord(static_cast<uint32_t>(Guid->Data2) << 16 | Guid->Data3);
  const uint64_t Head = HexWord(BigEndianWord(Guid->Data4));
  To = StoreEight<Step>(To, HexWord(Guid->Data1));
  To = StoreDash<Step>(To);
  To = StoreFour<Step>(To, static_cast<uint32_t>(Fields));
  To = StoreDash<Step>(To);
  To = StoreFour<Step>(To, static_cast<uint32_t>(Fields >> 32));
  To = StoreDash<Step>(To);
  To = StoreFour<Step>(To, static_cast<uint32_t>(Head));
  To = StoreDash<Step>(To);
  To = StoreFour<Step>(To, static_cast<uint32_t>(Head >> 32));
  To = StoreEight<Step>(To, HexWord(BigEndianWord(Guid->Data4 + 4)));
  static_assert(GuidTextLength == 8 + 1 + 4 + 1 + 4 + 1 + 4 + 1 + 12,
                "the five fields and four dashes");
  return To;
}
