// Text of the network messaging nodes (UEFI 2.10, 10.3.4): MAC, IPv4, IPv6, InfiniBand, iSCSI,
// VLAN, DNS and URI.
#include "base/memory.h"
#include "base/pool.h"
#include "base/saved_tables.h"
#include "devicepath/model/network_layouts.h"
#include "devicepath/totext/node_renderer.h"
#include "devicepath/totext/render_support.h"

namespace {

void AppendProtocol(TextBuffer* Buffer, uint16_t Protocol) {
  if (Protocol == 6) {
    AppendFormatted(Buffer, "TCP");
  } else if (Protocol == 17) {
    AppendFormatted(Buffer, "UDP");
  } else {
    AppendFormatted(Buffer, "0x%x", Protocol);
  }
}

} // namespace

// IfType 0 and 1 (RFC 1700: none, Ethernet) carry a 6-byte address; others the whole field.
void RenderMacNode(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, BOOLEAN, BOOLEAN) {
  NodeReader Reader(Node);
  const uint8_t* Address = Reader.Bytes(MacNode::MacAddress);
  uint8_t IfType = Reader.Read(MacNode::IfType);
  if (Reader.Failed()) {
    AppendGenericNode(Buffer, Node);
    return;
  }
  AppendFormatted(Buffer, "MAC(");
  AppendHexBytes(Buffer, Address, IfType <= 1 ? 6 : MacNode::MacAddress.Width);
  AppendFormatted(Buffer, ",0x%x)", IfType);
}

// A node of the older revision ends after StaticIpAddress (19 bytes); only a node of the full
// length carries the gateway and the subnet mask.
void RenderIpv4Node(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, BOOLEAN DisplayOnly,
                    BOOLEAN) {
  NodeReader Reader(Node);
  const uint8_t* Local = Reader.Bytes(Ipv4Node::LocalIpAddress);
  const uint8_t* Remote = Reader.Bytes(Ipv4Node::RemoteIpAddress);
  uint16_t Protocol = Reader.Read(Ipv4Node::Protocol);
  uint8_t Static = Reader.Read(Ipv4Node::StaticIpAddress);
  if (Reader.Failed()) {
    AppendGenericNode(Buffer, Node);
    return;
  }
  AppendFormatted(Buffer, "IPv4(");
  AppendIpv4Text(Buffer, Remote);
  if (FlagSet(DisplayOnly)) {
    AppendFormatted(Buffer, ")");
    return;
  }
  AppendFormatted(Buffer, ",");
  AppendProtocol(Buffer, Protocol);
  AppendFormatted(Buffer, Static != 0 ? ",Static," : ",DHCP,");
  AppendIpv4Text(Buffer, Local);
  if (Reader.Length() == Ipv4Node::Length) {
    AppendFormatted(Buffer, ",");
    AppendIpv4Text(Buffer, Reader.Bytes(Ipv4Node::GatewayIpAddress));
    AppendFormatted(Buffer, ",");
    AppendIpv4Text(Buffer, Reader.Bytes(Ipv4Node::SubnetMask));
  }
  AppendFormatted(Buffer, ")");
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
  if (Reader.Failed()) {
    AppendGenericNode(Buffer, Node);
    return;
  }
  AppendFormatted(Buffer, "IPv6(");
  AppendIpv6Text(Buffer, Remote);
  if (FlagSet(DisplayOnly)) {
    AppendFormatted(Buffer, ")");
    return;
  }
  AppendFormatted(Buffer, ",");
  AppendProtocol(Buffer, Protocol);
  const char* const Origins[] = {",Static,", ",StatelessAutoConfigure,", ",StatefulAutoConfigure,"};
  AppendFormatted(Buffer, Origins[Origin < 2 ? Origin : 2]);
  AppendIpv6Text(Buffer, Local);
  if (Reader.Length() == Ipv6Node::Length) {
    AppendFormatted(Buffer, ",0x%x,", Reader.Read(Ipv6Node::PrefixLength));
    AppendIpv6Text(Buffer, Reader.Bytes(Ipv6Node::GatewayIpAddress));
  }
  AppendFormatted(Buffer, ")");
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
  const EFI_GUID Gid = LoadGuid(PortGid);
  AppendFormatted(Buffer, "Infiniband(0x%x,%g,0x%lx,0x%lx,0x%lx)", ResourceFlags, &Gid, ServiceId,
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
  AppendFormatted(Buffer, "iSCSI(%.*a,0x%x,0x", Name.Length, Name.Text, Tag);
  AppendHexBytes(Buffer, Lun, IscsiNode::Lun.Width);
  // Login options (UEFI 2.10, 10.3.4.20): header and data digests, then authentication.
  AppendFormatted(Buffer, (Options & 0x0002) != 0 ? ",CRC32C," : ",None,");
  AppendFormatted(Buffer, (Options & 0x0008) != 0 ? "CRC32C," : "None,");
  const char* Authentication = (Options & 0x0800) != 0   ? "None,"
                               : (Options & 0x1000) != 0 ? "CHAP_UNI,"
                                                         : "CHAP_BI,";
  AppendFormatted(Buffer, Authentication);
  AppendFormatted(Buffer, NetworkProtocol == 0 ? "TCP)" : "reserved)");
}

void RenderVlanNode(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, BOOLEAN, BOOLEAN) {
  NodeReader Reader(Node);
  uint16_t VlanId = Reader.Read(VlanNode::VlanId);
  if (Reader.Failed()) {
    AppendGenericNode(Buffer, Node);
    return;
  }
  AppendFormatted(Buffer, "Vlan(%d)", VlanId);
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
  AppendFormatted(Buffer, "Dns(");
  const uint16_t Count = Size / DnsNode::SlotSize;
  for (uint16_t Index = 0; Index < Count; ++Index) {
    const uint8_t* Slot = Slots + Index * DnsNode::SlotSize;
    if (IsIpv6 == 0) {
      AppendIpv4Text(Buffer, Slot);
    } else {
      AppendIpv6Text(Buffer, Slot);
    }
    if (Index + 1 < Count) {
      AppendFormatted(Buffer, ",");
    }
  }
  AppendFormatted(Buffer, ")");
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
  char* Copy = static_cast<char*>(PoolAlloc(uint64_t(Size) + 1));
  if (Copy == nullptr) {
    Buffer->Incomplete = true;
    AppendFormatted(Buffer, "Uri()");
    return;
  }
  MemMove(Copy, Uri, Size);
  Copy[Size] = 0;
  AppendFormatted(Buffer, "Uri(%a)", Copy);
  SavedBootServices->FreePool(Copy);
}
