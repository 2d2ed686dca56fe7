#include "devicepath/fromtext/parse_support.h"

#include "base/text_length.h"

bool IsKeyword(const char16_t* Text, const char16_t* Keyword) {
  while (*Keyword != 0 && *Text == *Keyword) {
    ++Text;
    ++Keyword;
  }
  return *Text == *Keyword;
}

uint64_t ParameterLength(const char16_t* Text) {
  return Ucs2LengthBounded(Text, LongestCountedParameter);
}

EFI_DEVICE_PATH_PROTOCOL* NewSizedNode(uint8_t Type, uint8_t SubType, uint64_t Length) {
  if (Length > LargestNodeLength) {
    return nullptr;
  }
  return NewDeviceNode(Type, SubType, static_cast<uint16_t>(Length));
}

void StoreLow8(uint8_t* Bytes, const char16_t* Text, uint64_t Count) {
  for (uint64_t Index = 0; Index < Count; ++Index) {
    Bytes[Index] = static_cast<uint8_t>(Text[Index]);
  }
}

void StoreBigEndian64(EFI_DEVICE_PATH_PROTOCOL* Node, BytesField Field, uint64_t Value) {
  uint8_t* Bytes = Field.Width == 8 ? FieldBytes(Node, Field) : nullptr;
  if (Bytes == nullptr) {
    return;
  }
  for (unsigned Index = 0; Index < 8; ++Index) {
    Bytes[Index] = static_cast<uint8_t>(Value >> (8 * (7 - Index)));
  }
}
