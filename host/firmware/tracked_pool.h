// The substitute's memory: pool blocks and pages, each tracked with its memory type and size.
// Reports leaks, double frees and frees of pointers it never handed out instead of crashing.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/uefi/efi_system_table.h"
#include "host/firmware/address_table.h"

namespace host {

// Where pool blocks of one memory type are placed. Ordinary blocks come from the C heap at
// exactly their size, so that AddressSanitizer catches any access past a block's end.
enum class PoolPlacement {
  Heap,      // the C heap, wherever it lies
  Above4GiB, // page-granular mappings at or above 4 GiB
  Below4GiB, // page-granular mappings below 4 GiB
};

struct PoolBlock {
  EFI_MEMORY_TYPE Type;
  uint64_t Size;
  uint64_t Serial; // allocation order, from 1
  bool Pages;      // from AllocatePages rather than AllocatePool
  bool Mapped;     // a page mapping of its own rather than a heap block
};

using PoolBlockList = std::vector<std::pair<const void*, PoolBlock>>;

class TrackedPool {
public:
  TrackedPool() = default;
  TrackedPool(const TrackedPool&) = delete;
  TrackedPool& operator=(const TrackedPool&) = delete;
  // Releases whatever is still live; leaks are reported by LiveBlocks before that.
  ~TrackedPool();

  // Allocate and AllocatePages throw std::bad_alloc when the record of a new block cannot be
  // made, before any memory is taken; Free and FreePages when the record of a misuse cannot be.
  // The firmware's entry points answer those with a status (service_guard.h).
  EFI_STATUS Allocate(EFI_MEMORY_TYPE Type, uint64_t Size, void** Buffer);
  EFI_STATUS Free(void* Buffer);
  EFI_STATUS AllocatePages(EFI_ALLOCATE_TYPE AllocationType, EFI_MEMORY_TYPE Type, uint64_t Pages,
                           EFI_PHYSICAL_ADDRESS* Memory);
  EFI_STATUS FreePages(EFI_PHYSICAL_ADDRESS Memory, uint64_t Pages);

  void SetPlacement(EFI_MEMORY_TYPE Type, PoolPlacement Placement);
  // Allocations that would take the live total above Capacity bytes fail.
  void SetCapacity(uint64_t Capacity) { CapacityBytes = Capacity; }

  // The live block that starts at Buffer, or nullptr.
  const PoolBlock* Find(const void* Buffer) const;
  // The live blocks, in allocation order.
  PoolBlockList LiveBlocks() const;
  uint64_t LiveBytes() const { return LiveTotal; }
  // Whether Size bytes from Start begin inside a live block and run past its end: a caller's
  // buffer that a service would read or write beyond what was allocated. False for memory the
  // pool did not hand out (an image's own data, a stack), which it cannot judge.
  bool RunsPastItsBlock(const void* Start, uint64_t Size) const;
  // Double frees, foreign frees and bad arguments, in the order they happened.
  const std::vector<std::string>& Problems() const { return ProblemLog; }
  // Adds a misuse a service saw (a caller's buffer past its block) to Problems.
  void Report(std::string Problem) { Record(std::move(Problem)); }
  // One line per live block other than those of type Except, for a leak report.
  std::string DescribeLiveBlocks(EFI_MEMORY_TYPE Except = EfiMaxMemoryType) const;

private:
  void* Place(EFI_MEMORY_TYPE Type, uint64_t Size, bool& Mapped);

  void Record(std::string Problem) { ProblemLog.push_back(std::move(Problem)); }

  struct Entry {
    PoolBlock Block;
    bool Freed; // released and not handed out again: a second release is a double free
  };
  // Every address handed out; a freed entry stays until its address is handed out again.
  AddressTable<Entry> Blocks;

  void Release(const void* Buffer, Entry& Freed);
  void Track(void* Buffer, const PoolBlock& Block);
  std::map<EFI_MEMORY_TYPE, PoolPlacement> Placements;
  std::vector<std::string> ProblemLog;
  uint64_t CapacityBytes = uint64_t(1) << 32;
  uint64_t LiveTotal = 0;
  uint64_t NextSerial = 1;
};

} // namespace host
