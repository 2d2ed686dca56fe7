// Field layout of the UART messaging node (type 0x03), UEFI 2.10, 10.3.4. Length is the node's
// size.
#pragma once

#include "devicepath/model/node_field.h"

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
