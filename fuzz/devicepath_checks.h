// The checks that the device path targets share: parse and render through the public entry
// points with inputs in exact-size pool blocks, the kind each registered name must make, the
// generic "Path" form that carries any node byte for byte, and the fixed point that rendering
// and parsing reach.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "devicepath/path/path_fault.h"
#include "fuzz_support.h"
#include "testing/registered_kinds.h"

namespace fuzz {

// The node kind a registered name makes; registered_kinds::Any where the text chooses.
using ParsedKind = registered_kinds::Kind;
// The kind of the registered name Name, or nullptr for a name the registry does not hold.
const ParsedKind* KindOfName(std::u16string_view Name);
// Finding unless the kind table lists the registry's names in its order.
void CheckKindTable();

// The rendering modes: DisplayOnly and AllowShortcuts.
struct RenderMode {
  bool DisplayOnly;
  bool AllowShortcuts;
};

// TextToDeviceNode of Text, held in an exact-size block; the node's bytes, or nothing. Checks
// the status against the result, that the input text is unchanged, and that the node's block is
// exactly its Length.
std::optional<Bytes> ParseNodeText(std::u16string_view Text, EFI_STATUS* Status = nullptr);
// DeviceNodeToText of Node, held in an exact-size block; nothing when no text is made. Checks
// that the text ends inside its block.
std::optional<std::u16string> RenderNode(const Bytes& Node, RenderMode Mode);
// Whether NodeRendererTable has an entry for the node's (Type, SubType).
bool HasRenderer(const Bytes& Node);

// Node as "Path(Type,SubType,Data)": every node of 4 bytes or more, byte for byte.
std::u16string GenericNodeText(const Bytes& Node);
// Finding unless GenericNodeText(Node) parses back to Node.
void CheckGenericRoundTrip(const Bytes& Node);
// Finding unless rendering Node in Mode and parsing the text reaches a node that renders and
// parses back to itself within a few rounds. A text that no parser reads (a file path, ",",
// a text that makes no node) ends the walk.
void CheckRenderParseSettles(const Bytes& Node, RenderMode Mode);

} // namespace fuzz

namespace fuzz {

// TextToDevicePath of Text, held in an exact-size block: the path's bytes, or nothing with
// *Fault. Checks the outputs on either side: a path is well formed and its block exactly its
// size; a failure leaves no path and points inside the text.
std::optional<Bytes> ParsePathText(std::u16string_view Text, PathFaultAt* Fault = nullptr);
// DevicePathToText of Path, held in an exact-size block (one byte further on when Odd): the
// text, or nothing with *Fault. Checks that a success consumed whole nodes up to and including
// the end node, that a failure points inside the path, and that the text ends in its block.
std::optional<std::u16string> RenderPath(const Bytes& Path, RenderMode Mode, bool Odd = false,
                                         PathFaultAt* Fault = nullptr,
                                         uint64_t* Consumed = nullptr);
// Finding unless Path is whole nodes of 4 bytes or more closed by an end-of-path node at its
// end, one of exactly 4 bytes when Built (as TextToDevicePath makes it).
void CheckWellFormedPath(const Bytes& Path, bool Built);
// Finding unless rendering Path and parsing its text settle within a few rounds.
void CheckPathRenderParseSettles(const Bytes& Path, RenderMode Mode);

} // namespace fuzz
