// The fill of the processor information area from substituted CPUID leaves and MSR values.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "driver/processor_info_area.h"
#include "host/firmware/host_processor.h"
#include "hostfacts/host_processor_facts.h"

namespace {

constexpr uint32_t NoLeafB = 0x0A; // a highest basic leaf below the topology leaf

struct Case {
  const char* Name;
  const char* Vendor;
  uint32_t MaxBasicLeaf;
  uint32_t Leaf1Eax;
  uint32_t Level0Ebx;
  uint32_t Level1Ebx;
  uint64_t Msr194;
  // Bytes 0 to 11; the rest must be 0.
  std::array<uint8_t, 12> Expected;
  bool ReadsLeafB;
  bool ReadsMsr;
};

constexpr uint8_t G = 0x47;
constexpr uint8_t T = 0x54;

const Case Cases[] = {
    {"documented example",
     "GenuineIntel",
     0x16,
     0x000906EA,
     2,
     12,
     0xE0000,
     {G, G, G, T, 0xEA, 0x06, 0x09, 0x00, 0x02, 0x06, 0x00, 0x01},
     true,
     true},
    {"bits 17 and 18 only",
     "GenuineIntel",
     0x16,
     0x000906EA,
     2,
     12,
     0x60000,
     {G, G, G, T, 0xEA, 0x06, 0x09, 0x00, 0x02, 0x06, 0x00, 0x00},
     true,
     true},
    {"bit 19 only",
     "GenuineIntel",
     0x16,
     0x000906EA,
     2,
     12,
     0x80000,
     {G, G, G, T, 0xEA, 0x06, 0x09, 0x00, 0x02, 0x06, 0x00, 0x00},
     true,
     true},
    {"all ones",
     "GenuineIntel",
     0x16,
     0x000906EA,
     2,
     12,
     ~uint64_t(0),
     {G, G, G, T, 0xEA, 0x06, 0x09, 0x00, 0x02, 0x06, 0x00, 0x01},
     true,
     true},
    {"EBX bits above 15 ignored",
     "GenuineIntel",
     0x16,
     0x000906EA,
     0x00010002,
     0xFFFF000C,
     0,
     {G, G, G, T, 0xEA, 0x06, 0x09, 0x00, 0x02, 0x06, 0x00, 0x00},
     true,
     true},
    {"quotient keeps its low 8 bits",
     "GenuineIntel",
     0x16,
     0x000906EA,
     1,
     512,
     0,
     {G, G, G, T, 0xEA, 0x06, 0x09, 0x00, 0x01, 0x00, 0x00, 0x00},
     true,
     true},
    {"remainder dropped",
     "GenuineIntel",
     0x16,
     0x000906EA,
     2,
     7,
     0,
     {G, G, G, T, 0xEA, 0x06, 0x09, 0x00, 0x02, 0x03, 0x00, 0x00},
     true,
     true},
    // Level 0 reports no logical processor: no division, CoresPerPackage 0.
    {"zero threads per core",
     "GenuineIntel",
     0x16,
     0x000906EA,
     0,
     12,
     0xE0000,
     {G, G, G, T, 0xEA, 0x06, 0x09, 0x00, 0x00, 0x00, 0x00, 0x01},
     true,
     true},
    // The processor has no leaf 0xB: it is not asked for, both counts are 0.
    {"no topology leaf",
     "GenuineIntel",
     NoLeafB,
     0x000006F6,
     2,
     12,
     0xE0000,
     {G, G, G, T, 0xF6, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01},
     false,
     true},
    // Not an Intel processor: MSR 0x194 may not exist and is not read.
    {"other vendor",
     "AuthenticAMD",
     0x10,
     0x00A20F12,
     2,
     16,
     0xE0000,
     {G, G, G, T, 0x12, 0x0F, 0xA2, 0x00, 0x02, 0x08, 0x00, 0x00},
     true,
     false},
    // A vendor text that differs from "GenuineIntel" in its last register only.
    {"almost Intel",
     "GenuineIntex",
     0x16,
     0x000906EA,
     2,
     12,
     0xE0000,
     {G, G, G, T, 0xEA, 0x06, 0x09, 0x00, 0x02, 0x06, 0x00, 0x00},
     true,
     false},
    // EBX and ECX are Intel's, EDX ("XneI") is not.
    {"EBX Genu, other EDX",
     "GenuXneIntel",
     0x16,
     0x000906EA,
     2,
     12,
     0xE0000,
     {G, G, G, T, 0xEA, 0x06, 0x09, 0x00, 0x02, 0x06, 0x00, 0x00},
     true,
     false},
    // The right words in the wrong registers: EDX "ntel", ECX "ineI".
    {"EBX Genu, EDX and ECX swapped",
     "GenuntelineI",
     0x16,
     0x000906EA,
     2,
     12,
     0xE0000,
     {G, G, G, T, 0xEA, 0x06, 0x09, 0x00, 0x02, 0x06, 0x00, 0x00},
     true,
     false},
    // EDX and ECX are 0.
    {"EBX Genu alone",
     "Genu",
     0x16,
     0x000906EA,
     2,
     12,
     0xE0000,
     {G, G, G, T, 0xEA, 0x06, 0x09, 0x00, 0x02, 0x06, 0x00, 0x00},
     true,
     false},
};

TEST(ProcessorInfoAreaTest, FillsTheDocumentedLayout) {
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    host::HostProcessor Processor;
    Processor.UseMachineCpuid(false);
    Processor.SetVendor(C.Vendor, C.MaxBasicLeaf);
    Processor.SetCpuidLeaf(1, {C.Leaf1Eax, 0x11111111, 0x22222222, 0x33333333});
    Processor.SetCpuid(0x0B, 0, {0x44, C.Level0Ebx, 0x55, 0x66});
    Processor.SetCpuid(0x0B, 1, {0x77, C.Level1Ebx, 0x88, 0x99});
    Processor.SetMsr(0x194, C.Msr194);

    std::vector<uint8_t> Area(ProcessorInfoArea::Size + 8, 0xCC);
    host::HostProcessorFacts Facts = host::FactsOf(Processor);
    FillProcessorInfoArea(Area.data(), &Facts.Facts);

    for (size_t Offset = 0; Offset < ProcessorInfoArea::Size; ++Offset) {
      uint8_t Expected = Offset < C.Expected.size() ? C.Expected[Offset] : 0;
      EXPECT_EQ(Area[Offset], Expected) << "offset " << Offset;
    }
    for (size_t Offset = ProcessorInfoArea::Size; Offset < Area.size(); ++Offset) {
      EXPECT_EQ(Area[Offset], 0xCC) << "written past the area at " << Offset;
    }
    EXPECT_EQ(Processor.CpuidCalls(0), 1u);
    EXPECT_EQ(Processor.CpuidCalls(1, 0), 1u);
    EXPECT_EQ(Processor.CpuidCalls(0x0B), C.ReadsLeafB ? 2u : 0u);
    EXPECT_EQ(Processor.MsrReads(0x194), C.ReadsMsr ? 1u : 0u);
    EXPECT_EQ(Processor.TotalMsrReads(), Processor.MsrReads(0x194));
  }
}

} // namespace
