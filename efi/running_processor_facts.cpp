// The image's processor: the CPUID and RDMSR instructions on the processor that runs the driver.
#include "driver/processor_facts.h"

namespace {

uint32_t ReadCpuidInstruction(const ProcessorFacts* /*This*/, uint32_t Leaf, uint32_t SubLeaf,
                              uint32_t* Eax, uint32_t* Ebx, uint32_t* Ecx, uint32_t* Edx) {
  uint32_t A;
  uint32_t B;
  uint32_t C;
  uint32_t D;
  __asm__ volatile("cpuid" : "=a"(A), "=b"(B), "=c"(C), "=d"(D) : "a"(Leaf), "c"(SubLeaf));
  if (Eax != nullptr) {
    *Eax = A;
  }
  if (Ebx != nullptr) {
    *Ebx = B;
  }
  if (Ecx != nullptr) {
    *Ecx = C;
  }
  if (Edx != nullptr) {
    *Edx = D;
  }
  return Leaf;
}

// RDMSR (0F 32): ECX selects the register, EDX:EAX receive it.
uint64_t ReadMsrInstruction(const ProcessorFacts* /*This*/, uint32_t Index) {
  uint32_t Low;
  uint32_t High;
  __asm__ volatile("rdmsr" : "=a"(Low), "=d"(High) : "c"(Index));
  return (static_cast<uint64_t>(High) << 32) | Low;
}

// Constant data with two relocated pointers: nothing runs before the entry point.
constexpr ProcessorFacts InstructionFacts = {&ReadCpuidInstruction, &ReadMsrInstruction};

} // namespace

const ProcessorFacts* RunningProcessorFacts() {
  return &InstructionFacts;
}
