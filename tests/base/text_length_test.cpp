// Bounded text lengths and the hexadecimal digit value.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "base/text_length.h"
#include "text_support.h"

namespace {

// Checks the bounded length counts for UCS-2 and 8-bit text, the two tests for text over
// MaxTextLength, and the value of hexadecimal digits. A count stops at the terminator or at the
// bound, whichever comes first. Several texts sit in ExactText blocks without a terminator, so a
// function that reads one character too many leaves the block instead of passing by luck.
struct Ucs2Case {
  const char* Name;
  const char16_t* Text;
  uint64_t MaxCount;
  uint64_t Length;
};

TEST(Ucs2LengthBounded, Cases) {
  const Ucs2Case Cases[] = {
      {"bound below the length", u"abc", 2, 2},          {"bound above the length", u"abc", 4, 3},
      {"bound equal to the length", u"abc", 3, 3},       {"empty", u"", 5, 0},
      {"bound 0 reads nothing", u"abc", 0, 0},           {"absent", nullptr, 10, 0},
      {"characters above 0xFF", u"\u0100\uFFFF", 10, 2},
  };
  for (const Ucs2Case& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const char16_t* Text = Case.Text;
    // A string view cannot be built from a null pointer, so the absent row makes an empty block
    // here and passes null to the function itself below.
    ExactText Exact(Text == nullptr ? u"" : Text);
    EXPECT_EQ(Ucs2LengthBounded(Text == nullptr ? nullptr : Exact.Get(), Case.MaxCount),
              Case.Length);
  }
}

TEST(Ucs2LengthBounded, ReadsAtMostMaxCount) {
  // No terminator: only the bound stops the count.
  ExactText Text(u"abcdef", false);
  // The block holds six characters, so even a look at index 6 to find a terminator would be out of
  // bounds.
  EXPECT_EQ(Ucs2LengthBounded(Text.Get(), 6), 6u);
}

TEST(AsciiLengthBounded, Cases) {
  EXPECT_EQ(AsciiLengthBounded(nullptr), 0u);
  EXPECT_EQ(AsciiLengthBounded(""), 0u);
  EXPECT_EQ(AsciiLengthBounded("procssdt"), 8u);
  EXPECT_EQ(AsciiLengthBounded("\xff\x80"), 2u) << "bytes above 0x7F count";
}

TEST(AsciiLengthBounded, StopsAtTheBound) {
  std::string Exact(MaxTextLength, 'a');
  EXPECT_EQ(AsciiLengthBounded(Exact.c_str()), MaxTextLength);
  // MaxTextLength + 1 bytes and no terminator: the bound is reached and nothing past it read.
  std::unique_ptr<char[]> Long(new char[MaxTextLength + 1]);
  std::fill_n(Long.get(), MaxTextLength + 1, 'b');
  // The count may go one past MaxTextLength, which lets a caller tell a text that is too long from
  // one that just fits.
  EXPECT_EQ(AsciiLengthBounded(Long.get()), MaxTextLength + 1);
}

TEST(Ucs2TextTooLong, AtTheBound) {
  EXPECT_FALSE(Ucs2TextTooLong(nullptr));
  EXPECT_FALSE(Ucs2TextTooLong(ExactText(std::u16string(MaxTextLength, u'a')).Get()));
  // The temporary block lives until the end of the full expression, so the pointer from Get stays
  // valid during the call. With no terminator present, the answer has to come from the first
  // MaxTextLength + 1 characters alone.
  EXPECT_TRUE(Ucs2TextTooLong(ExactText(std::u16string(MaxTextLength + 1, u'a'), false).Get()));
}

struct FitsCase {
  const char* Name;
  size_t Length;
  bool Terminated;
  // Number of leading characters already known to be nonzero; no row sets it above Length.
  uint64_t Known;
  bool Fits;
};

TEST(Ucs2TextFitsAfter, AgreesWithTooLong) {
  const uint64_t Max = MaxTextLength;
  const FitsCase Cases[] = {
      {"short, terminator at Known", 5, true, 5, true},
      {"short, terminator past Known", 5, true, 2, true},
      {"exactly the bound, nothing known", Max, true, 0, true},
      {"exactly the bound, all known", Max, true, Max, true},
      // One character over the bound in each row below.
      {"one over, nothing known", Max + 1, true, 0, false},
      {"one over, partly known", Max + 1, true, 17, false},
      {"one over, all known", Max + 1, true, Max + 1, false},
      {"unterminated, partly known", Max + 1, false, 999, false},
      {"unterminated, all but one known", Max + 1, false, Max, false},
      {"unterminated, all known", Max + 1, false, Max + 1, false},
  };
  for (const FitsCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    ExactText Text(std::u16string(Case.Length, u'7'), Case.Terminated);
    // In the last row Known equals the size of the block, so the answer must be false without
    // reading the character at Known.
    EXPECT_EQ(Ucs2TextFitsAfter(Text.Get(), Case.Known), Case.Fits);
  }
}

TEST(HexDigitValue, EveryDigit) {
  const char16_t Digits[] = u"0123456789ABCDEF";
  const char16_t Lower[] = u"abcdef";
  // Each digit stands at the index equal to its value, so Digits[11] is 'B' and must give 11.
  for (uint64_t Value = 0; Value < 16; ++Value) {
    EXPECT_EQ(HexDigitValue(Digits[Value]), Value);
  }
  for (uint64_t Index = 0; Index < 6; ++Index) {
    // Lower starts at 'a', hence the offset of 10: index 5 is 'f' and gives 15.
    EXPECT_EQ(HexDigitValue(Lower[Index]), 10 + Index);
  }
}

} // namespace
