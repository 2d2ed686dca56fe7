// Text of the storage, bus, network and serial messaging nodes: node bytes in, exact text out.
#include "devicepath/model/network_layouts.h"
#include "devicepath/model/serial_layouts.h"
#include "devicepath/model/storage_layouts.h"
#include "devicepath/model/usb_layouts.h"
#include "devicepath/model/wireless_layouts.h"
#include "render_test_support.h"
#include "testing/firmware_test.h"

namespace {

using namespace render_test;
using N = EFI_DEVICE_PATH_PROTOCOL;

// 8BE4DF61-93CA-11D2-AA0D-00E098032B8C as the 16 bytes of an InfiniBand port GID.
constexpr uint8_t SampleGuidBytes[16] = {0x61, 0xDF, 0xE4, 0x8B, 0xCA, 0x93, 0xD2, 0x11,
                                         0xAA, 0x0D, 0x00, 0xE0, 0x98, 0x03, 0x2B, 0x8C};

class RenderMessaging : public FirmwareTest {};

// In each row the name is followed by type, subtype, node Length, a function that fills the node,
// the flags to render with and the expected text. Length counts the four header bytes, so SD with
// one data byte has Length 5. Fields that a row does not store are expected to print as zero.
TEST_F(RenderMessaging, StorageNodes) {
  const Case Cases[] = {
      {"Ata, display: only the Lun", 3, 1, 8,
       [](N* Node) {
         // Display text must leave this field out, so it is given a value that would show up if
         // the full form were used by mistake.
         StoreField(Node, AtaNode::PrimarySecondary, 2);
         StoreField(Node, AtaNode::Lun, 5);
       },
       Flags::Display, "Ata(0x5)"},
      {"Ata: only 1 selects Secondary and Slave", 3, 1, 8,
       [](N* Node) {
         // 2 is neither of the two defined choices. It must read as Primary, so a test for "not
         // zero" in the renderer would fail here. SlaveMaster stays 0 and gives Master.
         StoreField(Node, AtaNode::PrimarySecondary, 2);
         StoreField(Node, AtaNode::Lun, 5);
       },
       Flags::Full, "Ata(Primary,Master,0x5)"},
      {"Ata secondary slave", 3, 1, 8,
       [](N* Node) {
         // Both selectors hold 1, the one value that picks the second word of each pair. Lun is
         // not stored and prints as 0x0.
         StoreField(Node, AtaNode::PrimarySecondary, 1);
         StoreField(Node, AtaNode::SlaveMaster, 1);
       },
       Flags::Full, "Ata(Secondary,Slave,0x0)"},
      {"Scsi", 3, 2, 8,
       [](N* Node) {
         StoreField(Node, ScsiNode::TargetId, 0x10);
         // The largest 16-bit value must print as a plain number, with no sign and no special
         // word.
         StoreField(Node, ScsiNode::Lun, 0xFFFF);
       },
       Flags::Any, "Scsi(0x10,0xFFFF)"},
      {"Fibre: 64-bit numbers", 3, 3, 24,
       [](N* Node) {
         // The upper half is not zero, so a renderer that cuts the number to 32 bits would lose
         // 0x20000011 and fail.
         StoreField(Node, FibreNode::WorldWideName, 0x2000001122334455ULL);
         StoreField(Node, FibreNode::Lun, 1);
       },
       Flags::Any, "Fibre(0x2000001122334455,0x1)"},
      {"FibreEx: bytes as stored", 3, 0x15, 24,
       [](N* Node) {
         // Eight different bytes show the order. Read as a little-endian number they would print
         // as 0807060504030201, but the text must follow the bytes as they lie in the node.
         SetBytes(Node, 8, {1, 2, 3, 4, 5, 6, 7, 8});
         // Leading zero bytes check the padding: all sixteen digits are printed, unlike the Fibre
         // row, where Lun 1 is just 0x1.
         SetBytes(Node, 16, {0, 0, 0, 0, 0, 0, 0, 0x0A});
       },
       Flags::Any, "FibreEx(0x0102030405060708,0x000000000000000A)"},
      {"SasEx", 3, 0x16, 24,
       [](N* Node) {
         // The address starts right after the header at offset 4, whereas FibreEx has its first
         // eight-byte field at offset 8.
         SetBytes(Node, 4, {0x50, 0x00, 0xC5, 0x00, 0x12, 0x34, 0x56, 0x78});
         SetBytes(Node, 12, {0, 0, 0, 0, 0, 0, 0, 1});
         // The low four bits are 1, which means topology words but no bay number, so the last
         // piece is 0. Bit 4 selects SATA instead of SAS; bits 5 and 6 are clear and give Internal
         // and Direct.
         StoreField(Node, SasExNode::DeviceTopology, 0x0011);
         // The port is the last field of the node but is printed before the topology, as the third
         // value.
         StoreField(Node, SasExNode::RelativeTargetPort, 2);
       },
       Flags::Any, "SasEx(0x5000C50012345678,0x0000000000000001,0x2,SATA,Internal,Direct,0)"},
      {"NVMe: EUI-64 from its last byte", 3, 0x17, 16,
       [](N* Node) {
         StoreField(Node, NvmeNode::NamespaceId, 1);
         // Byte 15 is printed first and byte 8 last, with a dash between pairs. Ascending values
         // make a wrong direction visible at once.
         SetBytes(Node, 8, {1, 2, 3, 4, 5, 6, 7, 8});
       },
       Flags::Any, "NVMe(0x1,08-07-06-05-04-03-02-01)"},
      {"UFS", 3, 0x19, 6,
       [](N* Node) {
         StoreField(Node, UfsNode::TargetId, 1);
         StoreField(Node, UfsNode::Lun, 2);
       },
       Flags::Any, "UFS(0x1,0x2)"},
      {"SD", 3, 0x1A, 5, [](N* Node) { StoreField(Node, SdNode::SlotNumber, 3); }, Flags::Any,
       "SD(0x3)"},
      {"eMMC", 3, 0x1D, 5, [](N* Node) { StoreField(Node, EmmcNode::SlotNumber, 0xFF); },
       Flags::Any, "eMMC(0xFF)"},
      {"I1394: sixteen digits, no 0x", 3, 4, 16,
       [](N* Node) { StoreField(Node, I1394Node::Guid, 0x1234); }, Flags::Any,
       "I1394(0000000000001234)"},
      {"Unit", 3, 0x11, 5, [](N* Node) { StoreField(Node, LogicalUnitNode::Lun, 7); }, Flags::Any,
       "Unit(0x7)"},
      {"Sata", 3, 0x12, 10,
       [](N* Node) {
         StoreField(Node, SataNode::HbaPortNumber, 1);
         // 0xFFFF gets no special treatment in the text. The third number, Lun, is left at zero.
         StoreField(Node, SataNode::PortMultiplierPortNumber, 0xFFFF);
       },
       Flags::Any, "Sata(0x1,0xFFFF,0x0)"},
      {"I2O", 3, 6, 8, [](N* Node) { StoreField(Node, I2oNode::Tid, 0x12345); }, Flags::Any,
       "I2O(0x12345)"},
  };
  RunCases(Cases);
}

// Fills the six bytes between the header and the serial number, which therefore starts at offset
// 10. The text prints vendor, product and then interface, while the node stores the interface
// first; three different values make a swap visible. Its signature also lets a table row use it
// directly as the fill function.
void StoreUsbIds(N* Node) {
  StoreField(Node, UsbWwidNode::InterfaceNumber, 2);
  StoreField(Node, UsbWwidNode::VendorId, 0x8086);
  StoreField(Node, UsbWwidNode::ProductId, 0x1234);
}

TEST_F(RenderMessaging, UsbNodes) {
  const Case Cases[] = {
      {"USB", 3, 5, 6,
       [](N* Node) {
         StoreField(Node, UsbNode::ParentPortNumber, 1);
         StoreField(Node, UsbNode::InterfaceNumber, 0);
       },
       Flags::Any, "USB(0x1,0x0)"},
      {"UsbWwid of Length 10: empty serial number", 3, 0x10, 10, StoreUsbIds, Flags::Any,
       "UsbWwid(0x8086,0x1234,0x2,\"\")"},
      {"UsbWwid whose last character is 0: up to the first 0", 3, 0x10, 18,
       [](N* Node) {
         StoreUsbIds(Node);
         // The explicit count of 3 is needed because a string built from the literal alone would
         // end at the embedded 0. Length 18 leaves room for four characters after offset 10: A, 0,
         // B and a final 0. Only A may be printed.
         SetUcs2Text(Node, 10, std::u16string(u"A\0B", 3));
       },
       Flags::Any, "UsbWwid(0x8086,0x1234,0x2,\"A\")"},
      {"UsbWwid filling the node without a 0: printed whole", 3, 0x10, 18,
       [](N* Node) {
         StoreUsbIds(Node);
         // Passing false leaves out the closing 0, so the four characters take up bytes 10 to 17
         // exactly. The renderer has to stop at the node's Length here, since no 0 marks the end.
         SetUcs2Text(Node, 10, u"SN12", false);
       },
       Flags::Any, "UsbWwid(0x8086,0x1234,0x2,\"SN12\")"},
      // Bad row: an odd byte after the last whole character is not part of the serial number.
      {"UsbWwid with an odd Length", 3, 0x10, 13,
       [](N* Node) {
         StoreUsbIds(Node);
         // Three bytes remain after offset 10: X with its zero high byte is one whole character,
         // and Y is half of another.
         SetBytes(Node, 10, {'X', 0, 'Y'});
       },
       Flags::Any, "UsbWwid(0x8086,0x1234,0x2,\"X\")"},
      {"UsbClass keyword", 3, 0x0F, 11,
       [](N* Node) {
         StoreField(Node, UsbClassNode::VendorId, 1);
         StoreField(Node, UsbClassNode::ProductId, 2);
         // Class 9 has its own keyword, so the class moves into the name and only the other four
         // values are listed.
         StoreField(Node, UsbClassNode::DeviceClass, 9);
         StoreField(Node, UsbClassNode::DeviceSubClass, 3);
         StoreField(Node, UsbClassNode::DeviceProtocol, 4);
       },
       Flags::Any, "UsbHub(0x1,0x2,0x3,0x4)"},
      {"class 0xFE subclass 4: five-value form", 3, 0x0F, 11,
       [](N* Node) {
         // Class 0xFE has keywords for subclasses 1 to 3 only. With 4, both class and subclass
         // must stay in the list, or the text would lose them.
         StoreField(Node, UsbClassNode::DeviceClass, 0xFE);
         StoreField(Node, UsbClassNode::DeviceSubClass, 4);
       },
       Flags::Any, "UsbClass(0x0,0x0,0xFE,0x4,0x0)"},
      {"class 5: five-value form", 3, 0x0F, 11,
       [](N* Node) {
         StoreField(Node, UsbClassNode::VendorId, 0xFFFF);
         // Class 5 has no keyword. The text keeps all five values, in the order vendor, product,
         // class, subclass, protocol.
         StoreField(Node, UsbClassNode::DeviceClass, 5);
         StoreField(Node, UsbClassNode::DeviceProtocol, 1);
       },
       Flags::Any, "UsbClass(0xFFFF,0x0,0x5,0x0,0x1)"},
  };
  RunCases(Cases);
}

// Checks the mapping from class to keyword. An ordinary keyword replaces the class and leaves four
// values; the three keywords of class 0xFE replace class and subclass and leave three. The last
// two rows have no keyword and keep all five.
TEST_F(RenderMessaging, EveryUsbClassKeyword) {
  struct ClassCase {
    uint8_t Class;
    uint8_t SubClass;
    const char* Text;
  } Cases[] = {
      {0x01, 7, "UsbAudio(0xA,0xB,0x7,0xC)"},
      {0x02, 7, "UsbCDCControl(0xA,0xB,0x7,0xC)"},
      {0x03, 7, "UsbHID(0xA,0xB,0x7,0xC)"},
      {0x06, 7, "UsbImage(0xA,0xB,0x7,0xC)"},
      {0x07, 7, "UsbPrinter(0xA,0xB,0x7,0xC)"},
      {0x08, 7, "UsbMassStorage(0xA,0xB,0x7,0xC)"},
      {0x09, 7, "UsbHub(0xA,0xB,0x7,0xC)"},
      {0x0A, 7, "UsbCDCData(0xA,0xB,0x7,0xC)"},
      {0x0B, 7, "UsbSmartCard(0xA,0xB,0x7,0xC)"},
      {0x0E, 7, "UsbVideo(0xA,0xB,0x7,0xC)"},
      {0xDC, 7, "UsbDiagnostic(0xA,0xB,0x7,0xC)"},
      {0xE0, 7, "UsbWireless(0xA,0xB,0x7,0xC)"},
      {0xFE, 1, "UsbDeviceFirmwareUpdate(0xA,0xB,0xC)"},
      {0xFE, 2, "UsbIrdaBridge(0xA,0xB,0xC)"},
      {0xFE, 3, "UsbTestAndMeasurement(0xA,0xB,0xC)"},
      {0xFE, 0, "UsbClass(0xA,0xB,0xFE,0x0,0xC)"},
      {0x00, 7, "UsbClass(0xA,0xB,0x0,0x7,0xC)"},
  };
  for (const ClassCase& Row : Cases) {
    SCOPED_TRACE(Row.Text);
    // A new node for each row keeps values from leaking into the next one. Length 11 is the header
    // plus two 16-bit ids and three single bytes.
    OwnedNode Node(3, 0x0F, 11);
    // 0xA, 0xB and 0xC differ from each other and from the subclasses in the table, so a field
    // printed in the wrong place changes the text.
    StoreField(Node.get(), UsbClassNode::VendorId, 0xA);
    StoreField(Node.get(), UsbClassNode::ProductId, 0xB);
    StoreField(Node.get(), UsbClassNode::DeviceClass, Row.Class);
    StoreField(Node.get(), UsbClassNode::DeviceSubClass, Row.SubClass);
    StoreField(Node.get(), UsbClassNode::DeviceProtocol, 0xC);
    EXPECT_EQ(Render(Node.get()), Row.Text);
  }
}

// Fills the complete 27-byte layout. The address origin is left at 0, which prints as DHCP. Rows
// that need another protocol or origin call this first and store their own value afterwards.
void StoreIpv4(N* Node) {
  // The local address comes first in the node but late in the text: the remote address leads, and
  // the local one follows the protocol and origin.
  SetBytes(Node, Ipv4Node::LocalIpAddress.Offset, {10, 0, 0, 2});
  SetBytes(Node, Ipv4Node::RemoteIpAddress.Offset, {192, 168, 0, 1});
  // 6 prints as TCP and 17 as UDP; other numbers, such as 1 in a later row, print in hexadecimal.
  StoreField(Node, Ipv4Node::Protocol, 6);
  SetBytes(Node, Ipv4Node::GatewayIpAddress.Offset, {10, 0, 0, 1});
  SetBytes(Node, Ipv4Node::SubnetMask.Offset, {255, 255, 255, 0});
}

// Fills the complete 60-byte layout. The origin is left at 0, which prints as Static here, whereas
// 0 in an IPv4 node prints as DHCP.
void StoreIpv6(N* Node) {
  SetBytes(Node, Ipv6Node::LocalIpAddress.Offset,
           {0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0x02, 0x11, 0x22, 0xFF, 0xFE, 0x33, 0x44, 0x55});
  SetBytes(Node, Ipv6Node::RemoteIpAddress.Offset,
           {0x20, 0x01, 0x0D, 0xB8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
  StoreField(Node, Ipv6Node::Protocol, 17);
  // Printed in hexadecimal as 0x40, and only when the node has the Length that includes prefix and
  // gateway.
  StoreField(Node, Ipv6Node::PrefixLength, 64);
  SetBytes(Node, Ipv6Node::GatewayIpAddress.Offset,
           {0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
}

TEST_F(RenderMessaging, NetworkNodes) {
  const Case Cases[] = {
      {"MAC, IfType 1: six bytes", 3, 0x0B, 37,
       [](N* Node) {
         // Seven bytes are stored although six are expected, so the 0x66 proves that the text
         // stops after the sixth.
         SetBytes(Node, 4, {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66});
         StoreField(Node, MacNode::IfType, 1);
       },
       Flags::Any, "MAC(001122334455,0x1)"},
      {"MAC, IfType 0: six bytes", 3, 0x0B, 37,
       [](N* Node) {
         SetBytes(Node, 4, {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x11});
       },
       Flags::Any, "MAC(AABBCCDDEEFF,0x0)"},
      {"MAC, IfType 6: all 32 bytes", 3, 0x0B, 37,
       [](N* Node) {
         SetBytes(Node, 4, {0x01});
         // Offset 35 is the last of the 32 address bytes, which begin at offset 4. IfType follows
         // at 36. Marking both ends shows that the whole field is printed.
         SetBytes(Node, 35, {0xFF});
         StoreField(Node, MacNode::IfType, 6);
       },
       Flags::Any, "MAC(01000000000000000000000000000000000000000000000000000000000000FF,0x6)"},
      {"IPv4, display: the remote address", 3, 0x0C, 27, StoreIpv4, Flags::Display,
       "IPv4(192.168.0.1)"},
      {"IPv4 of Length 27: gateway and mask", 3, 0x0C, 27, StoreIpv4, Flags::Full,
       "IPv4(192.168.0.1,TCP,DHCP,10.0.0.2,10.0.0.1,255.255.255.0)"},
      {"IPv4 of Length 19, UDP, static", 3, 0x0C, 19,
       [](N* Node) {
         StoreIpv4(Node);
         // Must come after StoreIpv4, which has already stored protocol 6 in this field.
         StoreField(Node, Ipv4Node::Protocol, 17);
         StoreField(Node, Ipv4Node::StaticIpAddress, 2);
       },
       Flags::Full, "IPv4(192.168.0.1,UDP,Static,10.0.0.2)"},
      {"IPv4 of Length 26: no gateway, other protocol", 3, 0x0C, 26,
       [](N* Node) {
         StoreIpv4(Node);
         // Length 26 is one byte short of the form with gateway and mask, so both are dropped
         // completely instead of being printed in part.
         StoreField(Node, Ipv4Node::Protocol, 1);
       },
       Flags::Full, "IPv4(192.168.0.1,0x1,DHCP,10.0.0.2)"},
      {"IPv4 longer than 27: no gateway", 3, 0x0C, 30, StoreIpv4, Flags::Full,
       "IPv4(192.168.0.1,TCP,DHCP,10.0.0.2)"},
      {"IPv6, display", 3, 0x0D, 60, StoreIpv6, Flags::Display,
       "IPv6(2001:0DB8:0000:0000:0000:0000:0000:0001)"},
      {"IPv6 of Length 60: prefix and gateway", 3, 0x0D, 60, StoreIpv6, Flags::Full,
       "IPv6(2001:0DB8:0000:0000:0000:0000:0000:0001,UDP,Static,"
       "FE80:0000:0000:0000:0211:22FF:FE33:4455,0x40,FE80:0000:0000:0000:0000:0000:0000:0001)"},
      {"IPv6 of Length 43, stateless", 3, 0x0D, 43,
       [](N* Node) {
         StoreIpv6(Node);
         StoreField(Node, Ipv6Node::Protocol, 6);
         // The origin has three words: 0 is Static, 1 is StatelessAutoConfigure, and 7 in the next
         // row shows a larger value giving StatefulAutoConfigure.
         StoreField(Node, Ipv6Node::IpAddressOrigin, 1);
       },
       Flags::Full,
       "IPv6(2001:0DB8:0000:0000:0000:0000:0000:0001,TCP,StatelessAutoConfigure,"
       "FE80:0000:0000:0000:0211:22FF:FE33:4455)"},
      {"IPv6 all zero, stateful", 3, 0x0D, 43,
       [](N* Node) { StoreField(Node, Ipv6Node::IpAddressOrigin, 7); }, Flags::Full,
       "IPv6(0000:0000:0000:0000:0000:0000:0000:0000,0x0,StatefulAutoConfigure,"
       "0000:0000:0000:0000:0000:0000:0000:0000)"},
      {"Infiniband", 3, 9, 48,
       [](N* Node) {
         StoreField(Node, InfinibandNode::ResourceFlags, 1);
         uint8_t* Gid = FieldBytes(Node, InfinibandNode::PortGid);
         // The sixteen bytes are printed in GUID form, so the first three groups are
         // little-endian: 61 DF E4 8B becomes 8BE4DF61. The last eight bytes keep their order.
         std::copy(std::begin(SampleGuidBytes), std::end(SampleGuidBytes), Gid);
         StoreField(Node, InfinibandNode::ServiceId, 2);
         // This value needs 37 bits, so it would print as 0x0 if cut to 32.
         StoreField(Node, InfinibandNode::TargetPortId, 0x1000000000ULL);
         StoreField(Node, InfinibandNode::DeviceId, ~0ULL);
       },
       Flags::Any,
       "Infiniband(0x1,8BE4DF61-93CA-11D2-AA0D-00E098032B8C,0x2,0x1000000000,"
       "0xFFFFFFFFFFFFFFFF)"},
      {"Vlan: decimal", 3, 0x14, 6, [](N* Node) { StoreField(Node, VlanNode::VlanId, 100); },
       Flags::Any, "Vlan(100)"},
      {"Dns of Length 5", 3, 0x1F, 5, nullptr, Flags::Any, "Dns()"},
      {"Dns, two IPv4 servers", 3, 0x1F, 37,
       [](N* Node) {
         SetBytes(Node, 5, {192, 168, 0, 1});
         // Each server takes a slot of sixteen bytes, even for IPv4, which uses only the first
         // four. The slots start at 5 and 21, and 5 + 2 * 16 gives the Length of 37.
         SetBytes(Node, 21, {8, 8, 8, 8});
       },
       Flags::Any, "Dns(192.168.0.1,8.8.8.8)"},
      // Bad row: eight bytes after the last whole slot are not an entry.
      {"Dns, one IPv6 server and a partial slot", 3, 0x1F, 29,
       [](N* Node) {
         // The flag applies to the whole list and makes each slot print as an IPv6 address. Length
         // 29 holds one slot, 5 + 16 = 21, and eight bytes more.
         StoreField(Node, DnsNode::IsIPv6, 1);
         SetBytes(Node, 5, {0x20, 0x01, 0x48, 0x60, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x88, 0x88});
       },
       Flags::Any, "Dns(2001:4860:0000:0000:0000:0000:0000:8888)"},
      {"Uri", 3, 0x18, 14, [](N* Node) { SetText(Node, 4, "http://a/b", false); }, Flags::Any,
       "Uri(http://a/b)"},
      {"Uri of Length 4", 3, 0x18, 4, nullptr, Flags::Any, "Uri()"},
      {"iSCSI", 3, 0x13, 24,
       [](N* Node) {
         StoreField(Node, IscsiNode::TargetPortalGroupTag, 1);
         SetBytes(Node, 8, {0, 0, 0, 0, 0, 0, 0, 1});
         // The name begins at offset 18, behind the fixed fields, yet is printed first. Five
         // characters and the closing 0 bring the Length to 24.
         SetText(Node, 18, "iqn.x");
       },
       Flags::Any, "iSCSI(iqn.x,0x1,0x0000000000000001,None,None,CHAP_BI,TCP)"},
      {"iSCSI digests, CHAP_UNI, reserved protocol", 3, 0x13, 20,
       [](N* Node) {
         StoreField(Node, IscsiNode::NetworkProtocol, 1);
         // 0x100A has bits 1, 3 and 12 set. Bits 1 and 3 turn the two digests from None into
         // CRC32C, and bit 12 alone turns CHAP_BI into CHAP_UNI.
         StoreField(Node, IscsiNode::LoginOption, 0x100A);
         SetText(Node, 18, "t");
       },
       Flags::Any, "iSCSI(t,0x0,0x0000000000000000,CRC32C,CRC32C,CHAP_UNI,reserved)"},
      {"iSCSI, bits 11 and 12: no authentication", 3, 0x13, 18,
       [](N* Node) { StoreField(Node, IscsiNode::LoginOption, 0x1800); }, Flags::Any,
       "iSCSI(,0x0,0x0000000000000000,None,None,None,TCP)"},
      // Bad row: a target name without its 0 stops at the node's end.
      {"iSCSI name not terminated", 3, 0x13, 21, [](N* Node) { SetText(Node, 18, "abc", false); },
       Flags::Any, "iSCSI(abc,0x0,0x0000000000000000,None,None,CHAP_BI,TCP)"},
  };
  RunCases(Cases);
}

TEST_F(RenderMessaging, SerialAndWirelessNodes) {
  const Case Cases[] = {
      {"Uart, all zero", 3, 0x0E, 19, nullptr, Flags::Any, "Uart(DEFAULT,DEFAULT,D,D)"},
      {"Uart 115200 8N1", 3, 0x0E, 19,
       [](N* Node) {
         StoreField(Node, UartNode::BaudRate, 115200);
         StoreField(Node, UartNode::DataBits, 8);
         // Parity and stop bits are codes, where 0 means the default and prints as D. Baud rate
         // and data bits are plain numbers, printed in decimal, with DEFAULT for 0.
         StoreField(Node, UartNode::Parity, 1);
         StoreField(Node, UartNode::StopBits, 1);
       },
       Flags::Any, "Uart(115200,8,N,1)"},
      {"Uart even, 1.5 stop bits", 3, 0x0E, 19,
       [](N* Node) {
         StoreField(Node, UartNode::BaudRate, 9600);
         StoreField(Node, UartNode::DataBits, 7);
         StoreField(Node, UartNode::Parity, 2);
         // Code 2 means 1.5 stop bits and code 3 means 2, so the code must not be printed as if it
         // were the count.
         StoreField(Node, UartNode::StopBits, 2);
       },
       Flags::Any, "Uart(9600,7,E,1.5)"},
      {"Uart odd, 2 stop bits", 3, 0x0E, 19,
       [](N* Node) {
         StoreField(Node, UartNode::Parity, 3);
         StoreField(Node, UartNode::StopBits, 3);
       },
       Flags::Any, "Uart(DEFAULT,DEFAULT,O,2)"},
      {"Uart mark", 3, 0x0E, 19, [](N* Node) { StoreField(Node, UartNode::Parity, 4); }, Flags::Any,
       "Uart(DEFAULT,DEFAULT,M,D)"},
      {"Uart space", 3, 0x0E, 19, [](N* Node) { StoreField(Node, UartNode::Parity, 5); },
       Flags::Any, "Uart(DEFAULT,DEFAULT,S,D)"},
      {"Uart unknown parity and stop bits", 3, 0x0E, 19,
       [](N* Node) {
         // With all 64 bits set the text is -1, because the baud rate is printed as a signed
         // decimal number.
         StoreField(Node, UartNode::BaudRate, ~0ULL);
         // 6 and the 4 below are the first values after the known codes. Each prints as x, and the
         // node still gets a text.
         StoreField(Node, UartNode::Parity, 6);
         StoreField(Node, UartNode::StopBits, 4);
       },
       Flags::Any, "Uart(-1,DEFAULT,x,x)"},
      {"Bluetooth: node order", 3, 0x1B, 10,
       [](N* Node) {
         SetBytes(Node, 4, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB});
       },
       Flags::Any, "Bluetooth(0123456789AB)"},
      {"BluetoothLE", 3, 0x1E, 11,
       [](N* Node) {
         SetBytes(Node, 4, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB});
         // The address type is padded to two digits, 0x01, unlike most small numbers in these
         // tables.
         StoreField(Node, BluetoothLeNode::AddressType, 1);
       },
       Flags::Any, "BluetoothLE(0123456789AB,0x01)"},
      {"Wi-Fi: up to the first 0", 3, 0x1C, 36, [](N* Node) { SetText(Node, 4, "HomeNet"); },
       Flags::Any, "Wi-Fi(HomeNet)"},
      {"Wi-Fi: 32 characters without a 0", 3, 0x1C, 36,
       [](N* Node) { SetText(Node, 4, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", false); }, Flags::Any,
       "Wi-Fi(ABCDEFGHIJKLMNOPQRSTUVWXYZ012345)"},
  };
  RunCases(Cases);
}

} // namespace
