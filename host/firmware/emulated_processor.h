// The processors the substitute's HostProcessor can stand in for, so that a run shows the
// driver's Intel path, or its path elsewhere, on whatever machine it runs: a fixed answer for
// each CPUID leaf the driver reads, every other leaf reading 0.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "host/firmware/host_processor.h"

namespace host {

enum class ProcessorModel : uint8_t {
  Host,  // this machine's CPUID: nothing is emulated
  Intel, // a GenuineIntel processor with 6 cores of 2 threads
  Amd,   // an AuthenticAMD processor with 8 cores of 2 threads
};

// One CPUID answer of an emulated processor.
struct EmulatedLeaf {
  uint32_t Leaf;
  std::optional<uint32_t> SubLeaf; // absent: the answer for every sub-leaf
  CpuidRegisters Registers;
  const char* Meaning; // what the registers say, for a help text
};

struct EmulatedProcessor {
  ProcessorModel Model;
  const char* Name;        // as a command line names it: "intel"
  const char* Description; // the processor it is modelled on
  std::span<const EmulatedLeaf> Leaves;
};

// Every model, Host first, in the enumeration's order; Host has no leaves.
std::span<const EmulatedProcessor> EmulatedProcessors();
const EmulatedProcessor& EmulatedProcessorOf(ProcessorModel Model);
std::optional<ProcessorModel> ProcessorModelNamed(std::string_view Name);

// Makes Processor answer CPUID as Model does: its leaves, and 0 for every other leaf and
// sub-leaf. Host changes nothing. Substituted registers (SetMsr) are kept.
void Emulate(HostProcessor& Processor, ProcessorModel Model);

} // namespace host
