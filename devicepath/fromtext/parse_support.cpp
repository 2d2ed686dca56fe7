// Helpers shared by the node parsers.
#include "devicepath/fromtext/parse_support.h"

#include "base/number_text.h"
#include "base/text_length.h"

// Compares, measures and converts parameter texts for the node parsers and writes results into
// nodes, keeping no state between calls. IsKeyword stops at the first difference or at the
// keyword's end, and its last comparison succeeds only when both texts end there, so "SASX" is not
// "SAS". PairKeywordOrNumber builds on it, and SasTopologyFromText on both.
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

void StoreLow8(uint8_t* Bytes, const char16_t* Text, uint64_t Count) {
  for (uint64_t Index = 0; Index < Count; ++Index) {
    Bytes[Index] = static_cast<uint8_t>(Text[Index]);
  }
}

void StoreBigEndian64(EFI_DEVICE_PATH_PROTOCOL* Node, BytesField Field, uint64_t Value) {
  // A field that is not 8 bytes wide is left untouched.
  uint8_t* Bytes = Field.Width == 8 ? FieldBytes(Node, Field) : nullptr;
  if (Bytes == nullptr) {
    return;
  }
  for (unsigned Index = 0; Index < 8; ++Index) {
    Bytes[Index] = static_cast<uint8_t>(Value >> (8 * (7 - Index)));
  }
}

uint64_t PairKeywordOrNumber(const char16_t* Text, const char16_t* First, const char16_t* Second) {
  if (IsKeyword(Text, First)) {
    return 0;
  }
  if (IsKeyword(Text, Second)) {
    return 1;
  }
  return TextToNumber(Text);
}

uint16_t SasTopologyFromText(const char16_t* SasSataText, const char16_t* LocationText,
                             const char16_t* ConnectText, const char16_t* DriveBayText) {
  if (IsKeyword(SasSataText, u"NoTopology")) {
    return 0;
  }
  bool Sata = IsKeyword(SasSataText, u"SATA");
  if (!Sata && !IsKeyword(SasSataText, u"SAS")) {
    return static_cast<uint16_t>(TextToNumber(SasSataText));
  }
  uint16_t DriveBay = static_cast<uint16_t>(TextToNumber(DriveBayText));
  // Bay 0 sets just bit 0; bay 5 gives 0x0402, with 4 in the upper byte.
  uint16_t Topology = DriveBay == 0 ? 0x0001 : (0x0002 | ((DriveBay - 1) & 0xFF) << 8);
  if (Sata) {
    Topology |= 0x0010;
  }
  // The masks keep a numeric text from reaching neighbouring bits.
  uint64_t External = PairKeywordOrNumber(LocationText, u"Internal", u"External") & 1;
  uint64_t Expanded = PairKeywordOrNumber(ConnectText, u"Direct", u"Expanded") & 3;
  return static_cast<uint16_t>(Topology | External << 5 | Expanded << 6);
}

uint32_t EisaIdTextToValue(const char16_t* Text) {
  uint32_t Letters[3] = {0, 0, 0};
  unsigned Index = 0;
  for (; Index < 3 && Text[Index] != 0; ++Index) {
    Letters[Index] = Text[Index] & 0x1F;
  }
  uint64_t Number = 0;
  HexTextToU64(Text + Index, nullptr, &Number);
  // For "PNP0A03" the letters are 0x10, 0x0E and 0x10, which pack to 0x41D0; the result is
  // 0x0A0341D0.
  return Letters[0] << 10 | Letters[1] << 5 | Letters[2] | static_cast<uint32_t>(Number) << 16;
}
