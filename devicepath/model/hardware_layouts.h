// Field layouts of the hardware nodes (type 0x01) other than the vendor node, UEFI 2.10, 10.3.2.
// Length is the node's size, the smallest node of the kind.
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
