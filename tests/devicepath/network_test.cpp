// Network messaging nodes: their text from node bytes, and node bytes from text.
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
using parsetest::SampleGuid;
using render_test::Case;
using render_test::Flags;

// Table tests render the network messaging nodes and parse their texts, with one builder helper or
// lambda for each of the larger layouts. Helpers take the values in node order, which often
// differs from the text: the IPv4 and IPv6 texts begin with the remote address, while the nodes
// store the local one first. Separate tests probe the 65,535-byte limit, where iSCSI and Dns give
// no node but Uri shortens its text. The last test refuses pool allocations while a Dns text is
// parsed.
const std::u16string Guid = parsetest::SampleGuidText;

class RenderNetwork : public FirmwareTest {};

// Local 10.0.0.2, remote 192.168.0.1, ports 0, then the protocol and the static flag; gateway
// 10.0.0.1 and mask 255.255.255.0 in a node of the full length.
NodeBuilder Ipv4Fields(uint16_t Protocol, uint8_t Static) {
  // With the header, the local address is at offset 4, the remote at 8, the ports at 12 and 14,
  // the protocol at 16 and the static flag at 18. The gateway starts at 19 and the mask at 23, for
  // a total of 27. Rows that pass 19 to End() thus get a node that stops right before the gateway.
  NodeBuilder Node(3, 0x0C);
  Node.Raw({10, 0, 0, 2}).Raw({192, 168, 0, 1}).U16(0).U16(0).U16(Protocol).U8(Static);
  Node.Raw({10, 0, 0, 1}).Raw({255, 255, 255, 0});
  return Node;
}

// Local FE80::211:22FF:FE33:4455, remote 2001:DB8::1, ports 0, the protocol and the origin,
// prefix length 64, gateway FE80::1.
NodeBuilder Ipv6Fields(uint16_t Protocol, uint8_t Origin) {
  // The local address is at offset 4, the remote at 20, the ports at 36 and 38, the protocol at 40
  // and the origin at 42. The prefix length at 43 and the gateway at 44 bring the total to 60, so
  // Length 43 is a node that ends after the origin.
  NodeBuilder Node(3, 0x0D);
  Node.Raw({0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0x02, 0x11, 0x22, 0xFF, 0xFE, 0x33, 0x44, 0x55});
  Node.Raw({0x20, 0x01, 0x0D, 0xB8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
  Node.U16(0).U16(0).U16(Protocol).U8(Origin).U8(64);
  Node.Raw({0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
  return Node;
}

// NetworkProtocol, LoginOption, the LUN's eight bytes and TargetPortalGroupTag; the target name
// follows.
NodeBuilder Iscsi(uint16_t Protocol, uint16_t Options, uint8_t LunLast, uint16_t Tag) {
  // These fields and the header take 18 bytes, where the name begins. LunLast is the eighth LUN
  // byte, and the LUN prints most significant byte first, so 1 shows as 0x0000000000000001.
  NodeBuilder Node(3, 0x13);
  Node.U16(Protocol).U16(Options).Zeros(7).U8(LunLast).U16(Tag);
  return Node;
}

// The length rows surround the exact sizes on purpose. An IPv4 node prints gateway and mask at
// Length 27 but not at 26 or 30, so the check is for equality and not for a minimum.
TEST_F(RenderNetwork, NetworkNodes) {
  // For IfType 0 and 1 the seventh address byte is nonzero and must not appear. An IPv4 static
  // flag of 2 prints as Static, so it need not be 1. In the iSCSI options 0x0002 and 0x0008 are
  // the header and data digests and 0x1000 is CHAP_UNI, which makes 0x100A; with neither bit 11
  // nor 12 set the text says CHAP_BI. A Dns entry takes 16 bytes even for IPv4, which uses the
  // first four.
  const Case Cases[] = {
      {"MAC, IfType 1: six bytes",
       NodeBuilder(3, 0x0B).Raw({0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66}).Zeros(25).U8(1).End(),
       Flags::Any, "MAC(001122334455,0x1)"},
      {"MAC, IfType 0: six bytes",
       NodeBuilder(3, 0x0B).Raw({0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x11}).Zeros(25).U8(0).End(),
       Flags::Any, "MAC(AABBCCDDEEFF,0x0)"},
      {"MAC, IfType 6: all 32 bytes", NodeBuilder(3, 0x0B).U8(0x01).Zeros(30).U8(0xFF).U8(6).End(),
       Flags::Any, "MAC(01000000000000000000000000000000000000000000000000000000000000FF,0x6)"},
      {"IPv4, display: the remote address", Ipv4Fields(6, 0).End(), Flags::Display,
       "IPv4(192.168.0.1)"},
      {"IPv4 of Length 27: gateway and mask", Ipv4Fields(6, 0).End(), Flags::Full,
       "IPv4(192.168.0.1,TCP,DHCP,10.0.0.2,10.0.0.1,255.255.255.0)"},
      {"IPv4 of Length 19, UDP, static", Ipv4Fields(17, 2).End(19), Flags::Full,
       "IPv4(192.168.0.1,UDP,Static,10.0.0.2)"},
      {"IPv4 of Length 26: no gateway, other protocol", Ipv4Fields(1, 0).End(26), Flags::Full,
       "IPv4(192.168.0.1,0x1,DHCP,10.0.0.2)"},
      {"IPv4 longer than 27: no gateway", Ipv4Fields(6, 0).End(30), Flags::Full,
       "IPv4(192.168.0.1,TCP,DHCP,10.0.0.2)"},
      {"IPv6, display", Ipv6Fields(17, 0).End(), Flags::Display,
       "IPv6(2001:0DB8:0000:0000:0000:0000:0000:0001)"},
      {"IPv6 of Length 60: prefix and gateway", Ipv6Fields(17, 0).End(), Flags::Full,
       "IPv6(2001:0DB8:0000:0000:0000:0000:0000:0001,UDP,Static,"
       "FE80:0000:0000:0000:0211:22FF:FE33:4455,0x40,FE80:0000:0000:0000:0000:0000:0000:0001)"},
      {"IPv6 of Length 43, stateless", Ipv6Fields(6, 1).End(43), Flags::Full,
       "IPv6(2001:0DB8:0000:0000:0000:0000:0000:0001,TCP,StatelessAutoConfigure,"
       "FE80:0000:0000:0000:0211:22FF:FE33:4455)"},
      {"IPv6 all zero, stateful", NodeBuilder(3, 0x0D).Zeros(38).U8(7).End(), Flags::Full,
       "IPv6(0000:0000:0000:0000:0000:0000:0000:0000,0x0,StatefulAutoConfigure,"
       "0000:0000:0000:0000:0000:0000:0000:0000)"},
      {"Infiniband",
       NodeBuilder(3, 9)
           .U32(1)
           .Guid(render_test::GlobalVariableGuid)
           .U64(2)
           .U64(0x1000000000ULL)
           .U64(~0ULL)
           .End(),
       Flags::Any,
       "Infiniband(0x1,8BE4DF61-93CA-11D2-AA0D-00E098032B8C,0x2,0x1000000000,"
       "0xFFFFFFFFFFFFFFFF)"},
      {"Vlan: decimal", NodeBuilder(3, 0x14).U16(100).End(), Flags::Any, "Vlan(100)"},
      {"Dns of Length 5", NodeBuilder(3, 0x1F).U8(0).End(), Flags::Any, "Dns()"},
      {"Dns, two IPv4 servers",
       NodeBuilder(3, 0x1F).U8(0).Raw({192, 168, 0, 1}).Zeros(12).Raw({8, 8, 8, 8}).Zeros(12).End(),
       Flags::Any, "Dns(192.168.0.1,8.8.8.8)"},
      // Bad row: eight bytes after the last whole slot are not an entry.
      {"Dns, one IPv6 server and a partial slot",
       NodeBuilder(3, 0x1F)
           .U8(1)
           .Raw({0x20, 0x01, 0x48, 0x60, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x88, 0x88})
           .Zeros(8)
           .End(),
       Flags::Any, "Dns(2001:4860:0000:0000:0000:0000:0000:8888)"},
      {"Uri", NodeBuilder(3, 0x18).Ascii("http://a/b").End(), Flags::Any, "Uri(http://a/b)"},
      {"Uri of Length 4", NodeBuilder(3, 0x18).End(), Flags::Any, "Uri()"},
      {"iSCSI", Iscsi(0, 0, 1, 1).Asciiz("iqn.x").End(), Flags::Any,
       "iSCSI(iqn.x,0x1,0x0000000000000001,None,None,CHAP_BI,TCP)"},
      {"iSCSI digests, CHAP_UNI, reserved protocol", Iscsi(1, 0x100A, 0, 0).Asciiz("t").End(),
       Flags::Any, "iSCSI(t,0x0,0x0000000000000000,CRC32C,CRC32C,CHAP_UNI,reserved)"},
      {"iSCSI, bits 11 and 12: no authentication", Iscsi(0, 0x1800, 0, 0).End(), Flags::Any,
       "iSCSI(,0x0,0x0000000000000000,None,None,None,TCP)"},
      // Bad row: a target name without its 0 stops at the node's end.
      {"iSCSI name not terminated", Iscsi(0, 0, 0, 0).Ascii("abc").End(), Flags::Any,
       "iSCSI(abc,0x0,0x0000000000000000,None,None,CHAP_BI,TCP)"},
  };
  render_test::RunCases(Cases);
}

class NetworkParseTest : public FirmwareTest {};

TEST_F(NetworkParseTest, MacAndVlan) {
  // Pads the address to 32 bytes so that IfType lands at offset 36. The list must not exceed 32
  // bytes, because the unsigned subtraction would wrap around.
  auto Mac = [](std::initializer_list<uint8_t> Address, uint8_t IfType) {
    NodeBuilder Node(3, 11);
    Node.Raw(Address).Zeros(32 - Address.size()).U8(IfType);
    return Node.End();
  };
  // Builds 64 digits as 32 pairs, a counting digit and then a 0. The pairs read 00, 10, 20 up to
  // F0, twice over, and must match Bytes32 below.
  std::u16string Digits64;
  for (int Index = 0; Index < 32; ++Index) {
    Digits64 += u"0123456789ABCDEF"[Index % 16];
    Digits64 += u'0';
  }
  // The array behind the list lives as long as this variable, so passing the list by value to Mac
  // is valid.
  std::initializer_list<uint8_t> Bytes32 = {0x00, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70,
                                            0x80, 0x90, 0xA0, 0xB0, 0xC0, 0xD0, 0xE0, 0xF0,
                                            0x00, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70,
                                            0x80, 0x90, 0xA0, 0xB0, 0xC0, 0xD0, 0xE0, 0xF0};
  // For IfType 0 and 1 twelve digits are enough and further ones are ignored. One bad digit clears
  // the whole address, not just its own byte. The VLAN number keeps 16 bits: 0x12345 becomes
  // 0x2345.
  const ParseCase Cases[] = {
      {"ethernet", u"MAC(001122334455,0x1)", Mac({0x00, 0x11, 0x22, 0x33, 0x44, 0x55}, 1)},
      {"type 0", u"MAC(001122334455aabb)", Mac({0x00, 0x11, 0x22, 0x33, 0x44, 0x55}, 0)},
      // IfType 6 needs 64 digits; twelve leave the address zero.
      {"short for its type", u"MAC(001122334455,6)", Mac({}, 6)},
      {"full address", u"MAC(" + Digits64 + u",6)", Mac(Bytes32, 6)},
      {"bad digit", u"MAC(00112233445G,1)", Mac({}, 1)},
      {"vlan", u"Vlan(4095)", NodeBuilder(3, 20).U16(4095).End()},
      {"vlan low bits", u"Vlan(0x12345)", NodeBuilder(3, 20).U16(0x2345).End()},
  };
  parsetest::ExpectParses(Cases);
}

TEST_F(NetworkParseTest, Infiniband) {
  // The bad PortGid still takes its 16 bytes, so the three 64-bit fields after it keep their
  // offsets and values.
  const ParseCase Cases[] = {
      {"infiniband", u"Infiniband(0x1," + Guid + u",0x2,0x3,0x4)",
       NodeBuilder(3, 9).U32(1).Guid(SampleGuid).U64(2).U64(3).U64(4).End()},
      // A PortGid that is not a GUID stays zero.
      {"infiniband bad gid", u"Infiniband(0x1,xyz,0x2,0x3,0x4)",
       NodeBuilder(3, 9).U32(1).Zeros(16).U64(2).U64(3).U64(4).End()},
  };
  parsetest::ExpectParses(Cases);
}

// Unlike Ipv4Fields, takes all the addresses as arguments. The local address comes first here
// although it is the fourth parameter of the text. Each list needs exactly four bytes, or the
// fields behind it shift.
NodeBuilder Ipv4(std::initializer_list<uint8_t> Local, std::initializer_list<uint8_t> Remote,
                 uint16_t Protocol, uint8_t Static, std::initializer_list<uint8_t> Gateway,
                 std::initializer_list<uint8_t> Mask) {
  NodeBuilder Node(3, 12);
  Node.Raw(Local).Raw(Remote).U16(0).U16(0).U16(Protocol).U8(Static).Raw(Gateway).Raw(Mask);
  return Node;
}

TEST_F(NetworkParseTest, Ipv4) {
  // All rows expect the full 27 bytes, with zeros for whatever the text omits. TCP becomes 6 and
  // UDP 17; another protocol is read as a number. The static flag is 1 for the exact word
  // "Static", while "static", "DHCP" and a missing parameter give 0. A bad remote address does not
  // stop the local one from being stored.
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
  auto Ipv6 = [](uint8_t LocalLast, uint8_t RemoteLast, uint16_t Protocol, uint8_t Origin,
                 uint8_t Prefix, uint8_t GatewayLast) {
    NodeBuilder Node(3, 13);
    Node.Zeros(15).U8(LocalLast).Zeros(15).U8(RemoteLast).U16(0).U16(0).U16(Protocol);
    Node.U8(Origin).U8(Prefix).Zeros(15).U8(GatewayLast);
    return Node.End();
  };
  const ParseCase Cases[] = {
      // An empty origin is neither keyword: 2.
      {"loopback", u"IPv6(::1,17,,::)", Ipv6(0, 1, 17, 2, 0, 0)},
      {"static with gateway", u"IPv6(::2,TCP,Static,::3,::4,64)", Ipv6(3, 2, 6, 0, 64, 4)},
      // The rendered order: the prefix length, which holds no ":", before the gateway.
      {"prefix length before the gateway", u"IPv6(::2,TCP,Static,::3,64,::4)",
       Ipv6(3, 2, 6, 0, 64, 4)},
      {"prefix length in hexadecimal before the gateway", u"IPv6(::2,TCP,Static,::3,0x40,::4)",
       Ipv6(3, 2, 6, 0, 64, 4)},
      // A prefix length alone: no gateway after it, so neither is taken.
      {"prefix length without a gateway", u"IPv6(::2,TCP,Static,::3,64)", Ipv6(3, 2, 6, 0, 0, 0)},
      {"stateless", u"IPv6(::2,UDP,StatelessAutoConfigure,::3)", Ipv6(3, 2, 17, 1, 0, 0)},
      {"stateful", u"IPv6(::2,UDP,StatefulAutoConfigure,::3)", Ipv6(3, 2, 17, 2, 0, 0)},
      // The prefix length is missing, so the gateway is not taken either.
      {"no prefix", u"IPv6(::2,TCP,Static,::3,::4)", Ipv6(3, 2, 6, 0, 0, 0)},
      {"prefix low bits", u"IPv6(::2,TCP,Static,::3,::4,0x180)", Ipv6(3, 2, 6, 0, 0x80, 4)},
      // Not an address: it stays zero.
      {"bad address", u"IPv6(1::2::3,TCP,Static,::3)", Ipv6(3, 0, 6, 0, 0, 0)},
  };
  parsetest::ExpectParses(Cases);
  std::optional<Bytes> Full =
      Parse(u"IPv6(2001:db8::8:800:200c:417a,TCP,Static,fe80::1,fe80::2,64)");
  ASSERT_TRUE(Full);
  EXPECT_EQ(
      Bytes(Full->begin() + 20, Full->begin() + 36),
      (Bytes{0x20, 0x01, 0x0D, 0xB8, 0, 0, 0, 0, 0, 0x08, 0x08, 0x00, 0x20, 0x0C, 0x41, 0x7A}));
}

TEST_F(NetworkParseTest, Iscsi) {
  // Hides the namespace-level Iscsi inside this test. Be64 writes the LUN most significant byte
  // first, so 0x0102030405060708 is stored as 01 to 08.
  auto Iscsi = [](uint16_t Protocol, uint16_t Options, uint64_t Lun, uint16_t Tag,
                  std::string_view Name) {
    return NodeBuilder(3, 19).U16(Protocol).U16(Options).Be64(Lun).U16(Tag).Asciiz(Name).End();
  };
  // The options are a sum of bits: CRC32C as header digest adds 0x0002 and as data digest 0x0008,
  // "None" as authentication adds 0x0800 and CHAP_UNI adds 0x1000. The second row is thus 0x0808.
  // The protocol is 0 for "TCP" or an empty parameter and 1 for other text, even "tcp". U+0174
  // keeps its low byte 0x74, "t".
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
  // 18 bytes before the name, 65,516 characters and the closing zero make 65,535.
  std::optional<Bytes> Largest = Parse(u"iSCSI(" + Repeat(u't', 65516) + u",1)");
  ASSERT_TRUE(Largest);
  EXPECT_EQ(Largest->size(), 65535u);
  // The last byte is the terminator, so the name was stored whole and closed.
  EXPECT_EQ(Largest->back(), 0);
  EXPECT_FALSE(Parse(u"iSCSI(" + Repeat(u't', 65517) + u",1)"));
  // This name needs 200,019 bytes, which 16 bits would reduce to 3,411. A wrapped length would
  // look plausible here, so a check for small values alone would miss it.
  EXPECT_FALSE(Parse(u"iSCSI(" + Repeat(u't', 200000) + u")"));
}

TEST_F(NetworkParseTest, DnsAndUri) {
  // A server that cannot be read still fills a 16-byte zero slot, so later servers keep their
  // places, whereas an empty list gives no node. A Uri ends at the first comma, so "abc,def"
  // stores "abc", and it has no closing zero. Its characters keep 8 bits: U+0178 becomes 0x78,
  // "x".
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
  // Puts the comma before all servers but the first, so the text has no trailing comma and Count
  // is the exact number of slots.
  auto Servers = [](size_t Count) {
    std::u16string Text = u"Dns(";
    for (size_t Index = 0; Index < Count; ++Index) {
      Text += Index == 0 ? u"1.2.3.4" : u",1.2.3.4";
    }
    return Text + u")";
  };
  // 5 + 16 * 4095 is 65,525, which fits; one more slot would need 65,541 bytes.
  std::optional<Bytes> Largest = Parse(Servers(4095));
  ASSERT_TRUE(Largest);
  EXPECT_EQ(Largest->size(), 5u + 16 * 4095);
  EXPECT_EQ((*Largest)[5 + 16 * 4094], 1);
  EXPECT_FALSE(Parse(Servers(4096)));

  // The 4-byte header leaves room for 65,531 of the 70,000 characters, and the rest are dropped.
  std::optional<Bytes> Uri = Parse(u"Uri(" + Repeat(u'u', 70000) + u")");
  ASSERT_TRUE(Uri);
  EXPECT_EQ(Uri->size(), 65535u);
}

class DnsPoolTest : public FirmwareTest {};

TEST_F(DnsPoolTest, RefusedAllocationGivesNoNode) {
  // Allocations: TextToDeviceNode's copy, the node (the servers are counted in place).
  for (uint64_t Nth : {1, 2}) {
    SCOPED_TRACE(Nth);
    Firmware.Injector().Reset();
    Firmware.Injector().Fail("AllocatePool", Nth, EFI_OUT_OF_RESOURCES);
    EXPECT_FALSE(Parse(u"Dns(10.0.0.1)"));
    EXPECT_TRUE(Firmware.Pool().LiveBlocks().empty());
  }
}

} // namespace
