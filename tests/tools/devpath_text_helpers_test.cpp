// The place of an offset in a text of several lines, for the carets under devpath's messages.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tools/common/text_place.h"

namespace {

using host::OffsetUnit;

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
    std::optional<tool::TextPlace> Place = tool::PlaceInText(C.Text, C.Offset, C.Unit);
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

} // namespace
