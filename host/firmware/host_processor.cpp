// The host processor: substituted values first, then this machine's CPUID and, when enabled,
// its model-specific registers through the msr driver.
#include "host/firmware/host_processor.h"

#include <cpuid.h>
#include <fcntl.h>
#include <unistd.h>

namespace host {

// The sub-leaf goes in ECX, which leaves such as 4 and 7 use to select their answer, so a plain
// one-argument CPUID would leave it to chance.
CpuidRegisters MachineCpuid(uint32_t Leaf, uint32_t SubLeaf) {
  CpuidRegisters Registers;
  __cpuid_count(Leaf, SubLeaf, Registers.Eax, Registers.Ebx, Registers.Ecx, Registers.Edx);
  return Registers;
}

HostProcessor::HostProcessor() = default;

HostProcessor::~HostProcessor() {
  if (MsrDevice >= 0) {
    close(MsrDevice);
  }
}

void HostProcessor::SetCpuid(uint32_t Leaf, uint32_t SubLeaf, CpuidRegisters Registers) {
  ExactLeaves[{Leaf, SubLeaf}] = Registers;
}

void HostProcessor::SetCpuidLeaf(uint32_t Leaf, CpuidRegisters Registers) {
  WholeLeaves[Leaf] = Registers;
}

void HostProcessor::SetVendor(std::string_view Vendor, uint32_t MaxBasicLeaf) {
  // Zero filled, so a vendor shorter than 12 characters is padded with zero bytes; the loop cuts a
  // longer one.
  char Text[12] = {};
  for (size_t Index = 0; Index < sizeof Text && Index < Vendor.size(); ++Index) {
    Text[Index] = Vendor[Index];
  }
  // Packs four characters with the first in the lowest byte: "Genu" becomes 0x756E6547. The
  // uint8_t casts keep a character of 0x80 or above from sign-extending over the other bytes.
  auto Word = [&Text](int First) {
    return uint32_t(uint8_t(Text[First])) | uint32_t(uint8_t(Text[First + 1])) << 8 |
           uint32_t(uint8_t(Text[First + 2])) << 16 | uint32_t(uint8_t(Text[First + 3])) << 24;
  };
  // CPUID leaf 0 spells the vendor in EBX, EDX, ECX order.
  SetCpuidLeaf(0, CpuidRegisters{MaxBasicLeaf, Word(0), Word(8), Word(4)});
}

bool HostProcessor::UseMachineMsrs() {
  // A second call keeps the descriptor already open, which the destructor closes once.
  if (MsrDevice >= 0) {
    return true;
  }
  int Device = open("/dev/cpu/0/msr", O_RDONLY | O_CLOEXEC);
  if (Device < 0) {
    return false;
  }
  MsrDevice = Device;
  return true;
}

CpuidRegisters HostProcessor::Cpuid(uint32_t Leaf, uint32_t SubLeaf) const {
  if (auto Exact = ExactLeaves.find({Leaf, SubLeaf}); Exact != ExactLeaves.end()) {
    return Exact->second;
  }
  if (auto Whole = WholeLeaves.find(Leaf); Whole != WholeLeaves.end()) {
    return Whole->second;
  }
  return UsesMachineCpuid ? MachineCpuid(Leaf, SubLeaf) : CpuidRegisters{};
}

uint64_t HostProcessor::Msr(uint32_t Index) const {
  if (auto Set = MsrValues.find(Index); Set != MsrValues.end()) {
    return Set->second;
  }
  uint64_t Value = 0;
  // The msr driver takes the register number as the file offset and returns its eight bytes. A
  // read that fails, as for a register this CPU lacks, falls through to 0.
  if (MsrDevice >= 0 && pread(MsrDevice, &Value, sizeof Value, Index) == sizeof Value) {
    return Value;
  }
  return 0;
}

namespace {

// Counts a read of Key in Counts, or in Uncounted when Counts is full or cannot grow.
template <typename Key>
void CountRead(std::map<Key, uint64_t>& Counts, const Key& Read, uint64_t& Uncounted) noexcept {
  if (auto Found = Counts.find(Read); Found != Counts.end()) {
    ++Found->second;
    return;
  }
  if (Counts.size() < HostProcessor::MaxCountedKeys) {
    try {
      Counts.emplace(Read, 1);
      return;
    } catch (...) {
    }
  }
  ++Uncounted;
}

} // namespace

CpuidRegisters HostProcessor::ReadCpuid(uint32_t Leaf, uint32_t SubLeaf) noexcept {
  CountRead(CpuidCounts, std::pair(Leaf, SubLeaf), CpuidUncounted);
  return Cpuid(Leaf, SubLeaf);
}

uint64_t HostProcessor::ReadMsr(uint32_t Index) noexcept {
  CountRead(MsrCounts, Index, MsrUncounted);
  return Msr(Index);
}

uint64_t HostProcessor::CpuidCalls(uint32_t Leaf) const {
  uint64_t Calls = 0;
  // Adds up the sub-leaves: two reads of {4, 0} and one of {4, 1} give 3 for leaf 4.
  for (const auto& [Key, Count] : CpuidCounts) {
    Calls += Key.first == Leaf ? Count : 0;
  }
  return Calls;
}

uint64_t HostProcessor::CpuidCalls(uint32_t Leaf, uint32_t SubLeaf) const {
  // A lookup with find, as operator[] would insert a zero entry and cannot be used in a const
  // method.
  auto Found = CpuidCounts.find({Leaf, SubLeaf});
  return Found == CpuidCounts.end() ? 0 : Found->second;
}

uint64_t HostProcessor::MsrReads(uint32_t Index) const {
  auto Found = MsrCounts.find(Index);
  return Found == MsrCounts.end() ? 0 : Found->second;
}

uint64_t HostProcessor::TotalCpuidCalls() const {
  uint64_t Calls = CpuidUncounted;
  for (const auto& Entry : CpuidCounts) {
    Calls += Entry.second;
  }
  return Calls;
}

uint64_t HostProcessor::TotalMsrReads() const {
  uint64_t Reads = MsrUncounted;
  for (const auto& Entry : MsrCounts) {
    Reads += Entry.second;
  }
  return Reads;
}

void HostProcessor::ResetCounts() {
  CpuidCounts.clear();
  MsrCounts.clear();
  CpuidUncounted = 0;
  MsrUncounted = 0;
}

} // namespace host
