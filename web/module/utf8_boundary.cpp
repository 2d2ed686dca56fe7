#include "web/module/utf8_boundary.h"

#include "base/pool.h"
#include "base/saved_tables.h"

namespace {

// The length of the sequence that Lead starts, 0 for a byte that starts none.
uint32_t SequenceLength(uint8_t Lead) {
  if (Lead < 0x80) {
    return 1;
  }
  if (Lead >= 0xC2 && Lead <= 0xDF) {
    return 2;
  }
  if (Lead >= 0xE0 && Lead <= 0xEF) {
    return 3;
  }
  return 0; // a continuation byte, an overlong lead, or a character above U+FFFF
}

} // namespace

char16_t* Utf8ToPoolUcs2(const uint8_t* Utf8, uint32_t Size, uint32_t* BadByte) {
  *BadByte = Size;
  char16_t* Text = static_cast<char16_t*>(PoolAlloc((uint64_t{Size} + 1) * sizeof(char16_t)));
  if (Text == nullptr) {
    return nullptr;
  }
  uint32_t Out = 0;
  for (uint32_t At = 0; At < Size;) {
    uint32_t Length = SequenceLength(Utf8[At]);
    bool Whole = Length != 0 && At + Length <= Size;
    uint32_t Code = Length == 1 ? Utf8[At] : Utf8[At] & (Length == 2 ? 0x1F : 0x0F);
    for (uint32_t Next = 1; Whole && Next < Length; ++Next) {
      Whole = (Utf8[At + Next] & 0xC0) == 0x80;
      Code = (Code << 6) | (Utf8[At + Next] & 0x3F);
    }
    // Overlong three-byte forms, surrogates and the 0 character are no text of a path.
    if (!Whole || (Length == 3 && (Code < 0x800 || (Code >= 0xD800 && Code <= 0xDFFF))) ||
        Code == 0) {
      *BadByte = At;
      SavedBootServices->FreePool(Text);
      return nullptr;
    }
    Text[Out++] = static_cast<char16_t>(Code);
    At += Length;
  }
  Text[Out] = 0;
  return Text;
}

namespace {

constexpr uint64_t LowBits = 0x0001000100010001;
constexpr uint64_t HighBits = 0x8000800080008000;
constexpr uint64_t NonAscii = 0xFF80FF80FF80FF80;

// Whether one of the four code units of Word is 0.
bool HasZero(uint64_t Word) {
  return ((Word - LowBits) & ~Word & HighBits) != 0;
}

// The four ASCII code units of Word as four bytes, in order.
uint32_t Narrowed(uint64_t Word) {
  return static_cast<uint32_t>((Word & 0xFF) | ((Word >> 8) & 0xFF00) | ((Word >> 16) & 0xFF0000) |
                               ((Word >> 24) & 0xFF000000));
}

} // namespace

uint8_t* WriteUtf8(uint8_t* To, const char16_t* Text, uint64_t Length) {
  // The library's texts are mostly ASCII: four code units at a time while they are.
  uint64_t At = 0;
  for (; At + 4 <= Length; At += 4) {
    uint64_t Word;
    __builtin_memcpy(&Word, Text + At, 8);
    if ((Word & NonAscii) != 0) {
      break;
    }
    uint32_t Bytes = Narrowed(Word);
    __builtin_memcpy(To, &Bytes, 4);
    To += 4;
  }
  for (; At < Length; ++At) {
    uint32_t Code = Text[At];
    if (Code >= 0xD800 && Code <= 0xDFFF) {
      Code = 0xFFFD; // as wide as the surrogate it stands for
    }
    if (Code < 0x80) {
      *To++ = static_cast<uint8_t>(Code);
    } else if (Code < 0x800) {
      *To++ = static_cast<uint8_t>(0xC0 | (Code >> 6));
      *To++ = static_cast<uint8_t>(0x80 | (Code & 0x3F));
    } else {
      *To++ = static_cast<uint8_t>(0xE0 | (Code >> 12));
      *To++ = static_cast<uint8_t>(0x80 | ((Code >> 6) & 0x3F));
      *To++ = static_cast<uint8_t>(0x80 | (Code & 0x3F));
    }
  }
  return To;
}

uint8_t* Ucs2ToPoolUtf8(const char16_t* Text, uint32_t* Size) {
  // Text is the start of a pool block (8-byte aligned, a power of two long), so that the word
  // holding its 0 lies inside the block.
  uint64_t Length = 0;
  for (;; Length += 4) {
    uint64_t Word;
    __builtin_memcpy(&Word, Text + Length, 8);
    if (HasZero(Word) || (Word & NonAscii) != 0) {
      break;
    }
  }
  uint64_t Extra = 0;
  for (; Text[Length] != 0; ++Length) {
    Extra += (Text[Length] >= 0x80) + (Text[Length] >= 0x800);
  }
  uint8_t* Utf8 = static_cast<uint8_t*>(PoolAlloc(Length + Extra + 1));
  if (Utf8 == nullptr) {
    return nullptr;
  }
  uint8_t* End = WriteUtf8(Utf8, Text, Length);
  *End = 0;
  *Size = static_cast<uint32_t>(End - Utf8);
  return Utf8;
}
