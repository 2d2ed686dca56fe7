// The WebAssembly module's boot-services pool: blocks of the module's own memory in size classes
// of powers of two, each class a free list, grown with memory.grow up to a fixed cap. The library
// calls it through SavedBootServices, as it calls the firmware's pool in the driver.
#include "web/module/module_pool.h"

#include <stddef.h>
#include <stdint.h>

#include "base/saved_tables.h"

extern "C" unsigned char __heap_base; // wasm-ld: the first byte after the stack and the data

namespace {

constexpr uint32_t PageSize = 65536;
constexpr uint32_t HeaderSize = 8;    // the class index, and 8-byte alignment for the block
constexpr uint32_t SmallestClass = 4; // 16 bytes
constexpr uint32_t ClassCount = 21;   // up to 16 MiB a block
constexpr uint32_t MostMemory = 64u << 20;

struct FreeBlock {
  FreeBlock* Next;
};

FreeBlock* FreeLists[ClassCount];
uintptr_t Bump;  // the next byte never handed out
uintptr_t Limit; // the end of the memory grown so far

uint32_t ClassOf(uint64_t Size) {
  if (Size > (uint64_t{1} << (ClassCount - 1 + SmallestClass)) - HeaderSize) {
    return ClassCount;
  }
  uint32_t Bytes = static_cast<uint32_t>(Size) + HeaderSize - 1;
  uint32_t Bits = Bytes == 0 ? 0 : 32 - __builtin_clz(Bytes); // the class that holds Bytes + 1
  return Bits <= SmallestClass ? 0 : Bits - SmallestClass;
}

// Room for Bytes more at Bump, growing the memory when it is short; false past the cap.
bool MakeRoom(uint32_t Bytes) {
  if (Bump + Bytes <= Limit) {
    return true;
  }
  if (Bump + Bytes > MostMemory) {
    return false;
  }
  uintptr_t Needed = Bump + Bytes - Limit;
  uintptr_t Pages = (Needed + PageSize - 1) / PageSize;
  if (__builtin_wasm_memory_grow(0, Pages) == static_cast<size_t>(-1)) {
    return false;
  }
  Limit += Pages * PageSize;
  return true;
}

EFI_STATUS EFIAPI AllocatePool(EFI_MEMORY_TYPE, UINTN Size, void** Buffer) {
  *Buffer = nullptr;
  uint32_t Class = ClassOf(Size);
  if (Class == ClassCount) {
    return EFI_OUT_OF_RESOURCES;
  }
  uint8_t* Block;
  if (FreeLists[Class] != nullptr) {
    Block = reinterpret_cast<uint8_t*>(FreeLists[Class]) - HeaderSize;
    FreeLists[Class] = FreeLists[Class]->Next;
  } else {
    uint32_t Bytes = uint32_t{1} << (Class + SmallestClass);
    if (!MakeRoom(Bytes)) {
      return EFI_OUT_OF_RESOURCES;
    }
    Block = reinterpret_cast<uint8_t*>(Bump);
    Bump += Bytes;
  }
  *reinterpret_cast<uint32_t*>(Block) = Class;
  *Buffer = Block + HeaderSize;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI FreePool(void* Buffer) {
  if (Buffer == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  uint8_t* Block = static_cast<uint8_t*>(Buffer) - HeaderSize;
  uint32_t Class = *reinterpret_cast<uint32_t*>(Block);
  FreeBlock* Freed = static_cast<FreeBlock*>(Buffer);
  Freed->Next = FreeLists[Class];
  FreeLists[Class] = Freed;
  return EFI_SUCCESS;
}

EFI_BOOT_SERVICES ModuleBootServices;

} // namespace

void StartModulePool() {
  if (SavedBootServices == &ModuleBootServices) {
    return;
  }
  Bump = (reinterpret_cast<uintptr_t>(&__heap_base) + 15) & ~uintptr_t{15};
  Limit = __builtin_wasm_memory_size(0) * PageSize;
  ModuleBootServices.AllocatePool = AllocatePool;
  ModuleBootServices.FreePool = FreePool;
  SavedBootServices = &ModuleBootServices;
}
