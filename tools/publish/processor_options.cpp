// Reading --msr without wrapping and describing --cpu from the substitute's own table of
// emulated processors, so that the help and the values cannot drift apart.
#include "tools/publish/processor_options.h"

#include <fmt/format.h>

#include "host/firmware/emulated_processor.h"
#include "host/support/number_text.h"

namespace publish {

host::Result<uint64_t> ParseMsrValue(std::string_view Text) {
  size_t First = Text.find_first_not_of(" \t\n\v\f\r");
  if (First == std::string_view::npos) {
    return host::Error{"expected a number"};
  }
  Text.remove_prefix(First);
  // A register value with a sign is a mistake; a "+" is only a sign.
  if (Text.front() == '-') {
    return host::Error{"a register value cannot be negative"};
  }
  if (Text.front() == '+') {
    Text.remove_prefix(1);
  }
  host::NumberReading Read = host::ReadNumber(Text, host::NumberBase::C);
  if (Read.Failure == host::NumberReading::Fault::TooLarge) {
    return host::Error{"does not fit 64 bits; the largest value is 0xFFFFFFFFFFFFFFFF"};
  }
  if (!Read) {
    return host::Error{"not a number (decimal, 0x hexadecimal or 0 octal)"};
  }
  return Read.Value;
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
