// The directive language: numbers, strings, characters, line breaks and how a directive is read,
// each row in all four combinations of format and output width.
#include <gtest/gtest.h>

#include <cstdint>

#include "format_test_support.h"

namespace {

using format_test::Case;
using format_test::ExpectCases;
using format_test::With;

// Width counts the whole field, sign included: "%05d" of -42 gives -0042, five characters.
// Precision counts digits only, with the sign on top, so "%+.5d" of 42 gives six characters. Both
// are minimums for numbers.
TEST(FormatDirectives, ExamplesTable) {
  // A row holds its name, the format, the arguments and the expected UCS-2 text. Arguments go
  // through a variadic call, so their C++ type matters: a 64-bit directive needs a 64-bit value,
  // which is why such rows spell out int64_t.
  ExpectCases({
      {"width pads on the left", "%5d", With(42), u"   42"},
      {"left alignment pads on the right", "%-5d", With(42), u"42   "},
      {"zero fill keeps the sign in front", "%05d", With(-42), u"-0042"},
      {"precision counts the sign", "%+.5d", With(42), u"+00042"},
      {"space before a positive value", "% d", With(42), u" 42"},
      {"u of a negative 32-bit value", "%u", With(-1), u"4294967295"},
      {"grouping", "%,d", With(1234567), u"1,234,567"},
      {"grouping of a negative value", "%,d", With(-1234), u"-1,234"},
      {"grouping drops zero fill", "%,08d", With(1234), u"   1,234"},
      {"hexadecimal is upper case", "%x", With(255), u"FF"},
      {"x pads with spaces", "%4x", With(255), u"  FF"},
      {"X pads with zeros", "%4X", With(255), u"00FF"},
      {"64-bit hexadecimal", "%lx", With(int64_t{-1}), u"FFFFFFFFFFFFFFFF"},
      {"pointer", "%p", With(reinterpret_cast<const void*>(4096)), u"1000"},
      {"precision 0 of 0 prints nothing", "%.0d", With(0), u""},
      {"string precision cuts", "%.3a", With("abcdef"), u"abc"},
      {"string precision above the length pads", "%.5a", With("ab"), u"   ab"},
      {"string width pads", "%5a", With("ab"), u"   ab"},
      {"string left aligned", "%-5a.", With("ab"), u"ab   ."},
  });
}

// Without "l" only the low 32 bits of the argument count, read as signed for "d": 0x100000005
// prints 5, and 0x1FFFFFFFF has all low bits set and prints -1. With "l" the full 64 bits are
// used, also for "u".
TEST(FormatDirectives, DecimalNumbers) {
  // Zero fill gives way to left alignment and to a precision: "%05.3d" of 42 first makes 042 and
  // then pads with two spaces. Precision 0 removes the digits of a zero but neither its sign nor
  // its width. A dot without digits means 1 here, where C takes it as 0. The "u" type drops the
  // plus flag but still prints the space.
  ExpectCases({
      {"zero", "%d", With(0), u"0"},
      {"smallest 32-bit value", "%d", With(INT32_MIN), u"-2147483648"},
      {"largest 32-bit value", "%d", With(INT32_MAX), u"2147483647"},
      {"smallest 64-bit value", "%ld", With(INT64_MIN), u"-9223372036854775808"},
      {"L is l", "%Ld", With(int64_t{-5000000000}), u"-5000000000"},
      {"64-bit u of all ones", "%lu", With(UINT64_MAX), u"18446744073709551615"},
      {"d takes the low 32 bits of a 64-bit argument", "%d", With(int64_t{0x100000005}), u"5"},
      {"d of a 64-bit argument is sign-extended from 32 bits", "%d", With(int64_t{0x1FFFFFFFF}),
       u"-1"},
      {"plus of a negative value", "%+d", With(-5), u"-5"},
      {"plus wins over space", "% +d", With(5), u"+5"},
      {"plus, zero fill", "%+05d", With(42), u"+0042"},
      {"space, zero fill", "% 05d", With(42), u" 0042"},
      {"left alignment drops zero fill", "%-05d|", With(42), u"42   |"},
      {"a precision drops zero fill to the width", "%05.3d", With(42), u"  042"},
      {"precision of a negative value", "%.3d", With(-7), u"-007"},
      {"precision 0 of 0 with a width", "%5.0d", With(0), u"     "},
      {"precision 0 of 0 keeps the sign", "%+.0d", With(0), u"+"},
      {"precision 0 of a non-zero value", "%.0d", With(7), u"7"},
      {"a dot alone leaves precision 1", "%.d", With(0), u"0"},
      {"star precision 0 of 0", "[%.*d]", With(uint64_t{0}, 0), u"[]"},
      {"width smaller than the text", "%2d", With(12345), u"12345"},
      {"u clears plus", "%+u", With(42), u"42"},
      {"u keeps space", "% u", With(42), u" 42"},
      {"64-bit u keeps the 64-bit value", "%lu", With(int64_t{-1}), u"18446744073709551615"},
  });
}

// Grouping overrides any precision, so "%,.0d" of 0 still prints its digit and "%,.8d" adds no
// zeros. The commas are part of the text that the width measures: 1,234 has five characters and
// gets two spaces in a field of seven.
TEST(FormatDirectives, GroupedNumbers) {
  // The smallest 64-bit value is here because its magnitude, 2 to the power of 63, does not fit
  // the signed type. Code that negates it as a signed number would overflow.
  ExpectCases({
      {"three digits, no comma", "%,d", With(100), u"100"},
      {"four digits", "%,d", With(1000), u"1,000"},
      {"zero", "%,d", With(0), u"0"},
      {"grouping ignores precision 0", "%,.0d", With(0), u"0"},
      {"grouping ignores a precision", "%,.8d", With(1234), u"1,234"},
      {"width counts the commas", "%,7d", With(1234), u"  1,234"},
      {"left aligned", "%-,8d|", With(1234), u"1,234   |"},
      {"with plus", "%+,d", With(1234567), u"+1,234,567"},
      {"64-bit", "%,ld", With(INT64_MIN), u"-9,223,372,036,854,775,808"},
      {"unsigned", "%,u", With(-1), u"4,294,967,295"},
      {"hexadecimal is never grouped", "%,x", With(0x12345), u"12345"},
  });
}

// The "X" type is "x" with zero fill switched on, so it needs a width to show any difference, and
// left alignment switches the fill off again. Both print upper-case digits. A negative int prints
// its 32 bits, eight digits, and is not widened to sixteen.
TEST(FormatDirectives, HexadecimalNumbers) {
  // Plus and space are printed in front of hexadecimal digits, where C ignores them. A pointer
  // drops both flags, fills its width with zeros and prints a plain 0 when null, not the text used
  // for absent strings.
  ExpectCases({
      {"x of a negative 32-bit value", "%x", With(-1), u"FFFFFFFF"},
      {"X without a width", "%X", With(255), u"FF"},
      {"X of zero", "%X", With(0), u"0"},
      {"zero-filled x", "%08x", With(0xBEEF), u"0000BEEF"},
      {"X left aligned is not zero-filled", "%-4X|", With(255), u"FF  |"},
      {"x precision", "%.4x", With(255), u"00FF"},
      {"x precision 0 of 0", "%.0x", With(0), u""},
      {"x keeps a plus", "%+x", With(255), u"+FF"},
      {"x keeps a space", "% x", With(255), u" FF"},
      {"width smaller than the text adds nothing", "%2x", With(0x1234), u"1234"},
      {"64-bit hexadecimal of a large value", "%lX", With(uint64_t{0x123456789ABCDEF0}),
       u"123456789ABCDEF0"},
      {"pointer drops plus and space", "%+ p", With(reinterpret_cast<const void*>(0xAB)), u"AB"},
      {"pointer zero fills its width", "%10p", With(reinterpret_cast<const void*>(0x1234)),
       u"0000001234"},
      {"absent pointer", "%p", With(static_cast<const void*>(nullptr)), u"0"},
  });
}

// Star arguments are passed as uint64_t ahead of the value, width before precision. When a width
// is given twice the last one counts, but a replaced star still takes its argument: "%*4d" uses up
// the 9, then prints 42 in four columns.
TEST(FormatDirectives, WidthAndPrecisionFromArguments) {
  // The long width is 2 to the power of 64 plus 5, so it wraps to 5. A 0 is a flag only before the
  // width digits; inside "%10d" it belongs to the number. Flags may follow the width and may be
  // repeated, which "%5-d" and "%--ll5x" rely on.
  ExpectCases({
      {"star width", "%*d", With(uint64_t{5}, 42), u"   42"},
      {"star precision", "%.*d", With(uint64_t{4}, 42), u"0042"},
      {"star width and precision", "%*.*a|", With(uint64_t{6}, uint64_t{2}, "abcdef"), u"    ab|"},
      {"zero and star width", "%0*d", With(uint64_t{5}, 42), u"00042"},
      {"a later width replaces an earlier one", "%7*d", With(uint64_t{3}, 42), u" 42"},
      {"digits after a star replace it", "%*4d", With(uint64_t{9}, 42), u"  42"},
      {"a later precision replaces an earlier one", "%.5.2a", With("abcdef"), u"ab"},
      {"width digits wrap at 64 bits", "%18446744073709551621d", With(42), u"   42"},
      {"a zero inside a width is a digit", "%10d", With(42), u"        42"},
      {"flags after the width", "%5-d|", With(42), u"42   |"},
      {"repeated flags", "%--ll5x|", With(int64_t{0x1FF}), u"1FF  |"},
  });
}

// For strings, precision is a maximum and also a minimum. In "%-10.5a" the text ab is first padded
// on the left to five characters, and the width then adds five spaces on the right because of the
// left alignment.
TEST(FormatDirectives, Strings) {
  // An absent string is replaced before precision is applied, so "%.4s" cuts the replacement to
  // its first four characters. Bytes above 0x7F must widen as unsigned: 0xE9 becomes U+00E9, where
  // sign extension would give 0xFFE9. In 8-bit output U+263A comes out as its low byte, 0x3A.
  ExpectCases({
      {"8-bit string", "%a", With("text"), u"text"},
      {"UCS-2 string", "%s", With(u"text"), u"text"},
      {"S is s", "%S", With(u"text"), u"text"},
      {"UCS-2 string precision", "%.2s", With(u"text"), u"te"},
      {"UCS-2 string width", "%-6s|", With(u"text"), u"text  |"},
      {"empty string", "[%a]", With(""), u"[]"},
      {"empty string with width", "[%3a]", With(""), u"[   ]"},
      {"precision 0", "[%.0a]", With("abc"), u"[]"},
      {"a dot without digits takes one character", "%.a", With("abc"), u"a"},
      {"absent 8-bit string", "%a", With(static_cast<const char*>(nullptr)), u"<null string>"},
      {"absent UCS-2 string", "%s", With(static_cast<const char16_t*>(nullptr)), u"<null string>"},
      {"absent string, precision 4", "%.4s", With(static_cast<const char16_t*>(nullptr)), u"<nul"},
      {"precision above the length, left aligned", "%-10.5a|", With("ab"), u"   ab     |"},
      {"a zero flag pads strings with spaces", "%05a", With("ab"), u"   ab"},
      {"8-bit string widens every byte", "%a", With("\xE9x"), u"\u00E9x"},
      {"UCS-2 string keeps the low byte in 8-bit output", "%s", With(u"\u263Ab"), u"\u263Ab"},
  });
}

// Characters arrive as int and are cut to 16 bits: 0x10041 keeps 0x0041, which is A. Character 0
// prints a space, since a zero in the output would end the text early.
TEST(FormatDirectives, Characters) {
  ExpectCases({
      {"one character", "%c", With('A'), u"A"},
      {"character width", "%3c", With('A'), u"  A"},
      {"character left aligned", "%-3c|", With('A'), u"A  |"},
      {"character 0 prints one space", "[%c]", With(0), u"[ ]"},
      {"a zero flag pads a character with spaces", "%03c", With('A'), u"  A"},
      {"UCS-2 character", "%c", With(0x263A), u"\u263A"},
      {"only 16 bits of the argument", "%c", With(0x10041), u"A"},
      {"three characters", "%c%c%c", With('P', 'N', 'P'), u"PNP"},
  });
}

// A type that the engine does not know is printed as a one-character string and takes no argument.
// Width and precision apply to it as to a string, so precision 0 makes it vanish. The second
// percent sign of "%%" behaves the same way under a width.
TEST(FormatDirectives, DirectiveReading) {
  // When the format ends inside a directive, a width read so far still prints its spaces, while a
  // precision prints nothing. Reading must stop at the terminator in both cases and not step over
  // it.
  ExpectCases({
      {"empty format", "", With(), u""},
      {"plain text", "abc", With(), u"abc"},
      {"percent of percent", "100%%", With(), u"100%"},
      {"percent with a width", "%5%", With(), u"    %"},
      {"an unknown type prints itself under the width", "%3z", With(), u"  z"},
      {"an unknown type, left aligned", "%-3q|", With(), u"q  |"},
      {"an unknown type, precision 0", "[%.0q]", With(), u"[]"},
      {"percent at the end prints nothing", "ab%", With(), u"ab"},
      {"percent and width at the end print the width", "ab%5", With(), u"ab     "},
      {"left-aligned width at the end", "%-3", With(), u"   "},
      {"precision at the end", "ab%.7", With(), u"ab"},
      {"directive between text", "<%d>", With(7), u"<7>"},
      {"arguments in directive order", "%d,%a,%x", With(1, "two", 3), u"1,two,3"},
      {"non-ASCII format character", "\xE9", With(), u"\u00E9"},
  });
}

// A line feed and a carriage return next to each other, in either order, make one break. Expanding
// each line feed on its own would turn an existing pair into two carriage returns and a line feed.
TEST(FormatDirectives, LineBreaks) {
  // The break counts as two characters towards a width, so "%4\n" gets two spaces. The rows with a
  // break as directive type check that the second character of the pair is taken along and not
  // printed again.
  ExpectCases({
      {"line feed becomes carriage return and line feed", "a\nb", With(), u"a\r\nb"},
      {"line feed and carriage return become one pair", "a\n\rb", With(), u"a\r\nb"},
      {"carriage return and line feed stay", "a\r\nb", With(), u"a\r\nb"},
      {"lone carriage return stays alone", "a\rb", With(), u"a\rb"},
      {"two line feeds", "\n\n", With(), u"\r\n\r\n"},
      {"line feed, then carriage return and line feed", "\n\r\n", With(), u"\r\n\r\n"},
      {"two carriage returns", "\r\r", With(), u"\r\r"},
      {"line feed at the end", "a\n", With(), u"a\r\n"},
      {"line feed as a directive type", "%\n\rx", With(), u"\r\nx"},
      {"carriage return as a directive type", "%\r\nx", With(), u"\r\nx"},
      {"a directive's width applies to its line break", "%4\n", With(), u"  \r\n"},
  });
}

// UCS-2 format characters above 0xFF are whole 16-bit characters: one whose low byte is "%" or
// a line feed is plain text, and 8-bit output keeps its low byte.
TEST(FormatDirectives, WideFormatCharacters) {
  // The narrow text is spelled out by hand because it holds the low bytes of the wide one: U+0125
  // becomes a percent sign and U+010A a line feed, with no carriage return added.
  struct WideCase {
    const char* Name;
    const char16_t* Format;
    const char16_t* Ucs2Output;
    const char* NarrowOutput;
  };
  // Each format ends in "%c" with one argument. If U+0125 were taken for a percent sign, the "d"
  // after it would use up that argument and print a number.
  const WideCase Cases[] = {
      {"plain character and character argument", u"\u263A%c", u"\u263A\u263B", "\x3A\x3B"},
      {"low byte of percent", u"\u0125d%c", u"\u0125d\u263B", "%d\x3B"},
      {"low byte of line feed", u"\u010A%c", u"\u010A\u263B", "\n\x3B"},
      {"unknown type above 0xFF, with a width", u"%3\u263A%c", u"  \u263A\u263B", "  \x3A\x3B"},
  };
  for (const WideCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    char16_t Wide[16];
    // One length serves all three calls, since each 16-bit character becomes a single byte in
    // 8-bit output. The terminator is not counted.
    const uint64_t WideLength = std::char_traits<char16_t>::length(Case.Ucs2Output);
    // The size is given in characters and not in bytes: 16 for an array of 32 bytes.
    EXPECT_EQ(FormatToBuffer(Wide, 16, FmtFormatUcs2 | FmtOutputUcs2, Case.Format, 0x263B),
              WideLength);
    EXPECT_EQ(std::u16string(Wide), Case.Ucs2Output);
    // Counting needs no buffer, so null and size 0 are passed, and the result must equal that of
    // the real write.
    EXPECT_EQ(FormatToBuffer(nullptr, 0, FmtCountOnly | FmtFormatUcs2, Case.Format, 0x263B),
              WideLength);
    char Narrow[16];
    // Leaving out FmtOutputUcs2 selects 8-bit output, while the format itself is still read as
    // UCS-2.
    EXPECT_EQ(FormatToBuffer(Narrow, sizeof Narrow, FmtFormatUcs2, Case.Format, 0x263B),
              WideLength);
    EXPECT_EQ(std::string(Narrow), Case.NarrowOutput);
  }
}

} // namespace
