// Field layouts of the vendor nodes of the hardware, messaging and media types (UEFI 2.10,
// 10.3.2.4, 10.3.4.10 and 10.3.5.4), and of the messaging vendor nodes whose GUID gives their
// data fields: UART flow control and SAS. Length is the node's size without its tail, the
// smallest node of the kind.
#pragma once

#include "devicepath/model/node_field.h"

// The hardware, messaging and media vendor nodes share this layout.
namespace VendorNode {
constexpr GuidField VendorGuid{4};
constexpr TailField VendorData{20};
constexpr uint16_t Length = 20;
static_assert(VendorGuid.End() == VendorData.Offset && VendorData.Offset == Length);
} // namespace VendorNode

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
