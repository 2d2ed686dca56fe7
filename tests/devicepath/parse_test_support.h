// Helpers of the parser tests: parse a node text into its bytes and compare them with the bytes
// that node_builder.h writes.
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
#include "node_builder.h"

namespace parsetest {

using nodetest::Bytes;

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
