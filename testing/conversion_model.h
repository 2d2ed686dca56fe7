// The conversions written out step by step as their contracts state them: the text measured
// first, overflow found by division, each number read by the decimal or hexadecimal conversion.
// Tests compare the real routines, which fold these steps together, with this model.
#pragma once

#include <cstdint>
#include <cstring>

#include "base/text_length.h"
#include "base/uefi/efi_types.h"

namespace model {

// Turns text into numbers and network addresses in plain, separate steps. Decimal and Hex check
// their arguments, skip blanks and zeros, then take digits until one does not belong or does not
// fit. Ipv4 and Ipv6 read each number through them, go on from the End they return, and write
// Address only on success. Text after a complete address is no error, and a prefix length is
// range-checked, then dropped.
constexpr uint64_t AllOnes = ~0ULL;

inline bool IsDigit(char16_t Char) {
  return Char >= u'0' && Char <= u'9';
}
inline bool IsHex(char16_t Char) {
  return IsDigit(Char) || (Char >= u'a' && Char <= u'f') || (Char >= u'A' && Char <= u'F');
}
inline bool IsSpace(char16_t Char) {
  return Char == u' ' || Char == u'\t';
}

// Without digits the result is EFI_SUCCESS, Value 0 and End past the blanks and zeros. A refused
// argument leaves Value and End untouched.
inline EFI_STATUS Decimal(const char16_t* String, const char16_t** End, uint64_t* Value) {
  if (String == nullptr || Value == nullptr ||
      Ucs2LengthBounded(String, MaxTextLength + 1) > MaxTextLength) {
    return EFI_INVALID_PARAMETER;
  }
  if (End != nullptr) {
    *End = String;
  }
  while (IsSpace(*String)) {
    ++String;
  }
  while (*String == u'0') {
    ++String;
  }
  *Value = 0;
  for (; IsDigit(*String); ++String) {
    uint64_t Digit = *String - u'0';
    // Tests before multiplying, since the product could wrap. With 1844674407370955161 held, a 5
    // still fits and gives AllOnes; a 6 lowers the limit to 1844674407370955160 and is refused,
    // with End at that digit.
    if (*Value > (AllOnes - Digit) / 10) {
      *Value = AllOnes;
      if (End != nullptr) {
        *End = String;
      }
      return EFI_UNSUPPORTED;
    }
    *Value = *Value * 10 + Digit;
  }
  if (End != nullptr) {
    *End = String;
  }
  return EFI_SUCCESS;
}

inline EFI_STATUS Hex(const char16_t* String, const char16_t** End, uint64_t* Value) {
  if (String == nullptr || Value == nullptr ||
      Ucs2LengthBounded(String, MaxTextLength + 1) > MaxTextLength) {
    return EFI_INVALID_PARAMETER;
  }
  const char16_t* Start = String;
  if (End != nullptr) {
    *End = String;
  }
  while (IsSpace(*String)) {
    ++String;
  }
  const char16_t* Zeros = String;
  while (*String == u'0') {
    ++String;
  }
  // An x is a prefix only after a 0: "0x1F" gives 31, while "x1F" gives 0 with End back at the
  // start, before any blanks.
  if (*String == u'x' || *String == u'X') {
    if (String == Zeros) {
      *Value = 0;
      if (End != nullptr) {
        *End = Start;
      }
      return EFI_SUCCESS;
    }
    ++String;
  }
  *Value = 0;
  for (; IsHex(*String); ++String) {
    uint64_t Digit = HexDigitValue(*String);
    // Sixteen significant digits fit; a seventeenth always exceeds this limit.
    if (*Value > (AllOnes - Digit) >> 4) {
      *Value = AllOnes;
      if (End != nullptr) {
        *End = String;
      }
      return EFI_UNSUPPORTED;
    }
    *Value = *Value * 16 + Digit;
  }
  if (End != nullptr) {
    *End = String;
  }
  return EFI_SUCCESS;
}

inline EFI_STATUS Ipv4(const char16_t* String, uint8_t* Address) {
  if (String == nullptr || Address == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  uint8_t Bytes[4];
  int Held = 0;
  while (IsDigit(*String)) {
    uint64_t Number;
    const char16_t* End;
    if (EFI_ERROR(Decimal(String, &End, &Number))) {
      return EFI_UNSUPPORTED;
    }
    String = End;
    // With four bytes held, the number is the prefix length after "/", so its limit is 32 and it
    // is not stored.
    if (Held == 4) {
      if (Number > 32) {
        return EFI_UNSUPPORTED;
      }
    } else {
      if (Number > 255) {
        return EFI_UNSUPPORTED;
      }
      Bytes[Held++] = static_cast<uint8_t>(Number);
    }
    if (Held == 4) {
      if (*String != u'/') {
        break;
      }
    } else if (*String != u'.') {
      return EFI_UNSUPPORTED;
    }
    ++String;
  }
  if (Held < 4) {
    return EFI_UNSUPPORTED;
  }
  std::memcpy(Address, Bytes, 4);
  return EFI_SUCCESS;
}

inline EFI_STATUS Ipv6(const char16_t* String, uint8_t* Address) {
  if (String == nullptr || Address == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  uint8_t Work[16] = {};
  int Filled = 0;
  // 16 means no "::" yet; otherwise the count of bytes read before it.
  int Gap = 16;
  bool PrefixExpected = false;
  for (;;) {
    bool SlashAfterGap = false;
    if (!IsHex(*String)) {
      if (*String != u':' || PrefixExpected || Gap != 16 || Filled == 16) {
        return EFI_UNSUPPORTED;
      }
      Gap = Filled;
      ++String;
      // At the start both colons are still unread; later, the end of the previous round has
      // consumed the first.
      if (Filled == 0) {
        if (*String != u':') {
          return EFI_UNSUPPORTED;
        }
        ++String;
      }
      if (!IsHex(*String)) {
        if (*String != u'/') {
          break;
        }
        if (Gap != Filled) {
          return EFI_UNSUPPORTED;
        }
        SlashAfterGap = true;
      }
    }
    if (!SlashAfterGap) {
      const char16_t* End;
      uint64_t Number;
      if (PrefixExpected) {
        // IsHex also lets a letter through here; Decimal then reads nothing and End stays at
        // String.
        if (EFI_ERROR(Decimal(String, &End, &Number)) || End == String || Number > 128) {
          return EFI_UNSUPPORTED;
        }
        break;
      }
      // Leading zeros count towards the four characters, so "00001" is refused.
      if (EFI_ERROR(Hex(String, &End, &Number)) || End - String > 4) {
        return EFI_UNSUPPORTED;
      }
      Work[Filled++] = static_cast<uint8_t>(Number >> 8);
      Work[Filled++] = static_cast<uint8_t>(Number);
      String = End;
    }
    if (*String == u'/') {
      PrefixExpected = true;
    } else if (*String != u':' || Filled == 16) {
      break;
    }
    ++String;
  }
  // Without "::" all 16 bytes must be given; with it, at least one group must be left out.
  if ((Filled == 16 && Gap != 16) || (Filled < 16 && Gap == 16)) {
    return EFI_UNSUPPORTED;
  }
  uint8_t Result[16] = {};
  int Head = Gap < Filled ? Gap : Filled;
  std::memcpy(Result, Work, Head);
  // The bytes after the gap move to the end: "1::2" has Gap 2 and Filled 4, so bytes 2 and 3 of
  // Work land in 14 and 15.
  std::memcpy(Result + 16 - (Filled - Head), Work + Head, Filled - Head);
  std::memcpy(Address, Result, 16);
  return EFI_SUCCESS;
}

} // namespace model
