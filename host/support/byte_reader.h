// Bounded little-endian reads and stores over a byte span, with the contract of the core's
// NodeReader: a field that does not lie wholly inside the span reads as 0 (an empty span for
// bytes) and sets a sticky failure flag, so a routine reads several fields and checks Failed()
// once. A store outside the span writes nothing and sets the writer's flag. Values are put
// together byte by byte, so no offset needs any alignment.
#pragma once

#include <cstdint>
#include <span>

#include "base/uefi/efi_types.h"

namespace host {

// Whether Length bytes from Offset lie inside a span of Size bytes, without overflow.
constexpr bool RangeInside(uint64_t Size, uint64_t Offset, uint64_t Length) {
  return Offset <= Size && Length <= Size - Offset;
}

class ByteReader {
public:
  explicit ByteReader(std::span<const uint8_t> Data) : Data(Data) {}

  uint64_t Size() const { return Data.size(); }
  bool Failed() const { return Failure; }
  // Whether Length bytes from Offset lie inside; a question only, the flag stays as it is.
  bool Contains(uint64_t Offset, uint64_t Length) const {
    return RangeInside(Data.size(), Offset, Length);
  }
  // The same, except that a range outside also marks the reader failed.
  bool Require(uint64_t Offset, uint64_t Length) {
    bool Inside = Contains(Offset, Length);
    Failure = Failure || !Inside;
    return Inside;
  }

  uint8_t U8(uint64_t Offset) { return static_cast<uint8_t>(Le(Offset, 1)); }
  uint16_t U16(uint64_t Offset) { return static_cast<uint16_t>(Le(Offset, 2)); }
  uint32_t U24(uint64_t Offset) { return static_cast<uint32_t>(Le(Offset, 3)); }
  uint32_t U32(uint64_t Offset) { return static_cast<uint32_t>(Le(Offset, 4)); }
  uint64_t U64(uint64_t Offset) { return Le(Offset, 8); }
  // An unsigned value of Width bytes (1 to 8; any other width fails).
  uint64_t Le(uint64_t Offset, uint64_t Width) {
    if (Width == 0 || Width > 8) {
      Failure = true;
      return 0;
    }
    if (!Require(Offset, Width)) {
      return 0;
    }
    uint64_t Value = 0;
    for (uint64_t Index = 0; Index < Width; ++Index) {
      Value |= uint64_t(Data[Offset + Index]) << (8 * Index);
    }
    return Value;
  }
  // Data1, Data2 and Data3 little-endian, then the eight bytes of Data4.
  EFI_GUID Guid(uint64_t Offset) {
    if (!Require(Offset, sizeof(EFI_GUID))) {
      return EFI_GUID{};
    }
    EFI_GUID Value{U32(Offset), U16(Offset + 4), U16(Offset + 6), {}};
    for (uint64_t Index = 0; Index < 8; ++Index) {
      Value.Data4[Index] = Data[Offset + 8 + Index];
    }
    return Value;
  }
  std::span<const uint8_t> Bytes(uint64_t Offset, uint64_t Length) {
    return Require(Offset, Length) ? Data.subspan(Offset, Length) : std::span<const uint8_t>();
  }
  // The 8-bit sum of Length bytes from Offset.
  uint8_t Sum8(uint64_t Offset, uint64_t Length) {
    uint8_t Sum = 0;
    for (uint8_t Byte : Bytes(Offset, Length)) {
      Sum = static_cast<uint8_t>(Sum + Byte);
    }
    return Sum;
  }

private:
  std::span<const uint8_t> Data;
  bool Failure = false;
};

class ByteWriter {
public:
  explicit ByteWriter(std::span<uint8_t> Data) : Data(Data) {}

  bool Failed() const { return Failure; }

  void PutU8(uint64_t Offset, uint8_t Value) { PutLe(Offset, 1, Value); }
  void PutU16(uint64_t Offset, uint16_t Value) { PutLe(Offset, 2, Value); }
  void PutU24(uint64_t Offset, uint32_t Value) { PutLe(Offset, 3, Value); }
  void PutU32(uint64_t Offset, uint32_t Value) { PutLe(Offset, 4, Value); }
  void PutU64(uint64_t Offset, uint64_t Value) { PutLe(Offset, 8, Value); }
  // The low Width bytes of Value (1 to 8; any other width fails).
  void PutLe(uint64_t Offset, uint64_t Width, uint64_t Value) {
    if (Width == 0 || Width > 8 || !RangeInside(Data.size(), Offset, Width)) {
      Failure = true;
      return;
    }
    for (uint64_t Index = 0; Index < Width; ++Index) {
      Data[Offset + Index] = static_cast<uint8_t>(Value >> (8 * Index));
    }
  }
  void PutGuid(uint64_t Offset, const EFI_GUID& Value) {
    if (!RangeInside(Data.size(), Offset, sizeof(EFI_GUID))) {
      Failure = true;
      return;
    }
    PutU32(Offset, Value.Data1);
    PutU16(Offset + 4, Value.Data2);
    PutU16(Offset + 6, Value.Data3);
    for (uint64_t Index = 0; Index < 8; ++Index) {
      Data[Offset + 8 + Index] = Value.Data4[Index];
    }
  }

private:
  std::span<uint8_t> Data;
  bool Failure = false;
};

} // namespace host
