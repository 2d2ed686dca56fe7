// The one cut of a path text into node texts, which the path parser, the dialect reader and the
// meaning check share.
#include "devicepath/path/node_text_scan.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ScanNodeText, CutsNodeTextsAsThePathParserDoes) {
  struct Case {
    const char* Name;
    std::u16string Text;
    uint64_t Length; // of Text unless set
    uint64_t Position;
    bool Named;
    bool Closed;
    uint64_t Open;
    uint64_t End;
  } const Cases[] = {
      {"a named node", u"Pci(0x1,0x0)/Pci(0x2,0x0)", 0, 0, true, true, 3, 12},
      {"the second node", u"Pci(0x1,0x0)/Pci(0x2,0x0)", 0, 13, true, true, 16, 25},
      {"parentheses inside", u"Uri(a(b)c)/x", 0, 0, true, true, 3, 10},
      {"a name with digits and a dash", u"Foo-9()", 0, 0, true, true, 5, 7},
      // Unclosed: the node runs to the end of the text.
      {"unclosed", u"PciRoot(0x0", 0, 0, true, false, 7, 11},
      {"closed at depth 0 only", u"A((b)", 0, 0, true, false, 1, 5},
      {"a file path", u"\\EFI\\a.efi,Pci(0x1,0x0)", 0, 0, false, false, 0, 10},
      {"a file path up to a slash", u"a b/c", 0, 0, false, false, 0, 3},
      // No name before "(": a file path name that holds one.
      {"a parenthesis without a name", u"(a)/b", 0, 0, false, false, 0, 3},
      {"a name with a blank before (", u"Pci (0x1)", 0, 0, false, false, 0, 9},
      {"empty at a separator", u"/a", 0, 0, false, false, 0, 0},
      {"at the end", u"Pci()", 0, 5, false, false, 0, 5},
      // The text ends at its first 0 character, or after Length characters.
      {"a 0 character ends the text", std::u16string(u"Pci(0x1\0)", 9), 0, 0, true, false, 3, 7},
      {"Length ends the text", u"Pci(0x1)/x", 7, 0, true, false, 3, 7},
      {"Length ends a file path", u"abcdef", 3, 0, false, false, 0, 3},
      // Long runs, read four characters at a time: what ends or nests the node at each place of
      // a group of four, and a 0 or the Length inside one.
      {"a long named node", u"Uri(" + std::u16string(37, u'u') + u")/x", 0, 0, true, true, 3, 42},
      {"nested deep in a run", u"Uri(uuuuu(uu)uuuuuuu(u)uuuuuu)", 0, 0, true, true, 3, 30},
      {"closed one later", u"Uri(uuuuuu)", 0, 0, true, true, 3, 11},
      {"closed two later", u"Uri(uuuuuuu)", 0, 0, true, true, 3, 12},
      {"closed three later", u"Uri(uuuuuuuu)", 0, 0, true, true, 3, 13},
      {"a 0 in a run", std::u16string(u"Uri(uuuuuu\0uuuuuuuu)", 20), 0, 0, true, false, 3, 10},
      {"Length in a run", u"Uri(uuuuuuuuuuuu)", 9, 0, true, false, 3, 9},
      {"a long file path", u"\\EFI\\BOOT\\BOOTX64.EFI/Pci(0,0)", 0, 0, false, false, 0, 21},
      {"a comma in a run", u"abcdefghij,k", 0, 0, false, false, 0, 10},
      {"a slash in a run", u"abcdefghijk/l", 0, 0, false, false, 0, 11},
      {"a 0 in a file path", std::u16string(u"abcdefg\0hijkl", 13), 0, 0, false, false, 0, 7},
      {"Length in a file path", u"abcdefghijklmn", 9, 0, false, false, 0, 9},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    // The text's own length, which lets the scan read ahead, or only its 0 (a std::u16string
    // has one after its characters) when no Length is set.
    for (uint64_t Length :
         {C.Length != 0 ? C.Length : C.Text.size(), C.Length != 0 ? C.Length : UINT64_MAX}) {
      SCOPED_TRACE(Length);
      NodeTextSpan Span = ScanNodeText(C.Text.data(), Length, C.Position);
      EXPECT_EQ(Span.Start, C.Position);
      EXPECT_EQ(Span.Named, C.Named);
      EXPECT_EQ(Span.Closed, C.Closed);
      EXPECT_EQ(Span.Open, C.Open);
      EXPECT_EQ(Span.End, C.End);
    }
  }
}

} // namespace
