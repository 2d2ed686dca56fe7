// Node bytes for the tests of both directions, written without the library's layouts: the header,
// then the fields in node order, each call stating its width. A render test builds its input
// node with it; a parse test builds the node that a text must give.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "base/uefi/efi_types.h"

namespace nodetest {

using Bytes = std::vector<uint8_t>;

// Fields are little-endian unless their name says otherwise. End() writes Length.
class NodeBuilder {
public:
  NodeBuilder(uint8_t Type, uint8_t SubType) : Data{Type, SubType, 0, 0} {}

  NodeBuilder& U8(uint64_t Value) { return Int(Value, 1); }
  NodeBuilder& U16(uint64_t Value) { return Int(Value, 2); }
  NodeBuilder& U32(uint64_t Value) { return Int(Value, 4); }
  NodeBuilder& U64(uint64_t Value) { return Int(Value, 8); }
  // Eight bytes, most significant first.
  NodeBuilder& Be64(uint64_t Value) {
    for (int Shift = 56; Shift >= 0; Shift -= 8) {
      Data.push_back(static_cast<uint8_t>(Value >> Shift));
    }
    return *this;
  }
  NodeBuilder& Guid(const EFI_GUID& Value) {
    Int(Value.Data1, 4).Int(Value.Data2, 2).Int(Value.Data3, 2);
    Data.insert(Data.end(), Value.Data4, Value.Data4 + 8);
    return *this;
  }
  NodeBuilder& Raw(std::initializer_list<uint8_t> Values) {
    Data.insert(Data.end(), Values);
    return *this;
  }
  NodeBuilder& Zeros(size_t Count) {
    Data.insert(Data.end(), Count, 0);
    return *this;
  }
  // The characters of Text, no terminating 0.
  NodeBuilder& Ascii(std::string_view Text) {
    Data.insert(Data.end(), Text.begin(), Text.end());
    return *this;
  }
  NodeBuilder& Asciiz(std::string_view Text) { return Ascii(Text).Zeros(1); }
  // UCS-2 characters, little-endian, no terminating 0.
  NodeBuilder& Ucs2(std::u16string_view Text) {
    for (char16_t Char : Text) {
      Int(Char, 2);
    }
    return *this;
  }
  Bytes End() const { return End(Data.size()); }
  // The node cut or zero-filled to Length bytes: a node shorter than the fields written, or one
  // with zero bytes after them.
  Bytes End(size_t Length) const {
    Bytes Result = Data;
    Result.resize(Length, 0);
    Result[2] = static_cast<uint8_t>(Length);
    Result[3] = static_cast<uint8_t>(Length >> 8);
    return Result;
  }

private:
  NodeBuilder& Int(uint64_t Value, int Width) {
    for (int Index = 0; Index < Width; ++Index) {
      Data.push_back(static_cast<uint8_t>(Value >> (8 * Index)));
    }
    return *this;
  }
  Bytes Data;
};

// The 16 bytes of a GUID as a node holds it.
inline Bytes GuidBytes(const EFI_GUID& Guid) {
  Bytes Node = NodeBuilder(0, 0).Guid(Guid).End();
  return Bytes(Node.begin() + 4, Node.end());
}

} // namespace nodetest
