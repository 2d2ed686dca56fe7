// The ACPI table format as the driver patches it and the ssdt-publish report reads it back:
// the description header's fields (ACPI 6.5, 5.2.6) and the AML encodings of an
// OperationRegion declaration (ACPI 6.5, 20.2.3, 20.2.5.2 and 20.3).
#pragma once

#include <stdint.h>

// Offsets in the description header; multi-byte fields are little-endian.
namespace AcpiTableHeader {
constexpr uint64_t Signature = 0;    // 4 characters
constexpr uint64_t Length = 4;       // UINT32, the whole table, header included
constexpr uint64_t Revision = 8;     // UINT8
constexpr uint64_t Checksum = 9;     // UINT8, all Length bytes add up to 0
constexpr uint64_t OemId = 10;       // 6 characters
constexpr uint64_t OemTableId = 16;  // 8 characters
constexpr uint64_t OemRevision = 24; // UINT32
constexpr uint64_t Size = 36;        // the first byte of the table's AML
constexpr uint64_t SignatureSize = 4;
constexpr uint64_t OemIdSize = 6;
constexpr uint64_t OemTableIdSize = 8;
} // namespace AcpiTableHeader
static_assert(AcpiTableHeader::OemTableId + AcpiTableHeader::OemTableIdSize ==
                  AcpiTableHeader::OemRevision,
              "the OEM fields lie side by side");

// The encodings the patch looks at.
namespace AmlEncoding {
constexpr uint8_t ZeroOp = 0x00;
constexpr uint8_t OneOp = 0x01;
constexpr uint8_t BytePrefix = 0x0A;
constexpr uint8_t WordPrefix = 0x0B;
constexpr uint8_t DWordPrefix = 0x0C;
constexpr uint8_t QWordPrefix = 0x0E;
constexpr uint8_t ExtOpPrefix = 0x5B;
constexpr uint8_t OpRegionOp = 0x80;
constexpr uint8_t OnesOp = 0xFF;
} // namespace AmlEncoding

// DefOpRegion := ExtOpPrefix OpRegionOp NameString RegionSpace RegionOffset RegionLen, for a
// name of a single NameSeg: positions from the name's first byte.
namespace AmlOpRegion {
constexpr uint64_t OpcodeBefore = 2; // ExtOpPrefix OpRegionOp stand right before the name
constexpr uint64_t NameSize = 4;     // one NameSeg
constexpr uint64_t RegionSpace = 4;  // UINT8
constexpr uint64_t RegionOffset = 5; // an integer term: its prefix, then its value
} // namespace AmlOpRegion

// RegionSpace values (ACPI 6.5, 19.6.100): the driver patches SystemMemory regions only.
namespace AmlRegionSpace {
constexpr uint8_t SystemMemory = 0x00;
} // namespace AmlRegionSpace
