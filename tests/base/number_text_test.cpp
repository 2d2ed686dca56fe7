// Decimal and hexadecimal text to numbers: the contracts row by row, the MaxTextLength rule, and
// agreement with strtoull and with the step-by-step model on generated texts.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>

#include "base/number_text.h"
#include "base/text_length.h"
#include "testing/conversion_model.h"
#include "text_support.h"

namespace {

constexpr uint64_t AllOnes = ~0ULL;
constexpr uint64_t Untouched = 0x5A5A5A5A5A5A5A5AULL;

using Conversion = EFI_STATUS (*)(const char16_t*, const char16_t**, uint64_t*);

struct NumberCase {
  const char* Name;
  const char16_t* Text;
  EFI_STATUS Status;
  uint64_t Value;
  size_t End; // characters from the start of the text
};

void ExpectCase(Conversion Convert, const NumberCase& Case) {
  SCOPED_TRACE(Case.Name);
  ExactText Text(Case.Text);
  const char16_t* End = nullptr;
  uint64_t Value = Untouched;
  EXPECT_EQ(Convert(Text.Get(), &End, &Value), Case.Status);
  EXPECT_EQ(Value, Case.Value);
  EXPECT_EQ(End - Text.Get(), static_cast<ptrdiff_t>(Case.End));
  Value = Untouched;
  EXPECT_EQ(Convert(Text.Get(), nullptr, &Value), Case.Status) << "without End";
  EXPECT_EQ(Value, Case.Value);
}

const NumberCase DecimalCases[] = {
    {"space, tab, zeros, digit, stop", u" \t007x", EFI_SUCCESS, 7, 5},
    {"letters: nothing read", u"abc", EFI_SUCCESS, 0, 0},
    {"empty", u"", EFI_SUCCESS, 0, 0},
    {"white space only: End past it", u" \t \t", EFI_SUCCESS, 0, 4},
    {"zeros only", u"000", EFI_SUCCESS, 0, 3},
    {"space and zeros, then a letter", u" 00z", EFI_SUCCESS, 0, 3},
    {"stops at the first non-digit", u"123 456", EFI_SUCCESS, 123, 3},
    {"all ones", u"18446744073709551615", EFI_SUCCESS, AllOnes, 20},
    {"all ones after many zeros", u"0000000000000000000000018446744073709551615", EFI_SUCCESS,
     AllOnes, 43},
    {"19 nines", u"9999999999999999999", EFI_SUCCESS, 9999999999999999999ULL, 19},
    // All ones plus one: the last digit does not fit.
    {"one above all ones", u"18446744073709551616", EFI_UNSUPPORTED, AllOnes, 19},
    // The 20th digit already overflows.
    {"20 nines", u"99999999999999999999", EFI_UNSUPPORTED, AllOnes, 19},
    // 10^19 fits; its 21st digit cannot.
    {"21 digits", u"100000000000000000000", EFI_UNSUPPORTED, AllOnes, 20},
    {"overflow ends before the rest", u"18446744073709551620xyz", EFI_UNSUPPORTED, AllOnes, 19},
    // No sign is accepted.
    {"plus sign", u"+5", EFI_SUCCESS, 0, 0},
    {"minus sign", u"-5", EFI_SUCCESS, 0, 0},
    // Only the space and the tab are white space.
    {"newline", u"\n5", EFI_SUCCESS, 0, 0},
    {"carriage return", u"\r5", EFI_SUCCESS, 0, 0},
    // 0x131 and 0xFF11 are not "1", whatever their low byte.
    {"character with the low byte of a digit", u"4\u0131", EFI_SUCCESS, 4, 1},
    {"full-width digit", u"\uFF11", EFI_SUCCESS, 0, 0},
    {"a 0x prefix is not decimal", u"0x10", EFI_SUCCESS, 0, 1},
};

TEST(DecimalTextToU64, Cases) {
  for (const NumberCase& Case : DecimalCases) {
    ExpectCase(DecimalTextToU64, Case);
  }
}

const NumberCase HexCases[] = {
    {"0x prefix", u"0x1F", EFI_SUCCESS, 0x1F, 4},
    {"prefix after two zeros", u"00x1F", EFI_SUCCESS, 0x1F, 5},
    {"capital X, mixed case", u"0X1f", EFI_SUCCESS, 0x1F, 4},
    {"white space and prefix", u" \t0x1F", EFI_SUCCESS, 0x1F, 6},
    {"no prefix", u"abcdefABCDEF", EFI_SUCCESS, 0xABCDEFABCDEFULL, 12},
    {"0x and nothing: End past the x", u"0x", EFI_SUCCESS, 0, 2},
    {"0x and a non-digit", u"0xg", EFI_SUCCESS, 0, 2},
    {"second prefix ends it", u"0x0x5", EFI_SUCCESS, 0, 3},
    // An x without a "0" before it gives 0 with End at the start of the text.
    {"bare x", u"x5", EFI_SUCCESS, 0, 0},
    {"space, bare x: End at the start", u" x1F", EFI_SUCCESS, 0, 0},
    {"tab, 0X only", u"\t0X", EFI_SUCCESS, 0, 3},
    {"digit before the x", u"1x5", EFI_SUCCESS, 1, 1},
    {"space between 0 and x", u"0 x1", EFI_SUCCESS, 0, 1},
    {"all ones", u"FFFFFFFFFFFFFFFF", EFI_SUCCESS, AllOnes, 16},
    {"all ones with prefix", u"0xFFFFFFFFFFFFFFFF", EFI_SUCCESS, AllOnes, 18},
    // 17 significant digits cannot fit.
    {"17 digits", u"10000000000000000", EFI_UNSUPPORTED, AllOnes, 16},
    {"17 digits after prefix", u"0x10000000000000000", EFI_UNSUPPORTED, AllOnes, 18},
    {"20 zeros then 1", u"000000000000000000001", EFI_SUCCESS, 1, 21},
    {"zeros after the prefix do not count", u"0x00000000000000000001", EFI_SUCCESS, 1, 22},
    {"empty", u"", EFI_SUCCESS, 0, 0},
    // 0x178 and 0x158 have the low byte of "x" and "X"; 0xFF21 is the full-width "A".
    {"character with the low byte of x", u"\u0178", EFI_SUCCESS, 0, 0},
    {"0 and the low byte of X", u"0\u0158", EFI_SUCCESS, 0, 1},
    {"full-width A", u"\uFF21", EFI_SUCCESS, 0, 0},
    {"character with the low byte of a", u"a\u0161", EFI_SUCCESS, 10, 1},
    {"letters past f", u"fg", EFI_SUCCESS, 15, 1},
};

TEST(HexTextToU64, Cases) {
  for (const NumberCase& Case : HexCases) {
    ExpectCase(HexTextToU64, Case);
  }
}

TEST(HexTextToValue, MatchesHexTextToU64) {
  for (const NumberCase& Case : HexCases) {
    SCOPED_TRACE(Case.Name);
    EXPECT_EQ(HexTextToValue(ExactText(Case.Text).Get()), Case.Value);
  }
}

TEST(HexTextToValue, AbsentTextGivesZero) {
  EXPECT_EQ(HexTextToValue(nullptr), 0u);
}

TEST(NumberConversions, AbsentPointersWriteNothing) {
  for (Conversion Convert : {DecimalTextToU64, HexTextToU64}) {
    const char16_t* End = nullptr;
    uint64_t Value = Untouched;
    EXPECT_EQ(Convert(nullptr, &End, &Value), EFI_INVALID_PARAMETER);
    EXPECT_EQ(End, nullptr);
    EXPECT_EQ(Value, Untouched);
    EXPECT_EQ(Convert(u"12", &End, nullptr), EFI_INVALID_PARAMETER);
    EXPECT_EQ(End, nullptr);
  }
}

// Texts around MaxTextLength. A text of exactly MaxTextLength characters converts; one more
// character gives EFI_INVALID_PARAMETER with End and Value untouched, whatever the text holds and
// wherever the conversion would stop. The unterminated rows hold exactly MaxTextLength + 1
// characters and no 0: nothing past them may be read.
struct LengthCase {
  const char* Name;
  std::u16string Text;
  bool Terminated;
  EFI_STATUS DecimalStatus;
  uint64_t DecimalValue;
  size_t DecimalEnd;
  EFI_STATUS HexStatus;
  uint64_t HexValue;
  size_t HexEnd;
};

std::u16string Repeat(char16_t Char, size_t Count) {
  return std::u16string(Count, Char);
}

TEST(NumberConversions, MaxTextLength) {
  const size_t Max = MaxTextLength;
  const LengthCase Cases[] = {
      {"digit and letters, exactly the bound", u"5" + Repeat(u'q', Max - 1), true, EFI_SUCCESS, 5,
       1, EFI_SUCCESS, 5, 1},
      {"zeros then 7, exactly the bound", Repeat(u'0', Max - 1) + u"7", true, EFI_SUCCESS, 7, Max,
       EFI_SUCCESS, 7, Max},
      {"white space only, exactly the bound", Repeat(u' ', Max), true, EFI_SUCCESS, 0, Max,
       EFI_SUCCESS, 0, Max},
      {"overflow, exactly the bound", Repeat(u'1', Max), true, EFI_UNSUPPORTED, AllOnes, 20,
       EFI_UNSUPPORTED, AllOnes, 16},
      {"bare x, exactly the bound", Repeat(u' ', Max - 1) + u"x", true, EFI_SUCCESS, 0, Max - 1,
       EFI_SUCCESS, 0, 0},
      // One character too many in each row below.
      {"digit and letters, one over", u"5" + Repeat(u'q', Max), true, EFI_INVALID_PARAMETER,
       Untouched, 0, EFI_INVALID_PARAMETER, Untouched, 0},
      {"zeros then 7, one over", Repeat(u'0', Max) + u"7", true, EFI_INVALID_PARAMETER, Untouched,
       0, EFI_INVALID_PARAMETER, Untouched, 0},
      {"overflow, one over", Repeat(u'1', Max + 1), true, EFI_INVALID_PARAMETER, Untouched, 0,
       EFI_INVALID_PARAMETER, Untouched, 0},
      {"bare x, one over", u"x" + Repeat(u'y', Max), true, EFI_INVALID_PARAMETER, Untouched, 0,
       EFI_INVALID_PARAMETER, Untouched, 0},
      {"unterminated zeros", Repeat(u'0', Max + 1), false, EFI_INVALID_PARAMETER, Untouched, 0,
       EFI_INVALID_PARAMETER, Untouched, 0},
      {"unterminated white space", Repeat(u'\t', Max + 1), false, EFI_INVALID_PARAMETER, Untouched,
       0, EFI_INVALID_PARAMETER, Untouched, 0},
      {"unterminated digits", Repeat(u'9', Max + 1), false, EFI_INVALID_PARAMETER, Untouched, 0,
       EFI_INVALID_PARAMETER, Untouched, 0},
      {"unterminated letters after a digit", u"1" + Repeat(u'z', Max), false, EFI_INVALID_PARAMETER,
       Untouched, 0, EFI_INVALID_PARAMETER, Untouched, 0},
      {"unterminated, 0x then zeros", u"0x" + Repeat(u'0', Max - 1), false, EFI_INVALID_PARAMETER,
       Untouched, 0, EFI_INVALID_PARAMETER, Untouched, 0},
  };
  for (const LengthCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    ExactText Text(Case.Text, Case.Terminated);
    const char16_t* Sentinel = u"";
    const char16_t* End = Sentinel;
    uint64_t Value = Untouched;
    EXPECT_EQ(DecimalTextToU64(Text.Get(), &End, &Value), Case.DecimalStatus);
    EXPECT_EQ(Value, Case.DecimalValue);
    EXPECT_EQ(End, Case.DecimalStatus == EFI_INVALID_PARAMETER ? Sentinel
                                                               : Text.Get() + Case.DecimalEnd);
    End = Sentinel;
    Value = Untouched;
    EXPECT_EQ(HexTextToU64(Text.Get(), &End, &Value), Case.HexStatus);
    EXPECT_EQ(Value, Case.HexValue);
    EXPECT_EQ(End, Case.HexStatus == EFI_INVALID_PARAMETER ? Sentinel : Text.Get() + Case.HexEnd);
    EXPECT_EQ(HexTextToValue(Text.Get()),
              Case.HexStatus == EFI_INVALID_PARAMETER ? 0 : Case.HexValue);
  }
}

// Digit strings with white space, leading zeros, a "0x" prefix for the hexadecimal ones, up to
// 25 significant digits (so about half overflow) and a stop character. Only forms on which
// strtoull is meant to agree: at least one digit, no "x" after the zeros.
std::string GenerateNumber(std::mt19937_64& Random, bool Hex) {
  const char* Digits = Hex ? "0123456789abcdefABCDEF" : "0123456789";
  size_t DigitKinds = Hex ? 22 : 10;
  const char Stops[] = {'\0', ',', ' ', ':', 'g', 'z', '.'};
  std::string Text(Random() % 3, ' ');
  for (char& Char : Text) {
    Char = Random() % 2 ? ' ' : '\t';
  }
  if (Hex && Random() % 3 == 0) {
    Text += Random() % 2 ? "0x" : "0X";
  }
  Text += std::string(Random() % 4 == 0 ? Random() % 25 : 0, '0');
  size_t Significant = Random() % 26;
  for (size_t Index = 0; Index < Significant; ++Index) {
    Text += Digits[Index == 0 ? 1 + Random() % (DigitKinds - 1) : Random() % DigitKinds];
  }
  if (Text.find_first_not_of(" \t") == std::string::npos || Text.back() == 'x' ||
      Text.back() == 'X') {
    Text += '0';
  }
  char Stop = Stops[Random() % sizeof Stops];
  if (Stop != '\0') {
    Text += Stop;
  }
  return Text;
}

void CompareWithStrtoull(Conversion Convert, int Base, uint64_t Seed) {
  std::mt19937_64 Random(Seed);
  int Overflows = 0;
  for (int Round = 0; Round < 4000; ++Round) {
    std::string Narrow = GenerateNumber(Random, Base == 16);
    SCOPED_TRACE(Narrow);
    std::u16string Wide = Widen(Narrow);
    errno = 0;
    char* TheirEnd;
    unsigned long long Theirs = std::strtoull(Narrow.c_str(), &TheirEnd, Base);
    bool TheyOverflowed = errno == ERANGE;
    const char16_t* End;
    uint64_t Value;
    EFI_STATUS Status = Convert(Wide.c_str(), &End, &Value);
    size_t Stop = End - Wide.c_str();
    if (!TheyOverflowed) {
      ASSERT_EQ(Status, EFI_SUCCESS);
      ASSERT_EQ(Value, Theirs);
      ASSERT_EQ(Stop, static_cast<size_t>(TheirEnd - Narrow.c_str()));
      continue;
    }
    ++Overflows;
    // strtoull reads all the digits; End is the digit that does not fit: the text up to it
    // fits, one digit more does not.
    ASSERT_EQ(Status, EFI_UNSUPPORTED);
    ASSERT_EQ(Value, AllOnes);
    errno = 0;
    std::strtoull(Narrow.substr(0, Stop).c_str(), nullptr, Base);
    ASSERT_EQ(errno, 0);
    std::strtoull(Narrow.substr(0, Stop + 1).c_str(), nullptr, Base);
    ASSERT_EQ(errno, ERANGE);
  }
  EXPECT_GT(Overflows, 500) << "the generator should overflow often";
}

TEST(DecimalTextToU64, AgreesWithStrtoull) {
  CompareWithStrtoull(DecimalTextToU64, 10, 0xD3C1);
}

TEST(HexTextToU64, AgreesWithStrtoull) {
  CompareWithStrtoull(HexTextToU64, 16, 0x4E7);
}

// Where strtoull reads differently, by design.
TEST(NumberConversions, DifferencesFromStrtoull) {
  uint64_t Value;
  const char16_t* End;
  const char16_t* Text = u"  z";
  // Nothing read: strtoull leaves its end at the start, End passes the white space.
  EXPECT_EQ(DecimalTextToU64(Text, &End, &Value), EFI_SUCCESS);
  EXPECT_EQ(End, Text + 2);
  // strtoull stops at the "x" of "00x1F"; here the zeros before it make it a prefix.
  EXPECT_EQ(HexTextToValue(u"00x1F"), 0x1Fu);
  // strtoull takes the "0" of "0x" alone; End passes the "x".
  Text = u"0x";
  EXPECT_EQ(HexTextToU64(Text, &End, &Value), EFI_SUCCESS);
  EXPECT_EQ(End, Text + 2);
  // strtoull accepts signs and every isspace character.
  EXPECT_EQ(HexTextToValue(u"-1"), 0u);
  EXPECT_EQ(HexTextToValue(u"\n1"), 0u);
}

// Short texts over the characters that matter, against the model of the contract.
TEST(NumberConversions, AgreeWithModel) {
  const char16_t Alphabet[] = u" \t0019fFxX-+gz\u0130\u0178";
  const size_t Kinds = sizeof Alphabet / sizeof Alphabet[0] - 1;
  std::mt19937_64 Random(0x3A7);
  for (int Round = 0; Round < 20000; ++Round) {
    std::u16string Text(Random() % 12, u' ');
    for (char16_t& Char : Text) {
      Char = Alphabet[Random() % Kinds];
    }
    if (Random() % 4 == 0) {
      Text += u"18446744073709551616FFFFFFFFFFFFFFFF";
    }
    SCOPED_TRACE(Narrow(Text));
    const std::pair<Conversion, Conversion> Pairs[] = {{DecimalTextToU64, model::Decimal},
                                                       {HexTextToU64, model::Hex}};
    for (auto [Real, Model] : Pairs) {
      const char16_t* RealEnd = nullptr;
      const char16_t* ModelEnd = nullptr;
      uint64_t RealValue = Untouched;
      uint64_t ModelValue = Untouched;
      ASSERT_EQ(Real(Text.c_str(), &RealEnd, &RealValue),
                Model(Text.c_str(), &ModelEnd, &ModelValue));
      ASSERT_EQ(RealValue, ModelValue);
      ASSERT_EQ(RealEnd, ModelEnd);
    }
    uint64_t ModelValue = 0;
    model::Hex(Text.c_str(), nullptr, &ModelValue);
    ASSERT_EQ(HexTextToValue(Text.c_str()), ModelValue);
  }
}

} // namespace
