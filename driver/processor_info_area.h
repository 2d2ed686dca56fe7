// The 256-byte processor information area that the SSDT's "GGGT" region covers, and its fill
// from the processor that runs the driver.
#pragma once

#include <stdint.h>

#include "driver/processor_facts.h"

// Field offsets; multi-byte fields are little-endian and every byte not listed is 0.
namespace ProcessorInfoArea {
constexpr uint64_t Signature = 0;          // 4 bytes, "GGGT"
constexpr uint64_t ProcessorSignature = 4; // UINT32, EAX of CPUID leaf 1
constexpr uint64_t ThreadsPerCore = 8;     // UINT8, logical processors of topology level 0
constexpr uint64_t CoresPerPackage = 9;    // UINT8, level 1 count / level 0 count
constexpr uint64_t Msr194Flag = 11;        // UINT8, 1 when bits 17-19 of MSR 0x194 are all set
constexpr uint64_t Size = 256;
} // namespace ProcessorInfoArea
static_assert(ProcessorInfoArea::Msr194Flag < ProcessorInfoArea::Size, "fields inside the area");

// "GGGT" as a little-endian 32-bit word: the area's signature and the region's name.
constexpr uint32_t ProcessorAreaSignature = 0x54474747;

// Zeroes the 256 bytes at Area and fills them from Facts. Leaf 0 decides what else may be
// asked: leaf 0xB only when it is a basic leaf of this processor (otherwise both counts are 0),
// MSR 0x194 only on a "GenuineIntel" processor (otherwise the flag is 0), since reading an
// absent register faults. A level-0 count of 0 gives CoresPerPackage 0.
void FillProcessorInfoArea(uint8_t* Area, const ProcessorFacts* Facts);
