// A bounded little-endian view of bytes 0 to Length - 1 of a table: loads past the end read 0
// and stores past the end do nothing, so a caller that checks a field's fit once cannot step
// outside the table by a slip in its arithmetic.
#pragma once

#include <stdint.h>

#include "base/little_endian.h"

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
