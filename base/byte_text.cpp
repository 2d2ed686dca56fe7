// Hexadecimal text to bytes and GUIDs.
#include "base/byte_text.h"

#include "base/char_class.h"
#include "base/text_length.h"

namespace {

// Decodes Count (even) characters into Count / 2 bytes of Out, left to right; false at the first
// character that is not a hexadecimal digit, with Out partly written.
inline bool DecodePairs(const char16_t* Text, uint32_t Count, uint8_t* Out) {
  for (uint32_t Index = 0; Index < Count; Index += 2) {
    uint32_t High = HexValueOf(Text[Index]);
    if (High == NotHexDigit) {
      return false;
    }
    uint32_t Low = HexValueOf(Text[Index + 1]);
    if (Low == NotHexDigit) {
      return false;
    }
    Out[Index / 2] = static_cast<uint8_t>(High << 4 | Low);
  }
  return true;
}

// The five groups of a GUID text: where each begins and how many digits it has. A "-" follows
// every group but the last.
struct GuidGroup {
  uint32_t Offset;
  uint32_t Digits;
};
constexpr GuidGroup GuidGroups[] = {{0, 8}, {9, 4}, {14, 4}, {19, 4}, {24, 12}};
constexpr uint32_t GuidGroupCount = sizeof(GuidGroups) / sizeof(GuidGroups[0]);
static_assert(GuidGroupCount == 5, "a GUID text has five groups");

constexpr bool GuidGroupsTile() {
  uint32_t Next = 0;
  uint32_t Bytes = 0;
  for (const GuidGroup& Group : GuidGroups) {
    if (Group.Offset != Next || Group.Digits % 2 != 0) {
      return false;
    }
    Next = Group.Offset + Group.Digits + 1;
    Bytes += Group.Digits / 2;
  }
  return Next == 37 && Bytes == sizeof(EFI_GUID);
}
static_assert(GuidGroupsTile(), "GUID groups and dashes cover 36 characters and 16 bytes");

// Built for size (the image), a GUID text is read in one loop over its characters.
#if defined(__OPTIMIZE_SIZE__)
constexpr bool GuidInOnePass = true;
#else
constexpr bool GuidInOnePass = false;
#endif

// The GUID of a text group by group; false at the first character that does not fit, with Guid
// untouched.
bool ReadGuidInGroups(const char16_t* String, EFI_GUID* Guid) {
  uint8_t Bytes[sizeof(EFI_GUID)];
  uint8_t* Out = Bytes;
  for (uint32_t Group = 0; Group < GuidGroupCount; ++Group) {
    const GuidGroup& Current = GuidGroups[Group];
    if (!DecodePairs(String + Current.Offset, Current.Digits, Out)) {
      return false;
    }
    Out += Current.Digits / 2;
    if (Group + 1 < GuidGroupCount && String[Current.Offset + Current.Digits] != u'-') {
      return false;
    }
  }
  // Data1 to Data3 are written most significant digit first.
  EFI_GUID Result;
  Result.Data1 = static_cast<uint32_t>(Bytes[0]) << 24 | static_cast<uint32_t>(Bytes[1]) << 16 |
                 static_cast<uint32_t>(Bytes[2]) << 8 | Bytes[3];
  Result.Data2 = static_cast<uint16_t>(Bytes[4] << 8 | Bytes[5]);
  Result.Data3 = static_cast<uint16_t>(Bytes[6] << 8 | Bytes[7]);
  for (uint32_t Index = 0; Index < 8; ++Index) {
    Result.Data4[Index] = Bytes[8 + Index];
  }
  *Guid = Result;
  return true;
}

// The same in one pass over the 36 characters, left to right and stopping at the first that
// does not fit, as the groups are read; each digit goes straight to its place in the fields,
// which both targets store little-endian.
bool ReadGuidInOnePass(const char16_t* String, EFI_GUID* Guid) {
  constexpr uint8_t ByteOfPair[sizeof(EFI_GUID)] = {3, 2, 1,  0,  5,  4,  7,  6,
                                                    8, 9, 10, 11, 12, 13, 14, 15};
  constexpr uint64_t DashAt = 1ULL << 8 | 1ULL << 13 | 1ULL << 18 | 1ULL << 23;
  uint8_t Bytes[sizeof(EFI_GUID)] = {};
  uint32_t Digits = 0;
  for (uint32_t Index = 0; Index < 36; ++Index) {
    if (((DashAt >> Index) & 1) != 0) {
      if (String[Index] != u'-') {
        return false;
      }
      continue;
    }
    const uint32_t Value = HexValueOf(String[Index]);
    if (Value == NotHexDigit) {
      return false;
    }
    Bytes[ByteOfPair[Digits / 2]] |= static_cast<uint8_t>(Value << (Digits % 2 == 0 ? 4 : 0));
    ++Digits;
  }
  __builtin_memcpy(Guid, Bytes, sizeof Bytes);
  return true;
}

} // namespace

EFI_STATUS HexTextToBytes(const char16_t* String, uint64_t DigitCount, uint8_t* Buffer,
                          uint64_t BufferSize) {
  if (String == nullptr || Buffer == nullptr || DigitCount > MaxTextLength || DigitCount % 2 != 0) {
    return EFI_INVALID_PARAMETER;
  }
  if (BufferSize < DigitCount / 2) {
    return EFI_BUFFER_TOO_SMALL;
  }
  for (uint64_t Index = 0; Index < DigitCount; ++Index) {
    if (!IsHexDigit(String[Index])) {
      return EFI_UNSUPPORTED;
    }
  }
  for (uint64_t Index = 0; Index < DigitCount; Index += 2) {
    Buffer[Index / 2] =
        static_cast<uint8_t>(HexValueOf(String[Index]) << 4 | HexValueOf(String[Index + 1]));
  }
  return EFI_SUCCESS;
}

EFI_STATUS GuidTextToGuid(const char16_t* String, EFI_GUID* Guid) {
  if (String == nullptr || Guid == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  const bool Read =
      GuidInOnePass ? ReadGuidInOnePass(String, Guid) : ReadGuidInGroups(String, Guid);
  return Read ? EFI_SUCCESS : EFI_UNSUPPORTED;
}
