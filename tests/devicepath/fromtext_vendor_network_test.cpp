// Vendor, serial and network messaging node parsing: exact node bytes from text.
#include <string>

#include "devicepath/fromtext/node_parser.h"
#include "devicepath/model/well_known_guids.h"
#include "parse_test_support.h"
#include "testing/firmware_test.h"

namespace {

using parsetest::Bytes;
using parsetest::NodeBuilder;
using parsetest::Parse;
using parsetest::ParseCase;
using parsetest::Repeat;

class VendorSerialParseTest : public FirmwareTest {};

// These forms share type 3 and subtype 10 and differ in the GUID that follows the header. Flow
// control is the one with data after its GUID, a 32-bit value. Its rows show that the text is
// matched against whole keywords: "2" is not taken as the number for XonXoff, and "xonxoff" falls
// back to 0 as well.
TEST_F(VendorSerialParseTest, FixedGuidForms) {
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

// "DEFAULT" and an empty parameter are different: the word gives 115200 baud and 8 data bits, an
// empty one gives 0 for both. The stop bits "1", "1.5" and "2" are keywords stored as 1, 2 and 3,
// and other text is converted as a number, so "3" also ends up as 3. The baud rate keeps 64 bits,
// while 0x108 data bits keep their low byte, 8.
TEST_F(VendorSerialParseTest, Uart) {
  auto Uart = [](uint64_t Baud, uint8_t DataBits, uint8_t Parity, uint8_t StopBits) {
    return NodeBuilder(3, 14).U32(0).U64(Baud).U8(DataBits).U8(Parity).U8(StopBits).End();
  };
  const ParseCase Cases[] = {
      // Parity takes "D" from the first character; StopBits "DEFAULT" is no keyword and is 0.
      {"defaults", u"Uart(DEFAULT,DEFAULT,DEFAULT,DEFAULT)", Uart(115200, 8, 0, 0)},
      {"odd, two stop bits", u"Uart(9600,7,Odd,2)", Uart(9600, 7, 3, 3)},
      {"one and a half", u"Uart(115200,8,N,1.5)", Uart(115200, 8, 1, 2)},
      {"one stop bit", u"Uart(0x2580,8,E,1)", Uart(9600, 8, 2, 1)},
      {"mark and default stop", u"Uart(1,5,Mark,D)", Uart(1, 5, 4, 0)},
      {"space", u"Uart(1,6,S,3)", Uart(1, 6, 5, 3)},
      // Parity by number when the first letter is none of D, N, E, O, M, S.
      {"parity number", u"Uart(1,8,0x7,0x9)", Uart(1, 8, 7, 9)},
      {"parity lower case", u"Uart(1,8,n,1)", Uart(1, 8, 0, 1)},
      {"empty", u"Uart()", Uart(0, 0, 0, 0)},
      {"64-bit baud", u"Uart(0x1FFFFFFFFFF,0x108,N,1)", Uart(0x1FFFFFFFFFF, 8, 1, 1)},
  };
  parsetest::ExpectParses(Cases);
}

class NetworkParseTest : public FirmwareTest {};

TEST_F(NetworkParseTest, MacVlanAndWireless) {
  // The address field is 32 bytes wide whatever the type, with zeros after the part in use.
  // Address must hold at most 32 bytes, because the subtraction is unsigned and would wrap for a
  // longer list.
  auto Mac = [](std::initializer_list<uint8_t> Address, uint8_t IfType) {
    NodeBuilder Node(3, 11);
    Node.Raw(Address).Zeros(32 - Address.size()).U8(IfType);
    return Node.End();
  };
  // Each pass adds one hexadecimal digit and a "0", so pass Index yields the byte (Index % 16) *
  // 16. The 64 digits read 00, 10, 20 up to F0, twice over, and are the text form of Bytes32
  // below.
  std::u16string Digits64;
  for (int Index = 0; Index < 32; ++Index) {
    Digits64 += u"0123456789ABCDEF"[Index % 16];
    Digits64 += u'0';
  }
  // Named so that it can be passed to Mac later: the array behind the list lives as long as this
  // variable.
  std::initializer_list<uint8_t> Bytes32 = {0x00, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70,
                                            0x80, 0x90, 0xA0, 0xB0, 0xC0, 0xD0, 0xE0, 0xF0,
                                            0x00, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70,
                                            0x80, 0x90, 0xA0, 0xB0, 0xC0, 0xD0, 0xE0, 0xF0};
  // Types 0 and 1 read twelve digits and ignore what follows, so "aabb" has no effect in the
  // second row, where the missing type is 0. An address that is too short or holds a bad digit is
  // dropped whole: "00112233445G" leaves no leading bytes behind. Bluetooth addresses keep the
  // order in which they are written.
  const ParseCase Cases[] = {
      {"ethernet", u"MAC(001122334455,0x1)", Mac({0x00, 0x11, 0x22, 0x33, 0x44, 0x55}, 1)},
      {"type 0", u"MAC(001122334455aabb)", Mac({0x00, 0x11, 0x22, 0x33, 0x44, 0x55}, 0)},
      // IfType 6 needs 64 digits; twelve leave the address zero.
      {"short for its type", u"MAC(001122334455,6)", Mac({}, 6)},
      {"full address", u"MAC(" + Digits64 + u",6)", Mac(Bytes32, 6)},
      {"bad digit", u"MAC(00112233445G,1)", Mac({}, 1)},
      {"vlan", u"Vlan(4095)", NodeBuilder(3, 20).U16(4095).End()},
      {"vlan low bits", u"Vlan(0x12345)", NodeBuilder(3, 20).U16(0x2345).End()},
      {"bluetooth", u"Bluetooth(0A1B2C3D4E5F)",
       NodeBuilder(3, 27).Raw({0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F}).End()},
      {"bluetooth short", u"Bluetooth(0A1B2C3D4E)", NodeBuilder(3, 27).Zeros(6).End()},
      {"bluetooth le", u"BluetoothLE(0A1B2C3D4E5F,0x1)",
       NodeBuilder(3, 30).Raw({0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F}).U8(1).End()},
      {"wifi", u"Wi-Fi(HomeNet)", NodeBuilder(3, 28).Ascii("HomeNet").Zeros(25).End()},
      {"wifi empty", u"Wi-Fi()", NodeBuilder(3, 28).Zeros(32).End()},
      // More than 32 characters: the first 32 are stored, without a terminating 0.
      {"wifi long", u"Wi-Fi(" + Repeat(u'n', 32) + u"XXXXXXXX)",
       NodeBuilder(3, 28).Ascii(std::string(32, 'n')).End()},
      {"wifi stops at a comma", u"Wi-Fi(a,b)", NodeBuilder(3, 28).Ascii("a").Zeros(31).End()},
  };
  parsetest::ExpectParses(Cases);
}

// Calls the parser directly, without the copy that TextToDeviceNode makes, so the buffer must be
// writable. A name of 40 characters is cut by a 0 written at index 32 of the caller's own text.
TEST_F(NetworkParseTest, WifiCutsItsParameterText) {
  std::u16string Text = Repeat(u'n', 40);
  EFI_DEVICE_PATH_PROTOCOL* Node = ParseWiFiNode(Text.data());
  ASSERT_NE(Node, nullptr);
  EXPECT_EQ(Text[32], 0);
  SavedBootServices->FreePool(Node);
}

// The arguments follow the node, where the local address comes first, while the text starts with
// the remote one. The two zero fields between the addresses and the protocol have no parameter in
// the text. A caller finishes the node with End().
NodeBuilder Ipv4(std::initializer_list<uint8_t> Local, std::initializer_list<uint8_t> Remote,
                 uint16_t Protocol, uint8_t Static, std::initializer_list<uint8_t> Gateway,
                 std::initializer_list<uint8_t> Mask) {
  NodeBuilder Node(3, 12);
  Node.Raw(Local).Raw(Remote).U16(0).U16(0).U16(Protocol).U8(Static).Raw(Gateway).Raw(Mask);
  return Node;
}

TEST_F(NetworkParseTest, Ipv4) {
  const ParseCase Cases[] = {
      {"everything", u"IPv4(192.168.0.1,TCP,Static,192.168.0.2,192.168.0.254,255.255.255.0)",
       Ipv4({192, 168, 0, 2}, {192, 168, 0, 1}, 6, 1, {192, 168, 0, 254}, {255, 255, 255, 0})
           .End()},
      // The mask is missing, so the gateway is not taken either.
      {"no mask", u"IPv4(192.168.0.1,UDP,DHCP,0.0.0.0,192.168.0.254)",
       Ipv4({0, 0, 0, 0}, {192, 168, 0, 1}, 17, 0, {0, 0, 0, 0}, {0, 0, 0, 0}).End()},
      {"protocol number", u"IPv4(10.0.0.1,0x2F,static,10.0.0.2)",
       Ipv4({10, 0, 0, 2}, {10, 0, 0, 1}, 0x2F, 0, {0, 0, 0, 0}, {0, 0, 0, 0}).End()},
      // "256" is no address byte: that address stays zero.
      {"bad address", u"IPv4(256.0.0.1,TCP,Static,10.0.0.2)",
       Ipv4({10, 0, 0, 2}, {0, 0, 0, 0}, 6, 1, {0, 0, 0, 0}, {0, 0, 0, 0}).End()},
      {"remote only", u"IPv4(1.2.3.4)",
       Ipv4({0, 0, 0, 0}, {1, 2, 3, 4}, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}).End()},
      {"empty", u"IPv4()",
       Ipv4({0, 0, 0, 0}, {0, 0, 0, 0}, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}).End()},
  };
  parsetest::ExpectParses(Cases);
}

TEST_F(NetworkParseTest, Ipv6) {
  // The addresses in the table are zero up to their last byte, so one byte stands for each. The
  // node puts origin and prefix length before the gateway, whereas the text gives the gateway
  // before the prefix length.
  auto Ipv6 = [](uint8_t LocalLast, uint8_t RemoteLast, uint16_t Protocol, uint8_t Origin,
                 uint8_t Prefix, uint8_t GatewayLast) {
    NodeBuilder Node(3, 13);
    Node.Zeros(15).U8(LocalLast).Zeros(15).U8(RemoteLast).U16(0).U16(0).U16(Protocol);
    Node.U8(Origin).U8(Prefix).Zeros(15).U8(GatewayLast);
    return Node.End();
  };
  // "Static" is stored as origin 0 and "StatelessAutoConfigure" as 1, with 2 for the rest. An
  // omitted origin therefore does not mean static, unlike a zeroed field might suggest. A prefix
  // length of 0x180 keeps its low byte, 0x80.
  const ParseCase Cases[] = {
      // An empty origin is neither keyword: 2.
      {"loopback", u"IPv6(::1,17,,::)", Ipv6(0, 1, 17, 2, 0, 0)},
      {"static with gateway", u"IPv6(::2,TCP,Static,::3,::4,64)", Ipv6(3, 2, 6, 0, 64, 4)},
      {"stateless", u"IPv6(::2,UDP,StatelessAutoConfigure,::3)", Ipv6(3, 2, 17, 1, 0, 0)},
      {"stateful", u"IPv6(::2,UDP,StatefulAutoConfigure,::3)", Ipv6(3, 2, 17, 2, 0, 0)},
      // The prefix length is missing, so the gateway is not taken either.
      {"no prefix", u"IPv6(::2,TCP,Static,::3,::4)", Ipv6(3, 2, 6, 0, 0, 0)},
      {"prefix low bits", u"IPv6(::2,TCP,Static,::3,::4,0x180)", Ipv6(3, 2, 6, 0, 0x80, 4)},
      // Not an address: it stays zero.
      {"bad address", u"IPv6(1::2::3,TCP,Static,::3)", Ipv6(3, 0, 6, 0, 0, 0)},
  };
  parsetest::ExpectParses(Cases);
  // The table's addresses cannot show the order of bytes within a group or how "::" is filled, so
  // one full address is compared separately.
  std::optional<Bytes> Full =
      Parse(u"IPv6(2001:db8::8:800:200c:417a,TCP,Static,fe80::1,fe80::2,64)");
  ASSERT_TRUE(Full);
  // The remote address starts at offset 20, after the 4-byte header and the 16-byte local address.
  // Six groups are written, so "::" stands for two, or four zero bytes. The extra parentheses
  // around the braced list keep the macro from splitting it at its commas.
  EXPECT_EQ(
      Bytes(Full->begin() + 20, Full->begin() + 36),
      (Bytes{0x20, 0x01, 0x0D, 0xB8, 0, 0, 0, 0, 0, 0x08, 0x08, 0x00, 0x20, 0x0C, 0x41, 0x7A}));
}

TEST_F(NetworkParseTest, Iscsi) {
  // The text order is name, tag, LUN, header digest, data digest, authentication and protocol. The
  // node stores protocol and options first and the name last, with a terminating 0.
  auto Iscsi = [](uint16_t Protocol, uint16_t Options, uint64_t Lun, uint16_t Tag,
                  std::string_view Name) {
    return NodeBuilder(3, 19).U16(Protocol).U16(Options).Be64(Lun).U16(Tag).Asciiz(Name).End();
  };
  // Options are a sum of bits: a CRC32C header digest adds 0x0002, a CRC32C data digest 0x0008,
  // authentication "None" 0x0800 and CHAP_UNI 0x1000. Header digest with CHAP_UNI is thus 0x1002,
  // and data digest without authentication 0x0808. For the protocol, "TCP" and an empty parameter
  // give 0, while "UDP" and the lower-case "tcp" give 1. Names keep the low byte of each
  // character: U+0174 becomes 0x74, "t".
  const ParseCase Cases[] = {
      // "None" in the data digest place sets nothing.
      {"header digest and chap", u"iSCSI(target0,1,0x1,CRC32C,None,CHAP_UNI,TCP)",
       Iscsi(0, 0x1002, 1, 1, "target0")},
      {"data digest, no authentication, udp", u"iSCSI(target0,1,0,None,CRC32C,None,UDP)",
       Iscsi(1, 0x0808, 0, 1, "target0")},
      {"chap bi sets nothing", u"iSCSI(t,0x10,0x0102030405060708,None,None,CHAP_BI,)",
       Iscsi(0, 0, 0x0102030405060708, 0x10, "t")},
      {"empty", u"iSCSI()", Iscsi(0, 0, 0, 0, "")},
      {"case matters", u"iSCSI(t,0,0,crc32c,CRC32C,none,tcp)", Iscsi(1, 0x0008, 0, 0, "t")},
      {"name keeps low bits", u"iSCSI(\u0174x)", Iscsi(0, 0, 0, 0, "tx")},
  };
  parsetest::ExpectParses(Cases);
}

// Mend: a target name that needs a node longer than 65,535 bytes gives no node.
TEST_F(NetworkParseTest, IscsiBeyondTheLargestNodeGivesNoNode) {
  // The header and fixed fields take 18 bytes and the terminating 0 one more, so 65,516 characters
  // fill the node exactly: 18 + 65,516 + 1 = 65,535. The next length needs 65,536 and is refused
  // rather than cut.
  std::optional<Bytes> Largest = Parse(u"iSCSI(" + Repeat(u't', 65516) + u",1)");
  ASSERT_TRUE(Largest);
  EXPECT_EQ(Largest->size(), 65535u);
  // The last byte must be the name's terminator, which shows that the longest name did not push it
  // out.
  EXPECT_EQ(Largest->back(), 0);
  EXPECT_FALSE(Parse(u"iSCSI(" + Repeat(u't', 65517) + u",1)"));
  EXPECT_FALSE(Parse(u"iSCSI(" + Repeat(u't', 200000) + u")"));
}

// A Dns node holds one byte that tells IPv4 (0) from IPv6 (1), then 16 bytes per server, of which
// an IPv4 address uses the first 4. Text that does not fit the chosen family still takes up a
// zeroed slot, so "junk" gives a node with one empty server. "Dns()" gives no node, but "Uri()"
// gives a bare header. A comma ends the URI, and U+0178 keeps its low byte, 0x78, "x".
TEST_F(NetworkParseTest, DnsAndUri) {
  const ParseCase Cases[] = {
      {"two ipv4 servers", u"Dns(10.0.0.1,10.0.0.2)",
       NodeBuilder(3, 31).U8(0).Raw({10, 0, 0, 1}).Zeros(12).Raw({10, 0, 0, 2}).Zeros(12).End()},
      {"ipv6 server", u"Dns(fe80::1)",
       NodeBuilder(3, 31).U8(1).Raw({0xFE, 0x80}).Zeros(13).U8(1).End()},
      // A trailing comma is no server; an empty parameter between commas is one.
      {"trailing comma", u"Dns(10.0.0.1,)",
       NodeBuilder(3, 31).U8(0).Raw({10, 0, 0, 1}).Zeros(12).End()},
      {"empty middle", u"Dns(10.0.0.1,,10.0.0.3)",
       NodeBuilder(3, 31)
           .U8(0)
           .Raw({10, 0, 0, 1})
           .Zeros(12)
           .Zeros(16)
           .Raw({10, 0, 0, 3})
           .Zeros(12)
           .End()},
      // The first separator found decides for every server: "." makes the IPv6 text fail.
      {"mixed, ipv4 first", u"Dns(10.0.0.1,::1)",
       NodeBuilder(3, 31).U8(0).Raw({10, 0, 0, 1}).Zeros(12).Zeros(16).End()},
      {"mixed, ipv6 first", u"Dns(::1,10.0.0.1)",
       NodeBuilder(3, 31).U8(1).Zeros(15).U8(1).Zeros(16).End()},
      {"no separator", u"Dns(junk)", NodeBuilder(3, 31).U8(0).Zeros(16).End()},
      {"no server", u"Dns()", std::nullopt},
      {"uri", u"Uri(abc,def)", NodeBuilder(3, 24).Ascii("abc").End()},
      {"uri empty", u"Uri()", NodeBuilder(3, 24).End()},
      {"uri keeps low bits", u"Uri(http://h/\u0178)", NodeBuilder(3, 24).Ascii("http://h/x").End()},
  };
  parsetest::ExpectParses(Cases);
}

// Mend: more servers than a node of 65,535 bytes holds (4,095) give no node. The URI keeps its
// cap of 65,531 characters instead.
TEST_F(NetworkParseTest, DnsBeyondTheLargestNodeAndUriCap) {
  // Builds a Dns text with Count equal servers and a comma before each one but the first, as a
  // leading comma would add an empty server.
  auto Servers = [](size_t Count) {
    std::u16string Text = u"Dns(";
    for (size_t Index = 0; Index < Count; ++Index) {
      Text += Index == 0 ? u"1.2.3.4" : u",1.2.3.4";
    }
    return Text + u")";
  };
  // 5 + 16 * 4,095 is 65,525 bytes. One more server would need 65,541, over the limit of 65,535.
  std::optional<Bytes> Largest = Parse(Servers(4095));
  ASSERT_TRUE(Largest);
  EXPECT_EQ(Largest->size(), 5u + 16 * 4095);
  EXPECT_EQ((*Largest)[5 + 16 * 4094], 1);
  EXPECT_FALSE(Parse(Servers(4096)));

  // An overlong URI is shortened instead of refused: of 70,000 characters 65,531 are kept, which
  // with the 4-byte header makes 65,535.
  std::optional<Bytes> Uri = Parse(u"Uri(" + Repeat(u'u', 70000) + u")");
  ASSERT_TRUE(Uri);
  EXPECT_EQ(Uri->size(), 65535u);
}

class DnsPoolTest : public FirmwareTest {};

// Refusing the second allocation must free the text copy, and refusing the third must free the
// working copy as well. The first is left out because it fails before the Dns parser is reached.
TEST_F(DnsPoolTest, WorkingCopyRefusedGivesNoNode) {
  // Allocations: TextToDeviceNode's copy, the working copy, the node.
  for (uint64_t Nth : {2, 3}) {
    SCOPED_TRACE(Nth);
    Firmware.Injector().Reset();
    Firmware.Injector().Fail("AllocatePool", Nth, EFI_OUT_OF_RESOURCES);
    EXPECT_FALSE(Parse(u"Dns(10.0.0.1)"));
    EXPECT_TRUE(Firmware.Pool().LiveBlocks().empty());
  }
}

} // namespace
