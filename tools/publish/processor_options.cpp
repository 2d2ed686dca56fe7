// Reading --msr without wrapping and describing --cpu from the substitute's own table of
// emulated processors, so that the help and the values cannot drift apart.
#include "tools/publish/processor_options.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstdlib>

#include "host/firmware/emulated_processor.h"

namespace publish {

host::Result<uint64_t> ParseMsrValue(std::string_view Text) {
  std::string Copy(Text);
  size_t First = Copy.find_first_not_of(" \t\n\v\f\r");
  if (First == std::string::npos) {
    return host::Error{"expected a number"};
  }
  // strtoull negates a "-1" into all ones: a register value with a sign is a mistake.
  if (Copy[First] == '-') {
    return host::Error{"a register value cannot be negative"};
  }
  errno = 0;
  char* End = nullptr;
  unsigned long long Value = std::strtoull(Copy.c_str(), &End, 0);
  if (End == Copy.c_str() || *End != '\0') {
    return host::Error{"not a number (decimal, 0x hexadecimal or 0 octal)"};
  }
  // strtoull gives all ones for anything larger, as if that had been written.
  if (errno == ERANGE) {
    return host::Error{"does not fit 64 bits; the largest value is 0xFFFFFFFFFFFFFFFF"};
  }
  return static_cast<uint64_t>(Value);
}

std::string CpuNames() {
  std::string Names;
  for (const host::EmulatedProcessor& Row : host::EmulatedProcessors()) {
    Names += (Names.empty() ? "" : ", ") + std::string(Row.Name);
  }
  return Names;
}

std::string CpuValuesHelp() {
  std::string Help = "--cpu values: the CPUID leaves answered; every other leaf and sub-leaf "
                     "reads 0 (host: this machine's CPUID, with no change).\n";
  for (const host::EmulatedProcessor& Row : host::EmulatedProcessors()) {
    if (Row.Leaves.empty()) {
      continue;
    }
    Help += fmt::format("  {} ({}):\n", Row.Name, Row.Description);
    for (const host::EmulatedLeaf& Leaf : Row.Leaves) {
      std::string Which = Leaf.SubLeaf ? fmt::format("leaf 0x{:X}.{}", Leaf.Leaf, *Leaf.SubLeaf)
                                       : fmt::format("leaf 0x{:X}", Leaf.Leaf);
      Help += fmt::format("    {:<10} EAX 0x{:08X} EBX 0x{:08X} ECX 0x{:08X} EDX 0x{:08X}  {}\n",
                          Which, Leaf.Registers.Eax, Leaf.Registers.Ebx, Leaf.Registers.Ecx,
                          Leaf.Registers.Edx, Leaf.Meaning);
    }
  }
  return Help;
}

} // namespace publish
