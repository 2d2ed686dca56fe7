// The routines that the compiler emits calls to for block copies and fills (struct copies,
// zero-initialised arrays). They must not be built from code that the compiler would turn back
// into calls to themselves: the image is compiled freestanding, so loops stay loops.
#include <stddef.h>
#include <stdint.h>

#include "base/memory.h"

extern "C" void* memset(void* Buffer, int Value, size_t Length) {
  uint8_t Byte = static_cast<uint8_t>(Value);
  if (Byte == 0) {
    return MemZero(Buffer, Length);
  }
  uint8_t* Bytes = static_cast<uint8_t*>(Buffer);
  for (size_t Index = 0; Index < Length; ++Index) {
    Bytes[Index] = Byte;
  }
  return Buffer;
}

extern "C" void* memcpy(void* Destination, const void* Source, size_t Length) {
  return MemMove(Destination, Source, Length);
}

extern "C" void* memmove(void* Destination, const void* Source, size_t Length) {
  return MemMove(Destination, Source, Length);
}
