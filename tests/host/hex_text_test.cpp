// HexText, the number form of the host libraries' messages: what the PE loader's and the volume
// reader's texts (and the tests that match them) rely on.
#include <gtest/gtest.h>

#include <cstdint>

#include "host/support/hex_text.h"

namespace {

struct Case {
  const char* Name;
  uint64_t Value;
  const char* Text;
};

const Case Cases[] = {
    {"zero is one digit", 0, "0x0"},
    {"one digit", 0xA, "0xA"},
    {"upper-case letters", 0x20B, "0x20B"},
    {"no leading zeros at a digit boundary", 0x10, "0x10"},
    {"32 bits", 0xFFFFFFF0, "0xFFFFFFF0"},
    {"past 32 bits", 0x5A5A00000000, "0x5A5A00000000"},
    {"all 64 bits", UINT64_MAX, "0xFFFFFFFFFFFFFFFF"},
    {"top bit only", uint64_t(1) << 63, "0x8000000000000000"},
};

TEST(HexText, WritesUpperCaseHexWithoutPadding) {
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(host::HexText(C.Value), C.Text);
  }
}

} // namespace
