// The host side's text conversions as people's texts meet them: trimming, hex or binary, hex
// digits to bytes.
#include "host/support/text_encoding.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "testing/load_option_writer.h"

namespace {

using testing_writer::Bytes;

Bytes AsBytes(const std::string& Text) {
  return Bytes(Text.begin(), Text.end());
}

TEST(TextHelpers, TrimmedSpanDropsAByteOrderMarkAndWhiteSpaceAround) {
  struct Case {
    const char* Name;
    std::u16string Text;
    size_t Start;
    size_t Length;
  } const Cases[] = {
      {"nothing to trim", u"Pci(0x1,0x0)", 0, 12},
      {"empty", u"", 0, 0},
      {"only white space", u" \t\r\n\v\f", 6, 0},
      {"blanks around", u"  Pci(0x1,0x0) ", 2, 12},
      {"a line break after", u"Pci(0x1,0x0)\r\n", 0, 12},
      {"a byte-order mark", u"\uFEFFPci(0x1,0x0)", 1, 12},
      {"a mark, then blanks", u"\uFEFF \tPci(0x1,0x0)\n", 3, 12},
      {"white space inside stays", u" a b ", 1, 3},
      // A mark after white space is no byte-order mark, but a character of the text.
      {"a mark after a blank", u" \uFEFFa", 1, 2},
      // Only one mark is a byte-order mark; a second is text.
      {"two marks", u"\uFEFF\uFEFFa", 1, 2},
      // A no-break space is no white space of a path text.
      {"a no-break space", u"\u00A0a", 0, 2},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    host::TextSpan Span = host::TrimmedSpan(C.Text);
    EXPECT_EQ(Span.Start, C.Start);
    EXPECT_EQ(Span.Length, C.Length);
  }
}

TEST(TextHelpers, ClassifyHexTextTellsHexFromNearlyHexAndBinary) {
  using host::HexLikeness;
  struct Case {
    const char* Name;
    std::string Bytes;
    HexLikeness Expected;
  } const Cases[] = {
      {"digits", "7FFF0400", HexLikeness::Hex},
      {"digits in lines", "02010C00\r\nD041030A 00000000\t7fff0400\n", HexLikeness::Hex},
      {"separators", "7F:FF-04:00", HexLikeness::Hex},
      {"a byte-order mark first",
       "\xEF\xBB\xBF"
       "7FFF0400",
       HexLikeness::Hex},
      {"one stray character", "02010C00D041030A000000007FFF0400 zz", HexLikeness::NearlyHex},
      {"as many strays as digits", "7F zz", HexLikeness::NearlyHex},
      // More letters than digits: a word, not hexadecimal spoilt.
      {"a path text", "PciRoot(0x0)", HexLikeness::NotHex},
      // No digit at all.
      {"empty", "", HexLikeness::NotHex},
      {"white space only", " \n", HexLikeness::NotHex},
      {"a byte-order mark only", "\xEF\xBB\xBF", HexLikeness::NotHex},
      // A binary path: its end node's 0x7F 0xFF is no printable text.
      {"a binary path", std::string("\x7F\xFF\x04\x00", 4), HexLikeness::NotHex},
      // A control character among digits makes it binary.
      {"a control character",
       std::string("7FFF\x01"
                   "0400"),
       HexLikeness::NotHex},
      // A mark not at the start is no byte-order mark: bytes above 0x7F are no text of digits.
      {"a mark later",
       "7F\xEF\xBB\xBF"
       "FF0400",
       HexLikeness::NotHex},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(host::ClassifyHexText(AsBytes(C.Bytes)), C.Expected);
    EXPECT_EQ(host::LooksLikeHexText(AsBytes(C.Bytes)), C.Expected == HexLikeness::Hex);
  }
}

TEST(TextHelpers, ParseHexSkipsAByteOrderMarkSeparatorsAndWhiteSpace) {
  struct Case {
    const char* Name;
    std::string Text;
    std::optional<std::string> Hex; // the bytes; nothing for a failure
    uint64_t FailsAt = 0;
  } const Cases[] = {
      {"plain", "7fff0400", "7FFF0400"},
      {"separators", "7F:FF-04 00", "7FFF0400"},
      {"a byte-order mark",
       "\xEF\xBB\xBF"
       "7FFF0400\n",
       "7FFF0400"},
      {"vertical tab and form feed", "7F\vFF\f0400", "7FFF0400"},
      // The first stray character, counted in bytes of the text, the mark's three included.
      {"a stray after a mark",
       "\xEF\xBB\xBF"
       "7FFF zz",
       std::nullopt, 8},
      // A mark not at the start is no white space.
      {"a mark later", "7F\xEF\xBB\xBF", std::nullopt, 2},
      // Digits split by a separator still pair up across it.
      {"odd digits", "7F:F", std::nullopt, 3},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    host::Result<Bytes> Parsed = host::ParseHex(C.Text);
    ASSERT_EQ(Parsed.Ok(), C.Hex.has_value()) << Parsed.Message();
    if (C.Hex) {
      EXPECT_EQ(host::HexBytes(*Parsed), *C.Hex);
    } else {
      EXPECT_EQ(*Parsed.Failure().Offset, C.FailsAt);
    }
  }
}

} // namespace
