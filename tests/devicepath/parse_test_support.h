// Helpers of the parser tests: parse a node text into its bytes, and build expected node bytes
// field by field.
#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "base/saved_tables.h"
#include "base/uefi/efi_types.h"
#include "devicepath/fromtext/text_to_device_node.h"

namespace parsetest {

using Bytes = std::vector<uint8_t>;

// The bytes of the node that Text describes, or nothing when TextToDeviceNode makes none. The
// node is released.
inline std::optional<Bytes> Parse(std::u16string_view Text, EFI_STATUS* Status = nullptr) {
  std::u16string Owned(Text);
  EFI_STATUS Ignored;
  EFI_DEVICE_PATH_PROTOCOL* Node = TextToDeviceNode(Owned.c_str(), Status ? Status : &Ignored);
  if (Node == nullptr) {
    return std::nullopt;
  }
  const auto* Start = reinterpret_cast<const uint8_t*>(Node);
  Bytes Result(Start, Start + DevicePathNodeLength(Node));
  SavedBootServices->FreePool(Node);
  return Result;
}

// Expected node bytes: the header, then fields appended in node order; End() writes Length.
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
  Bytes End() const {
    Bytes Result = Data;
    Result[2] = static_cast<uint8_t>(Result.size());
    Result[3] = static_cast<uint8_t>(Result.size() >> 8);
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

// 12345678-9ABC-DEF0-0102-030405060708, the GUID of the example texts.
constexpr EFI_GUID SampleGuid = {
    0x12345678, 0x9ABC, 0xDEF0, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}};
constexpr char16_t SampleGuidText[] = u"12345678-9ABC-DEF0-0102-030405060708";

// A text of Count copies of Char.
inline std::u16string Repeat(char16_t Char, size_t Count) {
  return std::u16string(Count, Char);
}

// One row of a parse table: the text and the node it must give (nothing for no node).
struct ParseCase {
  const char* Name;
  std::u16string Text;
  std::optional<Bytes> Expected;
};

inline std::string Hex(const std::optional<Bytes>& Value) {
  if (!Value) {
    return "(no node)";
  }
  std::string Text;
  char Piece[4];
  for (uint8_t Byte : *Value) {
    snprintf(Piece, sizeof Piece, "%02X ", Byte);
    Text += Piece;
  }
  return Text;
}

// Runs a table of ParseCase rows: each text must give exactly the expected bytes.
template <typename Table>
void ExpectParses(const Table& Cases) {
  for (const ParseCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    EXPECT_EQ(Hex(Parse(Case.Text)), Hex(Case.Expected));
  }
}

} // namespace parsetest
