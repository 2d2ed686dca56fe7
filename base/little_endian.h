// Little-endian loads and stores at any alignment: the byte formats this system reads (ACPI
// tables, device-path nodes) place multi-byte fields at odd offsets.
#pragma once

#include <stdint.h>

template <typename T>
constexpr T LoadLittleEndian(const uint8_t* Bytes) {
  T Value = 0;
  for (unsigned Index = sizeof(T); Index > 0; --Index) {
    Value = static_cast<T>((Value << 8) | Bytes[Index - 1]);
  }
  return Value;
}

template <typename T>
constexpr void StoreLittleEndian(uint8_t* Bytes, T Value) {
  for (unsigned Index = 0; Index < sizeof(T); ++Index) {
    Bytes[Index] = static_cast<uint8_t>(Value >> (8 * Index));
  }
}
