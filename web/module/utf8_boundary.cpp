#include "web/module/utf8_boundary.h"

#include "base/pool.h"
#include "base/saved_tables.h"
#include "base/text_length.h"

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

uint8_t* Ucs2ToPoolUtf8(const char16_t* Text, uint32_t* Size) {
  uint64_t Length = Ucs2LengthBounded(Text, UINT64_MAX);
  uint8_t* Utf8 = static_cast<uint8_t*>(PoolAlloc(Length * 3 + 1));
  if (Utf8 == nullptr) {
    return nullptr;
  }
  uint32_t Out = 0;
  for (uint64_t At = 0; At < Length; ++At) {
    uint32_t Code = Text[At];
    if (Code >= 0xD800 && Code <= 0xDFFF) {
      Code = 0xFFFD;
    }
    if (Code < 0x80) {
      Utf8[Out++] = static_cast<uint8_t>(Code);
    } else if (Code < 0x800) {
      Utf8[Out++] = static_cast<uint8_t>(0xC0 | (Code >> 6));
      Utf8[Out++] = static_cast<uint8_t>(0x80 | (Code & 0x3F));
    } else {
      Utf8[Out++] = static_cast<uint8_t>(0xE0 | (Code >> 12));
      Utf8[Out++] = static_cast<uint8_t>(0x80 | ((Code >> 6) & 0x3F));
      Utf8[Out++] = static_cast<uint8_t>(0x80 | (Code & 0x3F));
    }
  }
  Utf8[Out] = 0;
  *Size = Out;
  return Utf8;
}
