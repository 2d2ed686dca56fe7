// HexText.
#include "host/support/hex_text.h"

#include <cinttypes>
#include <cstdio>

namespace host {

// Formats into a stack buffer sized for the widest 64-bit value and its terminator.
std::string HexText(uint64_t Value) {
  char Text[sizeof "0xFFFFFFFFFFFFFFFF"];
  std::snprintf(Text, sizeof Text, "0x%" PRIX64, Value);
  return Text;
}

} // namespace host
