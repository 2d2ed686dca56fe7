// Path texts as people write them, through the path-text library: fault positions in the text
// as given, the length limit, texts that do not parse back, file paths whose text does not say
// what they hold.
#include "host/pathtext/path_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/text_length.h"
#include "host/support/text_encoding.h"
#include "testing/firmware_test.h"
#include "testing/load_option_writer.h"

namespace {

using host::OffsetUnit;
using testing_writer::Bytes;
using testing_writer::Hex;

// A file path node holding Name.
std::string FilePathHex(const std::u16string& Name) {
  Bytes Node = {0x04, 0x04, 0, 0};
  Bytes Text = testing_writer::Ucs2(Name + u'\0');
  Node.insert(Node.end(), Text.begin(), Text.end());
  Node[2] = static_cast<uint8_t>(Node.size());
  return host::HexBytes(Node);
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
    host::Result<Bytes> Path = host::PathTextToBytes(C.Text);
    ASSERT_EQ(Path.Ok(), C.Hex.has_value()) << Path.Message();
    if (C.Hex) {
      EXPECT_EQ(host::HexBytes(*Path), *C.Hex);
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
  host::Result<Bytes> Fits = host::PathTextToBytes(u"  " + AtLimit + u"\n");
  ASSERT_FALSE(Fits.Ok()) << "a file name this long makes no node";
  EXPECT_EQ(Fits.Message(), "node could not be built");

  host::Result<Bytes> Long = host::PathTextToBytes(u" " + AtLimit + u"a");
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
    host::Result<host::PathText> Text = host::BytesToPathText(Path, false, false);
    ASSERT_TRUE(Text.Ok());
    host::RoundTrip Back = host::CheckTextParsesBack(Path, Text->Text);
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
    host::Result<Bytes> Path = host::PathTextToBytes(C.Text);
    ASSERT_TRUE(Path.Ok()) << Path.Message();
    std::optional<host::SplitFileName> Split = host::FindSplitFileName(*Path);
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
