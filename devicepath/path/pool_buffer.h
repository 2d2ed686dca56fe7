// A block of boot-services pool that grows by doubling as bytes are appended: whole paths and
// their texts are built in one.
#pragma once

#include <stdint.h>

#include "base/memory.h"

struct PoolBuffer {
  uint8_t* Bytes;    // absent until the first append
  uint64_t Size;     // bytes in use
  uint64_t Capacity; // bytes allocated
};

// AppendRoom when the block lacks room: grows it, by doubling, and takes the room.
uint8_t* GrowAndAppendRoom(PoolBuffer* Buffer, uint64_t Count);

// Makes room for Count bytes (at least 1) that the caller writes itself, growing the block by
// doubling, and returns where they go: the size already counts them. Returns nullptr,
// leaving the buffer as it was, when the pool refuses to grow it.
inline uint8_t* AppendRoom(PoolBuffer* Buffer, uint64_t Count) {
  if (Count > Buffer->Capacity - Buffer->Size) {
    return GrowAndAppendRoom(Buffer, Count);
  }
  uint8_t* Room = Buffer->Bytes + Buffer->Size;
  Buffer->Size += Count;
  return Room;
}

// Grows the block to at least Capacity bytes before the appends, when the size they come to is
// known roughly. Returns false, leaving the buffer as it was, when the pool refuses.
bool ReservePoolBuffer(PoolBuffer* Buffer, uint64_t Capacity);

// Releases the block, if any, and empties the buffer.
void ReleasePoolBuffer(PoolBuffer* Buffer);

// Appends Count bytes of Source. Returns false, leaving the buffer as it was, when the pool
// refuses to grow it. Inline: the path's own nodes take their room, and only readers that make
// texts append bytes.
inline bool AppendBytes(PoolBuffer* Buffer, const void* Source, uint64_t Count) {
  if (Count == 0) {
    return Buffer->Size <= UINT64_MAX / 2; // no room taken: the block may still be absent
  }
  uint8_t* Room = AppendRoom(Buffer, Count);
  if (Room == nullptr) {
    return false;
  }
  MemMove(Room, Source, Count);
  return true;
}
