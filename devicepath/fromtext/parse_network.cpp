// Network messaging nodes (UEFI 2.10, 10.3.4.11 to 10.3.4.13, 10.3.4.20, 10.3.4.21, 10.3.4.23
// and 10.3.4.31) and the InfiniBand node (10.3.4): MAC, IPv4, IPv6, InfiniBand, iSCSI, VLAN, URI
// and DNS.
#include "base/address_text.h"
#include "base/byte_text.h"
#include "base/text_length.h"
#include "devicepath/fromtext/node_form.h"
#include "devicepath/fromtext/node_parser.h"
#include "devicepath/fromtext/parameter_scan.h"
#include "devicepath/fromtext/parse_support.h"
#include "devicepath/model/network_layouts.h"

namespace {

EFI_DEVICE_PATH_PROTOCOL* NewMessagingNode(NodeOutput* Out, uint8_t SubType, uint64_t Length) {
  return NewNode(Out, DevicePathType::Messaging, SubType, Length);
}

// IfType 0 (experimental Ethernet) and 1 (Ethernet) have 6-byte addresses (RFC 1700, ARP
// hardware types); every other type fills the whole field.
constexpr uint64_t EthernetAddressLength = 6;

// iSCSI LoginOption bits (UEFI 2.10, 10.3.4.20).
constexpr uint16_t HeaderDigestCrc32c = 0x0002;
constexpr uint16_t DataDigestCrc32c = 0x0008;
constexpr uint16_t AuthenticationNone = 0x0800;
constexpr uint16_t AuthenticationChapUni = 0x1000;

// The longest URI, so that its node stays within 65,535 bytes.
constexpr uint64_t LongestUri = LargestNodeLength - UriNode::Length;

// Servers in Text, not empty: one per parameter as NextParameter cuts them, a trailing empty one
// not counted, so one more than its commas unless it ends in one.
uint64_t CountServers(const char16_t* Text) {
  uint64_t Commas = 0;
  for (; *Text != 0; ++Text) {
    Commas += *Text == u',' ? 1 : 0;
  }
  return Commas + (Text[-1] != u',' ? 1 : 0);
}

// The first "." makes the servers IPv4, the first ":" IPv6; neither leaves IPv4.
bool ServersAreIpv6(const char16_t* Text) {
  for (; *Text != 0; ++Text) {
    if (*Text == u'.' || *Text == u':') {
      return *Text == u':';
    }
  }
  return false;
}

alignas(1) constexpr auto IPv4Form = FormOf(DevicePathType::Messaging, MessagingSubType::Ipv4,
                                            Ipv4Node::Length,
                                            Fill(FieldFill::Ipv4Address, Ipv4Node::RemoteIpAddress),
                                            Fill(FieldFill::IpProtocol, Ipv4Node::Protocol),
                                            Fill(FieldFill::Ipv4Static, Ipv4Node::StaticIpAddress),
                                            Fill(FieldFill::Ipv4Address, Ipv4Node::LocalIpAddress),
                                            Fill(FieldFill::Ipv4GatewayMask,
                                                 BytesField{Ipv4Node::GatewayIpAddress.Offset, 8}));
// The gateway and the prefix length: the rendered text gives the prefix length first, older
// texts the gateway first.
alignas(1) constexpr auto IPv6Form = FormOf(DevicePathType::Messaging, MessagingSubType::Ipv6,
                                            Ipv6Node::Length,
                                            Fill(FieldFill::Ipv6Address, Ipv6Node::RemoteIpAddress),
                                            Fill(FieldFill::IpProtocol, Ipv6Node::Protocol),
                                            Fill(FieldFill::Ipv6Origin, Ipv6Node::IpAddressOrigin),
                                            Fill(FieldFill::Ipv6Address, Ipv6Node::LocalIpAddress),
                                            Fill(FieldFill::Ipv6PrefixGateway,
                                                 BytesField{Ipv6Node::PrefixLength.Offset, 17}));
static_assert(Ipv4Node::GatewayIpAddress.End() == Ipv4Node::SubnetMask.Offset);
static_assert(Ipv6Node::PrefixLength.End() == Ipv6Node::GatewayIpAddress.Offset);
static_assert(IsWholeForm(IPv4Form.Steps) && IsWholeForm(IPv6Form.Steps));
alignas(1) constexpr auto InfinibandForm =
    FormOf(DevicePathType::Messaging, MessagingSubType::Infiniband, InfinibandNode::Length,
           NumberStep(InfinibandNode::ResourceFlags),
           Fill(FieldFill::Guid, InfinibandNode::PortGid), NumberStep(InfinibandNode::ServiceId),
           NumberStep(InfinibandNode::TargetPortId), NumberStep(InfinibandNode::DeviceId));
alignas(1) constexpr auto VlanForm = FormOf(DevicePathType::Messaging, MessagingSubType::Vlan,
                                            VlanNode::Length, NumberStep(VlanNode::VlanId));
static_assert(IsWholeForm(InfinibandForm.Steps) && IsWholeForm(VlanForm.Steps));

} // namespace

EFI_DEVICE_PATH_PROTOCOL* ParseMACNode(char16_t* Text, NodeOutput* Out) {
  char16_t* AddressText = NextParameter(&Text);
  char16_t* IfTypeText = NextParameter(&Text);
  EFI_DEVICE_PATH_PROTOCOL* Node =
      NewMessagingNode(Out, MessagingSubType::MacAddress, MacNode::Length);
  if (Node == nullptr) {
    return nullptr;
  }
  uint8_t IfType = static_cast<uint8_t>(TextToNumber(IfTypeText));
  uint64_t AddressLength = IfType <= 1 ? EthernetAddressLength : MacNode::MacAddress.Width;
  StoreField(Node, MacNode::IfType, IfType);
  HexTextToBytes(AddressText, 2 * AddressLength, FieldBytes(Node, MacNode::MacAddress),
                 AddressLength);
  return Node;
}

EFI_DEVICE_PATH_PROTOCOL* ParseIPv4Node(char16_t* Text, NodeOutput* Out) {
  return NodeOfForm(Text, Out, IPv4Form.Steps);
}

EFI_DEVICE_PATH_PROTOCOL* ParseIPv6Node(char16_t* Text, NodeOutput* Out) {
  return NodeOfForm(Text, Out, IPv6Form.Steps);
}

EFI_DEVICE_PATH_PROTOCOL* ParseInfinibandNode(char16_t* Text, NodeOutput* Out) {
  return NodeOfForm(Text, Out, InfinibandForm.Steps);
}

// TargetName ends the node, with a 0 byte after it.
EFI_DEVICE_PATH_PROTOCOL* ParseISCSINode(char16_t* Text, NodeOutput* Out) {
  char16_t* NameText = NextParameter(&Text);
  char16_t* PortalGroupText = NextParameter(&Text);
  char16_t* LunText = NextParameter(&Text);
  char16_t* HeaderDigestText = NextParameter(&Text);
  char16_t* DataDigestText = NextParameter(&Text);
  char16_t* AuthenticationText = NextParameter(&Text);
  char16_t* ProtocolText = NextParameter(&Text);
  uint64_t NameLength = ParameterLength(NameText);
  EFI_DEVICE_PATH_PROTOCOL* Node =
      NewMessagingNode(Out, MessagingSubType::Iscsi, IscsiNode::Length + NameLength + 1);
  if (Node == nullptr) {
    return nullptr;
  }
  uint64_t Lun;
  TextToNumber64(LunText, &Lun);
  uint16_t Options = 0;
  if (IsKeyword(HeaderDigestText, u"CRC32C")) {
    Options |= HeaderDigestCrc32c;
  }
  if (IsKeyword(DataDigestText, u"CRC32C")) {
    Options |= DataDigestCrc32c;
  }
  if (IsKeyword(AuthenticationText, u"None")) {
    Options |= AuthenticationNone;
  } else if (IsKeyword(AuthenticationText, u"CHAP_UNI")) {
    Options |= AuthenticationChapUni;
  }
  bool Tcp = IsEmptyParameter(ProtocolText) || IsKeyword(ProtocolText, u"TCP");
  StoreField(Node, IscsiNode::TargetPortalGroupTag, TextToNumber(PortalGroupText));
  StoreBigEndian64(Node, IscsiNode::Lun, Lun);
  StoreField(Node, IscsiNode::LoginOption, Options);
  StoreField(Node, IscsiNode::NetworkProtocol, Tcp ? 0 : 1);
  uint16_t Count;
  uint8_t* Name = TailBytes(Node, IscsiNode::TargetName, &Count);
  StoreLow8(Name, NameText, NameLength);
  return Node;
}

EFI_DEVICE_PATH_PROTOCOL* ParseVlanNode(char16_t* Text, NodeOutput* Out) {
  return NodeOfForm(Text, Out, VlanForm.Steps);
}

EFI_DEVICE_PATH_PROTOCOL* ParseDnsNode(char16_t* Text, NodeOutput* Out) {
  if (Text[0] == 0) {
    return nullptr;
  }
  uint64_t ServerCount = CountServers(Text);
  EFI_DEVICE_PATH_PROTOCOL* Node = NewMessagingNode(
      Out, MessagingSubType::Dns, DnsNode::Length + DnsNode::SlotSize * ServerCount);
  if (Node == nullptr) {
    return nullptr;
  }
  bool Ipv6 = ServersAreIpv6(Text);
  StoreField(Node, DnsNode::IsIPv6, Ipv6 ? 1 : 0);
  uint16_t Count;
  uint8_t* Slots = TailBytes(Node, DnsNode::DnsServerIp, &Count);
  for (uint64_t Server = 0; Server < ServerCount; ++Server) {
    char16_t* ServerText = NextParameter(&Text);
    uint8_t* Slot = Slots + DnsNode::SlotSize * Server;
    if (Ipv6) {
      Ipv6TextToAddress(ServerText, Slot);
    } else {
      Ipv4TextToAddress(ServerText, Slot);
    }
  }
  return Node;
}

EFI_DEVICE_PATH_PROTOCOL* ParseUriNode(char16_t* Text, NodeOutput* Out) {
  char16_t* UriText = NextParameter(&Text);
  uint64_t UriLength = Ucs2LengthBounded(UriText, LongestUri);
  EFI_DEVICE_PATH_PROTOCOL* Node =
      NewMessagingNode(Out, MessagingSubType::Uri, UriNode::Length + UriLength);
  if (Node == nullptr) {
    return nullptr;
  }
  uint16_t Count;
  StoreLow8(TailBytes(Node, UriNode::Uri, &Count), UriText, UriLength);
  return Node;
}
