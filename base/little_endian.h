// Little-endian loads and stores at any alignment: the byte formats this system reads (ACPI
// tables, device-path nodes) place multi-byte fields at odd offsets.
#pragma once

#include <stdint.h>

// Each byte at its shift, spelled out rather than looped: compilers merge the expression into
// one unaligned load, which the table scan and the node readers depend on for their speed.
template <typename T>
constexpr T LoadLittleEndian(const uint8_t* Bytes) {
  uint64_t Value = Bytes[0];
  if constexpr (sizeof(T) >= 2) {
    Value |= uint64_t(Bytes[1]) << 8;
  }
  if constexpr (sizeof(T) >= 4) {
    Value |= uint64_t(Bytes[3]) << 24 | uint64_t(Bytes[2]) << 16;
  }
  if constexpr (sizeof(T) >= 8) {
    Value |= uint64_t(Bytes[7]) << 56 | uint64_t(Bytes[6]) << 48 | uint64_t(Bytes[5]) << 40 |
             uint64_t(Bytes[4]) << 32;
  }
  return static_cast<T>(Value);
}

template <typename T>
constexpr void StoreLittleEndian(uint8_t* Bytes, T Value) {
  for (unsigned Index = 0; Index < sizeof(T); ++Index) {
    Bytes[Index] = static_cast<uint8_t>(uint64_t(Value) >> (8 * Index));
  }
}

namespace LittleEndianCheck {
constexpr uint8_t Sample[] = {0x78, 0x56, 0x34, 0x12, 0xF0, 0xDE, 0xBC, 0x9A};
static_assert(LoadLittleEndian<uint32_t>(Sample) == 0x12345678);
static_assert(LoadLittleEndian<uint64_t>(Sample) == 0x9ABCDEF012345678);
} // namespace LittleEndianCheck
