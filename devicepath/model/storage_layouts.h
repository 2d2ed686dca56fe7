// Field layouts of the storage and bus messaging nodes (type 0x03) other than the USB ones,
// UEFI 2.10, 10.3.4: ATAPI, SCSI, Fibre Channel, IEEE 1394, I2O, logical unit, SATA, SAS Ex,
// NVMe, UFS, SD and eMMC. Length is the node's size, the smallest node of the kind.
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

namespace I2oNode {
constexpr U32Field Tid{4};
constexpr uint16_t Length = 8;
static_assert(Tid.End() == Length);
} // namespace I2oNode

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
