// The host processor behind RunningProcessorFacts(): this machine's CPUID by default, any value
// substituted, every read counted.
#include <gtest/gtest.h>

#include "host/firmware/host_processor.h"
#include "hostfacts/host_processor_facts.h"
#include "testing/firmware_test.h"

namespace {

// The tests read CPUID and model-specific registers the way the driver does, through the function
// pointers of ProcessorFacts, and compare the answers with settings made on a host::HostProcessor.
// Under the fixture, RunningProcessorFacts() leads to the processor of the firmware the fixture
// holds, so a value set there is what a read returns, and the read shows up in that processor's
// tallies. Other tests bind facts to a processor of their own or create firmwares in turn. Values
// that were not set come from this machine's CPUID unless that is switched off.
class HostProcessor : public FirmwareTest {
protected:
  host::CpuidRegisters Read(uint32_t Leaf, uint32_t SubLeaf) {
    const ProcessorFacts* Facts = RunningProcessorFacts();
    host::CpuidRegisters R;
    // ReadCpuid returns the leaf it was asked for, which is checked on every read made through
    // this helper.
    EXPECT_EQ(Facts->ReadCpuid(Facts, Leaf, SubLeaf, &R.Eax, &R.Ebx, &R.Ecx, &R.Edx), Leaf);
    return R;
  }
  uint64_t Msr(uint32_t Index) {
    const ProcessorFacts* Facts = RunningProcessorFacts();
    return Facts->ReadMsr(Facts, Index);
  }
};

// Comparisons are written as EXPECT_TRUE(a == b) because this operator is in the unnamed
// namespace, while the type is in host. The templates behind EXPECT_EQ look for operators in the
// type's own namespace and would not find it.
bool operator==(const host::CpuidRegisters& L, const host::CpuidRegisters& R) {
  return L.Eax == R.Eax && L.Ebx == R.Ebx && L.Ecx == R.Ecx && L.Edx == R.Edx;
}

TEST_F(HostProcessor, IsTheCurrentFirmwaresProcessor) {
  Firmware.Processor().SetMsr(0x194, 0x5A5A);
  Firmware.Processor().SetCpuid(7, 0, {1, 2, 3, 4});
  EXPECT_EQ(Msr(0x194), 0x5A5Au);
  EXPECT_TRUE(Read(7, 0) == (host::CpuidRegisters{1, 2, 3, 4}));
  EXPECT_EQ(Firmware.Processor().MsrReads(0x194), 1u) << "counted by the firmware's processor";
  EXPECT_EQ(Firmware.Processor().CpuidCalls(7, 0), 1u);
}

// Facts over a processor of their own, apart from any firmware: what the driver's unit tests
// hand to FillProcessorInfoArea.
TEST(HostProcessorAlone, FactsOverAGivenProcessor) {
  host::HostProcessor Processor;
  Processor.SetMsr(0x194, 9);
  Processor.SetCpuid(1, 0, {0x906EA, 0, 0, 0});
  // Facts points into Bound, and each call passes that pointer back as its first argument, so both
  // Bound and Processor have to outlive the reads.
  host::HostProcessorFacts Bound = host::FactsOf(Processor);
  const ProcessorFacts* Facts = &Bound.Facts;
  uint32_t Eax = 0;
  EXPECT_EQ(Facts->ReadCpuid(Facts, 1, 0, &Eax, nullptr, nullptr, nullptr), 1u);
  EXPECT_EQ(Eax, 0x906EAu);
  EXPECT_EQ(Facts->ReadMsr(Facts, 0x194), 9u);
  EXPECT_EQ(Processor.CpuidCalls(1, 0), 1u);
  EXPECT_EQ(Processor.MsrReads(0x194), 1u);
}

TEST_F(HostProcessor, DefaultsToThisMachine) {
  EXPECT_TRUE(Read(0, 0) == host::MachineCpuid(0, 0));
  // EAX alone is compared, since EBX of leaf 1 carries the APIC ID and the two reads may run on
  // different processors.
  EXPECT_TRUE(Read(1, 0).Eax == host::MachineCpuid(1, 0).Eax);
  EXPECT_EQ(Msr(0x194), 0u) << "register 0x194 reads 0 unless set";
}

TEST_F(HostProcessor, SubstitutedValues) {
  host::HostProcessor& Cpu = Firmware.Processor();
  Cpu.SetVendor("GenuineIntel", 0x0A);
  // The setting for the whole leaf answers any sub-leaf without one of its own. Sub-leaf 1, set
  // next, returns its exact value, while sub-leaf 0 still gives 1, 1, 1, 1.
  Cpu.SetCpuidLeaf(0x0B, {1, 1, 1, 1});
  Cpu.SetCpuid(0x0B, 1, {0, 12, 0x201, 0});
  Cpu.SetMsr(0x194, 0xE0000);
  const struct Case {
    const char* Name;
    uint32_t Leaf;
    uint32_t SubLeaf;
    host::CpuidRegisters Expected;
  } Cases[] = {
      // "Genu" in EBX, "ineI" in EDX, "ntel" in ECX.
      {"vendor and highest leaf", 0, 0, {0x0A, 0x756E6547, 0x6C65746E, 0x49656E69}},
      {"the vendor holds for every sub-leaf", 0, 5, {0x0A, 0x756E6547, 0x6C65746E, 0x49656E69}},
      {"an exact sub-leaf", 0x0B, 1, {0, 12, 0x201, 0}},
      {"the whole-leaf setting elsewhere", 0x0B, 0, {1, 1, 1, 1}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_TRUE(Read(C.Leaf, C.SubLeaf) == C.Expected);
  }
  EXPECT_EQ(Msr(0x194), 0xE0000u);
  // Ends the fallback to the machine. Leaf 1 was not set in this test, so it now reads as four
  // zeros.
  Cpu.UseMachineCpuid(false);
  EXPECT_TRUE(Read(1, 0) == host::CpuidRegisters{}) << "unsubstituted leaves read 0";
}

TEST_F(HostProcessor, SkipsAbsentOutputs) {
  Firmware.Processor().SetCpuid(1, 0, {0x906EA, 2, 3, 4});
  const ProcessorFacts* Facts = RunningProcessorFacts();
  uint32_t Eax = 0;
  EXPECT_EQ(Facts->ReadCpuid(Facts, 1, 0, &Eax, nullptr, nullptr, nullptr), 1u);
  EXPECT_EQ(Eax, 0x906EAu);
  uint32_t Ebx = 0;
  // Leaves out EAX this time, so that a value lands in the right output even when the one before
  // it is null.
  EXPECT_EQ(Facts->ReadCpuid(Facts, 1, 0, nullptr, &Ebx, nullptr, nullptr), 1u);
  EXPECT_EQ(Ebx, 2u);
}

TEST_F(HostProcessor, CountsReadsPerLeafAndRegister) {
  host::HostProcessor& Cpu = Firmware.Processor();
  Read(1, 0);
  Read(0x0B, 0);
  Read(0x0B, 1);
  Read(0x0B, 1);
  Msr(0x194);
  EXPECT_EQ(Cpu.CpuidCalls(1), 1u);
  // Without a sub-leaf the tally covers the whole leaf: one read of sub-leaf 0 and two of sub-leaf
  // 1 make 3. Together with the read of leaf 1 the total is 4.
  EXPECT_EQ(Cpu.CpuidCalls(0x0B), 3u);
  EXPECT_EQ(Cpu.CpuidCalls(0x0B, 1), 2u);
  EXPECT_EQ(Cpu.CpuidCalls(0), 0u);
  EXPECT_EQ(Cpu.TotalCpuidCalls(), 4u);
  EXPECT_EQ(Cpu.MsrReads(0x194), 1u);
  EXPECT_EQ(Cpu.MsrReads(0x10), 0u);
  EXPECT_EQ(Cpu.TotalMsrReads(), 1u);
  // These calls go to the processor object and bypass the facts, so a test can look at a value
  // without disturbing the counts it checks.
  Cpu.Cpuid(1, 0);
  Cpu.Msr(0x194);
  EXPECT_EQ(Cpu.TotalCpuidCalls(), 4u) << "direct queries are not counted";
  Cpu.ResetCounts();
  EXPECT_EQ(Cpu.TotalCpuidCalls(), 0u);
  EXPECT_EQ(Cpu.TotalMsrReads(), 0u);
}

// A caller that reads every register (a damaged loop) costs bounded memory: past the first
// MaxCountedKeys registers or leaves, reads are counted in the totals only.
TEST_F(HostProcessor, CountsEveryReadInBoundedMemory) {
  host::HostProcessor& Cpu = Firmware.Processor();
  constexpr uint32_t Keys = host::HostProcessor::MaxCountedKeys + 100;
  for (uint32_t Key = 0; Key < Keys; ++Key) {
    Msr(Key);
    Read(0x0B, Key);
  }
  Msr(0);
  EXPECT_EQ(Cpu.TotalMsrReads(), Keys + 1u);
  EXPECT_EQ(Cpu.MsrReads(0), 2u) << "a register counted before the bound still is";
  EXPECT_EQ(Cpu.MsrReads(Keys - 1), 0u) << "past the bound";
  EXPECT_EQ(Cpu.TotalCpuidCalls(), Keys);
  EXPECT_EQ(Cpu.CpuidCalls(0x0B), host::HostProcessor::MaxCountedKeys);
  Cpu.ResetCounts();
  EXPECT_EQ(Cpu.TotalMsrReads(), 0u);
  EXPECT_EQ(Cpu.TotalCpuidCalls(), 0u);
}

TEST_F(HostProcessor, SettingsWinOverTheMsrDevice) {
  host::HostProcessor& Cpu = Firmware.Processor();
  Cpu.SetMsr(0x194, 0x60000);
  // The result is ignored on purpose: the value set above must win whether or not the device could
  // be opened, so the test holds on any machine.
  Cpu.UseMachineMsrs(); // true only where /dev/cpu/0/msr is readable
  EXPECT_EQ(Msr(0x194), 0x60000u);
}

TEST(HostProcessorAlone, EachFirmwareHasItsOwn) {
  {
    // The scope destroys the first firmware before the second is made. The register then reads 0
    // again, which shows that the setting lived in the first firmware's processor and not in
    // shared state.
    host::Firmware First;
    First.Processor().SetMsr(0x194, 1);
    EXPECT_EQ(RunningProcessorFacts()->ReadMsr(RunningProcessorFacts(), 0x194), 1u);
  }
  host::Firmware Second;
  EXPECT_EQ(RunningProcessorFacts()->ReadMsr(RunningProcessorFacts(), 0x194), 0u);
}

} // namespace
