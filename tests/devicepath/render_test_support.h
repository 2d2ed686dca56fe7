// Shared by the rendering tests: nodes from the bytes of node_builder.h in pool blocks of their
// exact size, their text through DeviceNodeToText as a narrow string, and an independent writer
// of the generic form.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/pool.h"
#include "base/saved_tables.h"
#include "base/uefi/efi_types.h"
#include "devicepath/model/device_path_node.h"
#include "devicepath/totext/device_node_to_text.h"
#include "node_builder.h"

namespace render_test {

using nodetest::Bytes;
using nodetest::NodeBuilder;

// 8BE4DF61-93CA-11D2-AA0D-00E098032B8C, the GUID of the example nodes.
constexpr EFI_GUID GlobalVariableGuid = {
    0x8BE4DF61, 0x93CA, 0x11D2, {0xAA, 0x0D, 0x00, 0xE0, 0x98, 0x03, 0x2B, 0x8C}};

// A copy of a node's bytes in a pool block of exactly their size, so that AddressSanitizer
// catches any read past its Length; released when the object goes.
class OwnedNode {
public:
  explicit OwnedNode(const Bytes& Data) : Block(static_cast<uint8_t*>(PoolAlloc(Data.size()))) {
    if (Block != nullptr) {
      std::copy(Data.begin(), Data.end(), Block);
    }
  }
  ~OwnedNode() {
    if (Block != nullptr) {
      SavedBootServices->FreePool(Block);
    }
  }
  OwnedNode(const OwnedNode&) = delete;
  OwnedNode& operator=(const OwnedNode&) = delete;

  EFI_DEVICE_PATH_PROTOCOL* get() const {
    return reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL*>(Block);
  }

private:
  uint8_t* Block;
};

// UCS-2 to a narrow string: ASCII as it stands, anything else as \uXXXX.
inline std::string Narrow(const char16_t* Text) {
  std::string Result;
  for (; *Text != 0; ++Text) {
    if (*Text >= 0x20 && *Text < 0x7F) {
      Result += static_cast<char>(*Text);
    } else {
      char Escape[8];
      std::snprintf(Escape, sizeof Escape, "\\u%04X", static_cast<unsigned>(*Text));
      Result += Escape;
    }
  }
  return Result;
}

inline std::string Narrow(const std::u16string& Text) {
  return Narrow(Text.c_str());
}

// The text of Node, or "<no text>" when DeviceNodeToText gives none.
inline std::string Render(const EFI_DEVICE_PATH_PROTOCOL* Node, bool DisplayOnly = false,
                          bool AllowShortcuts = false) {
  char16_t* Text = DeviceNodeToText(Node, DisplayOnly, AllowShortcuts);
  if (Text == nullptr) {
    return "<no text>";
  }
  std::string Result = Narrow(Text);
  SavedBootServices->FreePool(Text);
  return Result;
}

// The generic form, written independently of the library: the type's name (or "Path" and the
// type), the subtype, and the bytes after the header as upper-case digit pairs.
inline std::string GenericText(const EFI_DEVICE_PATH_PROTOCOL* Node) {
  static const char* const Names[] = {"HardwarePath", "AcpiPath", "Msg", "MediaPath", "BbsPath"};
  char Head[48];
  if (Node->Type >= 1 && Node->Type <= 5) {
    std::snprintf(Head, sizeof Head, "%s(0x%X", Names[Node->Type - 1], Node->SubType);
  } else {
    std::snprintf(Head, sizeof Head, "Path(0x%X,0x%X", Node->Type, Node->SubType);
  }
  std::string Text = Head;
  const uint8_t* Data = reinterpret_cast<const uint8_t*>(Node);
  uint16_t Length = DevicePathNodeLength(Node);
  if (Length > 4) {
    Text += ",";
  }
  for (uint16_t Index = 4; Index < Length; ++Index) {
    char Pair[3];
    std::snprintf(Pair, sizeof Pair, "%02X", Data[Index]);
    Text += Pair;
  }
  return Text + ")";
}

// The flag combinations a case is rendered with.
enum class Flags {
  Any,         // all four combinations give the same text
  Full,        // DisplayOnly false, AllowShortcuts either way
  Display,     // DisplayOnly true, AllowShortcuts either way
  Shortcuts,   // AllowShortcuts true, DisplayOnly either way
  NoShortcuts, // AllowShortcuts false, DisplayOnly either way
};

// The (DisplayOnly, AllowShortcuts) pairs that a case of the given kind covers.
inline std::vector<std::pair<bool, bool>> Combinations(Flags Kind) {
  switch (Kind) {
  case Flags::Any:
    return {{false, false}, {false, true}, {true, false}, {true, true}};
  case Flags::Full:
    return {{false, false}, {false, true}};
  case Flags::Display:
    return {{true, false}, {true, true}};
  case Flags::Shortcuts:
    return {{false, true}, {true, true}};
  case Flags::NoShortcuts:
    return {{false, false}, {true, false}};
  }
  return {};
}

// One node in, its exact text out.
struct Case {
  const char* Name;
  Bytes Node;
  Flags With;
  const char* Expected;
};

template <size_t N>
void RunCases(const Case (&Cases)[N]) {
  for (const Case& Row : Cases) {
    SCOPED_TRACE(Row.Name);
    OwnedNode Node(Row.Node);
    ASSERT_NE(Node.get(), nullptr);
    for (auto [DisplayOnly, AllowShortcuts] : Combinations(Row.With)) {
      EXPECT_EQ(Render(Node.get(), DisplayOnly, AllowShortcuts), Row.Expected)
          << "DisplayOnly " << DisplayOnly << ", AllowShortcuts " << AllowShortcuts;
    }
  }
}

} // namespace render_test
