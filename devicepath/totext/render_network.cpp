// Text of the network messaging nodes (UEFI 2.10, 10.3.4): MAC, IPv4, IPv6, InfiniBand, iSCSI,
// VLAN, DNS and URI.
#include "base/memory.h"
#include "base/pool.h"
#include "base/saved_tables.h"
#include "devicepath/model/network_layouts.h"
#include "devicepath/totext/node_renderer.h"
#include "devicepath/totext/render_support.h"

namespace {

// Writes network nodes as text, piece by piece where a part is optional or repeated. Each renderer
// first reads the fields it requires and checks Failed() once, handing an unreadable node to the
// generic form before any text of its own is appended. The IPv4 and IPv6 renderers then test the
// node's length for the trailing fields, and share the protocol text: TCP for 6, UDP for 17, a
// hexadecimal number for the rest. The URI renderer is the one that allocates memory, and it frees
// it before returning.
void AppendProtocol(TextBuffer* Buffer, uint16_t Protocol) {
  if (Protocol == 6) {
    AppendFormatted(Buffer, u"TCP");
  } else if (Protocol == 17) {
    AppendFormatted(Buffer, u"UDP");
  } else {
    AppendFormatted(Buffer, u"0x%x", Protocol);
  }
}

} // namespace

// IfType 0 and 1 (RFC 1700: none, Ethernet) carry a 6-byte address; others the whole field.
void RenderMacNode(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, BOOLEAN, BOOLEAN) {
  NodeReader Reader(Node);
  const uint8_t* Address = Reader.Bytes(MacNode::MacAddress);
  // The text gives IfType last, but it has to be known before the address is written, since it
  // decides how many bytes of the field are shown.
  uint8_t IfType = Reader.Read(MacNode::IfType);
  if (Reader.Failed()) {
    AppendGenericNode(Buffer, Node);
    return;
  }
  AppendFormatted(Buffer, u"MAC(");
  AppendHexBytes(Buffer, Address, IfType <= 1 ? 6 : MacNode::MacAddress.Width);
  AppendFormatted(Buffer, u",0x%x)", IfType);
}

// A node of the older revision ends after StaticIpAddress (19 bytes); only a node of the full
// length carries the gateway and the subnet mask.
void RenderIpv4Node(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, BOOLEAN DisplayOnly,
                    BOOLEAN) {
  NodeReader Reader(Node);
  // Local is read first and written late: the text begins with the remote address, which is also
  // the only one shown with DisplayOnly.
  const uint8_t* Local = Reader.Bytes(Ipv4Node::LocalIpAddress);
  const uint8_t* Remote = Reader.Bytes(Ipv4Node::RemoteIpAddress);
  uint16_t Protocol = Reader.Read(Ipv4Node::Protocol);
  // The reads before the Failed() check stop at this field, the last one that both revisions have.
  // Reading the gateway or mask here as well would send nodes of the older revision to the generic
  // form.
  uint8_t Static = Reader.Read(Ipv4Node::StaticIpAddress);
  if (Reader.Failed()) {
    AppendGenericNode(Buffer, Node);
    return;
  }
  AppendFormatted(Buffer, u"IPv4(");
  AppendIpv4Text(Buffer, Remote);
  if (FlagSet(DisplayOnly)) {
    AppendFormatted(Buffer, u")");
    return;
  }
  AppendFormatted(Buffer, u",");
  AppendProtocol(Buffer, Protocol);
  AppendFormatted(Buffer, u",%s,", Static != 0 ? u"Static" : u"DHCP");
  AppendIpv4Text(Buffer, Local);
  // The two reads below come after the Failed() check, so this length test is what guards them.
  // The comparison is for equality: a node of another length, longer ones included, is written
  // without gateway and mask.
  if (Reader.Length() == Ipv4Node::Length) {
    AppendFormatted(Buffer, u",");
    AppendIpv4Text(Buffer, Reader.Bytes(Ipv4Node::GatewayIpAddress));
    AppendFormatted(Buffer, u",");
    AppendIpv4Text(Buffer, Reader.Bytes(Ipv4Node::SubnetMask));
  }
  AppendFormatted(Buffer, u")");
}
// A node of the older revision ends after IpAddressOrigin (43 bytes); only a node of the full
// length carries the prefix length and the gateway.
void RenderIpv6Node(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, BOOLEAN DisplayOnly,
                    BOOLEAN) {
  NodeReader Reader(Node);
  const uint8_t* Local = Reader.Bytes(Ipv6Node::LocalIpAddress);
  const uint8_t* Remote = Reader.Bytes(Ipv6Node::RemoteIpAddress);
  uint16_t Protocol = Reader.Read(Ipv6Node::Protocol);
  uint8_t Origin = Reader.Read(Ipv6Node::IpAddressOrigin);
  // As for IPv4, only fields present in both revisions are read by this point; the prefix length
  // and gateway wait for the length test.
  if (Reader.Failed()) {
    AppendGenericNode(Buffer, Node);
    return;
  }
  AppendFormatted(Buffer, u"IPv6(");
  AppendIpv6Text(Buffer, Remote);
  if (FlagSet(DisplayOnly)) {
    AppendFormatted(Buffer, u")");
    return;
  }
  AppendFormatted(Buffer, u",");
  AppendProtocol(Buffer, Protocol);
  const char16_t* const Origins[] = {u",Static,", u",StatelessAutoConfigure,",
                                     u",StatefulAutoConfigure,"};
  // Origins from 2 up share the last text, which also keeps the index inside the array: origin 7
  // uses entry 2. The chosen text is itself the format string, so the entries must not contain a
  // percent sign. They carry the commas on both sides.
  AppendFormatted(Buffer, Origins[Origin < 2 ? Origin : 2]);
  AppendIpv6Text(Buffer, Local);
  if (Reader.Length() == Ipv6Node::Length) {
    // The prefix length is written in hexadecimal: 64 appears as 0x40.
    AppendFormatted(Buffer, u",0x%x,", Reader.Read(Ipv6Node::PrefixLength));
    AppendIpv6Text(Buffer, Reader.Bytes(Ipv6Node::GatewayIpAddress));
  }
  AppendFormatted(Buffer, u")");
}
void RenderInfinibandNode(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, BOOLEAN,
                          BOOLEAN) {
  NodeReader Reader(Node);
  uint32_t ResourceFlags = Reader.Read(InfinibandNode::ResourceFlags);
  const uint8_t* PortGid = Reader.Bytes(InfinibandNode::PortGid);
  uint64_t ServiceId = Reader.Read(InfinibandNode::ServiceId);
  uint64_t TargetPortId = Reader.Read(InfinibandNode::TargetPortId);
  uint64_t DeviceId = Reader.Read(InfinibandNode::DeviceId);
  if (Reader.Failed()) {
    AppendGenericNode(Buffer, Node);
    return;
  }
  // The port GID is a run of raw bytes in the node, while %g needs the address of an EFI_GUID,
  // hence the local value.
  const EFI_GUID Gid = LoadGuid(PortGid);
  AppendFormatted(Buffer, u"Infiniband(0x%x,%g,0x%lx,0x%lx,0x%lx)", ResourceFlags, &Gid, ServiceId,
                  TargetPortId, DeviceId);
}

// TargetName stops at the node's end when it has no terminating 0 byte inside the node.
void RenderIscsiNode(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, BOOLEAN, BOOLEAN) {
  NodeReader Reader(Node);
  uint16_t NetworkProtocol = Reader.Read(IscsiNode::NetworkProtocol);
  uint16_t Options = Reader.Read(IscsiNode::LoginOption);
  const uint8_t* Lun = Reader.Bytes(IscsiNode::Lun);
  uint16_t Tag = Reader.Read(IscsiNode::TargetPortalGroupTag);
  uint16_t NameSize = 0;
  const uint8_t* NameBytes = Reader.Tail(IscsiNode::TargetName, &NameSize);
  if (Reader.Failed()) {
    AppendGenericNode(Buffer, Node);
    return;
  }
  const BoundedText Name = TextWithin(NameBytes, NameSize);
  AppendFormatted(Buffer, u"iSCSI(%.*a,0x%x,0x", Name.Length, Name.Text, Tag);
  // The LUN is written byte by byte in stored order, not as a number; its 0x prefix is already at
  // the end of the format above.
  AppendHexBytes(Buffer, Lun, IscsiNode::Lun.Width);
  // Login options (UEFI 2.10, 10.3.4.20): header and data digests, then authentication.
  AppendFormatted(Buffer, u",%s,", (Options & 0x0002) != 0 ? u"CRC32C" : u"None");
  AppendFormatted(Buffer, u"%s,", (Options & 0x0008) != 0 ? u"CRC32C" : u"None");
  // Bit 0x0800 is tested first and wins when 0x1000 is set too; with neither set the text is
  // CHAP_BI. Options 0x1002 gives CRC32C,None,CHAP_UNI and options 0 gives None,None,CHAP_BI.
  const char16_t* Authentication = (Options & 0x0800) != 0   ? u"None"
                                   : (Options & 0x1000) != 0 ? u"CHAP_UNI"
                                                             : u"CHAP_BI";
  AppendFormatted(Buffer, u"%s,", Authentication);
  // Only protocol 0 has a name; any other number is written as the word reserved and its value is
  // lost from the text.
  AppendFormatted(Buffer, u"%s)", NetworkProtocol == 0 ? u"TCP" : u"reserved");
}

void RenderVlanNode(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, BOOLEAN, BOOLEAN) {
  NodeReader Reader(Node);
  uint16_t VlanId = Reader.Read(VlanNode::VlanId);
  if (Reader.Failed()) {
    AppendGenericNode(Buffer, Node);
    return;
  }
  // The VLAN number is decimal, without a 0x prefix, unlike most numbers in these texts.
  AppendFormatted(Buffer, u"Vlan(%d)", VlanId);
}

void RenderDnsNode(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, BOOLEAN, BOOLEAN) {
  NodeReader Reader(Node);
  uint8_t IsIpv6 = Reader.Read(DnsNode::IsIPv6);
  uint16_t Size = 0;
  const uint8_t* Slots = Reader.Tail(DnsNode::DnsServerIp, &Size);
  if (Reader.Failed()) {
    AppendGenericNode(Buffer, Node);
    return;
  }
  AppendFormatted(Buffer, u"Dns(");
  // The division drops trailing bytes that do not fill a slot: with 16-byte slots, 40 bytes hold 2
  // servers and the last 8 bytes are ignored.
  const uint16_t Count = Size / DnsNode::SlotSize;
  for (uint16_t Index = 0; Index < Count; ++Index) {
    const uint8_t* Slot = Slots + Index * DnsNode::SlotSize;
    // One flag covers the whole list, so IPv4 and IPv6 servers cannot be mixed. The slots are
    // SlotSize apart in both cases, and an IPv4 address is taken from the start of its slot.
    if (IsIpv6 == 0) {
      AppendIpv4Text(Buffer, Slot);
    } else {
      AppendIpv6Text(Buffer, Slot);
    }
    // The comma goes between servers and not after the last. With no servers the loop does not run
    // and the text is Dns().
    if (Index + 1 < Count) {
      AppendFormatted(Buffer, u",");
    }
  }
  AppendFormatted(Buffer, u")");
}

// The URI has no terminating 0 inside the node: it is printed from a terminated pool copy. When
// the copy cannot be made the URI is written empty and the text is marked incomplete.
void RenderUriNode(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, BOOLEAN, BOOLEAN) {
  NodeReader Reader(Node);
  uint16_t Size = 0;
  const uint8_t* Uri = Reader.Tail(UriNode::Uri, &Size);
  if (Reader.Failed()) {
    AppendGenericNode(Buffer, Node);
    return;
  }
  // One byte more than the URI, for the terminator. The sum is made in 64 bits, so a Size of 65535
  // asks for 65536 bytes.
  char* Copy = static_cast<char*>(PoolAlloc(uint64_t(Size) + 1));
  if (Copy == nullptr) {
    Buffer->Incomplete = true;
    AppendFormatted(Buffer, u"Uri()");
    return;
  }
  MemMove(Copy, Uri, Size);
  // %a prints up to the first 0 byte, so this one must be in place before the copy is printed. A 0
  // byte within the URI itself would end the text earlier.
  Copy[Size] = 0;
  AppendFormatted(Buffer, u"Uri(%a)", Copy);
  // The copy belongs to this function and is released only once its text has been appended.
  SavedBootServices->FreePool(Copy);
}
