// Named fields of device path nodes, and the bounded reader and stores that every renderer and
// parser uses. A field is an offset (and a width) from the start of the node; nothing here ever
// touches a byte at or past the node's Length.
#pragma once

#include <stdint.h>

#include "base/little_endian.h"
#include "base/uefi/efi_types.h"
#include "devicepath/model/device_path_node.h"

// A little-endian integer field of type T (uint8_t to uint64_t).
template <typename T>
struct IntField {
  uint16_t Offset;
  static constexpr uint16_t Width = sizeof(T);
  constexpr uint16_t End() const { return Offset + Width; }
};
using U8Field = IntField<uint8_t>;
using U16Field = IntField<uint16_t>;
using U32Field = IntField<uint32_t>;
using U64Field = IntField<uint64_t>;

// An EFI_GUID: Data1, Data2 and Data3 little-endian, then the eight bytes of Data4.
struct GuidField {
  uint16_t Offset;
  static constexpr uint16_t Width = 16;
  constexpr uint16_t End() const { return Offset + Width; }
};

// Bytes kept in their stated order (addresses, big-endian numbers, names).
struct BytesField {
  uint16_t Offset;
  uint16_t Width;
  constexpr uint16_t End() const { return Offset + Width; }
};

// A field that runs from its offset to the end of the node.
struct TailField {
  uint16_t Offset;
};

constexpr EFI_GUID LoadGuid(const uint8_t* Bytes) {
  EFI_GUID Guid = {
      LoadLittleEndian<uint32_t>(Bytes),
      LoadLittleEndian<uint16_t>(Bytes + 4),
      LoadLittleEndian<uint16_t>(Bytes + 6),
      {Bytes[8], Bytes[9], Bytes[10], Bytes[11], Bytes[12], Bytes[13], Bytes[14], Bytes[15]}};
  return Guid;
}

constexpr void StoreGuid(uint8_t* Bytes, const EFI_GUID& Guid) {
  StoreLittleEndian<uint32_t>(Bytes, Guid.Data1);
  StoreLittleEndian<uint16_t>(Bytes + 4, Guid.Data2);
  StoreLittleEndian<uint16_t>(Bytes + 6, Guid.Data3);
  for (unsigned Index = 0; Index < 8; ++Index) {
    Bytes[8 + Index] = Guid.Data4[Index];
  }
}

constexpr bool SameGuid(const EFI_GUID& Left, const EFI_GUID& Right) {
  if (Left.Data1 != Right.Data1 || Left.Data2 != Right.Data2 || Left.Data3 != Right.Data3) {
    return false;
  }
  for (unsigned Index = 0; Index < 8; ++Index) {
    if (Left.Data4[Index] != Right.Data4[Index]) {
      return false;
    }
  }
  return true;
}

// Reads the fields of one node within its Length. A field that does not lie wholly inside the
// node reads as 0 (an empty span for bytes) and sets a sticky failure flag, so a renderer reads
// all its fields and then checks Failed() once. The node's first Length bytes must be readable.
class NodeReader {
public:
  explicit NodeReader(const EFI_DEVICE_PATH_PROTOCOL* Node)
      : Base(reinterpret_cast<const uint8_t*>(Node)), Size(DevicePathNodeLength(Node)) {}

  uint16_t Length() const { return Size; }
  bool Failed() const { return Failure; }
  // True when the node is at least Bytes long; otherwise also marks the reader failed.
  bool Require(uint16_t Bytes) { return Covers(0, Bytes); }

  template <typename T>
  T Read(IntField<T> Field) {
    return Covers(Field.Offset, Field.Width) ? LoadLittleEndian<T>(Base + Field.Offset) : T(0);
  }
  EFI_GUID Read(GuidField Field) {
    return Covers(Field.Offset, Field.Width) ? LoadGuid(Base + Field.Offset) : EFI_GUID{};
  }
  // The field's bytes, or nullptr when they are not all inside the node.
  const uint8_t* Bytes(BytesField Field) {
    return Covers(Field.Offset, Field.Width) ? Base + Field.Offset : nullptr;
  }
  // The bytes from the tail's offset to the end of the node, and their count (0 when the node
  // ends at or before the offset; before it also marks the reader failed).
  const uint8_t* Tail(TailField Field, uint16_t* Count) {
    if (!Covers(Field.Offset, 0)) {
      *Count = 0;
      return nullptr;
    }
    *Count = static_cast<uint16_t>(Size - Field.Offset);
    return Base + Field.Offset;
  }
  // Count bytes at Offset, or nullptr when they do not all lie inside the node.
  const uint8_t* At(uint32_t Offset, uint32_t Count) {
    return Covers(Offset, Count) ? Base + Offset : nullptr;
  }

private:
  bool Covers(uint32_t Offset, uint32_t Width) {
    if (Offset > Size || Width > Size - Offset) {
      Failure = true;
      return false;
    }
    return true;
  }

  const uint8_t* Base;
  uint16_t Size;
  bool Failure = false;
};

// Stores into a node made with its kind's length. A field that does not lie wholly inside the
// node is not written and the store returns false.
inline bool FieldFits(const EFI_DEVICE_PATH_PROTOCOL* Node, uint32_t Offset, uint32_t Width) {
  uint16_t Size = DevicePathNodeLength(Node);
  return Offset <= Size && Width <= Size - Offset;
}

template <typename T, typename V>
bool StoreField(EFI_DEVICE_PATH_PROTOCOL* Node, IntField<T> Field, V Value) {
  if (!FieldFits(Node, Field.Offset, Field.Width)) {
    return false;
  }
  StoreLittleEndian<T>(reinterpret_cast<uint8_t*>(Node) + Field.Offset, static_cast<T>(Value));
  return true;
}

inline bool StoreField(EFI_DEVICE_PATH_PROTOCOL* Node, GuidField Field, const EFI_GUID& Guid) {
  if (!FieldFits(Node, Field.Offset, Field.Width)) {
    return false;
  }
  StoreGuid(reinterpret_cast<uint8_t*>(Node) + Field.Offset, Guid);
  return true;
}

// The writable bytes of a field, or nullptr when it does not lie wholly inside the node.
inline uint8_t* FieldBytes(EFI_DEVICE_PATH_PROTOCOL* Node, BytesField Field) {
  if (!FieldFits(Node, Field.Offset, Field.Width)) {
    return nullptr;
  }
  return reinterpret_cast<uint8_t*>(Node) + Field.Offset;
}

// The writable tail of a node and its size in bytes (0 and nullptr when the node is shorter).
inline uint8_t* TailBytes(EFI_DEVICE_PATH_PROTOCOL* Node, TailField Field, uint16_t* Count) {
  uint16_t Size = DevicePathNodeLength(Node);
  if (Field.Offset > Size) {
    *Count = 0;
    return nullptr;
  }
  *Count = static_cast<uint16_t>(Size - Field.Offset);
  return reinterpret_cast<uint8_t*>(Node) + Field.Offset;
}
