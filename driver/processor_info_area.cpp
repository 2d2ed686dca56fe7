/*
 * Fills the area in one pass, clearing it first so that a field skipped later reads as 0. CPUID
 * leaf 0 is queried before the rest because its highest leaf number gates the topology counts and
 * its vendor registers gate the MSR read. Processor access goes through the Facts callbacks, so
 * the same code works with real instructions or with a substitute.
 */
#include "driver/processor_info_area.h"

#include "base/little_endian.h"
#include "base/memory.h"

namespace {

constexpr uint32_t VendorLeaf = 0x00;
constexpr uint32_t SignatureLeaf = 0x01;
constexpr uint32_t TopologyLeaf = 0x0B; // Intel SDM vol. 2A, CPUID: extended topology
constexpr uint32_t PlatformFlagsMsr = 0x194;
constexpr uint64_t FlagBits = 0xE0000; // bits 17, 18 and 19

// "GenuineIntel" as CPUID leaf 0 returns it in EBX, EDX and ECX.
constexpr uint32_t IntelEbx = 0x756E6547; // "Genu"
constexpr uint32_t IntelEdx = 0x49656E69; // "ineI"
constexpr uint32_t IntelEcx = 0x6C65746E; // "ntel"

uint32_t LogicalProcessorsAtLevel(const ProcessorFacts* Facts, uint32_t Level) {
  uint32_t Ebx = 0;
  Facts->ReadCpuid(Facts, TopologyLeaf, Level, nullptr, &Ebx, nullptr, nullptr);
  return Ebx & 0xFFFF;
}

} // namespace

void FillProcessorInfoArea(uint8_t* Area, const ProcessorFacts* Facts) {
  MemZero(Area, ProcessorInfoArea::Size);
  StoreLittleEndian<uint32_t>(Area + ProcessorInfoArea::Signature, ProcessorAreaSignature);

  uint32_t MaxBasicLeaf = 0;
  uint32_t VendorEbx = 0;
  uint32_t VendorEcx = 0;
  uint32_t VendorEdx = 0;
  Facts->ReadCpuid(Facts, VendorLeaf, 0, &MaxBasicLeaf, &VendorEbx, &VendorEcx, &VendorEdx);

  uint32_t Signature = 0;
  Facts->ReadCpuid(Facts, SignatureLeaf, 0, &Signature, nullptr, nullptr, nullptr);
  StoreLittleEndian<uint32_t>(Area + ProcessorInfoArea::ProcessorSignature, Signature);

  if (MaxBasicLeaf >= TopologyLeaf) {
    uint32_t Threads = LogicalProcessorsAtLevel(Facts, 0);
    uint32_t Logical = LogicalProcessorsAtLevel(Facts, 1);
    Area[ProcessorInfoArea::ThreadsPerCore] = static_cast<uint8_t>(Threads);
    // With 2 threads at level 0 and 16 logical processors at level 1 this stores 8.
    Area[ProcessorInfoArea::CoresPerPackage] =
        static_cast<uint8_t>(Threads == 0 ? 0 : Logical / Threads);
  }

  bool Intel = VendorEbx == IntelEbx && VendorEdx == IntelEdx && VendorEcx == IntelEcx;
  if (Intel) {
    uint64_t Flags = Facts->ReadMsr(Facts, PlatformFlagsMsr);
    // Comparing with the whole mask requires all three bits: 0x60000 gives 0, 0xE0000 gives 1.
    Area[ProcessorInfoArea::Msr194Flag] = (Flags & FlagBits) == FlagBits ? 1 : 0;
  }
}
