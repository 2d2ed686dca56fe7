// Text of the hardware, ACPI and vendor nodes: node bytes in, exact text out.
#include "devicepath/model/acpi_layouts.h"
#include "devicepath/model/hardware_layouts.h"
#include "devicepath/model/storage_layouts.h"
#include "devicepath/model/vendor_layouts.h"
#include "devicepath/model/well_known_guids.h"
#include "devicepath/totext/node_renderer.h"
#include "render_test_support.h"
#include "testing/firmware_test.h"

namespace {

using namespace render_test;
using N = EFI_DEVICE_PATH_PROTOCOL;

// 8BE4DF61-93CA-11D2-AA0D-00E098032B8C
constexpr EFI_GUID SampleGuid = {
    0x8BE4DF61, 0x93CA, 0x11D2, {0xAA, 0x0D, 0x00, 0xE0, 0x98, 0x03, 0x2B, 0x8C}};

class RenderHardwareAcpi : public FirmwareTest {};

TEST_F(RenderHardwareAcpi, HardwareNodes) {
  // A row is a name, the node's type, subtype and Length in bytes, a function that fills the
  // payload, the flag settings and the exact text. Bytes the function leaves alone are zero, and
  // several rows count on that.
  const Case Cases[] = {
      {"Pci: device first, no leading zeros", 1, 1, 6,
       [](N* Node) {
         StoreField(Node, PciNode::Device, 0x1F);
         // The node stores Function at offset 4 and Device at offset 5, so the text turns the
         // stored order round.
         StoreField(Node, PciNode::Function, 3);
       },
       Flags::Any, "Pci(0x1F,0x3)"},
      {"PcCard", 1, 2, 5, [](N* Node) { StoreField(Node, PcCardNode::FunctionNumber, 0xA); },
       Flags::Any, "PcCard(0xA)"},
      {"MemoryMapped: 32-bit type, 64-bit addresses", 1, 3, 24,
       [](N* Node) {
         StoreField(Node, MemoryMappedNode::MemoryType, 0xB);
         // Bit 32 is set so that an address cut to 32 bits would show as 0x0.
         StoreField(Node, MemoryMappedNode::StartAddress, 0x100000000ULL);
         StoreField(Node, MemoryMappedNode::EndAddress, ~0ULL);
       },
       Flags::Any, "MemoryMapped(0xB,0x100000000,0xFFFFFFFFFFFFFFFF)"},
      {"Ctrl", 1, 5, 8,
       [](N* Node) { StoreField(Node, ControllerNode::ControllerNumber, 0xFFFFFFFFu); }, Flags::Any,
       "Ctrl(0xFFFFFFFF)"},
      {"BMC: BaseAddress at its unaligned offset 5", 1, 6, 13,
       [](N* Node) {
         StoreField(Node, BmcNode::InterfaceType, 2);
         // One type byte follows the 4-byte header, so Length is 4 + 1 + 8 = 13 and the address
         // must be read without assuming alignment. Its leading zero digit is dropped in the text.
         StoreField(Node, BmcNode::BaseAddress, 0x0102030405060708ULL);
       },
       Flags::Any, "BMC(0x2,0x102030405060708)"},
  };
  RunCases(Cases);
}

TEST_F(RenderHardwareAcpi, VendorNodesOfEveryType) {
  // Header and GUID take 4 + 16 = 20 bytes; what Length covers beyond that is data, written after
  // a comma. The 44-byte row has 24 zero data bytes, hence 48 zeros. Hardware and media nodes stay
  // generic even for a GUID that has a short form in a messaging node.
  const Case Cases[] = {
      {"VenHw of Length 20: no comma, no data", 1, 4, 20,
       [](N* Node) { StoreField(Node, VendorNode::VendorGuid, SampleGuid); }, Flags::Any,
       "VenHw(8BE4DF61-93CA-11D2-AA0D-00E098032B8C)"},
      {"VenHw with data: upper-case digit pairs in node order", 1, 4, 23,
       [](N* Node) {
         StoreField(Node, VendorNode::VendorGuid, SampleGuid);
         // Data is digit pairs and not a number, so 0x0A keeps its leading zero.
         SetBytes(Node, 20, {0x0A, 0xFF, 0x00});
       },
       Flags::Any, "VenHw(8BE4DF61-93CA-11D2-AA0D-00E098032B8C,0AFF00)"},
      {"VenHw with a terminal GUID is always generic", 1, 4, 20,
       [](N* Node) { StoreField(Node, VendorNode::VendorGuid, PcAnsiGuid); }, Flags::Any,
       "VenHw(E0C14753-F9BE-11D2-9A0C-0090273FC14D)"},
      {"VenMedia", 4, 3, 21,
       [](N* Node) {
         StoreField(Node, VendorNode::VendorGuid, SampleGuid);
         SetBytes(Node, 20, {0x5A});
       },
       Flags::Any, "VenMedia(8BE4DF61-93CA-11D2-AA0D-00E098032B8C,5A)"},
      {"VenMedia with the SAS GUID is always generic", 4, 3, 44,
       [](N* Node) { StoreField(Node, VendorNode::VendorGuid, SasDeviceGuid); }, Flags::Any,
       "VenMedia(D487DDB4-008B-11D9-AFDC-001083FFCA4D,"
       "000000000000000000000000000000000000000000000000)"},
      {"VenMsg with an unknown GUID, shortcuts or not", 3, 10, 21,
       [](N* Node) {
         StoreField(Node, VendorNode::VendorGuid, SampleGuid);
         SetBytes(Node, 20, {0x01});
       },
       Flags::Any, "VenMsg(8BE4DF61-93CA-11D2-AA0D-00E098032B8C,01)"},
  };
  RunCases(Cases);
}

// The vendor renderer reached directly with a node of another type: the type word is "?".
TEST_F(RenderHardwareAcpi, VendorRendererOfAnotherTypeWritesAQuestionMark) {
  // Type 5 is none of 1, 3 and 4, the types that give Hw, Msg and Media. Length 21 leaves one data
  // byte after the GUID.
  OwnedNode Node(5, 4, 21);
  StoreField(Node.get(), VendorNode::VendorGuid, SampleGuid);
  SetBytes(Node.get(), 20, {0xC3});
  TextBuffer Buffer = {};
  RenderVendorNode(&Buffer, Node.get(), true, true);
  ASSERT_NE(Buffer.Text, nullptr);
  EXPECT_EQ(Narrow(Buffer.Text), "Ven?(8BE4DF61-93CA-11D2-AA0D-00E098032B8C,C3)");
  SavedBootServices->FreePool(Buffer.Text);
}

TEST_F(RenderHardwareAcpi, MessagingVendorShortcuts) {
  // A short form needs the shortcuts flag and a Length that holds all of its fields; otherwise the
  // node gets the VenMsg text. The terminal and debug port rows need just the GUID, 20 bytes; flow
  // control needs 24 and SAS 44.
  const Case Cases[] = {
      {"PC-ANSI", 3, 10, 20, [](N* Node) { StoreField(Node, VendorNode::VendorGuid, PcAnsiGuid); },
       Flags::Shortcuts, "VenPcAnsi()"},
      {"PC-ANSI without shortcuts", 3, 10, 20,
       [](N* Node) { StoreField(Node, VendorNode::VendorGuid, PcAnsiGuid); }, Flags::NoShortcuts,
       "VenMsg(E0C14753-F9BE-11D2-9A0C-0090273FC14D)"},
      {"VT-100", 3, 10, 20, [](N* Node) { StoreField(Node, VendorNode::VendorGuid, Vt100Guid); },
       Flags::Shortcuts, "VenVt100()"},
      {"VT-100+", 3, 10, 20,
       [](N* Node) { StoreField(Node, VendorNode::VendorGuid, Vt100PlusGuid); }, Flags::Shortcuts,
       "VenVt100Plus()"},
      {"VT-UTF8", 3, 10, 20, [](N* Node) { StoreField(Node, VendorNode::VendorGuid, VtUtf8Guid); },
       Flags::Shortcuts, "VenUtf8()"},
      {"debug port", 3, 10, 20,
       [](N* Node) { StoreField(Node, VendorNode::VendorGuid, DebugPortGuid); }, Flags::Shortcuts,
       "DebugPort()"},
      {"debug port without shortcuts", 3, 10, 20,
       [](N* Node) { StoreField(Node, VendorNode::VendorGuid, DebugPortGuid); }, Flags::NoShortcuts,
       "VenMsg(EBA4E8D2-3858-41EC-A281-2647BA9660D0)"},
      {"UART flow control 0", 3, 10, 24,
       [](N* Node) { StoreField(Node, VendorNode::VendorGuid, UartFlowControlGuid); },
       Flags::Shortcuts, "UartFlowCtrl(None)"},
      {"UART flow control 1", 3, 10, 24,
       [](N* Node) {
         StoreField(Node, VendorNode::VendorGuid, UartFlowControlGuid);
         StoreField(Node, UartFlowControlNode::FlowControlMap, 1);
       },
       Flags::Shortcuts, "UartFlowCtrl(Hardware)"},
      {"UART flow control 2, higher bits ignored", 3, 10, 24,
       [](N* Node) {
         StoreField(Node, VendorNode::VendorGuid, UartFlowControlGuid);
         // The two low bits select the word: 0xF6 & 3 = 2.
         StoreField(Node, UartFlowControlNode::FlowControlMap, 0xF6);
       },
       Flags::Shortcuts, "UartFlowCtrl(XonXoff)"},
      {"UART flow control 3 appends nothing", 3, 10, 24,
       [](N* Node) {
         StoreField(Node, VendorNode::VendorGuid, UartFlowControlGuid);
         // 3 has no word, and the node then gives an empty text instead of VenMsg. The fallback to
         // the generic form depends on Length, not on the value of the map.
         StoreField(Node, UartFlowControlNode::FlowControlMap, 3);
       },
       Flags::Shortcuts, ""},
      {"UART flow control without shortcuts", 3, 10, 24,
       [](N* Node) {
         StoreField(Node, VendorNode::VendorGuid, UartFlowControlGuid);
         StoreField(Node, UartFlowControlNode::FlowControlMap, 3);
       },
       Flags::NoShortcuts, "VenMsg(37499A9D-542F-4C89-A026-35DA142094E4,03000000)"},
      {"SAS", 3, 10, 44,
       [](N* Node) {
         StoreField(Node, VendorNode::VendorGuid, SasDeviceGuid);
         // Reserved comes right after the GUID in the node but is written last. The fields hold
         // different values, so a swapped pair would show.
         StoreField(Node, SasNode::Reserved, 0x77);
         StoreField(Node, SasNode::SasAddress, 0x5000C50012345678ULL);
         StoreField(Node, SasNode::Lun, 0x100000000ULL);
         StoreField(Node, SasNode::DeviceTopology, 0);
         StoreField(Node, SasNode::RelativeTargetPort, 0xABCD);
       },
       Flags::Shortcuts, "SAS(0x5000C50012345678,0x100000000,0xABCD,NoTopology,0,0,0,0x77)"},
      // Bad rows: shorter than their special forms; they fall back to the generic vendor form.
      {"SAS GUID, 30 bytes: too short for the SAS form", 3, 10, 30,
       [](N* Node) {
         StoreField(Node, VendorNode::VendorGuid, SasDeviceGuid);
         // Length 30 leaves 10 bytes after the GUID where the SAS form needs 24, and reading its
         // fields would run past the node. The 43-byte row is the nearest miss: 23 data bytes, 46
         // digits.
         SetBytes(Node, 20, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
       },
       Flags::Shortcuts, "VenMsg(D487DDB4-008B-11D9-AFDC-001083FFCA4D,0102030405060708090A)"},
      {"SAS GUID, 43 bytes: one short", 3, 10, 43,
       [](N* Node) { StoreField(Node, VendorNode::VendorGuid, SasDeviceGuid); }, Flags::Shortcuts,
       "VenMsg(D487DDB4-008B-11D9-AFDC-001083FFCA4D,"
       "0000000000000000000000000000000000000000000000)"},
      {"UART flow control GUID, 23 bytes: map cut", 3, 10, 23,
       [](N* Node) {
         StoreField(Node, VendorNode::VendorGuid, UartFlowControlGuid);
         // Only three of the map's four bytes lie in the node. Decoded anyway, the low bits of 1
         // would give Hardware, so Length has to be checked before the map is read.
         SetBytes(Node, 20, {1, 2, 3});
       },
       Flags::Shortcuts, "VenMsg(37499A9D-542F-4C89-A026-35DA142094E4,010203)"},
  };
  RunCases(Cases);
}

// The second byte counts only when the low four bits are 2: 0xFF01 still ends in 0, and 0x0700 is
// still NoTopology. A word that fits no form, 0x0080 with bit 7 set or 0x0003 with an unlisted low
// digit, is written as a number and three zeros.
TEST_F(RenderHardwareAcpi, SasTopologyInBothForms) {
  struct TopologyCase {
    // The low four bits select the form: 1 gives the attributes alone, 2 adds the second byte plus
    // one. Bit 4 means SATA instead of SAS, bit 5 External, bit 6 Expanded. So 0x0362 has form 2,
    // bits 5 and 6 set and bit 4 clear, and 3 + 1 gives the 0x4.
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
    OwnedNode Sas(3, 10, 44);
    StoreField(Sas.get(), VendorNode::VendorGuid, SasDeviceGuid);
    StoreField(Sas.get(), SasNode::DeviceTopology, Row.Info);
    // The last argument turns shortcuts on; without it this node would give VenMsg.
    EXPECT_EQ(Render(Sas.get(), false, true), std::string("SAS(0x0,0x0,0x0,") + Row.Text + "0x0)");

    OwnedNode SasEx(3, 0x16, 24);
    StoreField(SasEx.get(), SasExNode::DeviceTopology, Row.Info);
    std::string Topology = Row.Text;
    // Row.Text ends with the comma that sets off Reserved in the SAS form; SasEx writes nothing
    // after the topology.
    Topology.pop_back();
    // SasEx writes address and LUN as 16 digits with their zeros kept, where the SAS form writes
    // plain numbers.
    EXPECT_EQ(Render(SasEx.get()),
              "SasEx(0x0000000000000000,0x0000000000000000,0x0," + Topology + ")");
  }
}

TEST_F(RenderHardwareAcpi, AcpiNodes) {
  // HID holds the vendor in its low half and the product number in its high half. 0x41D0 is three
  // 5-bit letters, 16, 14 and 16, counted from '@' as 0, which spell PNP; so 0x0A0341D0 is
  // PNP0A03. A listed PNP product gets its own name, another one Acpi.
  const Case Cases[] = {
      {"PciRoot", 2, 1, 12, [](N* Node) { StoreField(Node, AcpiNode::HID, 0x0A0341D0u); },
       Flags::Any, "PciRoot(0x0)"},
      {"PcieRoot", 2, 1, 12,
       [](N* Node) {
         StoreField(Node, AcpiNode::HID, 0x0A0841D0u);
         StoreField(Node, AcpiNode::UID, 1);
       },
       Flags::Any, "PcieRoot(0x1)"},
      {"Floppy", 2, 1, 12, [](N* Node) { StoreField(Node, AcpiNode::HID, 0x060441D0u); },
       Flags::Any, "Floppy(0x0)"},
      {"Keyboard", 2, 1, 12, [](N* Node) { StoreField(Node, AcpiNode::HID, 0x030141D0u); },
       Flags::Any, "Keyboard(0x0)"},
      {"Serial", 2, 1, 12,
       [](N* Node) {
         StoreField(Node, AcpiNode::HID, 0x050141D0u);
         StoreField(Node, AcpiNode::UID, 2);
       },
       Flags::Any, "Serial(0x2)"},
      {"ParallelPort", 2, 1, 12, [](N* Node) { StoreField(Node, AcpiNode::HID, 0x040141D0u); },
       Flags::Any, "ParallelPort(0x0)"},
      {"PNP with an unlisted identifier", 2, 1, 12,
       [](N* Node) {
         StoreField(Node, AcpiNode::HID, 0x030341D0u);
         StoreField(Node, AcpiNode::UID, 1);
       },
       Flags::Any, "Acpi(PNP0303,0x1)"},
      {"PNP0A05: four digits", 2, 1, 12,
       [](N* Node) { StoreField(Node, AcpiNode::HID, 0x0A0541D0u); }, Flags::Any,
       "Acpi(PNP0A05,0x0)"},
      {"another vendor with the PciRoot upper half", 2, 1, 12,
       [](N* Node) {
         // The product number 0x0A03 is not enough for PciRoot: the low half is not 0x41D0, so HID
         // is written raw, in eight digits with the leading zero kept.
         StoreField(Node, AcpiNode::HID, 0x0A031234u);
         StoreField(Node, AcpiNode::UID, 0xFFFFFFFFu);
       },
       Flags::Any, "Acpi(0x0A031234,0xFFFFFFFF)"},
      {"AcpiAdr of Length 8", 2, 3, 8,
       [](N* Node) { StoreField(Node, AcpiAdrNode::ADR, 0x80010100u); }, Flags::Any,
       "AcpiAdr(0x80010100)"},
      {"AcpiAdr of Length 11: one address", 2, 3, 11,
       [](N* Node) { StoreField(Node, AcpiAdrNode::ADR, 1); }, Flags::Any, "AcpiAdr(0x1)"},
      {"AcpiAdr of Length 16: three addresses", 2, 3, 16,
       [](N* Node) {
         // The number of addresses is (Length - 4) / 4 rounded down: 16 gives 3, and 11 gives 1
         // with three bytes left over and ignored.
         StoreField(Node, AcpiAdrNode::ADR, 1);
         StoreField(Node, U32Field{8}, 2);
         StoreField(Node, U32Field{12}, 0xABCDEF01u);
       },
       Flags::Any, "AcpiAdr(0x1,0x2,0xABCDEF01)"},
  };
  RunCases(Cases);
}

// Strings is HIDSTR, UIDSTR and CIDSTR, each with its 0, in node order.
void StoreAcpiEx(N* Node, uint32_t Hid, uint32_t Uid, uint32_t Cid, const std::string& Hidstr,
                 const std::string& Uidstr, const std::string& Cidstr) {
  StoreField(Node, AcpiExNode::HID, Hid);
  StoreField(Node, AcpiExNode::UID, Uid);
  StoreField(Node, AcpiExNode::CID, Cid);
  // The strings start at 16, after the header and three 32-bit identifiers, and the next begins
  // one byte past the terminator before it. H, U and C lie at 16, 18 and 20 with the last 0 at 21,
  // so that row's Length is 22.
  SetText(Node, 16, Hidstr);
  SetText(Node, static_cast<uint16_t>(17 + Hidstr.size()), Uidstr);
  SetText(Node, static_cast<uint16_t>(18 + Hidstr.size() + Uidstr.size()), Cidstr);
}

// With the display flag, a HID or CID with upper half 0x0A03 or 0x0A08 gives a root bridge name
// with UID, or UIDSTR when UID is 0. Failing that, empty HIDSTR and CIDSTR with a non-empty UIDSTR
// give AcpiExp. The rest is AcpiEx, with three fields in display form and six in full form.
TEST_F(RenderHardwareAcpi, AcpiExNodes) {
  // A zero identifier reads @@@0000 in the full form, as its three letters are all '@'. AcpiExp
  // writes a zero CID as 0, and the display form puts the matching string in its place.
  const Case Cases[] = {
      {"root bridge: any vendor with upper half 0x0A08, UID 0 gives UIDSTR", 2, 2, 23,
       [](N* Node) { StoreAcpiEx(Node, 0x0A081234u, 0, 0, "", "ROOT", ""); }, Flags::Display,
       "PcieRoot(ROOT)"},
      {"root bridge by HID with a UID", 2, 2, 19,
       [](N* Node) { StoreAcpiEx(Node, 0x0A0341D0u, 5, 0, "", "", ""); }, Flags::Display,
       "PciRoot(0x5)"},
      {"root bridge by CID", 2, 2, 19,
       [](N* Node) { StoreAcpiEx(Node, 0x12345678u, 1, 0x0A0341D0u, "", "", ""); }, Flags::Display,
       "PciRoot(0x1)"},
      {"HID PcieRoot wins over CID PciRoot", 2, 2, 19,
       [](N* Node) { StoreAcpiEx(Node, 0x0A0841D0u, 0, 0x0A0341D0u, "", "", ""); }, Flags::Display,
       "PcieRoot()"},
      {"PcieRoot by CID", 2, 2, 19,
       [](N* Node) { StoreAcpiEx(Node, 0x00011234u, 7, 0x0A0841D0u, "", "", ""); }, Flags::Display,
       "PcieRoot(0x7)"},
      {"root bridge HID without DisplayOnly: full form", 2, 2, 19,
       [](N* Node) { StoreAcpiEx(Node, 0x0A0341D0u, 5, 0, "", "", ""); }, Flags::Full,
       "AcpiEx(PNP0A03,@@@0000,0x5,,,)"},
      {"all zero, all strings empty: HID and CID texts @@@0000", 2, 2, 19, nullptr, Flags::Full,
       "AcpiEx(@@@0000,@@@0000,0x0,,,)"},
      {"AcpiExp with CID 0", 2, 2, 23,
       [](N* Node) { StoreAcpiEx(Node, 0x0A0541D0u, 0, 0, "", "UID0", ""); }, Flags::Any,
       "AcpiExp(PNP0A05,0,UID0)"},
      {"AcpiExp with a CID", 2, 2, 23,
       [](N* Node) { StoreAcpiEx(Node, 0x0A0541D0u, 9, 0x0A0641D0u, "", "UID0", ""); }, Flags::Any,
       "AcpiExp(PNP0A05,PNP0A06,UID0)"},
      {"full form: CIDSTR before UIDSTR", 2, 2, 22,
       [](N* Node) { StoreAcpiEx(Node, 0x0A0541D0u, 3, 0x0A0641D0u, "H", "U", "C"); }, Flags::Full,
       "AcpiEx(PNP0A05,PNP0A06,0x3,H,C,U)"},
      {"display form with identifiers", 2, 2, 22,
       [](N* Node) { StoreAcpiEx(Node, 0x0A0541D0u, 3, 0x0A0641D0u, "H", "U", "C"); },
       Flags::Display, "AcpiEx(PNP0A05,PNP0A06,0x3)"},
      {"display form with strings for zero identifiers", 2, 2, 25,
       [](N* Node) { StoreAcpiEx(Node, 0, 0, 0, "HID", "U", "CID"); }, Flags::Display,
       "AcpiEx(HID,CID,U)"},
      // Bad rows: strings that lack their 0 stop at the node's end.
      {"HIDSTR runs to the end: UIDSTR and CIDSTR empty", 2, 2, 20,
       [](N* Node) {
         StoreAcpiEx(Node, 0x0A0541D0u, 1, 0, "", "", "");
         // The text fills offsets 16 to 19, up to Length 20, over the zeros stored above. HIDSTR
         // has no end inside the node, so the other two strings begin at the node's end and must
         // read as empty.
         SetText(Node, 16, "ABCD", false);
       },
       Flags::Full, "AcpiEx(PNP0A05,@@@0000,0x1,ABCD,,)"},
      {"CIDSTR runs to the end", 2, 2, 21,
       [](N* Node) {
         StoreAcpiEx(Node, 0x0A0541D0u, 1, 0, "", "", "");
         // The count 6 keeps the embedded zeros, at which a plain C string would end. Length 21
         // makes offset 20 the node's last byte, so CIDSTR is a single C.
         SetText(Node, 16, std::string("H\0U\0CC", 6), false);
       },
       Flags::Full, "AcpiEx(PNP0A05,@@@0000,0x1,H,C,U)"},
      {"UIDSTR runs to the end in the AcpiExp form", 2, 2, 20,
       [](N* Node) {
         StoreAcpiEx(Node, 0x0A0541D0u, 1, 0, "", "", "");
         // Offset 16 keeps the 0 of an empty HIDSTR, and UID fills 17 to 19, the end of the node.
         // CIDSTR is then empty too, which selects AcpiExp.
         SetText(Node, 17, "UID", false);
       },
       Flags::Full, "AcpiExp(PNP0A05,0,UID)"},
      {"no string bytes at all (Length 16)", 2, 2, 16,
       [](N* Node) { StoreAcpiEx(Node, 0x0A0341D0u, 0, 0, "", "", ""); }, Flags::Display,
       "PciRoot()"},
  };
  RunCases(Cases);
}

} // namespace
