#include "devicepath/path/pool_buffer.h"

#include "base/memory.h"
#include "base/pool.h"
#include "base/saved_tables.h"

namespace {

// Moves the bytes in use into a new block of Capacity bytes. Only they move; the rest is written
// before it is read, so it is not zeroed.
bool Regrow(PoolBuffer* Buffer, uint64_t Capacity) {
  auto* Grown = static_cast<uint8_t*>(PoolAlloc(Capacity));
  if (Grown == nullptr) {
    return false;
  }
  if (Buffer->Bytes != nullptr) {
    if (Buffer->Size != 0) {
      MemMove(Grown, Buffer->Bytes, Buffer->Size);
    }
    SavedBootServices->FreePool(Buffer->Bytes);
  }
  Buffer->Bytes = Grown;
  Buffer->Capacity = Capacity;
  return true;
}

} // namespace

bool ReservePoolBuffer(PoolBuffer* Buffer, uint64_t Capacity) {
  return Capacity <= Buffer->Capacity || Regrow(Buffer, Capacity);
}

uint8_t* GrowAndAppendRoom(PoolBuffer* Buffer, uint64_t Count) {
  if (Count > UINT64_MAX / 2 - Buffer->Size) {
    return nullptr;
  }
  uint64_t Needed = Buffer->Size + Count;
  if (Needed > Buffer->Capacity) {
    uint64_t Capacity = Buffer->Capacity < 64 ? 64 : Buffer->Capacity;
    while (Capacity < Needed) {
      Capacity *= 2;
    }
    if (!Regrow(Buffer, Capacity)) {
      return nullptr;
    }
  }
  uint8_t* Room = Buffer->Bytes + Buffer->Size;
  Buffer->Size = Needed;
  return Room;
}

void ReleasePoolBuffer(PoolBuffer* Buffer) {
  if (Buffer->Bytes != nullptr) {
    SavedBootServices->FreePool(Buffer->Bytes);
  }
  *Buffer = PoolBuffer{};
}
