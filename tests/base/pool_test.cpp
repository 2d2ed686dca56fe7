// The pool helpers over the host firmware's tracked pool.
#include <cstring>

#include "base/pool.h"
#include "base/saved_tables.h"
#include "testing/firmware_test.h"

namespace {

// Exercises the pool helpers against the host firmware's tracked pool, where Find shows whether a
// block is live and what type and size it has. Blocks come from PoolAlloc, PoolAllocCopy or
// PoolRealloc and go back through SavedBootServices->FreePool. A successful PoolRealloc takes over
// the old block, while a failed one leaves it with the caller.
class PoolTest : public FirmwareTest {};

TEST_F(PoolTest, AllocIsBootServicesData) {
  void* Block = PoolAlloc(24);
  ASSERT_NE(Block, nullptr);
  const host::PoolBlock* Info = Firmware.Pool().Find(Block);
  ASSERT_NE(Info, nullptr);
  EXPECT_EQ(Info->Type, EfiBootServicesData);
  EXPECT_EQ(Info->Size, 24u);
  SavedBootServices->FreePool(Block);
}

TEST_F(PoolTest, AllocCopyOfZeroBytesReadsNoSource) {
  // A null source is allowed when the size is 0, and the result is still a real block that has to
  // be freed.
  void* Block = PoolAllocCopy(0, nullptr);
  ASSERT_NE(Block, nullptr);
  SavedBootServices->FreePool(Block);
}

TEST_F(PoolTest, AllocCopyCopies) {
  const char Text[] = "processor";
  // sizeof counts the terminator, so 10 bytes are copied and the string comparison below finds its
  // end inside the block.
  char* Block = static_cast<char*>(PoolAllocCopy(sizeof Text, Text));
  ASSERT_NE(Block, nullptr);
  EXPECT_STREQ(Block, Text);
  SavedBootServices->FreePool(Block);
}

TEST_F(PoolTest, ReallocGrowsWithZeroTailAndReleasesOld) {
  uint8_t* Old = static_cast<uint8_t*>(PoolAlloc(10));
  ASSERT_NE(Old, nullptr);
  // The values 1 to 10 are all nonzero, so a kept byte cannot be mistaken for the zero tail.
  for (int Index = 0; Index < 10; ++Index) {
    Old[Index] = static_cast<uint8_t>(Index + 1);
  }
  uint8_t* New = static_cast<uint8_t*>(PoolRealloc(10, 20, Old));
  ASSERT_NE(New, nullptr);
  // Old serves only as a lookup key from here on; its memory has been released.
  EXPECT_EQ(Firmware.Pool().Find(Old), nullptr) << "old block still live";
  for (int Index = 0; Index < 20; ++Index) {
    EXPECT_EQ(New[Index], Index < 10 ? Index + 1 : 0) << Index;
  }
  SavedBootServices->FreePool(New);
}

TEST_F(PoolTest, ReallocShrinksToTheFirstBytes) {
  uint8_t* Old = static_cast<uint8_t*>(PoolAlloc(20));
  ASSERT_NE(Old, nullptr);
  std::memset(Old, 0x33, 20);
  uint8_t* New = static_cast<uint8_t*>(PoolRealloc(20, 8, Old));
  ASSERT_NE(New, nullptr);
  EXPECT_EQ(Firmware.Pool().Find(New)->Size, 8u);
  for (int Index = 0; Index < 8; ++Index) {
    EXPECT_EQ(New[Index], 0x33);
  }
  SavedBootServices->FreePool(New);
}

TEST_F(PoolTest, ReallocWithoutOldBufferIsZeroFilled) {
  uint8_t* New = static_cast<uint8_t*>(PoolRealloc(0, 12, nullptr));
  ASSERT_NE(New, nullptr);
  for (int Index = 0; Index < 12; ++Index) {
    EXPECT_EQ(New[Index], 0);
  }
  SavedBootServices->FreePool(New);
}

TEST_F(PoolTest, FailedReallocKeepsTheOldBuffer) {
  uint8_t* Old = static_cast<uint8_t*>(PoolAlloc(4));
  ASSERT_NE(Old, nullptr);
  std::memcpy(Old, "abc", 4);
  // Call 1 was the PoolAlloc above, so call 2 is the one PoolRealloc makes for the new block.
  Firmware.Injector().Fail("AllocatePool", 2, EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(PoolRealloc(4, 40, Old), nullptr);
  ASSERT_NE(Firmware.Pool().Find(Old), nullptr);
  EXPECT_STREQ(reinterpret_cast<char*>(Old), "abc");
  SavedBootServices->FreePool(Old);
}

} // namespace
