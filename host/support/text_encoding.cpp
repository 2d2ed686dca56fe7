#include "host/support/text_encoding.h"

#include <algorithm>

#include "base/char_class.h"
#include "host/support/utf8_sequence.h"

namespace host {
namespace {

// The value of a hexadecimal digit (base/char_class.h), -1 for any other byte.
int HexDigitValue(char Char) {
  uint32_t Value = HexValueOf(static_cast<unsigned char>(Char));
  return Value == NotHexDigit ? -1 : static_cast<int>(Value);
}

bool IsBlank(char16_t Char) {
  return Char == ' ' || Char == '\t' || Char == '\n' || Char == '\r' || Char == '\v' ||
         Char == '\f';
}

// What ParseHex steps over between digits.
bool IsHexFiller(uint8_t Char) {
  return IsBlank(Char) || Char == ':' || Char == '-';
}

constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";
constexpr char16_t ByteOrderMark = 0xFEFF;

// The length of a UTF-8 byte-order mark at the start of Bytes: 3 or 0.
size_t ByteOrderMarkLength(std::span<const uint8_t> Bytes) {
  std::string_view Start(reinterpret_cast<const char*>(Bytes.data()),
                         std::min<size_t>(Bytes.size(), Utf8ByteOrderMark.size()));
  return Start == Utf8ByteOrderMark ? Utf8ByteOrderMark.size() : 0;
}

} // namespace

host::Result<std::u16string> Utf8ToUcs2(std::string_view Text) {
  std::u16string Result;
  Result.reserve(Text.size());
  size_t Offset = 0;
  auto Fail = [&](const char* Why) { return Error(Offset, Why); };
  while (Offset < Text.size()) {
    uint8_t Lead = static_cast<uint8_t>(Text[Offset]);
    size_t Count = Lead < 0x80 ? 0 : (Lead & 0xE0) == 0xC0 ? 1 : (Lead & 0xF0) == 0xE0 ? 2 : 3;
    if (Lead == 0) {
      return Fail("a 0 character cannot stand in a text");
    }
    if ((Lead >= 0x80 && Lead < 0xC0) || Lead >= 0xF8) {
      return Fail("malformed UTF-8");
    }
    if (Count == 3) {
      return Fail("a character above U+FFFF, which UCS-2 cannot hold");
    }
    if (Text.size() - Offset <= Count) {
      return Fail("UTF-8 sequence cut short");
    }
    uint32_t Code = Count == 0 ? Lead : Lead & (Count == 1 ? 0x1F : 0x0F);
    for (size_t Index = 1; Index <= Count; ++Index) {
      uint8_t Next = static_cast<uint8_t>(Text[Offset + Index]);
      if ((Next & 0xC0) != 0x80) {
        return Fail("malformed UTF-8");
      }
      Code = (Code << 6) | (Next & 0x3F);
    }
    if ((Count == 1 && Code < 0x80) || (Count == 2 && Code < 0x800)) {
      return Fail("overlong UTF-8");
    }
    if (Code >= 0xD800 && Code <= 0xDFFF) {
      return Fail("a UTF-16 surrogate, which is no character");
    }
    Result.push_back(static_cast<char16_t>(Code));
    Offset += Count + 1;
  }
  return Result;
}

host::Result<std::string> TextBytesToUtf8(std::span<const uint8_t> Bytes) {
  const bool Little = Bytes.size() >= 2 && Bytes[0] == 0xFF && Bytes[1] == 0xFE;
  const bool Big = Bytes.size() >= 2 && Bytes[0] == 0xFE && Bytes[1] == 0xFF;
  if (!Little && !Big) {
    return std::string(Bytes.begin(), Bytes.end());
  }
  if (Bytes.size() % 2 != 0) {
    return Error(Bytes.size() - 1, "a UTF-16 text cannot end in half a character");
  }
  std::string Result;
  Result.reserve(Bytes.size() / 2);
  for (size_t Offset = 2; Offset < Bytes.size(); Offset += 2) {
    const uint8_t High = Little ? Bytes[Offset + 1] : Bytes[Offset];
    const uint8_t Low = Little ? Bytes[Offset] : Bytes[Offset + 1];
    const char16_t Char = static_cast<char16_t>(High << 8 | Low);
    if (Char >= 0xD800 && Char <= 0xDFFF) {
      return Error(Offset, "a UTF-16 surrogate: a character above U+FFFF, which UCS-2 has not");
    }
    AppendUtf8Sequence(&Result, Char);
  }
  return Result;
}

std::string Ucs2ToUtf8(std::u16string_view Text) {
  std::string Result;
  Result.reserve(Text.size());
  for (char16_t Char : Text) {
    AppendUtf8Sequence(&Result, Char >= 0xD800 && Char <= 0xDFFF ? 0xFFFD : Char);
  }
  return Result;
}

std::vector<uint8_t> Ucs2Bytes(std::u16string_view Text) {
  std::vector<uint8_t> Bytes;
  Bytes.reserve(2 * Text.size());
  for (char16_t Char : Text) {
    Bytes.push_back(static_cast<uint8_t>(Char));
    Bytes.push_back(static_cast<uint8_t>(Char >> 8));
  }
  return Bytes;
}

std::string PrintableOrDot(std::string_view Bytes) {
  std::string Shown(Bytes);
  for (char& Char : Shown) {
    Char = Char >= 0x20 && Char < 0x7F ? Char : '.';
  }
  return Shown;
}

host::Result<std::vector<uint8_t>> ParseHex(std::string_view Text) {
  std::vector<uint8_t> Bytes;
  int High = -1;
  size_t HighAt = 0;
  const size_t Start =
      ByteOrderMarkLength({reinterpret_cast<const uint8_t*>(Text.data()), Text.size()});
  for (size_t Offset = Start; Offset < Text.size(); ++Offset) {
    if (IsHexFiller(static_cast<uint8_t>(Text[Offset]))) {
      continue;
    }
    int Value = HexDigitValue(Text[Offset]);
    if (Value < 0) {
      return Error(Offset, "not a hexadecimal digit", host::OffsetUnit::Character);
    }
    if (High < 0) {
      High = Value;
      HighAt = Offset;
    } else {
      Bytes.push_back(static_cast<uint8_t>(High * 16 + Value));
      High = -1;
    }
  }
  if (High >= 0) {
    return Error(HighAt, "odd number of hexadecimal digits: this one has no partner",
                 host::OffsetUnit::Character);
  }
  return Bytes;
}

std::string HexBytes(std::span<const uint8_t> Bytes) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  std::string Text;
  Text.reserve(2 * Bytes.size());
  for (uint8_t Byte : Bytes) {
    Text.push_back(Digits[Byte >> 4]);
    Text.push_back(Digits[Byte & 0xF]);
  }
  return Text;
}

HexLikeness ClassifyHexText(std::span<const uint8_t> Bytes) {
  size_t Digits = 0;
  size_t Others = 0;
  bool Printable = true;
  for (uint8_t Byte : Bytes.subspan(ByteOrderMarkLength(Bytes))) {
    if (HexDigitValue(static_cast<char>(Byte)) >= 0) {
      ++Digits;
    } else if (!IsHexFiller(Byte)) {
      ++Others;
      Printable = Printable && Byte >= 0x20 && Byte < 0x7F;
    }
  }
  if (Digits == 0) {
    return HexLikeness::NotHex;
  }
  if (Others == 0) {
    return HexLikeness::Hex;
  }
  return Printable && Digits >= Others ? HexLikeness::NearlyHex : HexLikeness::NotHex;
}

bool LooksLikeHexText(std::span<const uint8_t> Bytes) {
  return ClassifyHexText(Bytes) == HexLikeness::Hex;
}

TextSpan TrimmedSpan(std::u16string_view Text) {
  size_t Start = !Text.empty() && Text[0] == ByteOrderMark ? 1 : 0;
  size_t End = Text.size();
  while (Start < End && IsBlank(Text[Start])) {
    ++Start;
  }
  while (End > Start && IsBlank(Text[End - 1])) {
    --End;
  }
  return TextSpan{Start, End - Start};
}

} // namespace host
