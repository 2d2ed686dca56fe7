// RunningProcessorFacts() on the host: the processor of whichever host::Firmware is current when
// a read is made, so that each firmware (and each test) has its own.
#include <cstdio>
#include <cstdlib>

#include "host/firmware/firmware.h"
#include "hostfacts/host_processor_facts.h"

namespace host {
namespace {

HostProcessor& CurrentProcessor() {
  Firmware* Current = Firmware::Current();
  if (Current == nullptr) {
    std::fprintf(stderr, "host firmware: processor facts asked for with no firmware alive\n");
    std::abort();
  }
  return Current->Processor();
}

// The bound processor, or the current firmware's for the running facts (no processor bound).
HostProcessor& ProcessorOf(const ProcessorFacts* This) {
  HostProcessor* Bound = reinterpret_cast<const HostProcessorFacts*>(This)->Processor;
  return Bound != nullptr ? *Bound : CurrentProcessor();
}

uint32_t ReadCpuid(const ProcessorFacts* This, uint32_t Leaf, uint32_t SubLeaf, uint32_t* Eax,
                   uint32_t* Ebx, uint32_t* Ecx, uint32_t* Edx) {
  CpuidRegisters Registers = ProcessorOf(This).ReadCpuid(Leaf, SubLeaf);
  if (Eax != nullptr) {
    *Eax = Registers.Eax;
  }
  if (Ebx != nullptr) {
    *Ebx = Registers.Ebx;
  }
  if (Ecx != nullptr) {
    *Ecx = Registers.Ecx;
  }
  if (Edx != nullptr) {
    *Edx = Registers.Edx;
  }
  return Leaf;
}

uint64_t ReadMsr(const ProcessorFacts* This, uint32_t Index) {
  return ProcessorOf(This).ReadMsr(Index);
}

constinit const HostProcessorFacts RunningFacts = {{&ReadCpuid, &ReadMsr}, nullptr};

} // namespace

HostProcessorFacts FactsOf(HostProcessor& Processor) {
  return HostProcessorFacts{{&ReadCpuid, &ReadMsr}, &Processor};
}

} // namespace host

const ProcessorFacts* RunningProcessorFacts() {
  host::CurrentProcessor();
  return &host::RunningFacts.Facts;
}
