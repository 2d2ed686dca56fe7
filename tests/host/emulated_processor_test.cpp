// The processors the substitute emulates: the CPUID answers --cpu promises in its help, and what
// the driver fills into its area from them.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "driver/processor_info_area.h"
#include "host/firmware/emulated_processor.h"
#include "host/firmware/host_processor.h"
#include "hostfacts/host_processor_facts.h"

namespace {

using host::CpuidRegisters;
using host::ProcessorModel;

bool Same(const CpuidRegisters& L, const CpuidRegisters& R) {
  return L.Eax == R.Eax && L.Ebx == R.Ebx && L.Ecx == R.Ecx && L.Edx == R.Edx;
}

CpuidRegisters ReadThroughFacts(host::HostProcessor& Processor, uint32_t Leaf, uint32_t SubLeaf) {
  host::HostProcessorFacts Bound = host::FactsOf(Processor);
  CpuidRegisters R;
  Bound.Facts.ReadCpuid(&Bound.Facts, Leaf, SubLeaf, &R.Eax, &R.Ebx, &R.Ecx, &R.Edx);
  return R;
}

TEST(EmulatedProcessor, AnswersItsLeaves) {
  const struct Case {
    const char* Name;
    ProcessorModel Model;
    uint32_t Leaf;
    uint32_t SubLeaf;
    CpuidRegisters Expected;
  } Cases[] = {
      {"intel vendor", ProcessorModel::Intel, 0, 0, {0x16, 0x756E6547, 0x6C65746E, 0x49656E69}},
      {"intel vendor, any sub-leaf",
       ProcessorModel::Intel,
       0,
       3,
       {0x16, 0x756E6547, 0x6C65746E, 0x49656E69}},
      {"intel signature",
       ProcessorModel::Intel,
       1,
       0,
       {0x000906EA, 0x00100800, 0x7FFAFBFF, 0xBFEBFBFF}},
      {"intel SMT level", ProcessorModel::Intel, 0xB, 0, {1, 2, 0x100, 0}},
      {"intel core level", ProcessorModel::Intel, 0xB, 1, {4, 12, 0x201, 0}},
      {"intel end of levels", ProcessorModel::Intel, 0xB, 2, {0, 0, 2, 0}},
      // A leaf the emulation does not list must not leak this machine's value.
      {"intel unlisted leaf", ProcessorModel::Intel, 7, 0, {}},
      {"intel unlisted topology sub-leaf", ProcessorModel::Intel, 0xB, 3, {}},
      {"amd vendor", ProcessorModel::Amd, 0, 0, {0x10, 0x68747541, 0x444D4163, 0x69746E65}},
      {"amd signature",
       ProcessorModel::Amd,
       1,
       0,
       {0x00870F10, 0x00100800, 0x7ED8320B, 0x178BFBFF}},
      {"amd SMT level", ProcessorModel::Amd, 0xB, 0, {1, 2, 0x100, 0}},
      {"amd core level", ProcessorModel::Amd, 0xB, 1, {4, 16, 0x201, 0}},
      {"amd end of levels", ProcessorModel::Amd, 0xB, 2, {0, 0, 2, 0}},
      {"amd unlisted leaf", ProcessorModel::Amd, 0x80000000, 0, {}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    host::HostProcessor Processor;
    host::Emulate(Processor, C.Model);
    EXPECT_TRUE(Same(ReadThroughFacts(Processor, C.Leaf, C.SubLeaf), C.Expected));
  }
}

// Leaf 0 as SetVendor spells it: the vendor text is not mistyped in the table.
TEST(EmulatedProcessor, VendorsSpellTheirNames) {
  const struct Case {
    ProcessorModel Model;
    const char* Vendor;
  } Cases[] = {{ProcessorModel::Intel, "GenuineIntel"}, {ProcessorModel::Amd, "AuthenticAMD"}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Vendor);
    host::HostProcessor Emulated;
    host::Emulate(Emulated, C.Model);
    host::HostProcessor Spelled;
    Spelled.SetVendor(C.Vendor, Emulated.Cpuid(0, 0).Eax);
    EXPECT_TRUE(Same(Emulated.Cpuid(0, 0), Spelled.Cpuid(0, 0)));
  }
}

TEST(EmulatedProcessor, HostChangesNothing) {
  host::HostProcessor Processor;
  host::Emulate(Processor, ProcessorModel::Host);
  EXPECT_TRUE(Same(Processor.Cpuid(0, 0), host::MachineCpuid(0, 0)));
  // Leaf 1's EBX holds the APIC ID of whichever processor ran it: only its EAX is fixed.
  EXPECT_EQ(Processor.Cpuid(1, 0).Eax, host::MachineCpuid(1, 0).Eax);
}

TEST(EmulatedProcessor, NamesAndRows) {
  for (const host::EmulatedProcessor& Row : host::EmulatedProcessors()) {
    SCOPED_TRACE(Row.Name);
    EXPECT_EQ(host::ProcessorModelNamed(Row.Name), Row.Model);
    EXPECT_EQ(&host::EmulatedProcessorOf(Row.Model), &Row);
    EXPECT_EQ(Row.Leaves.empty(), Row.Model == ProcessorModel::Host);
  }
  EXPECT_FALSE(host::ProcessorModelNamed("Intel")) << "names are lower case, as --cpu takes them";
  EXPECT_FALSE(host::ProcessorModelNamed(""));
}

// What the driver makes of each emulated processor: the area's first 12 bytes, and whether it
// read MSR 0x194 (set to all three flag bits, so the flag shows the read).
TEST(EmulatedProcessor, FillsTheArea) {
  constexpr uint8_t G = 0x47;
  constexpr uint8_t T = 0x54;
  const struct Case {
    const char* Name;
    ProcessorModel Model;
    std::array<uint8_t, 12> Expected;
    bool ReadsMsr;
  } Cases[] = {
      {"intel",
       ProcessorModel::Intel,
       {G, G, G, T, 0xEA, 0x06, 0x09, 0x00, 0x02, 0x06, 0x00, 0x01},
       true},
      // Not GenuineIntel: the register is absent as far as the driver knows, the flag stays 0.
      {"amd",
       ProcessorModel::Amd,
       {G, G, G, T, 0x10, 0x0F, 0x87, 0x00, 0x02, 0x08, 0x00, 0x00},
       false},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    host::HostProcessor Processor;
    host::Emulate(Processor, C.Model);
    Processor.SetMsr(0x194, 0xE0000);
    host::HostProcessorFacts Bound = host::FactsOf(Processor);
    std::array<uint8_t, ProcessorInfoArea::Size> Area{};
    FillProcessorInfoArea(Area.data(), &Bound.Facts);
    for (size_t Index = 0; Index < Area.size(); ++Index) {
      EXPECT_EQ(Area[Index], Index < C.Expected.size() ? C.Expected[Index] : 0) << Index;
    }
    EXPECT_EQ(Processor.MsrReads(0x194), C.ReadsMsr ? 1u : 0u);
    EXPECT_EQ(Processor.CpuidCalls(0xB), 2u) << "both topology levels";
  }
}

} // namespace
