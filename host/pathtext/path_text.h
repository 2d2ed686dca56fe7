// Whole device paths between bytes and text for the host side, over the library's DevicePathToText
// and TextToDevicePath, with standard containers and the library's faults as messages with
// offsets. A host::Firmware must be alive: the library takes its memory from its pool, and
// every block is released before a function returns.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/support/result.h"

namespace host {

struct PathText {
  std::u16string Text;
  uint64_t Consumed = 0; // bytes up to and including the end-of-path node
};
// Fails at a byte offset into the path.
host::Result<PathText> BytesToPathText(std::span<const uint8_t> Path, bool DisplayOnly,
                                       bool AllowShortcuts);

// A whole path text as a person gives it: a leading byte-order mark and the white space around
// the text are ignored (TrimmedSpan). Fails at a character offset into Text: at a 0 character
// (the library reads texts up to their first 0), past MaxTextLength characters, at the end of the
// text where a node's ")" is missing, or where the library stops.
host::Result<std::vector<uint8_t>> PathTextToBytes(std::u16string_view Text);

// The text of one node (the first Length bytes of Node, which must hold a whole node).
std::u16string NodeText(std::span<const uint8_t> Node, bool DisplayOnly, bool AllowShortcuts);

// The nodes of a well-formed path (as CheckDevicePath accepts), end-of-path node included.
std::vector<std::span<const uint8_t>> PathNodes(std::span<const uint8_t> Path);

// A text parsed, rendered in the full form and parsed again.
struct RoundTrip {
  std::vector<uint8_t> Bytes;    // of the input
  std::u16string Canonical;      // the text of Bytes
  std::vector<uint8_t> Reparsed; // of Canonical, when it parsed
  bool Survived = false;         // Reparsed == Bytes
  // When the trip lost something: the first node of Bytes that did not come back, its text in
  // Canonical (from CanonicalOffset), its bytes, what stands in its place after the trip (when
  // anything does), and why, in words.
  size_t LostNode = 0;
  std::u16string LostNodeText;
  uint64_t CanonicalOffset = 0;
  std::vector<uint8_t> LostNodeBytes;
  std::vector<uint8_t> ReturnedNodeBytes;
  std::string Why;
  uint64_t LostNodeOffset = 0; // of the lost node in Bytes
};
// Fails, at a character offset, when the input does not parse.
host::Result<RoundTrip> CheckRoundTrip(std::u16string_view Text);

// The second half of CheckRoundTrip: whether Text, the full-form text of Path (a path as
// CheckDevicePath accepts it, nothing after its end-of-path node), parses back to Path. Bytes is
// Path and Canonical is Text in the result.
RoundTrip CheckTextParsesBack(std::span<const uint8_t> Path, std::u16string_view Text);

// A file path node followed, across the "/" or "," that its text puts after it, by another file
// path node (the next node, or the first of the next instance). Such a text is also what one
// file path node whose name holds that character renders to, and no text parses to such a node,
// so the text may not say what its writer meant.
struct SplitFileName {
  size_t Node = 0;              // the first of the two file path nodes
  std::u16string NodeText;      // its text
  uint64_t CanonicalOffset = 0; // of its text in the full-form text of the path
  char16_t Separator = u'/';
};
// The first such pair in Path (a path as CheckDevicePath accepts it).
std::optional<SplitFileName> FindSplitFileName(std::span<const uint8_t> Path);

} // namespace host
