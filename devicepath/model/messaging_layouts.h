// Field layouts of the messaging nodes (type 0x03), UEFI 2.10, 10.3.4. Length is the node's size
// without its tail, the smallest node of the kind.
#pragma once

#include "devicepath/model/node_field.h"

namespace AtaNode {
constexpr U8Field PrimarySecondary{4};
constexpr U8Field SlaveMaster{5};
constexpr U16Field Lun{6};
constexpr uint16_t Length = 8;
static_assert(SlaveMaster.End() == Lun.Offset && Lun.End() == Length);
} // namespace AtaNode

namespace ScsiNode {
constexpr U16Field TargetId{4};
constexpr U16Field Lun{6};
constexpr uint16_t Length = 8;
static_assert(TargetId.End() == Lun.Offset && Lun.End() == Length);
} // namespace ScsiNode

namespace FibreNode {
constexpr U32Field Reserved{4};
constexpr U64Field WorldWideName{8};
constexpr U64Field Lun{16};
constexpr uint16_t Length = 24;
static_assert(Reserved.End() == WorldWideName.Offset && WorldWideName.End() == Lun.Offset);
static_assert(Lun.End() == Length);
} // namespace FibreNode

namespace I1394Node {
constexpr U32Field Reserved{4};
constexpr U64Field Guid{8};
constexpr uint16_t Length = 16;
static_assert(Reserved.End() == Guid.Offset && Guid.End() == Length);
} // namespace I1394Node

namespace UsbNode {
constexpr U8Field ParentPortNumber{4};
constexpr U8Field InterfaceNumber{5};
constexpr uint16_t Length = 6;
static_assert(InterfaceNumber.End() == Length);
} // namespace UsbNode

namespace I2oNode {
constexpr U32Field Tid{4};
constexpr uint16_t Length = 8;
static_assert(Tid.End() == Length);
} // namespace I2oNode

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

// The messaging vendor node with the UART flow control GUID.
namespace UartFlowControlNode {
constexpr GuidField VendorGuid{4};
constexpr U32Field FlowControlMap{20};
constexpr uint16_t Length = 24;
static_assert(VendorGuid.End() == FlowControlMap.Offset && FlowControlMap.End() == Length);
} // namespace UartFlowControlNode

// The messaging vendor node with the SAS device GUID.
namespace SasNode {
constexpr GuidField VendorGuid{4};
constexpr U32Field Reserved{20};
constexpr U64Field SasAddress{24};
constexpr U64Field Lun{32};
constexpr U16Field DeviceTopology{40};
constexpr U16Field RelativeTargetPort{42};
constexpr uint16_t Length = 44;
static_assert(VendorGuid.End() == Reserved.Offset && Reserved.End() == SasAddress.Offset);
static_assert(SasAddress.End() == Lun.Offset && Lun.End() == DeviceTopology.Offset);
static_assert(DeviceTopology.End() == RelativeTargetPort.Offset);
static_assert(RelativeTargetPort.End() == Length);
} // namespace SasNode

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

namespace UartNode {
constexpr U32Field Reserved{4};
constexpr U64Field BaudRate{8};
constexpr U8Field DataBits{16};
constexpr U8Field Parity{17};
constexpr U8Field StopBits{18};
constexpr uint16_t Length = 19;
static_assert(Reserved.End() == BaudRate.Offset && BaudRate.End() == DataBits.Offset);
static_assert(DataBits.End() == Parity.Offset && Parity.End() == StopBits.Offset);
static_assert(StopBits.End() == Length);
} // namespace UartNode

namespace UsbClassNode {
constexpr U16Field VendorId{4};
constexpr U16Field ProductId{6};
constexpr U8Field DeviceClass{8};
constexpr U8Field DeviceSubClass{9};
constexpr U8Field DeviceProtocol{10};
constexpr uint16_t Length = 11;
static_assert(VendorId.End() == ProductId.Offset && ProductId.End() == DeviceClass.Offset);
static_assert(DeviceClass.End() == DeviceSubClass.Offset);
static_assert(DeviceSubClass.End() == DeviceProtocol.Offset && DeviceProtocol.End() == Length);
} // namespace UsbClassNode

// SerialNumber: UCS-2 characters without a terminating 0, to the end of the node.
namespace UsbWwidNode {
constexpr U16Field InterfaceNumber{4};
constexpr U16Field VendorId{6};
constexpr U16Field ProductId{8};
constexpr TailField SerialNumber{10};
constexpr uint16_t Length = 10;
static_assert(InterfaceNumber.End() == VendorId.Offset && VendorId.End() == ProductId.Offset);
static_assert(ProductId.End() == Length && SerialNumber.Offset == Length);
} // namespace UsbWwidNode

namespace LogicalUnitNode {
constexpr U8Field Lun{4};
constexpr uint16_t Length = 5;
static_assert(Lun.End() == Length);
} // namespace LogicalUnitNode

namespace SataNode {
constexpr U16Field HbaPortNumber{4};
constexpr U16Field PortMultiplierPortNumber{6};
constexpr U16Field Lun{8};
constexpr uint16_t Length = 10;
static_assert(HbaPortNumber.End() == PortMultiplierPortNumber.Offset);
static_assert(PortMultiplierPortNumber.End() == Lun.Offset && Lun.End() == Length);
} // namespace SataNode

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

// WorldWideName and Lun are eight bytes each, high byte first.
namespace FibreExNode {
constexpr U32Field Reserved{4};
constexpr BytesField WorldWideName{8, 8};
constexpr BytesField Lun{16, 8};
constexpr uint16_t Length = 24;
static_assert(Reserved.End() == WorldWideName.Offset && WorldWideName.End() == Lun.Offset);
static_assert(Lun.End() == Length);
} // namespace FibreExNode

// SasAddress and Lun are eight bytes each, high byte first.
namespace SasExNode {
constexpr BytesField SasAddress{4, 8};
constexpr BytesField Lun{12, 8};
constexpr U16Field DeviceTopology{20};
constexpr U16Field RelativeTargetPort{22};
constexpr uint16_t Length = 24;
static_assert(SasAddress.End() == Lun.Offset && Lun.End() == DeviceTopology.Offset);
static_assert(DeviceTopology.End() == RelativeTargetPort.Offset);
static_assert(RelativeTargetPort.End() == Length);
} // namespace SasExNode

namespace NvmeNode {
constexpr U32Field NamespaceId{4};
constexpr U64Field Eui64{8};
constexpr uint16_t Length = 16;
static_assert(NamespaceId.End() == Eui64.Offset && Eui64.End() == Length);
} // namespace NvmeNode

// Uri: 8-bit characters without a terminating 0, to the end of the node.
namespace UriNode {
constexpr TailField Uri{4};
constexpr uint16_t Length = 4;
} // namespace UriNode

namespace UfsNode {
constexpr U8Field TargetId{4};
constexpr U8Field Lun{5};
constexpr uint16_t Length = 6;
static_assert(TargetId.End() == Lun.Offset && Lun.End() == Length);
} // namespace UfsNode

// The SD and eMMC nodes share this layout.
namespace SdNode {
constexpr U8Field SlotNumber{4};
constexpr uint16_t Length = 5;
static_assert(SlotNumber.End() == Length);
} // namespace SdNode

namespace EmmcNode {
constexpr U8Field SlotNumber{4};
constexpr uint16_t Length = 5;
static_assert(SlotNumber.End() == Length);
} // namespace EmmcNode

namespace BluetoothNode {
constexpr BytesField BdAddr{4, 6};
constexpr uint16_t Length = 10;
static_assert(BdAddr.End() == Length);
} // namespace BluetoothNode

namespace WifiNode {
constexpr BytesField SSId{4, 32};
constexpr uint16_t Length = 36;
static_assert(SSId.End() == Length);
} // namespace WifiNode

namespace BluetoothLeNode {
constexpr BytesField Address{4, 6};
constexpr U8Field AddressType{10};
constexpr uint16_t Length = 11;
static_assert(Address.End() == AddressType.Offset && AddressType.End() == Length);
} // namespace BluetoothLeNode

// DnsServerIp: 16-byte address slots to the end of the node; an IPv4 address takes the first
// four bytes of its slot.
namespace DnsNode {
constexpr U8Field IsIPv6{4};
constexpr TailField DnsServerIp{5};
constexpr uint16_t SlotSize = 16;
constexpr uint16_t Length = 5;
static_assert(IsIPv6.End() == Length && DnsServerIp.Offset == Length);
} // namespace DnsNode
