// Reading a run's tables for people: every "GGGT" OperationRegion of the table as the driver
// found it and as it passed it on, and the processor information area's fields. Decoded here,
// apart from the driver, so that the report checks the driver rather than repeating it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace publish {

// An AML integer term as it stands in the table (ACPI 6.5, 20.2.3).
struct AmlInteger {
  uint8_t Prefix = 0;
  std::string Form;              // "DWordPrefix", "ZeroOp", "a name or expression"
  std::optional<uint64_t> Value; // when the term is a constant that lies inside the table
  uint64_t Size = 0;             // bytes of the term, prefix included; 0 when not a constant
};

enum class RegionFate {
  Patched,    // offset and length now cover the area
  LengthKept, // offset written, the length left as it was (byte constant or not a constant)
  LeftAlone,  // offset is not a DWordPrefix constant: nothing written
  Cut,        // the table ends inside the region: only the fields that fit were written
};

struct RegionFinding {
  uint64_t TermOffset = 0; // table offset of the ExtOpPrefix byte of DefOpRegion
  uint8_t RegionSpace = 0;
  AmlInteger OldOffset, NewOffset, OldLength, NewLength;
  RegionFate Fate = RegionFate::Patched;
  std::string Why; // for every fate but Patched
};

// Every DefOpRegion named by the single NameSeg "GGGT" in Before (the table as read), with the
// same bytes in After (the table as passed to the install; may be empty). Only bytes below the
// header's Length and the buffer's end are read.
std::vector<RegionFinding> FindProcessorRegions(std::span<const uint8_t> Before,
                                                std::span<const uint8_t> After);

// A DefOpRegion whose NameString holds the name segment "GGGT" but is more than that segment: a
// prefix (\GGGT, ^GGGT) or a longer name path (\_SB_.GGGT, GGGT.ABCD). The driver matches only
// the bare segment, so it leaves these alone.
struct PathRegionFinding {
  uint64_t TermOffset = 0; // table offset of the ExtOpPrefix byte of DefOpRegion
  std::string Name;        // as ASL writes it: "\_SB_.GGGT"
  std::string Why;         // how it differs from the bare segment
};
std::vector<PathRegionFinding> FindPathProcessorRegions(std::span<const uint8_t> Table);

const char* FateName(RegionFate Fate);

// The area's fields, one "name value" line each, for the report.
std::vector<std::pair<std::string, std::string>> DescribeArea(std::span<const uint8_t> Area);

// Family, model and stepping of a CPUID leaf 1 signature, "family 6, model 0x9E, stepping 10".
std::string DescribeSignature(uint32_t Signature);

// "SSDT", OEM ID, OEM table ID and revision of a table header, for one line.
std::string DescribeHeader(std::span<const uint8_t> Table);

// The sum of bytes 0 to Length - 1 (bounded by the buffer) modulo 256.
uint8_t TableSum(std::span<const uint8_t> Table);

} // namespace publish
