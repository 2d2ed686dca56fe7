// The generic forms, which hold a node of any type and subtype, and the end nodes: their text
// from node bytes, and node bytes from text.
#include <string>

#include "parse_test_support.h"
#include "render_test_support.h"
#include "testing/firmware_test.h"

namespace {

using nodetest::Bytes;
using nodetest::NodeBuilder;
using parsetest::Parse;
using parsetest::ParseCase;
using parsetest::Repeat;
using render_test::Case;
using render_test::Flags;

class RenderGeneric : public FirmwareTest {};

TEST_F(RenderGeneric, NodesWithoutARendererTakeTheGenericForm) {
  const Case Cases[] = {
      {"hardware subtype 7", NodeBuilder(1, 7).Raw({0x0A, 0x0B}).End(), Flags::Any,
       "HardwarePath(0x7,0A0B)"},
      {"ACPI subtype 4", NodeBuilder(2, 4).Raw({0xFF}).End(), Flags::Any, "AcpiPath(0x4,FF)"},
      {"messaging subtype 0x20", NodeBuilder(3, 0x20).End(), Flags::Any, "Msg(0x20)"},
      {"messaging subtype 7", NodeBuilder(3, 7).Zeros(1).End(), Flags::Any, "Msg(0x7,00)"},
      {"media subtype 0x0A", NodeBuilder(4, 0x0A).End(), Flags::Any, "MediaPath(0xA)"},
      {"BBS subtype 2", NodeBuilder(5, 2).Raw({1, 2, 3}).End(), Flags::Any, "BbsPath(0x2,010203)"},
      {"type 0x10", NodeBuilder(0x10, 1).Raw({0x0A, 0x0B}).End(), Flags::Any,
       "Path(0x10,0x1,0A0B)"},
      {"end of the whole path", NodeBuilder(0x7F, 0xFF).End(), Flags::Any, "Path(0x7F,0xFF)"},
      {"type 0", NodeBuilder(0, 0).End(), Flags::Any, "Path(0x0,0x0)"},
  };
  render_test::RunCases(Cases);
}

TEST_F(RenderGeneric, EndOfInstanceNode) {
  const Case Cases[] = {
      {"end of instance", NodeBuilder(0x7F, 1).End(), Flags::Any, ","},
  };
  render_test::RunCases(Cases);
}

class GenericNodeTest : public FirmwareTest {};

TEST_F(GenericNodeTest, TakesTypeSubtypeAndRawData) {
  const ParseCase Cases[] = {
      {"hardware", u"HardwarePath(1,0102)", NodeBuilder(1, 1).Raw({0x01, 0x02}).End()},
      {"acpi", u"AcpiPath(0x3,ff)", NodeBuilder(2, 3).Raw({0xFF}).End()},
      {"messaging, lone last digit ignored", u"Msg(5,ABC)", NodeBuilder(3, 5).Raw({0xAB}).End()},
      // "Z" is not a hexadecimal digit: the data stays zero.
      {"bad digit", u"Msg(5,AZ)", NodeBuilder(3, 5).Zeros(1).End()},
      {"media", u"MediaPath(4,)", NodeBuilder(4, 4).End()},
      {"bbs", u"BbsPath(1,0001)", NodeBuilder(5, 1).Raw({0x00, 0x01}).End()},
      {"end node", u"Path(0x7F,0xFF)", NodeBuilder(0x7F, 0xFF).End()},
      // 300 keeps its low 8 bits as the type.
      {"type low bits", u"Path(300,1,)", NodeBuilder(44, 1).End()},
      {"subtype low bits", u"Msg(0x10A,)", NodeBuilder(3, 0x0A).End()},
      {"nothing at all", u"Path()", NodeBuilder(0, 0).End()},
      {"extra parameter ignored", u"Msg(1,AA,BB)", NodeBuilder(3, 1).Raw({0xAA}).End()},
  };
  parsetest::ExpectParses(Cases);
}

// Mend: data that needs a node longer than 65,535 bytes gives no node instead of a node whose
// Length has wrapped around.
TEST_F(GenericNodeTest, DataBeyondTheLargestNodeGivesNoNode) {
  std::u16string Largest = u"Msg(1," + Repeat(u'A', 2 * 65531) + u"1)";
  std::optional<Bytes> Node = Parse(Largest);
  ASSERT_TRUE(Node);
  EXPECT_EQ(Node->size(), 65535u);
  EXPECT_EQ((*Node)[65534], 0xAA);

  EFI_STATUS Status = EFI_SUCCESS;
  EXPECT_FALSE(Parse(u"Msg(1," + Repeat(u'A', 2 * 65532) + u")", &Status));
  EXPECT_EQ(Status, EFI_OUT_OF_RESOURCES);
  EXPECT_FALSE(Parse(u"Path(3,1," + Repeat(u'0', 300000) + u")"));
}

} // namespace
