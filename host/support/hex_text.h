// The host libraries' one way to write a number in a message: "0x" and upper-case hex digits,
// as firmware engineers read offsets and field values. The libraries do without {fmt}, so that
// the installed package needs nothing beyond the C++ standard library.
#pragma once

#include <cstdint>
#include <string>

namespace host {

// "0x0", "0x1F", "0xFFFFFFFFFFFFFFFF": no padding, no leading zeros.
std::string HexText(uint64_t Value);

} // namespace host
