// Shared by the rendering tests: nodes built with NewDeviceNode and the field stores, their text
// through DeviceNodeToText as a narrow string, and an independent writer of the generic form.
#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/saved_tables.h"
#include "devicepath/model/device_path_node.h"
#include "devicepath/model/new_device_node.h"
#include "devicepath/model/node_field.h"
#include "devicepath/totext/device_node_to_text.h"

namespace render_test {

// A node in a pool block of exactly its Length, so that AddressSanitizer catches any read past
// it; released when the object goes.
class OwnedNode {
public:
  OwnedNode(uint8_t Type, uint8_t SubType, uint16_t Length)
      : Node(NewDeviceNode(Type, SubType, Length)) {}
  ~OwnedNode() {
    if (Node != nullptr) {
      SavedBootServices->FreePool(Node);
    }
  }
  OwnedNode(const OwnedNode&) = delete;
  OwnedNode& operator=(const OwnedNode&) = delete;

  EFI_DEVICE_PATH_PROTOCOL* get() const { return Node; }
  uint8_t* Bytes() const { return reinterpret_cast<uint8_t*>(Node); }
  uint16_t Length() const { return DevicePathNodeLength(Node); }

private:
  EFI_DEVICE_PATH_PROTOCOL* Node;
};

inline void SetBytes(EFI_DEVICE_PATH_PROTOCOL* Node, uint16_t Offset,
                     std::initializer_list<uint8_t> Bytes) {
  uint8_t* To = reinterpret_cast<uint8_t*>(Node) + Offset;
  for (uint8_t Byte : Bytes) {
    if (To - reinterpret_cast<uint8_t*>(Node) < DevicePathNodeLength(Node)) {
      *To = Byte;
    }
    ++To;
  }
}

// An 8-bit text at Offset, with its terminating 0 when Terminate is set; cut at the node's end.
inline void SetText(EFI_DEVICE_PATH_PROTOCOL* Node, uint16_t Offset, const std::string& Text,
                    bool Terminate = true) {
  uint16_t Length = DevicePathNodeLength(Node);
  uint8_t* Bytes = reinterpret_cast<uint8_t*>(Node);
  for (size_t Index = 0; Index < Text.size() + (Terminate ? 1 : 0); ++Index) {
    if (Offset + Index < Length) {
      Bytes[Offset + Index] = Index < Text.size() ? static_cast<uint8_t>(Text[Index]) : 0;
    }
  }
}

// A UCS-2 text at Offset, little-endian, with its 0 character when Terminate is set.
inline void SetUcs2Text(EFI_DEVICE_PATH_PROTOCOL* Node, uint16_t Offset, const std::u16string& Text,
                        bool Terminate = true) {
  uint16_t Length = DevicePathNodeLength(Node);
  uint8_t* Bytes = reinterpret_cast<uint8_t*>(Node);
  for (size_t Index = 0; Index < Text.size() + (Terminate ? 1 : 0); ++Index) {
    char16_t Char = Index < Text.size() ? Text[Index] : 0;
    if (Offset + 2 * Index + 1 < Length) {
      Bytes[Offset + 2 * Index] = static_cast<uint8_t>(Char);
      Bytes[Offset + 2 * Index + 1] = static_cast<uint8_t>(Char >> 8);
    }
  }
}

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
  const uint8_t* Bytes = reinterpret_cast<const uint8_t*>(Node);
  uint16_t Length = DevicePathNodeLength(Node);
  if (Length > 4) {
    Text += ",";
  }
  for (uint16_t Index = 4; Index < Length; ++Index) {
    char Pair[3];
    std::snprintf(Pair, sizeof Pair, "%02X", Bytes[Index]);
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
  uint8_t Type;
  uint8_t SubType;
  uint16_t Length;
  void (*Fill)(EFI_DEVICE_PATH_PROTOCOL* Node); // stores the fields; the rest stays 0
  Flags With;
  const char* Expected;
};

template <size_t N>
void RunCases(const Case (&Cases)[N]) {
  for (const Case& Row : Cases) {
    SCOPED_TRACE(Row.Name);
    OwnedNode Node(Row.Type, Row.SubType, Row.Length);
    ASSERT_NE(Node.get(), nullptr);
    if (Row.Fill != nullptr) {
      Row.Fill(Node.get());
    }
    for (auto [DisplayOnly, AllowShortcuts] : Combinations(Row.With)) {
      EXPECT_EQ(Render(Node.get(), DisplayOnly, AllowShortcuts), Row.Expected)
          << "DisplayOnly " << DisplayOnly << ", AllowShortcuts " << AllowShortcuts;
    }
  }
}

} // namespace render_test
