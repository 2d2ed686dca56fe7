/*
 * Obtains pool memory through SavedBootServices, which must be set before the first call; copying
 * and resizing both build on the plain allocation and pass its nullptr on before touching the
 * source or old block.
 */
#include "base/pool.h"

#include "base/memory.h"
#include "base/saved_tables.h"

void* PoolAlloc(uint64_t AllocationSize) {
  void* Buffer = nullptr;
  EFI_STATUS Status = SavedBootServices->AllocatePool(EfiBootServicesData, AllocationSize, &Buffer);
  if (EFI_ERROR(Status)) {
    return nullptr;
  }
  return Buffer;
}

void* PoolAllocCopy(uint64_t AllocationSize, const void* Source) {
  void* Buffer = PoolAlloc(AllocationSize);
  if (Buffer != nullptr && AllocationSize != 0) {
    MemMove(Buffer, Source, AllocationSize);
  }
  return Buffer;
}

void* PoolRealloc(uint64_t OldSize, uint64_t NewSize, void* OldBuffer) {
  void* NewBuffer = PoolAlloc(NewSize);
  if (NewBuffer == nullptr) {
    return nullptr;
  }
  if (NewSize != 0) {
    MemZero(NewBuffer, NewSize);
  }
  if (OldBuffer != nullptr) {
    // Growing 16 bytes to 24 keeps 16 and leaves 8 zeros; shrinking 24 to 16 keeps 16, so the copy
    // stays inside both blocks.
    uint64_t Kept = OldSize < NewSize ? OldSize : NewSize;
    if (Kept != 0) {
      MemMove(NewBuffer, OldBuffer, Kept);
    }
    SavedBootServices->FreePool(OldBuffer);
  }
  return NewBuffer;
}
