// The source of processor values for the processor information area: CPUID and RDMSR on the
// target, any source of values elsewhere.
#pragma once

#include <stdint.h>

struct ProcessorFacts {
  // Runs CPUID with EAX = Leaf and ECX = SubLeaf and stores the four result registers through
  // the output pointers that are present. Returns Leaf.
  uint32_t (*ReadCpuid)(const ProcessorFacts* This, uint32_t Leaf, uint32_t SubLeaf, uint32_t* Eax,
                        uint32_t* Ebx, uint32_t* Ecx, uint32_t* Edx);
  // The 64-bit value of model-specific register Index (EDX high, EAX low).
  uint64_t (*ReadMsr)(const ProcessorFacts* This, uint32_t Index);
};

// The facts of the processor that runs the driver. The image provides the instructions
// themselves (efi/); on the host the firmware substitute provides its processor (host/).
const ProcessorFacts* RunningProcessorFacts();
