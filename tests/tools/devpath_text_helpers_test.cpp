// The helpers behind devpath's reading of texts as people write them: trimming, hex or binary,
// the place of an offset in a text of several lines, fault positions of path texts, file paths
// whose text does not say what they hold.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/text_length.h"
#include "testing/firmware_test.h"
#include "testing/load_option_writer.h"
#include "tools/devpath/path_text.h"
#include "tools/devpath/text_encoding.h"
#include "tools/devpath/text_place.h"

namespace {

using host::OffsetUnit;
using testing_writer::Bytes;
using testing_writer::Hex;

Bytes AsBytes(const std::string& Text) {
  return Bytes(Text.begin(), Text.end());
}

// A file path node holding Name.
std::string FilePathHex(const std::u16string& Name) {
  Bytes Node = {0x04, 0x04, 0, 0};
  Bytes Text = testing_writer::Ucs2(Name + u'\0');
  Node.insert(Node.end(), Text.begin(), Text.end());
  Node[2] = static_cast<uint8_t>(Node.size());
  return devpath::HexText(Node);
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
    devpath::TextSpan Span = devpath::TrimmedSpan(C.Text);
    EXPECT_EQ(Span.Start, C.Start);
    EXPECT_EQ(Span.Length, C.Length);
  }
}

TEST(TextHelpers, ClassifyHexTextTellsHexFromNearlyHexAndBinary) {
  using devpath::HexLikeness;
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
    EXPECT_EQ(devpath::ClassifyHexText(AsBytes(C.Bytes)), C.Expected);
    EXPECT_EQ(devpath::LooksLikeHexText(AsBytes(C.Bytes)), C.Expected == HexLikeness::Hex);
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
    host::Result<Bytes> Parsed = devpath::ParseHex(C.Text);
    ASSERT_EQ(Parsed.Ok(), C.Hex.has_value()) << Parsed.Message();
    if (C.Hex) {
      EXPECT_EQ(devpath::HexText(*Parsed), *C.Hex);
    } else {
      EXPECT_EQ(*Parsed.Failure().Offset, C.FailsAt);
    }
  }
}

TEST(TextHelpers, PlaceInTextFindsTheLineAndColumn) {
  struct Case {
    const char* Name;
    std::string Text;
    uint64_t Offset;
    OffsetUnit Unit;
    bool Found;
    size_t Line = 0;
    size_t Column = 0;
    bool SeveralLines = false;
    std::string LineText = "";
    std::string Padding = "";
  } const Cases[] = {
      {"one line", "Pci(0x2", 4, OffsetUnit::Character, true, 1, 5, false, "Pci(0x2", "    "},
      {"at the end", "Pci(0x2", 7, OffsetUnit::Character, true, 1, 8, false, "Pci(0x2", "       "},
      // One past the end is no place in the text.
      {"past the end", "Pci(0x2", 8, OffsetUnit::Character, false},
      {"second line", "Pci(0x1,\n0x0)/Foo()", 14, OffsetUnit::Character, true, 2, 6, true,
       "0x0)/Foo()", "     "},
      {"first of two lines", "Pci(0x1,\n0x0)", 2, OffsetUnit::Character, true, 1, 3, true,
       "Pci(0x1,", "  "},
      // The line break itself belongs to the line it ends.
      {"on the line break", "ab\ncd", 2, OffsetUnit::Character, true, 1, 3, true, "ab", "  "},
      {"just after the line break", "ab\ncd", 3, OffsetUnit::Character, true, 2, 1, true, "cd", ""},
      {"carriage returns dropped", "ab\r\ncd\r\n", 5, OffsetUnit::Character, true, 2, 2, true, "cd",
       " "},
      // Line breaks at the end start no line a person sees.
      {"a final line break", "Pci(0x2\n", 7, OffsetUnit::Character, true, 1, 8, false, "Pci(0x2",
       "       "},
      {"tabs kept in the padding", "\tPci(\tx", 6, OffsetUnit::Character, true, 1, 7, false,
       "\tPci(\tx", "\t    \t"},
      // "é" is two bytes but one character and one column.
      {"characters, not bytes", "\\\xC3\xA9/Foo()", 3, OffsetUnit::Character, true, 1, 4, false,
       "\\\xC3\xA9/Foo()", "   "},
      {"bytes", "\\\xC3\xA9/Foo()", 4, OffsetUnit::Byte, true, 1, 4, false, "\\\xC3\xA9/Foo()",
       "   "},
      // A byte-order mark is one character of the text, and no column.
      {"after a byte-order mark",
       "\xEF\xBB\xBF"
       "ab",
       2, OffsetUnit::Character, true, 1, 2, false, "ab", " "},
      {"bytes after a byte-order mark",
       "\xEF\xBB\xBF"
       "ab",
       4, OffsetUnit::Byte, true, 1, 2, false, "ab", " "},
      {"empty text", "", 0, OffsetUnit::Character, true, 1, 1, false, "", ""},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::optional<devpath::TextPlace> Place = devpath::PlaceInText(C.Text, C.Offset, C.Unit);
    ASSERT_EQ(Place.has_value(), C.Found);
    if (!Place) {
      continue;
    }
    EXPECT_EQ(Place->Line, C.Line);
    EXPECT_EQ(Place->Column, C.Column);
    EXPECT_EQ(Place->SeveralLines, C.SeveralLines);
    EXPECT_EQ(Place->LineText, C.LineText);
    EXPECT_EQ(Place->Padding, C.Padding);
  }
}

class PathTextHelpers : public FirmwareTest {};

TEST_F(PathTextHelpers, FaultsArePlacedInTheTextAsGiven) {
  struct Case {
    const char* Name;
    std::u16string Text;
    std::optional<std::string> Hex; // the bytes; nothing for a failure
    uint64_t FailsAt = 0;
    std::string Message = "";
  } const Cases[] = {
      {"white space and a mark around", u"\uFEFF PciRoot(0x0)\r\n",
       "02010C00D041030A000000007FFF0400"},
      {"white space only", u" \n", "7FFF0400"},
      // Fault positions stay those of the text as given, white space before it counted.
      {"unknown name after blanks", u"  Pci(0x1,0x0)/Foo(1)", std::nullopt, 15,
       "unknown node name"},
      // The ")" was wanted at the end of the text.
      {"missing parenthesis", u"PciRoot(0x0", std::nullopt, 11,
       "\")\" missing: the \"(\" at character 7 is still open at the end of the text"},
      {"missing after blanks", u" Pci(0x1,0x0)/Pci(0x2 \n", std::nullopt, 21,
       "\")\" missing: the \"(\" at character 17 is still open at the end of the text"},
      // A nested "(" closed, the node's own still open.
      {"missing outer parenthesis", u"Uri(a(b)", std::nullopt, 8,
       "\")\" missing: the \"(\" at character 3"},
      // Text after a closed node is another fault, at its own place.
      {"text after a node", u"Pci(0x1,0x0)Pci(0x2", std::nullopt, 12, "malformed node text"},
      {"empty node", u"Pci(0x1,0x0)//Pci(0x2,0x0)", std::nullopt, 13, "malformed node text"},
      {"a 0 character", std::u16string(u"Pci(\0", 5), std::nullopt, 4, "a 0 character"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    host::Result<Bytes> Path = devpath::PathTextToBytes(C.Text);
    ASSERT_EQ(Path.Ok(), C.Hex.has_value()) << Path.Message();
    if (C.Hex) {
      EXPECT_EQ(devpath::HexText(*Path), *C.Hex);
    } else {
      EXPECT_EQ(*Path.Failure().Offset, C.FailsAt);
      EXPECT_EQ(Path.Failure().Unit, OffsetUnit::Character);
      EXPECT_EQ(Path.Message().substr(0, C.Message.size()), C.Message);
    }
  }
}

TEST_F(PathTextHelpers, ATextPastTheLimitSaysSo) {
  // At the limit once the white space around it is dropped: no length fault.
  std::u16string AtLimit = u"\\" + std::u16string(MaxTextLength - 1, u'a');
  host::Result<Bytes> Fits = devpath::PathTextToBytes(u"  " + AtLimit + u"\n");
  ASSERT_FALSE(Fits.Ok()) << "a file name this long makes no node";
  EXPECT_EQ(Fits.Message(), "node could not be built");

  host::Result<Bytes> Long = devpath::PathTextToBytes(u" " + AtLimit + u"a");
  ASSERT_FALSE(Long.Ok());
  EXPECT_EQ(*Long.Failure().Offset, 1 + MaxTextLength);
  EXPECT_EQ(Long.Message(), "a path text holds at most 1000000 characters; this one has 1000001");
}

TEST_F(PathTextHelpers, TextThatDoesNotParseBackNamesTheNode) {
  struct Case {
    const char* Name;
    std::string Hex;
    bool Survives;
    size_t LostNode = 0;
    uint64_t LostNodeOffset = 0;
    std::string Why = "";
  } const Cases[] = {
      {"a sound file path", "02010C00D041030A00000000" + FilePathHex(u"\\EFI\\a.efi") + "7FFF0400",
       true},
      {"a comma in a file name",
       "02010C00D041030A00000000" + FilePathHex(u"\\EFI\\a,b.efi") + "7FFF0400", false, 1, 12,
       "its file name holds \",\", which a path text reads as the start of another instance"},
      {"a slash in a file name", FilePathHex(u"\\EFI") + FilePathHex(u"a/b.efi") + "7FFF0400",
       false, 1, 14,
       "its file name holds \"/\", which a path text reads as the start of another node"},
      // The "," stands inside what reads as a node's parentheses: the name is what fails.
      {"a file name that reads as a node", FilePathHex(u"a(b,c)") + "7FFF0400", false, 0, 0,
       "its text does not parse back: unknown node name at character 0 of the canonical text"},
      // White space that starts the whole text is dropped when it is read back.
      {"a file name starting with a blank", FilePathHex(u" a") + "7FFF0400", false, 0, 0,
       "its text parses back to different bytes"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    Bytes Path = Hex(C.Hex);
    host::Result<devpath::PathText> Text = devpath::BytesToPathText(Path, false, false);
    ASSERT_TRUE(Text.Ok());
    devpath::RoundTrip Back = devpath::CheckTextParsesBack(Path, Text->Text);
    EXPECT_EQ(Back.Survived, C.Survives);
    EXPECT_EQ(Back.Bytes, Path);
    EXPECT_EQ(Back.Canonical, Text->Text);
    if (!C.Survives) {
      EXPECT_EQ(Back.LostNode, C.LostNode);
      EXPECT_EQ(Back.LostNodeOffset, C.LostNodeOffset);
      EXPECT_EQ(Back.Why, C.Why);
    }
  }
}

TEST_F(PathTextHelpers, FindSplitFileNameFindsFilePathsRunningOn) {
  struct Case {
    const char* Name;
    std::u16string Text;
    std::optional<size_t> Node;
    std::u16string NodeText = u"";
    uint64_t CanonicalOffset = 0;
    char16_t Separator = u'/';
  } const Cases[] = {
      {"one file path", u"PciRoot(0x0)/\\EFI\\a.efi", std::nullopt},
      {"file paths in two instances after other nodes",
       u"PciRoot(0x0)/\\a.efi,PciRoot(0x0)/\\b.efi", std::nullopt},
      {"no file path", u"PciRoot(0x0)/Pci(0x1,0x0)", std::nullopt},
      // A file name with a "," in it, read as two instances.
      {"comma", u"\\EFI\\a,b.efi", 0, u"\\EFI\\a", 0, u','},
      // A "/" between file names: two nodes where one may have been meant.
      {"slash", u"PciRoot(0x0)/\\EFI/BOOT\\x.efi", 1, u"\\EFI", 13, u'/'},
      {"a later pair", u"PciRoot(0x0)/\\a/Pci(0x1,0x0)/\\b/c", 3, u"\\b", 29, u'/'},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    host::Result<Bytes> Path = devpath::PathTextToBytes(C.Text);
    ASSERT_TRUE(Path.Ok()) << Path.Message();
    std::optional<devpath::SplitFileName> Split = devpath::FindSplitFileName(*Path);
    ASSERT_EQ(Split.has_value(), C.Node.has_value());
    if (Split) {
      EXPECT_EQ(Split->Node, *C.Node);
      EXPECT_EQ(Split->NodeText, C.NodeText);
      EXPECT_EQ(Split->CanonicalOffset, C.CanonicalOffset);
      EXPECT_EQ(Split->Separator, C.Separator);
    }
  }
}

} // namespace
