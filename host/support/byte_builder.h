// A growing byte buffer that records are built in, field after field, little-endian: the
// writing side of ByteReader for data whose size is known only once it is written.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "base/uefi/efi_types.h"

namespace host {

class ByteBuilder {
public:
  ByteBuilder() = default;
  explicit ByteBuilder(size_t Reserve) { Data.reserve(Reserve); }

  size_t Size() const { return Data.size(); }

  ByteBuilder& U8(uint8_t Value) { return Le(Value, 1); }
  ByteBuilder& U16(uint16_t Value) { return Le(Value, 2); }
  ByteBuilder& U32(uint32_t Value) { return Le(Value, 4); }
  ByteBuilder& U64(uint64_t Value) { return Le(Value, 8); }
  // The low Width bytes of Value, Width at most 8.
  ByteBuilder& Le(uint64_t Value, unsigned Width) {
    for (unsigned Index = 0; Index < Width && Index < 8; ++Index) {
      Data.push_back(static_cast<uint8_t>(Value >> (8 * Index)));
    }
    return *this;
  }
  // Data1, Data2 and Data3 little-endian, then the eight bytes of Data4.
  ByteBuilder& Guid(const EFI_GUID& Value) {
    U32(Value.Data1).U16(Value.Data2).U16(Value.Data3);
    return Bytes(Value.Data4);
  }
  ByteBuilder& Bytes(std::span<const uint8_t> Value) {
    Data.insert(Data.end(), Value.begin(), Value.end());
    return *this;
  }

  // The bytes built; the builder is empty afterwards.
  std::vector<uint8_t> Take() { return std::exchange(Data, {}); }

private:
  std::vector<uint8_t> Data;
};

} // namespace host
