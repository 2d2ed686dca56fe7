// Field layouts of the wireless messaging nodes (type 0x03), UEFI 2.10, 10.3.4: Bluetooth, Wi-Fi
// and Bluetooth LE. Length is the node's size.
#pragma once

#include "devicepath/model/node_field.h"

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
