// Zero fill and overlap-safe copy.
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

#include "base/memory.h"

namespace {

// Runs MemZero and MemMove on small arrays and checks the bytes around the target range as well as
// those inside it. MemZero is held to guard bytes on both sides, MemMove to the result of
// std::memmove on an identical copy. Both must return the destination pointer.
TEST(MemZero, WritesExactlyLengthBytes) {
  for (uint64_t Length : {0, 1, 7, 8, 13, 16, 31}) {
    SCOPED_TRACE(Length);
    uint8_t Bytes[40];
    std::memset(Bytes, 0x5A, sizeof Bytes);
    EXPECT_EQ(MemZero(Bytes + 1, Length), Bytes + 1);
    EXPECT_EQ(Bytes[0], 0x5A);
    for (uint64_t Index = 0; Index < Length; ++Index) {
      EXPECT_EQ(Bytes[1 + Index], 0);
    }
    // The longest range, 31, puts this guard at index 32, inside the 40 bytes.
    EXPECT_EQ(Bytes[1 + Length], 0x5A) << "byte after the range changed";
  }
}

struct MoveCase {
  const char* Name;
  int From;
  int To;
  int Length;
};

TEST(MemMove, DestinationHoldsWhatSourceHeldBefore) {
  const MoveCase Cases[] = {
      {"destination higher, overlapping", 0, 3, 10},
      {"destination lower, overlapping", 3, 0, 10},
      {"apart, source below", 0, 20, 16},
      {"apart, source above", 20, 0, 16},
      {"onto itself", 5, 5, 12},
      {"empty", 0, 3, 0},
      {"one byte overlap at the end", 0, 9, 10},
      {"unaligned, long", 1, 6, 33},
  };
  for (const MoveCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    uint8_t Bytes[64];
    // The values 1 to 64 are all different, so a byte copied from the wrong place cannot match by
    // chance.
    std::iota(Bytes, Bytes + sizeof Bytes, 1);
    uint8_t Expected[64];
    std::memcpy(Expected, Bytes, sizeof Bytes);
    std::memmove(Expected + Case.To, Expected + Case.From, Case.Length);
    EXPECT_EQ(MemMove(Bytes + Case.To, Bytes + Case.From, Case.Length), Bytes + Case.To);
    EXPECT_EQ(std::memcmp(Bytes, Expected, sizeof Bytes), 0);
  }
}

} // namespace
