// The table work on the SSDT: point every "GGGT" operation region at the processor
// information area, and fix the checksum. Both read the table's Length at offset 4 and never
// touch a byte at or beyond it, so the caller must first check that the buffer holds Length
// bytes.
#pragma once

#include <stdint.h>

// Rewrites every DefOpRegion (ACPI 6.5, 20.2.5.2) whose name is the single NameSeg "GGGT":
// 5B 80 "GGGT" RegionSpace, then the offset and the length as AML integer constants. The offset
// is written (the low 32 bits of AreaAddress) only when it is a DWordPrefix (0x0C) constant, as
// in a table built for this driver; a region with a shorter offset encoding is left as it is.
// A DWordPrefix or WordPrefix length becomes 256; a BytePrefix length, which cannot hold 256,
// and any other term are left unchanged. A field that would reach past Length - 1 is not
// written; the fields of the region that fit are.
void PatchProcessorRegions(uint8_t* Table, uint64_t AreaAddress);

// Sets the checksum byte (offset 9) so that bytes 0 to Length - 1 add up to 0 modulo 256.
// Nothing is written when Length does not reach the checksum byte.
void UpdateTableChecksum(uint8_t* Table);

// The encodings the patch looks at (ACPI 6.5, 20.2.3 and 20.3).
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

// Positions inside a matched region, from the first byte of its NameSeg.
namespace ProcessorRegion {
constexpr uint64_t OpcodeBefore = 2; // 5B 80 stand right before the name
constexpr uint64_t OffsetPrefix = 5;
constexpr uint64_t Offset = 6; // UINT32 after DWordPrefix
constexpr uint64_t LengthPrefix = 10;
constexpr uint64_t Length = 11; // UINT16 or UINT32 after its prefix
constexpr uint32_t AreaLength = 256;
} // namespace ProcessorRegion
