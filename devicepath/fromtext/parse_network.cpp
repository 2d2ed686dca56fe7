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

constexpr uint8_t IpProtocolTcp = 6;
constexpr uint8_t IpProtocolUdp = 17;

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

bool HoldsColon(const char16_t* Text) {
  for (; *Text != 0; ++Text) {
    if (*Text == u':') {
      return true;
    }
  }
  return false;
}

// IpAddressOrigin: 0 static, 1 stateless and 2 stateful auto-configuration, which any other
// text stands for.
uint8_t IpAddressOriginFromText(const char16_t* Text) {
  if (IsKeyword(Text, u"Static")) {
    return 0;
  }
  return IsKeyword(Text, u"StatelessAutoConfigure") ? 1 : 2;
}

// The protocol number of the IPv4 and IPv6 nodes: "UDP" 17, "TCP" 6, any other text its number.
uint16_t ProtocolFromText(const char16_t* Text) {
  if (IsKeyword(Text, u"UDP")) {
    return IpProtocolUdp;
  }
  if (IsKeyword(Text, u"TCP")) {
    return IpProtocolTcp;
  }
  return static_cast<uint16_t>(TextToNumber(Text));
}

constexpr FormStep InfinibandForm[] = {
    FormHead(DevicePathType::Messaging, MessagingSubType::Infiniband, InfinibandNode::Length),
    NumberStep(InfinibandNode::ResourceFlags),
    Fill(FieldFill::Guid, InfinibandNode::PortGid),
    NumberStep(InfinibandNode::ServiceId),
    NumberStep(InfinibandNode::TargetPortId),
    NumberStep(InfinibandNode::DeviceId),
    FormEnd};
constexpr FormStep VlanForm[] = {
    FormHead(DevicePathType::Messaging, MessagingSubType::Vlan, VlanNode::Length),
    NumberStep(VlanNode::VlanId), FormEnd};
static_assert(IsWholeForm(InfinibandForm) && IsWholeForm(VlanForm));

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

// The gateway and the mask are taken only as a pair.
EFI_DEVICE_PATH_PROTOCOL* ParseIPv4Node(char16_t* Text, NodeOutput* Out) {
  char16_t* RemoteText = NextParameter(&Text);
  char16_t* ProtocolText = NextParameter(&Text);
  char16_t* TypeText = NextParameter(&Text);
  char16_t* LocalText = NextParameter(&Text);
  char16_t* GatewayText = NextParameter(&Text);
  char16_t* MaskText = NextParameter(&Text);
  EFI_DEVICE_PATH_PROTOCOL* Node = NewMessagingNode(Out, MessagingSubType::Ipv4, Ipv4Node::Length);
  if (Node == nullptr) {
    return nullptr;
  }
  Ipv4TextToAddress(RemoteText, FieldBytes(Node, Ipv4Node::RemoteIpAddress));
  StoreField(Node, Ipv4Node::Protocol, ProtocolFromText(ProtocolText));
  StoreField(Node, Ipv4Node::StaticIpAddress, IsKeyword(TypeText, u"Static") ? 1 : 0);
  Ipv4TextToAddress(LocalText, FieldBytes(Node, Ipv4Node::LocalIpAddress));
  if (!IsEmptyParameter(GatewayText) && !IsEmptyParameter(MaskText)) {
    Ipv4TextToAddress(GatewayText, FieldBytes(Node, Ipv4Node::GatewayIpAddress));
    Ipv4TextToAddress(MaskText, FieldBytes(Node, Ipv4Node::SubnetMask));
  }
  return Node;
}

// The gateway and the prefix length are taken only as a pair, in either order: the rendered
// text gives the prefix length first, older texts the gateway first. An address holds a ":", a
// prefix length does not, so the fifth parameter is the gateway exactly when it holds one.
EFI_DEVICE_PATH_PROTOCOL* ParseIPv6Node(char16_t* Text, NodeOutput* Out) {
  char16_t* RemoteText = NextParameter(&Text);
  char16_t* ProtocolText = NextParameter(&Text);
  char16_t* OriginText = NextParameter(&Text);
  char16_t* LocalText = NextParameter(&Text);
  char16_t* GatewayText = NextParameter(&Text);
  char16_t* PrefixText = NextParameter(&Text);
  if (!HoldsColon(GatewayText)) {
    char16_t* Swapped = GatewayText;
    GatewayText = PrefixText;
    PrefixText = Swapped;
  }
  EFI_DEVICE_PATH_PROTOCOL* Node = NewMessagingNode(Out, MessagingSubType::Ipv6, Ipv6Node::Length);
  if (Node == nullptr) {
    return nullptr;
  }
  Ipv6TextToAddress(RemoteText, FieldBytes(Node, Ipv6Node::RemoteIpAddress));
  StoreField(Node, Ipv6Node::Protocol, ProtocolFromText(ProtocolText));
  StoreField(Node, Ipv6Node::IpAddressOrigin, IpAddressOriginFromText(OriginText));
  Ipv6TextToAddress(LocalText, FieldBytes(Node, Ipv6Node::LocalIpAddress));
  if (!IsEmptyParameter(GatewayText) && !IsEmptyParameter(PrefixText)) {
    Ipv6TextToAddress(GatewayText, FieldBytes(Node, Ipv6Node::GatewayIpAddress));
    StoreField(Node, Ipv6Node::PrefixLength, TextToNumber(PrefixText));
  }
  return Node;
}

EFI_DEVICE_PATH_PROTOCOL* ParseInfinibandNode(char16_t* Text, NodeOutput* Out) {
  return NodeOfForm(Text, Out, InfinibandForm);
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
  return NodeOfForm(Text, Out, VlanForm);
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
