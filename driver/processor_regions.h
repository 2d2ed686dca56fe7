// The table work on the SSDT: point every "GGGT" operation region at the processor
// information area, and fix the checksum. Both read the table's Length at offset 4 and never
// touch a byte at or beyond it, so the caller must first check that the buffer holds Length
// bytes.
#pragma once

#include <stdint.h>

#include "base/uefi/acpi_table_format.h"

// Rewrites every DefOpRegion (ACPI 6.5, 20.2.5.2) whose name is the single NameSeg "GGGT":
// 5B 80 "GGGT" RegionSpace, then the offset and the length as AML integer constants. Only a
// SystemMemory (0x00) region is rewritten; one of any other address space is left as it is. The
// offset is written (the low 32 bits of AreaAddress) only when it is a DWordPrefix (0x0C)
// constant, as in a table built for this driver; a region with a shorter offset encoding is left
// as it is. The match is on bytes: a Buffer, String or Package whose bytes spell such a
// declaration is rewritten too.
// A DWordPrefix or WordPrefix length becomes 256; a BytePrefix length, which cannot hold 256,
// and any other term are left unchanged. A field that would reach past Length - 1 is not
// written; the fields of the region that fit are.
void PatchProcessorRegions(uint8_t* Table, uint64_t AreaAddress);

// Sets the checksum byte (offset 9) so that bytes 0 to Length - 1 add up to 0 modulo 256.
// Nothing is written when Length does not reach the checksum byte.
void UpdateTableChecksum(uint8_t* Table);

// Positions inside a matched region, from the first byte of its NameSeg.
namespace ProcessorRegion {
constexpr uint64_t OffsetPrefix = AmlOpRegion::RegionOffset;
constexpr uint64_t Offset = OffsetPrefix + 1; // UINT32 after DWordPrefix
constexpr uint64_t LengthPrefix = Offset + 4;
constexpr uint64_t Length = LengthPrefix + 1; // UINT16 or UINT32 after its prefix
constexpr uint32_t AreaLength = 256;
} // namespace ProcessorRegion
