// The 36 characters of a GUID's registry form, written straight into 8-bit or UCS-2 text: the
// 32 digits are made sixteen at a time in vector lanes and stored without a scratch copy.
#pragma once

#include <stdint.h>

#include "base/uefi/efi_types.h"

namespace format_guid {

// GNU vector extensions that both compilers lower to SSE2, which every x86-64 processor has.
typedef uint8_t EightBytes __attribute__((vector_size(8)));
typedef uint8_t SixteenBytes __attribute__((vector_size(16)));
typedef uint16_t EightWords __attribute__((vector_size(16)));

// The sixteen upper-case hexadecimal digits of eight bytes, in their order, most significant
// nibble first: each byte widened to 16 bits with its high nibble in the low byte, then every
// nibble turned into its digit ('0' + n, and 7 more from "A" on) at once.
inline SixteenBytes HexDigits(EightBytes Bytes) {
  const EightWords Wide = __builtin_convertvector(Bytes, EightWords);
  const SixteenBytes Nibbles = (SixteenBytes)((Wide >> 4) | ((Wide & 0xF) << 8));
  const SixteenBytes Letters = (Nibbles + 6) >> 4;
  return Nibbles + '0' + Letters * 7;
}

// Stores the first Count characters (4 or 8) of Characters, lowest byte first, as Step-byte
// characters: whole words or one vector, since byte by byte the 36 characters cost more than
// making their digits. Both targets are little-endian x86-64; a copy of a constant size is one
// store on either compiler.
template <uint64_t Step, uint64_t Count>
uint8_t* StoreDigits(uint8_t* To, uint64_t Characters) {
  if constexpr (Step == 2) {
    EightBytes Narrow;
    __builtin_memcpy(&Narrow, &Characters, sizeof Narrow);
    const EightWords Wide = __builtin_convertvector(Narrow, EightWords);
    __builtin_memcpy(To, &Wide, Count * 2);
  } else {
    __builtin_memcpy(To, &Characters, Count);
  }
  return To + Count * Step;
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
// digits, the first three fields as numbers and the last eight bytes in their order. Out of line:
// one copy per width serves the engine and the record texts.
template <uint64_t Step>
[[gnu::noinline]] uint8_t* StoreGuidText(uint8_t* To, const EFI_GUID* Guid) {
  using namespace format_guid;
#if defined(__OPTIMIZE_SIZE__)
  // Built for size, two digits a byte in text order: the fields' bytes are stored lowest first.
  constexpr uint8_t TextOrder[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  constexpr uint32_t DashesBefore = 1 << 4 | 1 << 6 | 1 << 8 | 1 << 10;
  const uint8_t* Bytes = reinterpret_cast<const uint8_t*>(Guid);
  for (uint32_t Index = 0; Index < 16; ++Index) {
    if (((DashesBefore >> Index) & 1) != 0) {
      To = StoreDash<Step>(To);
    }
    const uint8_t Byte = Bytes[TextOrder[Index]];
    for (uint32_t Shift = 8; Shift != 0;) {
      Shift -= 4;
      const uint8_t Nibble = (Byte >> Shift) & 0xF;
      To[0] = static_cast<uint8_t>(Nibble + (Nibble < 10 ? '0' : 'A' - 10));
      if constexpr (Step == 2) {
        To[1] = 0;
      }
      To += Step;
    }
  }
  return To;
#else
  // The first three fields in text order: big-endian.
  const uint64_t Fields = static_cast<uint64_t>(__builtin_bswap32(Guid->Data1)) |
                          static_cast<uint64_t>(__builtin_bswap16(Guid->Data2)) << 32 |
                          static_cast<uint64_t>(__builtin_bswap16(Guid->Data3)) << 48;
  EightBytes Head;
  EightBytes Tail;
  __builtin_memcpy(&Head, &Fields, sizeof Head);
  __builtin_memcpy(&Tail, Guid->Data4, sizeof Tail);
  uint64_t First[2];
  uint64_t Last[2];
  const SixteenBytes FirstDigits = HexDigits(Head);
  const SixteenBytes LastDigits = HexDigits(Tail);
  __builtin_memcpy(First, &FirstDigits, sizeof First);
  __builtin_memcpy(Last, &LastDigits, sizeof Last);
  To = StoreDigits<Step, 8>(To, First[0]);
  To = StoreDash<Step>(To);
  To = StoreDigits<Step, 4>(To, First[1]);
  To = StoreDash<Step>(To);
  To = StoreDigits<Step, 4>(To, First[1] >> 32);
  To = StoreDash<Step>(To);
  To = StoreDigits<Step, 4>(To, Last[0]);
  To = StoreDash<Step>(To);
  To = StoreDigits<Step, 4>(To, Last[0] >> 32);
  To = StoreDigits<Step, 8>(To, Last[1]);
  static_assert(GuidTextLength == 8 + 1 + 4 + 1 + 4 + 1 + 4 + 1 + 12,
                "the five fields and four dashes");
  return To;
#endif
}
