// A bounded little-endian view of bytes 0 to Length - 1 of a table: loads past the end read 0
// and stores past the end do nothing, so a caller that checks a field's fit once cannot step
// outside the table by a slip in its arithmetic.
#pragma once

#include <stdint.h>

#include "base/little_endian.h"

// Sixteen table bytes side by side, for the region search, which visits every byte: compared
// lane by lane. A GNU vector extension that both compilers lower to SSE2, which every x86-64
// processor has.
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
    return Holds(Offset, sizeof(T)) ? LoadLittleEndian<T>(Bytes + Offset) : T(0);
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
    StoreLittleEndian<T>(Bytes + Offset, Value);
    return true;
  }
};
