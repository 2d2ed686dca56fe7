#include "base/memory.h"

// Eight-byte steps go through __builtin_memcpy of a constant size, which the compiler turns into
// one unaligned load or store: buffers here have no alignment promise.
void* MemZero(void* Buffer, uint64_t Length) {
  uint8_t* Bytes = static_cast<uint8_t*>(Buffer);
  const uint64_t Zero = 0;
  uint64_t Words = Length / 8;
  for (uint64_t Index = 0; Index < Words; ++Index) {
    __builtin_memcpy(Bytes + Index * 8, &Zero, 8);
  }
  for (uint64_t Index = Words * 8; Index < Length; ++Index) {
    Bytes[Index] = 0;
  }
  return Buffer;
}

void* MemMove(void* Destination, const void* Source, uint64_t Length) {
  uint8_t* To = static_cast<uint8_t*>(Destination);
  const uint8_t* From = static_cast<const uint8_t*>(Source);
  if (Length == 0 || To == From) {
    return Destination;
  }
  // Compared as integers: the two ranges need not belong to one object.
  uintptr_t ToAddress = reinterpret_cast<uintptr_t>(To);
  uintptr_t FromAddress = reinterpret_cast<uintptr_t>(From);
  if (FromAddress < ToAddress && FromAddress + (Length - 1) >= ToAddress) {
    for (uint64_t Index = Length; Index > 0; --Index) {
      To[Index - 1] = From[Index - 1];
    }
    return Destination;
  }
  uint64_t Words = Length / 8;
  for (uint64_t Index = 0; Index < Words; ++Index) {
    uint64_t Word;
    __builtin_memcpy(&Word, From + Index * 8, 8);
    __builtin_memcpy(To + Index * 8, &Word, 8);
  }
  for (uint64_t Index = Words * 8; Index < Length; ++Index) {
    To[Index] = From[Index];
  }
  return Destination;
}
