// Field layouts of the network messaging nodes (type 0x03), UEFI 2.10, 10.3.4: InfiniBand, MAC,
// IPv4, IPv6, iSCSI, VLAN, URI and DNS. Length is the node's size without its tail, the
// smallest node of the kind.
#pragma once

#include "devicepath/model/node_field.h"

namespace InfinibandNode {
constexpr U32Field ResourceFlags{4};
constexpr BytesField PortGid{8, 16};
constexpr U64Field ServiceId{24};
constexpr U64Field TargetPortId{32};
constexpr U64Field DeviceId{40};
constexpr uint16_t Length = 48;
static_assert(ResourceFlags.End() == PortGid.Offset && PortGid.End() == ServiceId.Offset);
static_assert(ServiceId.End() == TargetPortId.Offset && TargetPortId.End() == DeviceId.Offset);
static_assert(DeviceId.End() == Length);
} // namespace InfinibandNode

namespace MacNode {
constexpr BytesField MacAddress{4, 32};
constexpr U8Field IfType{36};
constexpr uint16_t Length = 37;
static_assert(MacAddress.End() == IfType.Offset && IfType.End() == Length);
} // namespace MacNode

namespace Ipv4Node {
constexpr BytesField LocalIpAddress{4, 4};
constexpr BytesField RemoteIpAddress{8, 4};
constexpr U16Field LocalPort{12};
constexpr U16Field RemotePort{14};
constexpr U16Field Protocol{16};
constexpr U8Field StaticIpAddress{18};
constexpr BytesField GatewayIpAddress{19, 4};
constexpr BytesField SubnetMask{23, 4};
constexpr uint16_t Length = 27;
static_assert(LocalIpAddress.End() == RemoteIpAddress.Offset);
static_assert(RemoteIpAddress.End() == LocalPort.Offset && LocalPort.End() == RemotePort.Offset);
static_assert(RemotePort.End() == Protocol.Offset && Protocol.End() == StaticIpAddress.Offset);
static_assert(StaticIpAddress.End() == GatewayIpAddress.Offset);
static_assert(GatewayIpAddress.End() == SubnetMask.Offset && SubnetMask.End() == Length);
} // namespace Ipv4Node

namespace Ipv6Node {
constexpr BytesField LocalIpAddress{4, 16};
constexpr BytesField RemoteIpAddress{20, 16};
constexpr U16Field LocalPort{36};
constexpr U16Field RemotePort{38};
constexpr U16Field Protocol{40};
constexpr U8Field IpAddressOrigin{42};
constexpr U8Field PrefixLength{43};
constexpr BytesField GatewayIpAddress{44, 16};
constexpr uint16_t Length = 60;
static_assert(LocalIpAddress.End() == RemoteIpAddress.Offset);
static_assert(RemoteIpAddress.End() == LocalPort.Offset && LocalPort.End() == RemotePort.Offset);
static_assert(RemotePort.End() == Protocol.Offset && Protocol.End() == IpAddressOrigin.Offset);
static_assert(IpAddressOrigin.End() == PrefixLength.Offset);
static_assert(PrefixLength.End() == GatewayIpAddress.Offset && GatewayIpAddress.End() == Length);
} // namespace Ipv6Node

// Lun is eight bytes, high byte first. TargetName: 8-bit text to the end of the node.
namespace IscsiNode {
constexpr U16Field NetworkProtocol{4};
constexpr U16Field LoginOption{6};
constexpr BytesField Lun{8, 8};
constexpr U16Field TargetPortalGroupTag{16};
constexpr TailField TargetName{18};
constexpr uint16_t Length = 18;
static_assert(NetworkProtocol.End() == LoginOption.Offset && LoginOption.End() == Lun.Offset);
static_assert(Lun.End() == TargetPortalGroupTag.Offset);
static_assert(TargetPortalGroupTag.End() == Length && TargetName.Offset == Length);
} // namespace IscsiNode

namespace VlanNode {
constexpr U16Field VlanId{4};
constexpr uint16_t Length = 6;
static_assert(VlanId.End() == Length);
} // namespace VlanNode

// Uri: 8-bit characters without a terminating 0, to the end of the node.
namespace UriNode {
constexpr TailField Uri{4};
constexpr uint16_t Length = 4;
} // namespace UriNode

// DnsServerIp: 16-byte address slots to the end of the node; an IPv4 address takes the first
// four bytes of its slot.
namespace DnsNode {
constexpr U8Field IsIPv6{4};
constexpr TailField DnsServerIp{5};
constexpr uint16_t SlotSize = 16;
constexpr uint16_t Length = 5;
static_assert(IsIPv6.End() == Length && DnsServerIp.Offset == Length);
} // namespace DnsNode
