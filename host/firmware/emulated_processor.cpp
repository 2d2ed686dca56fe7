// The emulated processors' CPUID answers: leaf 0 (vendor and highest basic leaf), leaf 1
// (signature and feature words) and leaf 0xB (extended topology), the leaves the driver reads.
// The values are those of a Core i7-8700 and a Ryzen 7 3700X as Linux shows them.
#include "host/firmware/emulated_processor.h"

namespace host {
namespace {

// Leaf 0 spells the vendor in EBX, EDX, ECX: "Genu" "ineI" "ntel", "Auth" "enti" "cAMD".
constexpr EmulatedLeaf IntelLeaves[] = {
    {0x0,
     std::nullopt,
     {0x16, 0x756E6547, 0x6C65746E, 0x49656E69},
     "\"GenuineIntel\", highest basic leaf 0x16"},
    {0x1,
     std::nullopt,
     {0x000906EA, 0x00100800, 0x7FFAFBFF, 0xBFEBFBFF},
     "family 6, model 0x9E, stepping 0xA"},
    {0xB, 0, {1, 2, 0x100, 0}, "SMT level: 2 logical processors"},
    {0xB, 1, {4, 12, 0x201, 0}, "core level: 12 logical processors, so 6 cores"},
    {0xB, 2, {0, 0, 0x2, 0}, "no further level"},
};

constexpr EmulatedLeaf AmdLeaves[] = {
    {0x0,
     std::nullopt,
     {0x10, 0x68747541, 0x444D4163, 0x69746E65},
     "\"AuthenticAMD\", highest basic leaf 0x10"},
    {0x1,
     std::nullopt,
     {0x00870F10, 0x00100800, 0x7ED8320B, 0x178BFBFF},
     "family 0x17, model 0x71, stepping 0"},
    {0xB, 0, {1, 2, 0x100, 0}, "SMT level: 2 logical processors"},
    {0xB, 1, {4, 16, 0x201, 0}, "core level: 16 logical processors, so 8 cores"},
    {0xB, 2, {0, 0, 0x2, 0}, "no further level"},
};

constexpr EmulatedProcessor Processors[] = {
    {ProcessorModel::Host, "host", "this machine's own CPUID", {}},
    {ProcessorModel::Intel, "intel", "Core i7-8700", IntelLeaves},
    {ProcessorModel::Amd, "amd", "Ryzen 7 3700X", AmdLeaves},
};
constexpr bool RowsInOrder() {
  for (size_t Index = 0; Index < std::size(Processors); ++Index) {
    if (static_cast<size_t>(Processors[Index].Model) != Index) {
      return false;
    }
  }
  return std::size(Processors) == static_cast<size_t>(ProcessorModel::Amd) + 1;
}
static_assert(RowsInOrder(), "one row per model, in the enumeration's order");

} // namespace

std::span<const EmulatedProcessor> EmulatedProcessors() {
  return Processors;
}

const EmulatedProcessor& EmulatedProcessorOf(ProcessorModel Model) {
  return Processors[static_cast<size_t>(Model)];
}

std::optional<ProcessorModel> ProcessorModelNamed(std::string_view Name) {
  for (const EmulatedProcessor& Row : Processors) {
    if (Name == Row.Name) {
      return Row.Model;
    }
  }
  return std::nullopt;
}

void Emulate(HostProcessor& Processor, ProcessorModel Model) {
  if (Model == ProcessorModel::Host) {
    return;
  }
  // Leaves of this machine mixed into another processor's would describe neither.
  Processor.UseMachineCpuid(false);
  for (const EmulatedLeaf& Leaf : EmulatedProcessorOf(Model).Leaves) {
    if (Leaf.SubLeaf) {
      Processor.SetCpuid(Leaf.Leaf, *Leaf.SubLeaf, Leaf.Registers);
    } else {
      Processor.SetCpuidLeaf(Leaf.Leaf, Leaf.Registers);
    }
  }
}

} // namespace host
