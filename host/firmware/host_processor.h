// The processor of the host firmware, which the driver reads on the host (through
// hostfacts/, which binds it to the driver's ProcessorFacts). By default CPUID runs on this
// machine and model-specific registers read from settings (0 unless set); a test substitutes any
// CPUID leaf or sub-leaf and any register value, and can ask how often each leaf and register
// was read.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace host {

struct CpuidRegisters {
  uint32_t Eax = 0;
  uint32_t Ebx = 0;
  uint32_t Ecx = 0;
  uint32_t Edx = 0;
};

class HostProcessor {
public:
  HostProcessor();
  ~HostProcessor();
  HostProcessor(const HostProcessor&) = delete;
  HostProcessor& operator=(const HostProcessor&) = delete;

  // The reads of the code under test: the values of Cpuid() and Msr(), each read counted. They
  // are called from the driver's code, and for an image's RDMSR from its fault handler, so they
  // never throw, and a caller reading every leaf or register costs bounded memory: reads are
  // counted by leaf or register for the first MaxCountedKeys of each, and past those in the
  // totals only (as are reads whose count could not be kept).
  static constexpr size_t MaxCountedKeys = 4096;
  CpuidRegisters ReadCpuid(uint32_t Leaf, uint32_t SubLeaf) noexcept;
  uint64_t ReadMsr(uint32_t Index) noexcept;

  // Substitutes the result of CPUID for Leaf and SubLeaf, or for every sub-leaf of Leaf. An
  // exact sub-leaf wins over the whole-leaf setting.
  void SetCpuid(uint32_t Leaf, uint32_t SubLeaf, CpuidRegisters Registers);
  void SetCpuidLeaf(uint32_t Leaf, CpuidRegisters Registers);
  // Leaf 0: the highest basic leaf in EAX and the 12-character vendor ("GenuineIntel") in
  // EBX, EDX, ECX.
  void SetVendor(std::string_view Vendor, uint32_t MaxBasicLeaf);
  // Whether leaves that were not substituted run CPUID on this machine (the default) or read as
  // all zero.
  void UseMachineCpuid(bool Use) { UsesMachineCpuid = Use; }

  // Substitutes the value of register Index. Registers that were not set read 0, or from the
  // msr device after UseMachineMsrs.
  void SetMsr(uint32_t Index, uint64_t Value) { MsrValues[Index] = Value; }
  // Reads registers that were not substituted from /dev/cpu/0/msr, where that is readable
  // (root and the msr module); returns false, and changes nothing, when it is not.
  bool UseMachineMsrs();

  // The values CPUID gives for Leaf and SubLeaf here, without counting a read.
  CpuidRegisters Cpuid(uint32_t Leaf, uint32_t SubLeaf) const;
  uint64_t Msr(uint32_t Index) const;

  // Reads made through ReadCpuid() and ReadMsr().
  uint64_t CpuidCalls(uint32_t Leaf) const;
  uint64_t CpuidCalls(uint32_t Leaf, uint32_t SubLeaf) const;
  uint64_t MsrReads(uint32_t Index) const;
  uint64_t TotalCpuidCalls() const;
  uint64_t TotalMsrReads() const;
  void ResetCounts();

private:
  bool UsesMachineCpuid = true;
  int MsrDevice = -1;
  std::map<std::pair<uint32_t, uint32_t>, CpuidRegisters> ExactLeaves;
  std::map<uint32_t, CpuidRegisters> WholeLeaves;
  std::map<uint32_t, uint64_t> MsrValues;
  std::map<std::pair<uint32_t, uint32_t>, uint64_t> CpuidCounts;
  std::map<uint32_t, uint64_t> MsrCounts;
  uint64_t CpuidUncounted = 0; // reads in the totals only
  uint64_t MsrUncounted = 0;
};

// CPUID on this machine.
CpuidRegisters MachineCpuid(uint32_t Leaf, uint32_t SubLeaf);

} // namespace host
