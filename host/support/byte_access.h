// Bounded little-endian loads and stores over byte spans, for the volume reader and writer. A
// load of a field that does not lie wholly inside the span reads 0; a store outside it writes
// nothing. Callers check ranges first and report them; these are the last guard.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>

#include "base/uefi/efi_types.h"

namespace host {

inline bool InBounds(std::span<const uint8_t> Bytes, uint64_t Offset, uint64_t Width) {
  return Offset <= Bytes.size() && Width <= Bytes.size() - Offset;
}

inline uint64_t LoadLe(std::span<const uint8_t> Bytes, uint64_t Offset, unsigned Width) {
  if (!InBounds(Bytes, Offset, Width)) {
    return 0;
  }
  uint64_t Value = 0;
  for (unsigned Index = 0; Index < Width; ++Index) {
    Value |= uint64_t(Bytes[Offset + Index]) << (8 * Index);
  }
  return Value;
}
inline uint8_t LoadU8(std::span<const uint8_t> Bytes, uint64_t Offset) {
  return uint8_t(LoadLe(Bytes, Offset, 1));
}
inline uint16_t LoadU16(std::span<const uint8_t> Bytes, uint64_t Offset) {
  return uint16_t(LoadLe(Bytes, Offset, 2));
}
inline uint32_t LoadU24(std::span<const uint8_t> Bytes, uint64_t Offset) {
  return uint32_t(LoadLe(Bytes, Offset, 3));
}
inline uint32_t LoadU32(std::span<const uint8_t> Bytes, uint64_t Offset) {
  return uint32_t(LoadLe(Bytes, Offset, 4));
}
inline uint64_t LoadU64(std::span<const uint8_t> Bytes, uint64_t Offset) {
  return LoadLe(Bytes, Offset, 8);
}
inline EFI_GUID LoadGuid(std::span<const uint8_t> Bytes, uint64_t Offset) {
  EFI_GUID Guid{};
  if (InBounds(Bytes, Offset, sizeof Guid)) {
    std::memcpy(&Guid, Bytes.data() + Offset, sizeof Guid);
  }
  return Guid;
}

inline void StoreLe(std::span<uint8_t> Bytes, uint64_t Offset, unsigned Width, uint64_t Value) {
  if (!InBounds(Bytes, Offset, Width)) {
    return;
  }
  for (unsigned Index = 0; Index < Width; ++Index) {
    Bytes[Offset + Index] = uint8_t(Value >> (8 * Index));
  }
}
inline void StoreGuid(std::span<uint8_t> Bytes, uint64_t Offset, const EFI_GUID& Guid) {
  if (InBounds(Bytes, Offset, sizeof Guid)) {
    std::memcpy(Bytes.data() + Offset, &Guid, sizeof Guid);
  }
}

// The 8-bit sum of Size bytes from Offset (the part inside the span).
inline uint8_t Sum8(std::span<const uint8_t> Bytes, uint64_t Offset, uint64_t Size) {
  uint8_t Sum = 0;
  for (uint64_t Index = Offset; Index < Offset + Size && Index < Bytes.size(); ++Index) {
    Sum = uint8_t(Sum + Bytes[Index]);
  }
  return Sum;
}

inline uint64_t AlignUp(uint64_t Value, uint64_t Alignment) {
  return (Value + Alignment - 1) / Alignment * Alignment;
}

} // namespace host
