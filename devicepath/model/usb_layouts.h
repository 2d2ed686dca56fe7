// Field layouts of the USB messaging nodes (type 0x03), UEFI 2.10, 10.3.4: by port, by class and
// by serial number. Length is the node's size without its tail, the smallest node of the kind.
#pragma once

#include "devicepath/model/node_field.h"

namespace UsbNode {
constexpr U8Field ParentPortNumber{4};
constexpr U8Field InterfaceNumber{5};
constexpr uint16_t Length = 6;
static_assert(InterfaceNumber.End() == Length);
} // namespace UsbNode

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
