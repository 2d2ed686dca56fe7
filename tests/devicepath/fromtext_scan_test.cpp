// Parameter splitting, number conversion, the parser registry and TextToDeviceNode.
#include <string>
#include <vector>

#include "devicepath/fromtext/node_parser.h"
#include "devicepath/fromtext/parameter_scan.h"
#include "parse_test_support.h"
#include "testing/firmware_test.h"
#include "testing/registered_kinds.h"

namespace {

using nodetest::Bytes;
using nodetest::NodeBuilder;
using parsetest::Parse;
using parsetest::ParseCase;
using parsetest::Repeat;

// Takes its text by value because NextParameter writes terminators into the buffer it walks; each
// piece is copied into a string before the next call moves on. Calls may exceed the number of
// parameters, and the extra calls are expected to give empty pieces.
std::vector<std::u16string> Split(std::u16string Text, int Calls) {
  std::vector<std::u16string> Pieces;
  char16_t* Cursor = Text.data();
  for (int Call = 0; Call < Calls; ++Call) {
    Pieces.emplace_back(NextParameter(&Cursor));
  }
  // Checked after the last call, so it also shows that calls made past the end did not move the
  // cursor beyond the terminator. It needs enough calls to use up the text: two calls on "1,,2"
  // would leave the cursor at "2" and fail here.
  EXPECT_EQ(*Cursor, 0) << "the cursor rests on the terminating 0";
  return Pieces;
}

// The number of pieces listed in a row is also the number of calls made, so the closing empty
// strings are calls at the end of the text. "a,b" lists four: "a", "b" and two calls that find
// nothing more.
TEST(NextParameter, SplitsAtCommasAndStaysAtTheEnd) {
  struct Case {
    const char* Name;
    std::u16string Text;
    std::vector<std::u16string> Pieces;
  } Cases[] = {
      {"empty middle", u"1,,2", {u"1", u"", u"2", u"", u""}},
      {"two", u"a,b", {u"a", u"b", u"", u""}},
      {"leading comma", u",b", {u"", u"b", u""}},
      {"trailing comma", u"a,", {u"a", u"", u""}},
      {"empty text", u"", {u"", u""}},
      {"blanks are kept", u" a , b", {u" a ", u" b", u""}},
  };
  for (const Case& Row : Cases) {
    SCOPED_TRACE(Row.Name);
    EXPECT_EQ(Split(Row.Text, static_cast<int>(Row.Pieces.size())), Row.Pieces);
  }
}

TEST(NextParameter, CutsTheTextInPlace) {
  std::u16string Text = u"ab,cd";
  char16_t* Cursor = Text.data();
  char16_t* First = NextParameter(&Cursor);
  EXPECT_EQ(First, Text.data());
  EXPECT_EQ(Text[2], 0) << "the comma became the first parameter's end";
  // In "ab,cd" the comma is at index 2, so the cursor moves to index 3, the "c" that starts the
  // next parameter.
  EXPECT_EQ(Cursor, Text.data() + 3);
}

// A comma is ordinary text when the separator is "-", so the second piece is the whole "11,22".
// The third call starts at the terminator and gives an empty piece.
TEST(NextPiece, SplitsAtItsSeparator) {
  std::u16string Text = u"00-11,22";
  char16_t* Cursor = Text.data();
  EXPECT_EQ(std::u16string(NextPiece(&Cursor, u'-')), u"00");
  EXPECT_EQ(std::u16string(NextPiece(&Cursor, u'-')), u"11,22");
  EXPECT_EQ(std::u16string(NextPiece(&Cursor, u'-')), u"");
}

// Overflow saturates instead of wrapping: 18446744073709551616 is 2^64, which would wrap to 0, and
// gives the same value as the largest decimal one below it. A text with no leading digits gives 0,
// so the value alone does not tell "abc" from "0".
TEST(TextToNumber, DecimalOrHexadecimalByItsPrefix) {
  struct Case {
    const char* Name;
    std::u16string Text;
    uint64_t Value;
  } Cases[] = {
      {"empty", u"", 0},
      {"leading spaces", u"  42", 42},
      {"leading zeros", u"007", 7},
      {"hex prefix", u"0x1F", 31},
      {"capital X, lower digits", u"0X1f", 31},
      {"space before hex", u" 0x1f", 31},
      {"hex digits without prefix stop the decimal", u"1F", 1},
      {"x without a zero", u"x1F", 0},
      {"prefix alone", u"0x", 0},
      {"no sign", u"-5", 0},
      {"decimal overflow", u"18446744073709551616", ~0ULL},
      {"largest decimal", u"18446744073709551615", ~0ULL},
      {"hex overflow", u"0x10000000000000000", ~0ULL},
      // A tab ends the scan for "x", so the text is read as decimal and stops at the "x".
      {"tab before hex", u"\t0x10", 0},
      {"stops at a letter", u"12abc", 12},
      {"letters only", u"abc", 0},
  };
  for (const Case& Row : Cases) {
    SCOPED_TRACE(Row.Name);
    EXPECT_EQ(TextToNumber(Row.Text.c_str()), Row.Value);
    // The odd starting value shows that TextToNumber64 stores its result even when that result is
    // 0, as for the empty text.
    uint64_t Value = 12345;
    TextToNumber64(Row.Text.c_str(), &Value);
    EXPECT_EQ(Value, Row.Value) << "TextToNumber64 agrees";
  }
}

// Mend: a text longer than MaxTextLength (1,000,000 characters) gives 0 in both bases, while a
// text of exactly 1,000,000 characters is still converted.
TEST(TextToNumber, TooLongTextGivesZero) {
  // Zeros followed by one 7 make the result telling: 7 means that the scan reached the last
  // character, while 0 means that the text was refused, since a converted prefix and a refusal
  // would both differ from 7.
  std::u16string Longest = Repeat(u'0', 999999) + u"7";
  std::u16string TooLongDecimal = Repeat(u'0', 1000000) + u"7";
  // The two characters of "0x" count towards the limit: 2 + 999,998 + 1 is 1,000,001, one too
  // many, although there are only 999,999 digits.
  std::u16string TooLongHex = u"0x" + Repeat(u'0', 999998) + u"7";
  ASSERT_EQ(Longest.size(), 1000000u);
  ASSERT_EQ(TooLongHex.size(), 1000001u);
  EXPECT_EQ(TextToNumber(Longest.c_str()), 7u);
  for (const std::u16string* Text : {&TooLongDecimal, &TooLongHex}) {
    EXPECT_EQ(TextToNumber(Text->c_str()), 0u);
    uint64_t Value = 12345;
    TextToNumber64(Text->c_str(), &Value);
    EXPECT_EQ(Value, 0u);
  }
}

// The registry test reads both tables with one index, so their lengths must agree before it may
// run.
static_assert(registered_kinds::KindCount == NodeParserCount);

// The kind's field, or 0 for a field that an empty parameter text leaves to choose.
int FromEmptyText(int Field) {
  return Field == registered_kinds::Any ? 0 : Field;
}

class RegistryTest : public FirmwareTest {};

TEST_F(RegistryTest, NamesInOrderEachMakingItsKind) {
  for (unsigned Row = 0; Row < NodeParserCount; ++Row) {
    const registered_kinds::Kind& Kind = registered_kinds::Kinds[Row];
    std::u16string Name = Kind.Name;
    SCOPED_TRACE(std::string(Name.begin(), Name.end()));
    ASSERT_NE(NodeParserName(Row), nullptr);
    EXPECT_EQ(registered_kinds::Widened(NodeParserName(Row)), Name);
    // "Dns" needs a server to make a node.
    std::u16string Text = Name + (Name == u"Dns" ? u"(1.2.3.4)" : u"()");
    std::optional<Bytes> Node = Parse(Text);
    ASSERT_TRUE(Node);
    EXPECT_EQ((*Node)[0], FromEmptyText(Kind.Type));
    EXPECT_EQ((*Node)[1], FromEmptyText(Kind.SubType));
  }
  EXPECT_EQ(NodeParserName(NodeParserCount), nullptr);
  EXPECT_EQ(NodeParserOf(NodeParserCount), nullptr);
}

class TextToDeviceNodeTest : public FirmwareTest {};

// The statuses separate three failures: text not of the form name(parameters), a well-formed text
// whose name is not registered, and a parser that returned no node. "Dns()" belongs to the last
// and reports EFI_OUT_OF_RESOURCES although no allocation was made to fail.
TEST_F(TextToDeviceNodeTest, StatusSaysWhyThereIsNoNode) {
  struct Case {
    const char* Name;
    const char16_t* Text;
    EFI_STATUS Status;
  } Cases[] = {
      {"well formed", u"Pci(0x1F,0x2)", EFI_SUCCESS},
      {"parentheses inside the parameters", u"BBS(HD,Disk (0),0)", EFI_SUCCESS},
      // No parentheses at all, as in a file path node's text.
      {"file path", u"\\EFI\\BOOT\\BOOTX64.EFI", EFI_INVALID_PARAMETER},
      // A name alone.
      {"no parentheses", u"Pci", EFI_INVALID_PARAMETER},
      // The closing parenthesis is missing.
      {"unclosed", u"Pci(0x1F,0x2", EFI_INVALID_PARAMETER},
      {"open only", u"Pci(", EFI_INVALID_PARAMETER},
      // Text after the closing parenthesis.
      {"trailing text", u"Pci(0x1F,0x2)/", EFI_INVALID_PARAMETER},
      // Parameters without a name.
      {"no name", u"(0x1F,0x2)", EFI_INVALID_PARAMETER},
      {"empty text", u"", EFI_INVALID_PARAMETER},
      // Names are case-sensitive.
      {"wrong case", u"pci(0x1F,0x2)", EFI_NOT_FOUND},
      {"unknown name", u"Pcie(0)", EFI_NOT_FOUND},
      // A blank belongs to the name.
      {"blank before the parenthesis", u"Pci (0,0)", EFI_NOT_FOUND},
      // A prefix of a registered name is not that name.
      {"prefix of a name", u"AcpiE(0)", EFI_NOT_FOUND},
      {"Dns without a server", u"Dns()", EFI_OUT_OF_RESOURCES},
  };
  for (const Case& Row : Cases) {
    SCOPED_TRACE(Row.Name);
    // 12345 is none of the expected statuses, so a path that forgets to store one fails the
    // comparison.
    EFI_STATUS Status = 12345;
    EFI_DEVICE_PATH_PROTOCOL* Node = TextToDeviceNode(Row.Text, &Status);
    EXPECT_EQ(Status, Row.Status);
    EXPECT_EQ(Node != nullptr, Row.Status == EFI_SUCCESS);
    if (Node != nullptr) {
      // The node belongs to the caller, who gives it back to the pool.
      SavedBootServices->FreePool(Node);
    }
  }
  EFI_STATUS Status = 12345;
  EXPECT_EQ(TextToDeviceNode(nullptr, &Status), nullptr);
  EXPECT_EQ(Status, EFI_INVALID_PARAMETER);
}

// The empty middle parameter puts two commas in the text, and splitting overwrites commas with 0,
// so a parser working on the caller's buffer would change the string.
TEST_F(TextToDeviceNodeTest, LeavesTheCallersTextAndTakesNoStatus) {
  const std::u16string Original = u"Sata(0,,0)";
  std::u16string Text = Original;
  EFI_DEVICE_PATH_PROTOCOL* Node = TextToDeviceNode(Text.c_str(), nullptr);
  ASSERT_NE(Node, nullptr);
  EXPECT_EQ(Text, Original) << "the parser cut a copy, not the caller's text";
  EXPECT_EQ(Firmware.Pool().LiveBlocks().size(), 1u) << "only the node is left";
  SavedBootServices->FreePool(Node);
  // With a null status pointer the failing path must skip its store too, not just the successful
  // one.
  EXPECT_EQ(TextToDeviceNode(u"Nope()", nullptr), nullptr);
}

// The first allocation is the copy of the text and the second is the node. Refusing the second is
// the case that can leak, as the copy exists by then and must still be freed.
TEST_F(TextToDeviceNodeTest, ExhaustedPoolGivesNoNodeAndLeavesNothing) {
  for (uint64_t Nth : {1, 2}) {
    SCOPED_TRACE(Nth == 1 ? "the copy" : "the node");
    // Reset comes before Fail so that calls made in the previous pass do not shift which
    // allocation is the Nth.
    Firmware.Injector().Reset();
    Firmware.Injector().Fail("AllocatePool", Nth, EFI_OUT_OF_RESOURCES);
    EFI_STATUS Status = EFI_SUCCESS;
    EXPECT_EQ(TextToDeviceNode(u"Pci(0x1F,0x2)", &Status), nullptr);
    EXPECT_EQ(Status, EFI_OUT_OF_RESOURCES);
    EXPECT_TRUE(Firmware.Pool().LiveBlocks().empty());
  }
}

} // namespace
