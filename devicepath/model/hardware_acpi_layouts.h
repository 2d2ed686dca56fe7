// Field layouts of the hardware (type 0x01) and ACPI (type 0x02) nodes, UEFI 2.10, 10.3.2 and
// 10.3.3. Length is the node's size without its tail, the smallest node of the kind.
#pragma once

#include "devicepath/model/node_field.h"

namespace PciNode {
constexpr U8Field Function{4};
constexpr U8Field Device{5};
constexpr uint16_t Length = 6;
static_assert(Device.End() == Length);
} // namespace PciNode

namespace PcCardNode {
constexpr U8Field FunctionNumber{4};
constexpr uint16_t Length = 5;
static_assert(FunctionNumber.End() == Length);
} // namespace PcCardNode

namespace MemoryMappedNode {
constexpr U32Field MemoryType{4};
constexpr U64Field StartAddress{8};
constexpr U64Field EndAddress{16};
constexpr uint16_t Length = 24;
static_assert(MemoryType.End() == StartAddress.Offset && StartAddress.End() == EndAddress.Offset);
static_assert(EndAddress.End() == Length);
} // namespace MemoryMappedNode

// The hardware, messaging and media vendor nodes share this layout.
namespace VendorNode {
constexpr GuidField VendorGuid{4};
constexpr TailField VendorData{20};
constexpr uint16_t Length = 20;
static_assert(VendorGuid.End() == VendorData.Offset && VendorData.Offset == Length);
} // namespace VendorNode

namespace ControllerNode {
constexpr U32Field ControllerNumber{4};
constexpr uint16_t Length = 8;
static_assert(ControllerNumber.End() == Length);
} // namespace ControllerNode

namespace BmcNode {
constexpr U8Field InterfaceType{4};
constexpr U64Field BaseAddress{5};
constexpr uint16_t Length = 13;
static_assert(InterfaceType.End() == BaseAddress.Offset && BaseAddress.End() == Length);
} // namespace BmcNode

namespace AcpiNode {
constexpr U32Field HID{4};
constexpr U32Field UID{8};
constexpr uint16_t Length = 12;
static_assert(HID.End() == UID.Offset && UID.End() == Length);
} // namespace AcpiNode

// HIDSTR, UIDSTR and CIDSTR follow the fixed fields, each an 8-bit text ending in a 0 byte.
namespace AcpiExNode {
constexpr U32Field HID{4};
constexpr U32Field UID{8};
constexpr U32Field CID{12};
constexpr TailField Strings{16};
constexpr uint16_t Length = 16;
static_assert(HID.End() == UID.Offset && UID.End() == CID.Offset && CID.End() == Length);
static_assert(Strings.Offset == Length);
} // namespace AcpiExNode

namespace AcpiAdrNode {
constexpr U32Field ADR{4};
constexpr TailField FurtherAdr{8}; // 4 bytes per further address
constexpr uint16_t Length = 8;
static_assert(ADR.End() == Length && FurtherAdr.Offset == Length);
} // namespace AcpiAdrNode

// The generic form of any node: the bytes after the header, raw.
namespace GenericNode {
constexpr TailField Data{4};
constexpr uint16_t Length = 4;
} // namespace GenericNode
