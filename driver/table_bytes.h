// A bounded little-endian view of bytes 0 to Length - 1 of a table: loads past the end read 0
// and stores past the end do nothing, so a caller that checks a field's fit once cannot step
// outside the table by a slip in its arithmetic.
#pragma once

#include <stdint.h>

// Each byte at its shift, spelled out rather than looped: compilers merge the expression into
// one load or store, which the region scan depends on for its speed.
template <typename T>
constexpr T LoadTableField(const uint8_t* Bytes) {
  uint64_t Value = 0;
  if constexpr (sizeof(T) >= 8) {
    Value |= uint64_t(Bytes[7]) << 56 | uint64_t(Bytes[6]) << 48 | uint64_t(Bytes[5]) << 40 |
             uint64_t(Bytes[4]) << 32;
  }
  if constexpr (sizeof(T) >= 4) {
    Value |= uint64_t(Bytes[3]) << 24 | uint64_t(Bytes[2]) << 16;
  }
  if constexpr (sizeof(T) >= 2) {
    Value |= uint64_t(Bytes[1]) << 8;
  }
  return static_cast<T>(Value | Bytes[0]);
}

template <typename T>
constexpr void StoreTableField(uint8_t* Bytes, T Value) {
  for (unsigned Index = 0; Index < sizeof(T); ++Index) {
    Bytes[Index] = static_cast<uint8_t>(uint64_t(Value) >> (8 * Index));
  }
}

// Sixteen table bytes side by side, for the scans that visit every byte (the region search, the
// checksum): compared and added lane by lane, without carries between lanes. A GNU vector
// extension that both compilers lower to SSE2, which every x86-64 processor has.
typedef uint8_t ByteLanes __attribute__((vector_size(16)));
constexpr uint64_t LaneCount = sizeof(ByteLanes);

struct TableBytes {
  uint8_t* Bytes;
  uint64_t Length;

  // True when Size bytes from Offset lie inside the table.
  constexpr bool Holds(uint64_t Offset, uint64_t Size) const {
    return Offset <= Length && Size <= Length - Offset;
  }

  template <typename T>
  constexpr T Load(uint64_t Offset) const {
    return Holds(Offset, sizeof(T)) ? LoadTableField<T>(Bytes + Offset) : T(0);
  }
  constexpr uint8_t U8(uint64_t Offset) const { return Load<uint8_t>(Offset); }
  constexpr uint32_t U32(uint64_t Offset) const { return Load<uint32_t>(Offset); }
  constexpr uint64_t U64(uint64_t Offset) const { return Load<uint64_t>(Offset); }

  // Bytes Offset to Offset + 15, or all zero lanes when they do not all lie inside the table.
  ByteLanes Lanes(uint64_t Offset) const {
    ByteLanes Value = {};
    if (Holds(Offset, LaneCount)) {
      __builtin_memcpy(&Value, Bytes + Offset, LaneCount);
    }
    return Value;
  }

  // Stores Value at Offset when it fits; returns whether it did.
  template <typename T>
  constexpr bool Store(uint64_t Offset, T Value) const {
    if (!Holds(Offset, sizeof(T))) {
      return false;
    }
    StoreTableField<T>(Bytes + Offset, Value);
    return true;
  }
};
