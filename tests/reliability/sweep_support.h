// Allocation-failure sweeps: run an entry point once on a fresh host firmware to count the calls
// of an allocating operation it makes, then once more for each of those calls, failing that one
// with EFI_OUT_OF_RESOURCES. Every run must end without a crash, without a pool block left behind
// (other than the kinds the entry point keeps by contract) and without pool misuse, and with the
// result that the entry point's contract gives for an exhausted pool.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/uefi/efi_types.h"
#include "host/firmware/firmware.h"

namespace sweep {

// What one run of an entry point gave: whether it made its result (a node, a text, a path, an
// installed table) and the status it returned, when it returns one.
struct Outcome {
  bool Made = false;
  EFI_STATUS Status = EFI_SUCCESS;
  uint64_t Detail = 0; // what else the entry point's row looks at (a fault kind, say)
  uint64_t Offset = 0; // where the entry point places its fault, when it reports one
};

struct EntryPoint {
  std::string Name;
  // Sets up the fresh firmware of a run (volumes, protocols); may be empty.
  std::function<void(host::Firmware&)> Prepare;
  // Runs the entry point and releases what it made.
  std::function<Outcome(host::Firmware&)> Run;
  // Whether Result is what the contract gives when call Nth of the swept operation fails.
  std::function<bool(const Outcome& Result, uint64_t Nth)> Failed;
  // Pool blocks of this type may outlive a run (the driver's processor area).
  EFI_MEMORY_TYPE KeptType = EfiMaxMemoryType;
};

// The calls of Operation in an undisturbed run, or nothing when that run failed.
inline std::optional<uint64_t> CountCalls(const EntryPoint& Entry, const char* Operation) {
  host::Firmware Firmware;
  if (Entry.Prepare) {
    Entry.Prepare(Firmware);
  }
  Outcome Result = Entry.Run(Firmware);
  EXPECT_TRUE(Result.Made) << "undisturbed run made nothing";
  EXPECT_EQ(Result.Status, EFI_SUCCESS) << "undisturbed run";
  EXPECT_EQ(Firmware.Leaks(Entry.KeptType), "") << "undisturbed run left pool blocks behind";
  if (!Result.Made || Result.Status != EFI_SUCCESS) {
    return std::nullopt;
  }
  return Firmware.Injector().Calls(Operation);
}

// Fails each call of Operation in turn; returns the number of calls swept.
inline uint64_t Sweep(const EntryPoint& Entry, const char* Operation,
                      EFI_STATUS Status = EFI_OUT_OF_RESOURCES) {
  SCOPED_TRACE(Entry.Name + ", failing " + Operation);
  std::optional<uint64_t> Calls = CountCalls(Entry, Operation);
  if (!Calls) {
    return 0;
  }
  for (uint64_t Nth = 1; Nth <= *Calls; ++Nth) {
    SCOPED_TRACE("call " + std::to_string(Nth) + " of " + std::to_string(*Calls));
    host::Firmware Firmware;
    if (Entry.Prepare) {
      Entry.Prepare(Firmware);
    }
    Firmware.Injector().Fail(Operation, Nth, Status);
    Outcome Result = Entry.Run(Firmware);
    EXPECT_TRUE(Entry.Failed(Result, Nth))
        << "made " << Result.Made << ", status 0x" << std::hex << Result.Status;
    EXPECT_EQ(Firmware.Leaks(Entry.KeptType), "") << "pool blocks left behind";
    const std::vector<std::string>& Problems = Firmware.Pool().Problems();
    EXPECT_TRUE(Problems.empty()) << "pool misuse: " << (Problems.empty() ? "" : Problems[0]);
  }
  return *Calls;
}

} // namespace sweep
