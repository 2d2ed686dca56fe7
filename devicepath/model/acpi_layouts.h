// Field layouts of the ACPI nodes (type 0x02), UEFI 2.10, 10.3.3. Length is the node's size
// without its tail, the smallest node of the kind.
#pragma once

#include "devicepath/model/node_field.h"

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
