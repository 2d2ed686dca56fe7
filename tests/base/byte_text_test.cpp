// Hexadecimal byte strings and GUID texts: the contracts row by row, and GUIDs against
// uuid_parse with the field byte order of EFI_GUID.
#include <gtest/gtest.h>

#include <uuid/uuid.h>

#include <cstring>
#include <random>
#include <string>

#include "base/byte_text.h"
#include "base/text_length.h"
#include "text_support.h"

namespace {

constexpr uint8_t Fill = 0xA5;

struct BytesCase {
  const char* Name;
  const char16_t* Text;
  uint64_t DigitCount;
  uint64_t BufferSize;
  EFI_STATUS Status;
  const char* Written; // the buffer afterwards, one "A5" for each untouched byte
};

std::string Hex(const uint8_t* Bytes, size_t Count) {
  std::string Text;
  char Pair[3];
  for (size_t Index = 0; Index < Count; ++Index) {
    std::snprintf(Pair, sizeof Pair, "%02X", Bytes[Index]);
    Text += Pair;
  }
  return Text;
}

TEST(HexTextToBytes, Cases) {
  const BytesCase Cases[] = {
      {"two bytes, mixed case", u"0aFf", 4, 4, EFI_SUCCESS, "0AFFA5A5"},
      {"fewer digits than the text", u"123456", 4, 4, EFI_SUCCESS, "1234A5A5"},
      {"buffer exactly large enough", u"0aFf", 4, 2, EFI_SUCCESS, "0AFFA5A5"},
      {"no digits", u"zz", 0, 0, EFI_SUCCESS, "A5A5A5A5"},
      {"every digit", u"0123456789abcdefABCDEF", 22, 11, EFI_SUCCESS, nullptr},
      // An odd count, even with a buffer too small: the count is checked first.
      {"odd count", u"0aFf", 3, 4, EFI_INVALID_PARAMETER, "A5A5A5A5"},
      {"odd count, small buffer", u"0aFf", 3, 0, EFI_INVALID_PARAMETER, "A5A5A5A5"},
      // A count above MaxTextLength.
      {"count over the bound", u"0aFf", MaxTextLength + 2, 1ULL << 40, EFI_INVALID_PARAMETER,
       "A5A5A5A5"},
      // The buffer holds less than DigitCount / 2 bytes, checked before the characters.
      {"buffer too small", u"0aFf", 4, 1, EFI_BUFFER_TOO_SMALL, "A5A5A5A5"},
      {"buffer too small, bad digits", u"zzzz", 4, 1, EFI_BUFFER_TOO_SMALL, "A5A5A5A5"},
      // A character that is not a hexadecimal digit.
      {"g", u"0g", 2, 4, EFI_UNSUPPORTED, "A5A5A5A5"},
      {"bad digit after good ones", u"0a0g", 4, 4, EFI_UNSUPPORTED, "A5A5A5A5"},
      {"low byte of a digit", u"0\u0131", 2, 4, EFI_UNSUPPORTED, "A5A5A5A5"},
      // The terminator is among the counted characters.
      {"text shorter than the count", u"ab", 4, 4, EFI_UNSUPPORTED, "A5A5A5A5"},
  };
  for (const BytesCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    uint8_t Buffer[16];
    std::memset(Buffer, Fill, sizeof Buffer);
    EXPECT_EQ(HexTextToBytes(ExactText(Case.Text).Get(), Case.DigitCount, Buffer, Case.BufferSize),
              Case.Status);
    if (Case.Written != nullptr) {
      EXPECT_EQ(Hex(Buffer, std::strlen(Case.Written) / 2), Case.Written);
    } else {
      EXPECT_EQ(Hex(Buffer, 12), "0123456789ABCDEFABCDEFA5");
    }
  }
}

TEST(HexTextToBytes, AbsentPointers) {
  uint8_t Buffer[2] = {Fill, Fill};
  EXPECT_EQ(HexTextToBytes(nullptr, 2, Buffer, 2), EFI_INVALID_PARAMETER);
  EXPECT_EQ(HexTextToBytes(u"ab", 2, nullptr, 2), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Buffer[0], Fill);
}

TEST(HexTextToBytes, AtMaxTextLength) {
  // MaxTextLength digits and no terminator: exactly those are read.
  std::u16string Digits(MaxTextLength, u'7');
  std::vector<uint8_t> Buffer(MaxTextLength / 2 + 1, Fill);
  ASSERT_EQ(HexTextToBytes(ExactText(Digits, false).Get(), MaxTextLength, Buffer.data(),
                           MaxTextLength / 2),
            EFI_SUCCESS);
  EXPECT_EQ(Buffer[MaxTextLength / 2 - 1], 0x77);
  EXPECT_EQ(Buffer[MaxTextLength / 2], Fill);
  // One pair more is refused before anything is read.
  EXPECT_EQ(HexTextToBytes(u"", MaxTextLength + 2, Buffer.data(), Buffer.size()),
            EFI_INVALID_PARAMETER);
}

struct GuidCase {
  const char* Name;
  const char16_t* Text;
  EFI_STATUS Status;
  const char* Bytes; // the 16 bytes of the EFI_GUID in memory; nullptr when untouched
};

std::string GuidBytes(const EFI_GUID& Guid) {
  uint8_t Raw[sizeof Guid];
  std::memcpy(Raw, &Guid, sizeof Guid);
  return Hex(Raw, sizeof Raw);
}

TEST(GuidTextToGuid, Cases) {
  const GuidCase Cases[] = {
      {"example", u"12345678-9ABC-DEF0-0102-030405060708", EFI_SUCCESS,
       "78563412BC9AF0DE0102030405060708"},
      {"lower case", u"12345678-9abc-def0-0102-030405060708", EFI_SUCCESS,
       "78563412BC9AF0DE0102030405060708"},
      {"text after the 36th character", u"12345678-9ABC-DEF0-0102-030405060708}xyz", EFI_SUCCESS,
       "78563412BC9AF0DE0102030405060708"},
      {"all ones", u"FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF", EFI_SUCCESS,
       "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"},
      // A "-" missing or in the wrong place.
      {"dash missing", u"12345678-9ABCDEF0-0102-030405060708", EFI_UNSUPPORTED, nullptr},
      {"dash replaced", u"12345678-9ABC-DEF0_0102-030405060708", EFI_UNSUPPORTED, nullptr},
      {"last dash missing", u"12345678-9ABC-DEF0-0102 030405060708", EFI_UNSUPPORTED, nullptr},
      // A character that is not a hexadecimal digit.
      {"G in the first group", u"1234567G-9ABC-DEF0-0102-030405060708", EFI_UNSUPPORTED, nullptr},
      {"G in the last group", u"12345678-9ABC-DEF0-0102-03040506070G", EFI_UNSUPPORTED, nullptr},
      {"low byte of a digit", u"12345678-9ABC-DEF0-0102-03040506070\u0138", EFI_UNSUPPORTED,
       nullptr},
      // Too short.
      {"35 characters", u"12345678-9ABC-DEF0-0102-03040506070", EFI_UNSUPPORTED, nullptr},
      {"empty", u"", EFI_UNSUPPORTED, nullptr},
      {"one group", u"12345678", EFI_UNSUPPORTED, nullptr},
      // Braces are not part of the form.
      {"braces", u"{12345678-9ABC-DEF0-0102-030405060708}", EFI_UNSUPPORTED, nullptr},
  };
  for (const GuidCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    EFI_GUID Guid;
    std::memset(&Guid, Fill, sizeof Guid);
    EXPECT_EQ(GuidTextToGuid(ExactText(Case.Text).Get(), &Guid), Case.Status);
    EXPECT_EQ(GuidBytes(Guid), Case.Bytes ? Case.Bytes : "A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5");
  }
}

TEST(GuidTextToGuid, FieldsHoldTheNumbers) {
  EFI_GUID Guid;
  ASSERT_EQ(GuidTextToGuid(u"12345678-9ABC-DEF0-0102-030405060708", &Guid), EFI_SUCCESS);
  EXPECT_EQ(Guid.Data1, 0x12345678u);
  EXPECT_EQ(Guid.Data2, 0x9ABC);
  EXPECT_EQ(Guid.Data3, 0xDEF0);
  EXPECT_EQ(Guid.Data4[0], 0x01);
  EXPECT_EQ(Guid.Data4[7], 0x08);
}

TEST(GuidTextToGuid, AbsentPointers) {
  EFI_GUID Guid;
  EXPECT_EQ(GuidTextToGuid(nullptr, &Guid), EFI_INVALID_PARAMETER);
  EXPECT_EQ(GuidTextToGuid(u"12345678-9ABC-DEF0-0102-030405060708", nullptr),
            EFI_INVALID_PARAMETER);
}

TEST(GuidTextToGuid, ShortTextIsNotReadPast) {
  const char16_t* Full = u"12345678-9ABC-DEF0-0102-030405060708";
  for (size_t Length = 0; Length < 36; ++Length) {
    SCOPED_TRACE(Length);
    EFI_GUID Guid;
    EXPECT_EQ(GuidTextToGuid(ExactText(std::u16string_view(Full, Length)).Get(), &Guid),
              EFI_UNSUPPORTED);
  }
  // 36 characters and no terminator: nothing after them is looked at.
  EFI_GUID Guid;
  EXPECT_EQ(GuidTextToGuid(ExactText(Full, false).Get(), &Guid), EFI_SUCCESS);
}

// Random GUIDs in random case, a third of them with one character replaced. uuid_parse keeps the
// 16 bytes in text order; EFI_GUID holds Data1 to Data3 as little-endian numbers.
TEST(GuidTextToGuid, AgreesWithUuidParse) {
  const char Replacements[] = {'0', 'a', 'F', '-', 'g', ' ', '{', 'x', '\0'};
  std::mt19937_64 Random(0x6D1D);
  int Accepted = 0;
  for (int Round = 0; Round < 4000; ++Round) {
    uuid_t Source;
    for (uint8_t& Byte : Source) {
      Byte = static_cast<uint8_t>(Random());
    }
    char Text[37];
    if (Random() % 2) {
      uuid_unparse_lower(Source, Text);
    } else {
      uuid_unparse_upper(Source, Text);
    }
    for (char& Char : Text) {
      if (Char != '\0' && Random() % 4 == 0) {
        Char = static_cast<char>(std::toupper(static_cast<unsigned char>(Char)));
      }
    }
    if (Random() % 3 == 0) {
      Text[Random() % 36] = Replacements[Random() % sizeof Replacements];
    }
    SCOPED_TRACE(Text);
    uuid_t Theirs;
    bool TheyAccept = uuid_parse(Text, Theirs) == 0;
    EFI_GUID Ours;
    std::memset(&Ours, Fill, sizeof Ours);
    std::u16string Wide = Widen(std::string(Text, 36));
    EFI_STATUS Status = GuidTextToGuid(Wide.c_str(), &Ours);
    ASSERT_EQ(Status, TheyAccept ? EFI_SUCCESS : EFI_UNSUPPORTED);
    if (!TheyAccept) {
      ASSERT_EQ(GuidBytes(Ours), "A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5");
      continue;
    }
    ++Accepted;
    ASSERT_EQ(Ours.Data1, static_cast<uint32_t>(Theirs[0]) << 24 | Theirs[1] << 16 |
                              Theirs[2] << 8 | Theirs[3]);
    ASSERT_EQ(Ours.Data2, Theirs[4] << 8 | Theirs[5]);
    ASSERT_EQ(Ours.Data3, Theirs[6] << 8 | Theirs[7]);
    ASSERT_EQ(std::memcmp(Ours.Data4, Theirs + 8, 8), 0);
  }
  EXPECT_GT(Accepted, 2500);
}

// uuid_parse wants exactly 36 characters; what follows them is not examined here.
TEST(GuidTextToGuid, DifferenceFromUuidParse) {
  uuid_t Theirs;
  EXPECT_NE(uuid_parse("12345678-9abc-def0-0102-030405060708 ", Theirs), 0);
  EFI_GUID Ours;
  EXPECT_EQ(GuidTextToGuid(u"12345678-9abc-def0-0102-030405060708 ", &Ours), EFI_SUCCESS);
}

} // namespace
