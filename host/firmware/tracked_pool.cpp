#include "host/firmware/tracked_pool.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace host {
namespace {

constexpr uint64_t FourGiB = uint64_t(1) << 32;
// Fresh blocks are filled with this, so code that relies on uninitialised pool shows it.
constexpr uint8_t FreshFill = 0xAF;

// Rounds up to whole pages: with 4096-byte pages, 1 gives 4096 and 4097 gives 8192. Zero stays 0,
// a length mmap rejects, which is why callers turn an empty size into 1 first.
uint64_t RoundToPages(uint64_t Size) {
  return (Size + EfiPageSize - 1) / EfiPageSize * EfiPageSize;
}

// Limit is the highest address the last byte may have, not one past it. MAP_32BIT asks for the low
// 2 GiB, and the result is checked against Limit afterwards, so a mapping that ends too high is
// undone and reported as nullptr.
void* MapBelow(uint64_t Size, uint64_t Limit) {
  void* Address =
      mmap(nullptr, Size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
  if (Address == MAP_FAILED) {
    return nullptr;
  }
  if (reinterpret_cast<uint64_t>(Address) + Size - 1 > Limit) {
    munmap(Address, Size);
    return nullptr;
  }
  return Address;
}

void* MapAbove4GiB(uint64_t Size) {
  // A hint well above 4 GiB; the kernel keeps it unless something lives there.
  void* Hint = reinterpret_cast<void*>(uint64_t(0x7000) << 32);
  void* Address = mmap(Hint, Size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (Address == MAP_FAILED) {
    return nullptr;
  }
  // The hint does not bind the kernel, so the address it really chose is tested.
  if (reinterpret_cast<uint64_t>(Address) < FourGiB) {
    munmap(Address, Size);
    return nullptr;
  }
  return Address;
}

const char* MemoryTypeName(EFI_MEMORY_TYPE Type) {
  static const char* const Names[] = {"EfiReservedMemoryType",
                                      "EfiLoaderCode",
                                      "EfiLoaderData",
                                      "EfiBootServicesCode",
                                      "EfiBootServicesData",
                                      "EfiRuntimeServicesCode",
                                      "EfiRuntimeServicesData",
                                      "EfiConventionalMemory",
                                      "EfiUnusableMemory",
                                      "EfiACPIReclaimMemory",
                                      "EfiACPIMemoryNVS",
                                      "EfiMemoryMappedIO",
                                      "EfiMemoryMappedIOPortSpace",
                                      "EfiPalCode",
                                      "EfiPersistentMemory",
                                      "EfiUnacceptedMemoryType"};
  return Type < EfiMaxMemoryType ? Names[Type] : "(invalid memory type)";
}

bool ValidMemoryType(EFI_MEMORY_TYPE Type) {
  // UEFI 2.10, 7.2: OEM (0x70000000..0x7FFFFFFF) and OS (0x80000000..) ranges are allowed too.
  return Type < EfiMaxMemoryType || Type >= 0x70000000;
}

std::string Hex(const void* Pointer) {
  char Text[32];
  std::snprintf(Text, sizeof Text, "%p", Pointer);
  return Text;
}

} // namespace

TrackedPool::~TrackedPool() {
  Blocks.ForEach([](const void* Buffer, const Entry& Tracked) {
    const PoolBlock& Block = Tracked.Block;
    if (Tracked.Freed) {
      return;
    }
    if (Block.Mapped) {
      munmap(const_cast<void*>(Buffer), RoundToPages(Block.Size ? Block.Size : 1));
    } else {
      std::free(const_cast<void*>(Buffer));
    }
  });
}

void TrackedPool::SetPlacement(EFI_MEMORY_TYPE Type, PoolPlacement Placement) {
  Placements[Type] = Placement;
}

void* TrackedPool::Place(EFI_MEMORY_TYPE Type, uint64_t Size, bool& IsMapped) {
  auto Chosen = Placements.find(Type);
  PoolPlacement Placement = Chosen == Placements.end() ? PoolPlacement::Heap : Chosen->second;
  IsMapped = Placement != PoolPlacement::Heap;
  switch (Placement) {
  case PoolPlacement::Heap:
    // malloc(0) may return null, which Allocate would take for exhaustion, so an empty block still
    // gets one byte and an address of its own.
    return std::malloc(Size == 0 ? 1 : Size);
  case PoolPlacement::Above4GiB:
    return MapAbove4GiB(RoundToPages(Size ? Size : 1));
  case PoolPlacement::Below4GiB:
    return MapBelow(RoundToPages(Size ? Size : 1), FourGiB - 1);
  }
  return nullptr;
}

EFI_STATUS TrackedPool::Allocate(EFI_MEMORY_TYPE Type, uint64_t Size, void** Buffer) {
  if (Buffer == nullptr) {
    Record("AllocatePool without a buffer pointer");
    return EFI_INVALID_PARAMETER;
  }
  if (!ValidMemoryType(Type) || Type == EfiConventionalMemory || Type == EfiPersistentMemory) {
    Record(std::string("AllocatePool of ") + MemoryTypeName(Type));
    return EFI_INVALID_PARAMETER;
  }
  if (Size > CapacityBytes || LiveTotal + Size > CapacityBytes) {
    return EFI_OUT_OF_RESOURCES;
  }
  // The record's room first: memory handed out is always tracked, even when the table's own
  // growth is refused.
  Blocks.ReserveOne();
  bool IsMapped = false;
  void* Block = Place(Type, Size, IsMapped);
  if (Block == nullptr) {
    return EFI_OUT_OF_RESOURCES;
  }
  Track(Block, PoolBlock{Type, Size, NextSerial++, false, IsMapped});
  // Buffer is the caller's (an image's) pointer: stored through as bytes, a misaligned one faults
  // as it would on firmware instead of stopping a sanitizer build at the alignment check.
  std::memcpy(Buffer, &Block, sizeof Block);
  return EFI_SUCCESS;
}

void TrackedPool::Track(void* Buffer, const PoolBlock& Block) {
  std::memset(Buffer, FreshFill, Block.Size);
  Entry& Tracked = Blocks.Slot(Buffer);
  Tracked.Block.Type = Block.Type;
  Tracked.Block.Size = Block.Size;
  Tracked.Block.Serial = Block.Serial;
  Tracked.Block.Pages = Block.Pages;
  Tracked.Block.Mapped = Block.Mapped;
  Tracked.Freed = false;
  LiveTotal += Block.Size;
}

void TrackedPool::Release(const void* Buffer, Entry& Freed) {
  uint64_t Size = Freed.Block.Size;
  if (Freed.Block.Mapped) {
    // Must unmap the same length that was mapped, hence the same rounding as in Place. Page blocks
    // are already whole pages and come out unchanged.
    munmap(const_cast<void*>(Buffer), RoundToPages(Size ? Size : 1));
  } else {
    std::free(const_cast<void*>(Buffer));
  }
  LiveTotal -= Size;
  // The entry is kept so that a second release of this address is recognised as a double free, not
  // as a foreign pointer.
  Freed.Freed = true;
}

EFI_STATUS TrackedPool::Free(void* Buffer) {
  Entry* Found = Blocks.Find(Buffer);
  if (Found == nullptr) {
    Record("FreePool of foreign pointer " + Hex(Buffer));
    return EFI_INVALID_PARAMETER;
  }
  if (Found->Freed) {
    Record("double FreePool of " + Hex(Buffer));
    return EFI_INVALID_PARAMETER;
  }
  if (Found->Block.Pages) {
    Record("FreePool of pages at " + Hex(Buffer));
    return EFI_INVALID_PARAMETER;
  }
  Release(Buffer, *Found);
  return EFI_SUCCESS;
}

EFI_STATUS TrackedPool::AllocatePages(EFI_ALLOCATE_TYPE AllocationType, EFI_MEMORY_TYPE Type,
                                      uint64_t Pages, EFI_PHYSICAL_ADDRESS* Memory) {
  if (Memory == nullptr || AllocationType >= MaxAllocateType || !ValidMemoryType(Type)) {
    Record("AllocatePages with invalid arguments");
    return EFI_INVALID_PARAMETER;
  }
  if (Pages == 0 || Pages > CapacityBytes / EfiPageSize ||
      LiveTotal + Pages * EfiPageSize > CapacityBytes) {
    return EFI_OUT_OF_RESOURCES;
  }
  uint64_t Size = Pages * EfiPageSize;
  Blocks.ReserveOne();
  void* Block = nullptr;
  switch (AllocationType) {
  case AllocateAnyPages:
    Block = mmap(nullptr, Size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    Block = Block == MAP_FAILED ? nullptr : Block;
    break;
  case AllocateMaxAddress:
    Block = MapBelow(Size, *Memory);
    if (Block == nullptr) {
      return EFI_NOT_FOUND;
    }
    break;
  case AllocateAddress: {
    if (*Memory % EfiPageSize != 0) {
      Record("AllocatePages at an address off a page boundary " +
             Hex(reinterpret_cast<const void*>(*Memory)));
      return EFI_INVALID_PARAMETER;
    }
    void* Wanted = reinterpret_cast<void*>(*Memory);
    Block = mmap(Wanted, Size, PROT_READ | PROT_WRITE,
                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    if (Block == MAP_FAILED || Block != Wanted) {
      if (Block != MAP_FAILED) {
        munmap(Block, Size);
      }
      return EFI_NOT_FOUND;
    }
    break;
  }
  default:
    return EFI_INVALID_PARAMETER;
  }
  if (Block == nullptr) {
    return EFI_OUT_OF_RESOURCES;
  }
  Track(Block, PoolBlock{Type, Size, NextSerial++, true, true});
  *Memory = reinterpret_cast<EFI_PHYSICAL_ADDRESS>(Block);
  return EFI_SUCCESS;
}

EFI_STATUS TrackedPool::FreePages(EFI_PHYSICAL_ADDRESS Memory, uint64_t Pages) {
  const void* Buffer = reinterpret_cast<const void*>(Memory);
  Entry* Found = Blocks.Find(Buffer);
  if (Found == nullptr || Found->Freed || !Found->Block.Pages) {
    Record("FreePages of memory not from AllocatePages at " + Hex(Buffer));
    return EFI_NOT_FOUND;
  }
  // Compared as a count: a count whose byte size wraps around 64 bits names no allocation.
  if (Found->Block.Size / EfiPageSize != Pages) {
    Record("FreePages with the wrong page count at " + Hex(Buffer));
    return EFI_INVALID_PARAMETER;
  }
  Release(Buffer, *Found);
  return EFI_SUCCESS;
}

bool TrackedPool::RunsPastItsBlock(const void* Start, uint64_t Size) const {
  const uintptr_t First = reinterpret_cast<uintptr_t>(Start);
  bool Past = false;
  Blocks.ForEach([&](const void* Buffer, const Entry& Tracked) {
    const uintptr_t Begin = reinterpret_cast<uintptr_t>(Buffer);
    const uint64_t Length = Tracked.Block.Size;
    if (!Tracked.Freed && First >= Begin && First - Begin < (Length == 0 ? 1 : Length)) {
      Past = Size > Length - (First - Begin);
    }
  });
  return Past;
}

const PoolBlock* TrackedPool::Find(const void* Buffer) const {
  const Entry* Found = Blocks.Find(Buffer);
  return Found == nullptr || Found->Freed ? nullptr : &Found->Block;
}

PoolBlockList TrackedPool::LiveBlocks() const {
  PoolBlockList Live;
  Blocks.ForEach([&Live](const void* Buffer, const Entry& Tracked) {
    if (!Tracked.Freed) {
      Live.emplace_back(Buffer, Tracked.Block);
    }
  });
  std::sort(Live.begin(), Live.end(), [](const auto& Left, const auto& Right) {
    return Left.second.Serial < Right.second.Serial;
  });
  return Live;
}

std::string TrackedPool::DescribeLiveBlocks(EFI_MEMORY_TYPE Except) const {
  std::string Report;
  for (const auto& [Buffer, Block] : LiveBlocks()) {
    // The default, EfiMaxMemoryType, filters nothing out, because ValidMemoryType refuses that
    // type and no block can carry it.
    if (Block.Type == Except) {
      continue;
    }
    char Line[160];
    // Gives lines such as "#3 pool EfiBootServicesData of 24 bytes at 0x...".
    std::snprintf(Line, sizeof Line, "#%llu %s %s of %llu bytes at %p\n",
                  static_cast<unsigned long long>(Block.Serial), Block.Pages ? "pages" : "pool",
                  MemoryTypeName(Block.Type), static_cast<unsigned long long>(Block.Size), Buffer);
    Report += Line;
  }
  return Report;
}

} // namespace host
