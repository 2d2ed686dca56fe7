#include "devicepath/path/pool_buffer.h"

#include "base/memory.h"
#include "base/pool.h"
#include "base/saved_tables.h"

bool AppendBytes(PoolBuffer* Buffer, const void* Source, uint64_t Count) {
  if (Count > UINT64_MAX / 2 - Buffer->Size) {
    return false;
  }
  uint64_t Needed = Buffer->Size + Count;
  if (Needed > Buffer->Capacity) {
    uint64_t Capacity = Buffer->Capacity < 64 ? 64 : Buffer->Capacity;
    while (Capacity < Needed) {
      Capacity *= 2;
    }
    void* Grown = PoolRealloc(Buffer->Size, Capacity, Buffer->Bytes);
    if (Grown == nullptr) {
      return false;
    }
    Buffer->Bytes = static_cast<uint8_t*>(Grown);
    Buffer->Capacity = Capacity;
  }
  if (Count != 0) {
    MemMove(Buffer->Bytes + Buffer->Size, Source, Count);
  }
  Buffer->Size = Needed;
  return true;
}

void ReleasePoolBuffer(PoolBuffer* Buffer) {
  if (Buffer->Bytes != nullptr) {
    SavedBootServices->FreePool(Buffer->Bytes);
  }
  *Buffer = PoolBuffer{};
}
