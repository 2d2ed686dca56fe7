// Where a fault's offset falls in a text a person wrote, perhaps over several lines: the line and
// column for the message, and the line itself with what goes before a caret under the character.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/support/result.h"

namespace tool {

struct TextPlace {
  size_t Line = 1;   // counted from 1
  size_t Column = 1; // counted from 1, in characters of the line
  bool SeveralLines = false;
  std::string LineText; // the line holding the offset, without its line break
  std::string Padding;  // as wide as LineText before the offset: spaces, and its tabs kept
};

// The place of Offset in Utf8, counted in bytes of it or in characters (one per UTF-8 sequence,
// as a UCS-2 text of it counts them). An offset at the very end is the place after the last
// character. A line ends at "\n", its "\r" before it dropped; a byte-order mark at the start of the
// text is no column. Nothing when Offset lies past the end.
std::optional<TextPlace> PlaceInText(std::string_view Utf8, uint64_t Offset, host::OffsetUnit Unit);

} // namespace tool
