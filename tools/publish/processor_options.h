// ssdt-publish's processor options: --cpu, the processor the substitute emulates, with a help
// that lists the exact CPUID values it answers; and --msr, the value of MSR 0x194, read strictly.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/support/result.h"

namespace publish {

// A number as C's strtoull reads it with base 0 (decimal, 0x hexadecimal, 0 octal; white space
// and a "+" before it), refused when it is empty, has characters after it, carries a minus sign
// or does not fit 64 bits (host::ReadNumber). A failure message says why; the caller names the
// option.
host::Result<uint64_t> ParseMsrValue(std::string_view Text);

// The names --cpu takes, "intel, amd, host".
std::string CpuNames();

// For the help: every emulated processor and each CPUID leaf and sub-leaf it answers, with the
// four registers and what they say; a line per leaf.
std::string CpuValuesHelp();

} // namespace publish
