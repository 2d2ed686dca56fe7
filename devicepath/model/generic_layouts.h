// The layout of the generic form, which holds any node: its bytes after the header, raw.
#pragma once

#include "devicepath/model/node_field.h"

namespace GenericNode {
constexpr TailField Data{4};
constexpr uint16_t Length = 4;
static_assert(Data.Offset == Length && Length == NodeHeaderLength);
} // namespace GenericNode
