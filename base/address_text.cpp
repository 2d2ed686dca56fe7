// IPv4 and IPv6 address texts. Each number is read as DecimalTextToU64 or HexTextToU64 would
// read it from that character. Every way those can fail (overflow, a rest of the text longer
// than MaxTextLength) ends an address conversion with EFI_UNSUPPORTED, as does a number above
// its limit, so the scans below stop as soon as a number passes its limit, and the length rule
// is applied once: the rest of the text is longest at the first number, so the text from there
// on must fit, and then it fits from every later number too.
#include "base/address_text.h"

#include "base/char_class.h"
#include "base/text_length.h"

namespace {

constexpr uint64_t ReadLimit = MaxTextLength + 1;

constexpr uint64_t ByteLimit = 255;
constexpr uint64_t Ipv4PrefixLimit = 32;
constexpr uint64_t Ipv6PrefixLimit = 128;

constexpr uint32_t Ipv4Bytes = 4;
constexpr uint32_t Ipv6Groups = 8;
constexpr uint32_t NoGap = Ipv6Groups;
constexpr uint32_t GroupCharacters = 4;

// A decimal number from *Index, leading zeros stepped over. False when it passes Limit or
// reaches ReadEnd, that is when the text from the first number on is too long.
inline bool ScanDecimal(const char16_t* String, uint64_t* Index, uint64_t Limit, uint64_t ReadEnd,
                        uint64_t* Value) {
  uint64_t At = *Index;
  while (At < ReadEnd && String[At] == u'0') {
    ++At;
  }
  uint64_t Number = 0;
  for (; At < ReadEnd && IsDecimalDigit(String[At]); ++At) {
    Number = Number * 10 + (String[At] - u'0');
    if (Number > Limit) {
      return false;
    }
  }
  if (At == ReadEnd) {
    return false;
  }
  *Index = At;
  *Value = Number;
  return true;
}

// One IPv6 group from a hexadecimal digit at *Index, read as HexTextToU64 reads it: its run of
// zeros, an "x" directly after them ("0x1" is a group of value 1), then digits. A run of digits
// that are all "0" is that run of zeros, so one loop reads both. False when the conversion would
// end more than four characters on.
inline bool ScanGroup(const char16_t* String, uint64_t* Index, uint32_t* Value) {
  const char16_t* Group = String + *Index;
  uint32_t Count = 0;
  uint32_t Number = 0;
  uint32_t Digit;
  for (; Count <= GroupCharacters && (Digit = HexValueOf(Group[Count])) != NotHexDigit; ++Count) {
    Number = Number * 16 + Digit;
  }
  if (Number == 0 && Count <= GroupCharacters && (Group[Count] | 0x20) == u'x') {
    for (++Count; Count <= GroupCharacters && (Digit = HexValueOf(Group[Count])) != NotHexDigit;
         ++Count) {
      Number = Number * 16 + Digit;
    }
  }
  if (Count > GroupCharacters) {
    return false;
  }
  *Index += Count;
  *Value = Number;
  return true;
}

} // namespace

EFI_STATUS Ipv4TextToAddress(const char16_t* String, uint8_t* Address) {
  if (String == nullptr || Address == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  uint8_t Bytes[Ipv4Bytes];
  uint32_t Held = 0;
  uint64_t Index = 0;
  for (;;) {
    if (Index == ReadLimit) {
      return EFI_UNSUPPORTED;
    }
    if (!IsDecimalDigit(String[Index])) {
      break;
    }
    uint64_t Number;
    uint64_t Limit = Held == Ipv4Bytes ? Ipv4PrefixLimit : ByteLimit;
    if (!ScanDecimal(String, &Index, Limit, ReadLimit, &Number)) {
      return EFI_UNSUPPORTED;
    }
    if (Held < Ipv4Bytes) {
      Bytes[Held++] = static_cast<uint8_t>(Number);
    }
    if (Held == Ipv4Bytes) {
      if (String[Index] != u'/') {
        break;
      }
    } else if (String[Index] != u'.') {
      return EFI_UNSUPPORTED;
    }
    ++Index;
  }
  if (Held < Ipv4Bytes || !Ucs2TextFitsAfter(String, Index)) {
    return EFI_UNSUPPORTED;
  }
  __builtin_memcpy(Address, Bytes, Ipv4Bytes);
  return EFI_SUCCESS;
}

EFI_STATUS Ipv6TextToAddress(const char16_t* String, uint8_t* Address) {
  if (String == nullptr || Address == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  // Counted in groups of two bytes: 8 groups fill the 16 bytes.
  uint16_t Groups[Ipv6Groups] = {};
  uint32_t Filled = 0;
  uint32_t Gap = NoGap; // group position of "::"
  bool PrefixExpected = false;
  bool Converted = false;
  uint64_t First = 0; // where the first group or prefix begins
  uint64_t Index = 0;
  for (;;) {
    if (!IsHexDigit(String[Index])) {
      if (String[Index] != u':' || PrefixExpected || Gap != NoGap || Filled == Ipv6Groups) {
        return EFI_UNSUPPORTED;
      }
      Gap = Filled;
      ++Index;
      if (Filled == 0) {
        // A leading "::": after a group its first ":" has already been stepped over.
        if (String[Index] != u':') {
          return EFI_UNSUPPORTED;
        }
        ++Index;
      }
      if (!IsHexDigit(String[Index])) {
        if (String[Index] != u'/') {
          break;
        }
        if (Gap != Filled) {
          return EFI_UNSUPPORTED;
        }
        PrefixExpected = true;
        ++Index;
        continue;
      }
    }
    if (!Converted) {
      Converted = true;
      First = Index;
    }
    if (PrefixExpected) {
      uint64_t Start = Index;
      uint64_t Prefix;
      if (!ScanDecimal(String, &Index, Ipv6PrefixLimit, First + ReadLimit, &Prefix) ||
          Index == Start) {
        return EFI_UNSUPPORTED;
      }
      break;
    }
    uint32_t Group;
    if (!ScanGroup(String, &Index, &Group)) {
      return EFI_UNSUPPORTED;
    }
    // Filled is below 8 here: a ":" is taken only then, and after a "/" comes the prefix.
    Groups[Filled++] = static_cast<uint16_t>(Group);
    if (String[Index] == u'/') {
      PrefixExpected = true;
    } else if (String[Index] != u':' || Filled == Ipv6Groups) {
      break;
    }
    ++Index;
  }
  if ((Filled == Ipv6Groups) != (Gap == NoGap)) {
    return EFI_UNSUPPORTED;
  }
  if (Converted && !Ucs2TextFitsAfter(String + First, Index - First)) {
    return EFI_UNSUPPORTED;
  }
  // The groups after "::" move to the end; those before it are in place.
  if (Gap != NoGap) {
    uint32_t Zeros = Ipv6Groups - Filled;
    for (uint32_t Group = Filled; Group > Gap; --Group) {
      Groups[Group - 1 + Zeros] = Groups[Group - 1];
      Groups[Group - 1] = 0;
    }
  }
  for (uint32_t Group = 0; Group < Ipv6Groups; ++Group) {
    Address[2 * Group] = static_cast<uint8_t>(Groups[Group] >> 8);
    Address[2 * Group + 1] = static_cast<uint8_t>(Groups[Group]);
  }
  return EFI_SUCCESS;
}
