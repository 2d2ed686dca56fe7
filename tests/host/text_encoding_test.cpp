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

TEST(TextHelpers, TextBytesToUtf8DecodesUtf16AfterItsMark) {
  struct Case {
    const char* Name;
    std::string Bytes;
    std::optional<std::string> Utf8; // nothing for a failure
    uint64_t FailsAt = 0;
  } const Cases[] = {
      {"UTF-8 as it is", "Pci(1)\n", "Pci(1)\n"},
      {"UTF-8 with its mark as it is", "\xEF\xBB\xBFP", "\xEF\xBB\xBFP"},
      {"little-endian", std::string("\xFF\xFEP\0\xE9\0\r\0\n\0", 10), "P\xC3\xA9\r\n"},
      {"big-endian", std::string("\xFE\xFF\0P\x20\xAC", 6), "P\xE2\x82\xAC"},
      {"a mark alone", "\xFF\xFE", ""},
      // No mark: bytes with zeros are not guessed to be UTF-16.
      {"no mark", std::string("P\0", 2), std::string("P\0", 2)},
      // The last character is cut in half.
      {"odd length", std::string("\xFF\xFEP\0x", 5), std::nullopt, 4},
      // A surrogate pair stands for U+1F600, which UCS-2 cannot hold.
      {"surrogate", std::string("\xFF\xFEP\0\x3D\xD8\x00\xDE", 8), std::nullopt, 4},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    host::Result<std::string> Decoded = host::TextBytesToUtf8(AsBytes(C.Bytes));
    ASSERT_EQ(Decoded.Ok(), C.Utf8.has_value()) << Decoded.Message();
    if (C.Utf8) {
      EXPECT_EQ(*Decoded, *C.Utf8);
    } else {
      EXPECT_EQ(*Decoded.Failure().Offset, C.FailsAt);
    }
  }
}

} // namespace
