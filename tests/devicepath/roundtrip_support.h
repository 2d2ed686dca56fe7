// Shared by the round-trip tests: the rendering modes, the text of a node in a mode, any node as a
// generic "Path" text, and the table of nodes that a text form cannot carry exactly.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "devicepath/totext/device_node_to_text.h"
#include "parse_test_support.h"

namespace roundtrip {

using parsetest::Bytes;

// The rendering modes: DisplayOnly and AllowShortcuts.
struct Mode {
  const char* Name;
  bool DisplayOnly;
  bool AllowShortcuts;
};
inline constexpr Mode Modes[] = {
    {"full text, shortcuts", false, true},
    {"full text, no shortcuts", false, false},
    {"display only", true, true},
};
inline constexpr unsigned FullShortcuts = 1u << 0;
inline constexpr unsigned FullPlain = 1u << 1;
inline constexpr unsigned DisplayOnly = 1u << 2;
inline constexpr unsigned FullText = FullShortcuts | FullPlain;

inline std::string Narrow(const std::u16string& Text) {
  std::string Result;
  for (char16_t Char : Text) {
    Result += Char < 0x80 ? static_cast<char>(Char) : '?';
  }
  return Result;
}

// The text of Node in Mode; empty when the renderer writes nothing or no text is made.
inline std::u16string Render(const Bytes& Node, const Mode& In) {
  char16_t* Text = DeviceNodeToText(reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(Node.data()),
                                    In.DisplayOnly, In.AllowShortcuts);
  if (Text == nullptr) {
    return u"";
  }
  std::u16string Result(Text);
  SavedBootServices->FreePool(Text);
  return Result;
}

// Any node, byte for byte, as a "Path" text.
inline std::u16string GenericText(const Bytes& Node) {
  std::string Text = "Path(" + std::to_string(Node[0]) + "," + std::to_string(Node[1]) + ",";
  char Pair[3];
  for (size_t Index = 4; Index < Node.size(); ++Index) {
    snprintf(Pair, sizeof Pair, "%02X", Node[Index]);
    Text += Pair;
  }
  Text += ")";
  return std::u16string(Text.begin(), Text.end());
}

// A node whose text form cannot carry it exactly. Example is a node text; the node it parses to,
// rendered in each mode of Modes, parses back to different bytes (or to no node).
struct RoundTripException {
  const char* Kind;
  const char* What;
  const char* Reason;
  std::u16string Example;
  unsigned Modes;
};

// The one table of the round trips' exceptions, with a reason on each row.
std::vector<RoundTripException> RoundTripExceptions();

} // namespace roundtrip
