// Vendor nodes of every type and the messaging vendor forms with a well-known GUID: their text
// from node bytes, and node bytes from text. The SAS topology, which the SasEx node shares, is
// here in both directions.
#include <string>

#include "devicepath/model/well_known_guids.h"
#include "devicepath/totext/node_renderer.h"
#include "parse_test_support.h"
#include "render_test_support.h"
#include "testing/firmware_test.h"

namespace {

using nodetest::Bytes;
using nodetest::NodeBuilder;
using parsetest::Parse;
using parsetest::ParseCase;
using parsetest::Repeat;
using parsetest::SampleGuid;
using render_test::Case;
using render_test::Flags;
using render_test::GlobalVariableGuid;

const std::u16string Guid = parsetest::SampleGuidText;

class RenderVendor : public FirmwareTest {};

TEST_F(RenderVendor, VendorNodesOfEveryType) {
  const Case Cases[] = {
      {"VenHw of Length 20: no comma, no data", NodeBuilder(1, 4).Guid(GlobalVariableGuid).End(),
       Flags::Any, "VenHw(8BE4DF61-93CA-11D2-AA0D-00E098032B8C)"},
      {"VenHw with data: upper-case digit pairs in node order",
       NodeBuilder(1, 4).Guid(GlobalVariableGuid).Raw({0x0A, 0xFF, 0x00}).End(), Flags::Any,
       "VenHw(8BE4DF61-93CA-11D2-AA0D-00E098032B8C,0AFF00)"},
      {"VenHw with a terminal GUID is always generic", NodeBuilder(1, 4).Guid(PcAnsiGuid).End(),
       Flags::Any, "VenHw(E0C14753-F9BE-11D2-9A0C-0090273FC14D)"},
      {"VenMedia", NodeBuilder(4, 3).Guid(GlobalVariableGuid).U8(0x5A).End(), Flags::Any,
       "VenMedia(8BE4DF61-93CA-11D2-AA0D-00E098032B8C,5A)"},
      {"VenMedia with the SAS GUID is always generic",
       NodeBuilder(4, 3).Guid(SasDeviceGuid).Zeros(24).End(), Flags::Any,
       "VenMedia(D487DDB4-008B-11D9-AFDC-001083FFCA4D,"
       "000000000000000000000000000000000000000000000000)"},
      {"VenMsg with an unknown GUID, shortcuts or not",
       NodeBuilder(3, 10).Guid(GlobalVariableGuid).U8(0x01).End(), Flags::Any,
       "VenMsg(8BE4DF61-93CA-11D2-AA0D-00E098032B8C,01)"},
  };
  render_test::RunCases(Cases);
}

// The vendor renderer reached directly with a node of another type: the type word is "?".
TEST_F(RenderVendor, VendorRendererOfAnotherTypeWritesAQuestionMark) {
  render_test::OwnedNode Node(NodeBuilder(5, 4).Guid(GlobalVariableGuid).U8(0xC3).End());
  TextBuffer Buffer = {};
  RenderVendorNode(&Buffer, Node.get(), true, true);
  ASSERT_NE(Buffer.Text, nullptr);
  EXPECT_EQ(render_test::Narrow(Buffer.Text), "Ven?(8BE4DF61-93CA-11D2-AA0D-00E098032B8C,C3)");
  SavedBootServices->FreePool(Buffer.Text);
}

// A messaging vendor node with Guid and nothing after it.
Bytes VenMsg(const EFI_GUID& Guid) {
  return NodeBuilder(3, 10).Guid(Guid).End();
}

// A UART flow control node with its map.
Bytes FlowControl(uint32_t Map) {
  return NodeBuilder(3, 10).Guid(UartFlowControlGuid).U32(Map).End();
}

TEST_F(RenderVendor, MessagingVendorShortcuts) {
  const Case Cases[] = {
      {"PC-ANSI", VenMsg(PcAnsiGuid), Flags::Shortcuts, "VenPcAnsi()"},
      {"PC-ANSI without shortcuts", VenMsg(PcAnsiGuid), Flags::NoShortcuts,
       "VenMsg(E0C14753-F9BE-11D2-9A0C-0090273FC14D)"},
      {"VT-100", VenMsg(Vt100Guid), Flags::Shortcuts, "VenVt100()"},
      {"VT-100+", VenMsg(Vt100PlusGuid), Flags::Shortcuts, "VenVt100Plus()"},
      {"VT-UTF8", VenMsg(VtUtf8Guid), Flags::Shortcuts, "VenUtf8()"},
      {"debug port", VenMsg(DebugPortGuid), Flags::Shortcuts, "DebugPort()"},
      {"debug port without shortcuts", VenMsg(DebugPortGuid), Flags::NoShortcuts,
       "VenMsg(EBA4E8D2-3858-41EC-A281-2647BA9660D0)"},
      {"UART flow control 0", FlowControl(0), Flags::Shortcuts, "UartFlowCtrl(None)"},
      {"UART flow control 1", FlowControl(1), Flags::Shortcuts, "UartFlowCtrl(Hardware)"},
      {"UART flow control 2, higher bits ignored", FlowControl(0xF6), Flags::Shortcuts,
       "UartFlowCtrl(XonXoff)"},
      {"UART flow control 3 appends nothing", FlowControl(3), Flags::Shortcuts, ""},
      {"UART flow control without shortcuts", FlowControl(3), Flags::NoShortcuts,
       "VenMsg(37499A9D-542F-4C89-A026-35DA142094E4,03000000)"},
      {"SAS",
       NodeBuilder(3, 10)
           .Guid(SasDeviceGuid)
           .U32(0x77)
           .U64(0x5000C50012345678ULL)
           .U64(0x100000000ULL)
           .U16(0)
           .U16(0xABCD)
           .End(),
       Flags::Shortcuts, "SAS(0x5000C50012345678,0x100000000,0xABCD,NoTopology,0,0,0,0x77)"},
      // Bad rows: shorter than their special forms; they fall back to the generic vendor form.
      {"SAS GUID, 30 bytes: too short for the SAS form",
       NodeBuilder(3, 10).Guid(SasDeviceGuid).Raw({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}).End(),
       Flags::Shortcuts, "VenMsg(D487DDB4-008B-11D9-AFDC-001083FFCA4D,0102030405060708090A)"},
      {"SAS GUID, 43 bytes: one short", NodeBuilder(3, 10).Guid(SasDeviceGuid).Zeros(23).End(),
       Flags::Shortcuts,
       "VenMsg(D487DDB4-008B-11D9-AFDC-001083FFCA4D,"
       "0000000000000000000000000000000000000000000000)"},
      {"UART flow control GUID, 23 bytes: map cut",
       NodeBuilder(3, 10).Guid(UartFlowControlGuid).Raw({1, 2, 3}).End(), Flags::Shortcuts,
       "VenMsg(37499A9D-542F-4C89-A026-35DA142094E4,010203)"},
  };
  render_test::RunCases(Cases);
}

TEST_F(RenderVendor, SasTopologyInBothForms) {
  struct TopologyCase {
    uint16_t Info;
    const char* Text; // the SAS vendor form; SasEx has no comma after the last piece
  } Cases[] = {
      {0x0000, "NoTopology,0,0,0,"},
      {0x0011, "SATA,Internal,Direct,0,"},
      {0x0362, "SAS,External,Expanded,0x4,"},
      {0x0012, "SATA,Internal,Direct,0x1,"},
      {0x0080, "0x80,0,0,0,"},
      {0x0003, "0x3,0,0,0,"},
      {0xFF01, "SAS,Internal,Direct,0,"},
      {0x0700, "NoTopology,0,0,0,"},
  };
  for (const TopologyCase& Row : Cases) {
    SCOPED_TRACE(Row.Info);
    // Reserved, SAS address and LUN zero, then the topology and the relative target port.
    render_test::OwnedNode Sas(
        NodeBuilder(3, 10).Guid(SasDeviceGuid).Zeros(20).U16(Row.Info).U16(0).End());
    EXPECT_EQ(render_test::Render(Sas.get(), false, true),
              std::string("SAS(0x0,0x0,0x0,") + Row.Text + "0x0)");

    render_test::OwnedNode SasEx(NodeBuilder(3, 0x16).Zeros(16).U16(Row.Info).U16(0).End());
    std::string Topology = Row.Text;
    Topology.pop_back();
    EXPECT_EQ(render_test::Render(SasEx.get()),
              "SasEx(0x0000000000000000,0x0000000000000000,0x0," + Topology + ")");
  }
}

class VendorParseTest : public FirmwareTest {};

TEST_F(VendorParseTest, VendorNode) {
  const ParseCase Cases[] = {
      {"guid and data", u"VenHw(" + Guid + u",0102)",
       NodeBuilder(1, 4).Guid(SampleGuid).Raw({0x01, 0x02}).End()},
      {"no data", u"VenHw(" + Guid + u")", NodeBuilder(1, 4).Guid(SampleGuid).End()},
      {"lower-case data", u"VenHw(" + Guid + u",abCD)",
       NodeBuilder(1, 4).Guid(SampleGuid).Raw({0xAB, 0xCD}).End()},
      // Not a GUID: VendorGuid stays zero, the node is still made.
      {"bad guid", u"VenHw(nonsense)", NodeBuilder(1, 4).Zeros(16).End()},
      // "G" is not a hexadecimal digit: all data stays zero.
      {"bad data", u"VenHw(" + Guid + u",01G2)", NodeBuilder(1, 4).Guid(SampleGuid).Zeros(2).End()},
      {"messaging", u"VenMsg(" + Guid + u",FF)",
       NodeBuilder(3, 10).Guid(SampleGuid).U8(0xFF).End()},
      {"media", u"VenMedia(" + Guid + u",00)", NodeBuilder(4, 3).Guid(SampleGuid).U8(0).End()},
  };
  parsetest::ExpectParses(Cases);
}

// Mend: an odd number of data digits keeps every pair and puts the last digit in the high half
// of the last byte, instead of leaving all the data zero.
TEST_F(VendorParseTest, VendorNodeKeepsAnOddLastDigit) {
  const ParseCase Cases[] = {
      {"one digit", u"VenHw(" + Guid + u",A)", NodeBuilder(1, 4).Guid(SampleGuid).U8(0xA0).End()},
      {"three digits", u"VenHw(" + Guid + u",0102F)",
       NodeBuilder(1, 4).Guid(SampleGuid).Raw({0x01, 0x02, 0xF0}).End()},
      {"odd digit after a pair", u"VenHw(" + Guid + u",012)",
       NodeBuilder(1, 4).Guid(SampleGuid).Raw({0x01, 0x20}).End()},
      // A bad odd digit leaves all the data zero, as a bad pair does.
      {"bad odd digit", u"VenHw(" + Guid + u",01Z)",
       NodeBuilder(1, 4).Guid(SampleGuid).Zeros(2).End()},
      {"bad pair before a good odd digit", u"VenMsg(" + Guid + u",0Z1)",
       NodeBuilder(3, 10).Guid(SampleGuid).Zeros(2).End()},
  };
  parsetest::ExpectParses(Cases);
}

// Mend: vendor data that needs a node longer than 65,535 bytes gives no node.
TEST_F(VendorParseTest, VendorDataBeyondTheLargestNodeGivesNoNode) {
  for (std::u16string Name : {u"VenHw", u"VenMsg", u"VenMedia"}) {
    SCOPED_TRACE(std::string(Name.begin(), Name.end()));
    std::optional<Bytes> Largest =
        Parse(Name + u"(" + Guid + u"," + Repeat(u'5', 2 * 65515) + u")");
    ASSERT_TRUE(Largest);
    EXPECT_EQ(Largest->size(), 65535u);
    EXPECT_EQ(Largest->back(), 0x55);
    // 131,031 digits need 65,516 data bytes, the odd last one included.
    EXPECT_FALSE(Parse(Name + u"(" + Guid + u"," + Repeat(u'5', 2 * 65515 + 1) + u")"));
    EXPECT_FALSE(Parse(Name + u"(" + Guid + u"," + Repeat(u'5', 400000) + u")"));
  }
}

TEST_F(VendorParseTest, FixedGuidForms) {
  const ParseCase Cases[] = {
      {"pc ansi", u"VenPcAnsi()", NodeBuilder(3, 10).Guid(PcAnsiGuid).End()},
      // The parameter text is not read.
      {"vt100 ignores its text", u"VenVt100(anything)", NodeBuilder(3, 10).Guid(Vt100Guid).End()},
      {"vt100 plus", u"VenVt100Plus()", NodeBuilder(3, 10).Guid(Vt100PlusGuid).End()},
      {"utf8", u"VenUtf8()", NodeBuilder(3, 10).Guid(VtUtf8Guid).End()},
      {"debug port", u"DebugPort()", NodeBuilder(3, 10).Guid(DebugPortGuid).End()},
      {"flow control xon/xoff", u"UartFlowCtrl(XonXoff)",
       NodeBuilder(3, 10).Guid(UartFlowControlGuid).U32(2).End()},
      {"flow control hardware", u"UartFlowCtrl(Hardware)",
       NodeBuilder(3, 10).Guid(UartFlowControlGuid).U32(1).End()},
      {"flow control none", u"UartFlowCtrl(None)",
       NodeBuilder(3, 10).Guid(UartFlowControlGuid).U32(0).End()},
      // A number is not read: anything but the two keywords is 0.
      {"flow control number", u"UartFlowCtrl(2)",
       NodeBuilder(3, 10).Guid(UartFlowControlGuid).U32(0).End()},
      {"flow control case", u"UartFlowCtrl(xonxoff)",
       NodeBuilder(3, 10).Guid(UartFlowControlGuid).U32(0).End()},
  };
  parsetest::ExpectParses(Cases);
}

NodeBuilder Sas(uint64_t Address, uint64_t Lun, uint16_t Topology, uint16_t Rtp,
                uint32_t Reserved) {
  NodeBuilder Node(3, 10);
  Node.Guid(SasDeviceGuid).U32(Reserved).U64(Address).U64(Lun).U16(Topology).U16(Rtp);
  return Node;
}

NodeBuilder SasEx(uint64_t Address, uint64_t Lun, uint16_t Topology, uint16_t Rtp) {
  NodeBuilder Node(3, 22);
  Node.Be64(Address).Be64(Lun).U16(Topology).U16(Rtp);
  return Node;
}

TEST_F(VendorParseTest, SasTopology) {
  const ParseCase Cases[] = {
      {"sata external expanded bay 3", u"SAS(0x10,0,0,SATA,External,Expanded,3,0)",
       Sas(0x10, 0, 0x0272, 0, 0).End()},
      {"sas external expanded bay 3", u"SAS(0x10,0,0,SAS,External,Expanded,3,0)",
       Sas(0x10, 0, 0x0262, 0, 0).End()},
      // NoTopology ignores the parameters after it.
      {"no topology", u"SAS(0x10,0,0,NoTopology,External,Expanded,3,0)",
       Sas(0x10, 0, 0, 0, 0).End()},
      {"number", u"SAS(0x10,0,0,0x1234,External,Expanded,3,0)", Sas(0x10, 0, 0x1234, 0, 0).End()},
      {"internal direct bay 0", u"SAS(0x10,0,0,SAS,Internal,Direct,0)",
       Sas(0x10, 0, 0x0001, 0, 0).End()},
      {"location and connect as numbers", u"SAS(0x10,0,0,SATA,1,2,0,0)",
       Sas(0x10, 0, 0x00B1, 0, 0).End()},
      // Numbers keep only the bits of their place: 3 & 1 and 7 & 3.
      {"numbers masked", u"SAS(0x10,0,0,SAS,3,7,0,0)", Sas(0x10, 0, 0x00E1, 0, 0).End()},
      {"bay 256 keeps 255", u"SAS(0,0,0,SAS,Internal,Direct,256)", Sas(0, 0, 0xFF02, 0, 0).End()},
      {"all fields", u"SAS(0x5000C500A1B2C3D4,0x1,0x2,NoTopology,0,0,0,0x7)",
       Sas(0x5000C500A1B2C3D4, 1, 0, 2, 7).End()},
      // "sata" is no keyword and converts to 0.
      {"keyword case", u"SAS(0,0,0,sata,External,Expanded,3)", Sas(0, 0, 0, 0, 0).End()},
      {"sasex no topology", u"SasEx(0x0102030405060708,0,0,NoTopology)",
       SasEx(0x0102030405060708, 0, 0, 0).End()},
      {"sasex", u"SasEx(0x1,0x0203,0x4,SATA,Internal,Direct,0x2)",
       SasEx(1, 0x0203, 0x0112, 4).End()},
      // An eighth parameter has no place in the SasEx node.
      {"sasex reserved ignored", u"SasEx(0,0,0,0x3,0,0,0,0x9)", SasEx(0, 0, 3, 0).End()},
  };
  parsetest::ExpectParses(Cases);
}

} // namespace
