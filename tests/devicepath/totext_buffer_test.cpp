// The text accumulator: sizes, growth, failed growth and the engine's refusal.
#include <string>

#include "base/saved_tables.h"
#include "devicepath/totext/text_buffer.h"
#include "print/format.h"
#include "render_test_support.h"
#include "testing/firmware_test.h"

namespace {

using render_test::Narrow;

// Checks the growing UCS-2 text that node renderers append to. The fixture owns one zeroed
// TextBuffer; tests append to it, reserve room or take raw slots, then compare the text,
// TextLength in characters without the 0, and AllocatedSize in bytes. Pool failures are injected
// by the number of the AllocatePool call, so the count of earlier allocations in a test decides
// which step fails. Incomplete is the mark that a piece was lost.
class TextBufferTest : public FirmwareTest {
protected:
  // Frees the block before the base class tears down. Text is null when a test never got a block.
  // Tests that declare their own TextBuffer free it themselves.
  void TearDown() override {
    if (Buffer.Text != nullptr) {
      SavedBootServices->FreePool(Buffer.Text);
    }
    FirmwareTest::TearDown();
  }

  // Asks the pool for the size of the block, so that AllocatedSize can be checked against what was
  // really allocated. Buffer.Text must be a live pool block, as the result of Find is used
  // unchecked.
  uint64_t BlockSize() { return Firmware.Pool().Find(Buffer.Text)->Size; }

  TextBuffer Buffer = {};
};

// A growing append asks for (TextLength + 2 * piece + 2) * 2 bytes. For "abc" in an empty buffer
// that is (0 + 6 + 2) * 2 = 16.
TEST_F(TextBufferTest, FirstAppendSizesForTwiceThePiece) {
  EXPECT_EQ(AppendFormatted(&Buffer, "%a", "abc"), Buffer.Text);
  EXPECT_EQ(Narrow(Buffer.Text), "abc");
  EXPECT_EQ(Buffer.TextLength, 3u);
  EXPECT_EQ(Buffer.AllocatedSize, 16u);
  EXPECT_EQ(BlockSize(), 16u);
  EXPECT_FALSE(Buffer.Incomplete);
}

// "abc" has a 16-byte block. Four more digits need (3 + 4 + 1) * 2 = 16 bytes, so growth may start
// only when the need is above the allocation, not when it is equal.
TEST_F(TextBufferTest, ANeedEqualToTheAllocationDoesNotGrow) {
  AppendFormatted(&Buffer, "abc");
  char16_t* Before = Buffer.Text;
  AppendFormatted(&Buffer, "%d", 4567);
  EXPECT_EQ(Buffer.Text, Before);
  EXPECT_EQ(Buffer.AllocatedSize, 16u);
  EXPECT_EQ(Buffer.TextLength, 7u);
  EXPECT_EQ(Narrow(Buffer.Text), "abc4567");
  EXPECT_EQ(Buffer.Text[7], 0) << "the terminator takes the last slot";
  EXPECT_EQ(Firmware.Injector().Calls("AllocatePool"), 1u);
}

// Even an empty piece must leave a terminated text rather than a null pointer: (0 + 0 + 2) * 2 = 4
// bytes.
TEST_F(TextBufferTest, AnEmptyAppendToAnEmptyBufferAllocatesFourBytes) {
  AppendFormatted(&Buffer, "");
  ASSERT_NE(Buffer.Text, nullptr);
  EXPECT_EQ(Buffer.Text[0], 0);
  EXPECT_EQ(Buffer.TextLength, 0u);
  EXPECT_EQ(Buffer.AllocatedSize, 4u);
  EXPECT_EQ(BlockSize(), 4u);
}

TEST_F(TextBufferTest, GrowthKeepsTheTextAndZeroFillsTheRest) {
  AppendFormatted(&Buffer, "abcdefg"); // 16 bytes, full
  // "%s" takes a 16-bit string, where "%a" takes one of 8-bit characters.
  AppendFormatted(&Buffer, "%s", u"0123456789ABCDEFGHIJ");
  // The asked size, (7 + 40 + 2) * 2, is above twice the old allocation.
  EXPECT_EQ(Buffer.AllocatedSize, 98u);
  EXPECT_EQ(Narrow(Buffer.Text), "abcdefg0123456789ABCDEFGHIJ");
  // Starts at the terminator, slot 27, and runs to slot 48, the last of the 98 bytes.
  for (uint64_t Index = Buffer.TextLength; Index < Buffer.AllocatedSize / 2; ++Index) {
    EXPECT_EQ(Buffer.Text[Index], 0) << Index;
  }
}

TEST_F(TextBufferTest, GrowthIsAtLeastTwiceTheAllocation) {
  AppendFormatted(&Buffer, "abcdefg"); // 16 bytes, full
  AppendFormatted(&Buffer, "h");
  // (7 + 2 + 2) * 2 = 22 bytes would be asked; twice the allocation is more.
  EXPECT_EQ(Buffer.AllocatedSize, 32u);
  EXPECT_EQ(BlockSize(), 32u);
  EXPECT_EQ(Narrow(Buffer.Text), "abcdefgh");
}

// Doubling keeps the copying cheap. The first pair asks for (0 + 4 + 2) * 2 = 12 bytes, and twelve
// doublings give 49152, enough for 20000 characters and the 0. That is 13 allocations, under the
// limit of 16.
TEST_F(TextBufferTest, ALongRunOfSmallPiecesReallocatesLogarithmically) {
  std::string Expected;
  for (unsigned Index = 0; Index < 10000; ++Index) {
    AppendFormatted(&Buffer, "%02x", Index & 0xFF);
    char Pair[3];
    // The engine's "%x" writes upper-case digits, so the expected text is made with "%02X".
    std::snprintf(Pair, sizeof Pair, "%02X", Index & 0xFF);
    Expected += Pair;
  }
  EXPECT_EQ(Narrow(Buffer.Text), Expected);
  EXPECT_LE(Firmware.Injector().Calls("AllocatePool"), 16u);
  EXPECT_GE(Buffer.AllocatedSize, 2 * (Buffer.TextLength + 1));
}

TEST_F(TextBufferTest, FailedGrowthKeepsTheOldTextAndSkipsThePiece) {
  AppendFormatted(&Buffer, "abc");
  // Call 1 made the block for "abc", so call 2 is the growth.
  Firmware.Injector().Fail("AllocatePool", 2, EFI_OUT_OF_RESOURCES);
  char16_t* Before = Buffer.Text;
  // The old text is returned, not null, so the return value alone doesn't show that a piece was
  // lost; Incomplete does.
  EXPECT_EQ(AppendFormatted(&Buffer, "%a", "a piece that needs more room"), Before);
  EXPECT_EQ(Narrow(Buffer.Text), "abc");
  EXPECT_EQ(Buffer.TextLength, 3u);
  EXPECT_EQ(Buffer.AllocatedSize, 16u);
  EXPECT_TRUE(Buffer.Incomplete);
  // A later piece that fits still goes in; the buffer stays marked.
  AppendFormatted(&Buffer, "d");
  EXPECT_EQ(Narrow(Buffer.Text), "abcd");
  EXPECT_TRUE(Buffer.Incomplete);
}

// With no earlier block there is no text to keep, so here the append does return null and the
// sizes stay 0.
TEST_F(TextBufferTest, AFirstAppendThatCannotAllocateLeavesNoText) {
  Firmware.Injector().Fail("AllocatePool", 1, EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(AppendFormatted(&Buffer, "abc"), nullptr);
  EXPECT_EQ(Buffer.Text, nullptr);
  EXPECT_EQ(Buffer.TextLength, 0u);
  EXPECT_EQ(Buffer.AllocatedSize, 0u);
  EXPECT_TRUE(Buffer.Incomplete);
}

// Incomplete is also set without any pool failure. The width given for "*" pads one "x" to
// 2,000,001 characters, and the piece must not go in cut to the limit.
TEST_F(TextBufferTest, APieceBeyondTheEngineLimitIsDroppedWhole) {
  AppendFormatted(&Buffer, "abc");
  // Counting gives 2,000,001 characters; the engine writes no text longer than 1,000,000.
  AppendFormatted(&Buffer, "%*a", uint64_t(2000001), "x");
  EXPECT_TRUE(Buffer.Incomplete);
  EXPECT_EQ(Buffer.TextLength, 3u);
  EXPECT_EQ(Narrow(Buffer.Text), "abc");
}

TEST_F(TextBufferTest, ReservedRoomIsUsedWithoutGrowing) {
  ASSERT_TRUE(ReserveText(&Buffer, 64));
  ASSERT_NE(Buffer.Text, nullptr);
  EXPECT_EQ(Buffer.Text[0], 0) << "a reserved buffer is an empty text";
  char16_t* Reserved = Buffer.Text;
  AppendFormatted(&Buffer, "Pci(0x%x,0x%x)", 0x1F, 3);
  EXPECT_EQ(Buffer.Text, Reserved);
  EXPECT_EQ(Buffer.AllocatedSize, 64u);
  EXPECT_EQ(Narrow(Buffer.Text), "Pci(0x1F,0x3)");
  // A request below the current size succeeds without shrinking the block or calling the pool, so
  // the 128-byte request below is allocation 2.
  EXPECT_TRUE(ReserveText(&Buffer, 32)) << "already large enough";
  EXPECT_EQ(Buffer.AllocatedSize, 64u);

  Firmware.Injector().Fail("AllocatePool", 2, EFI_OUT_OF_RESOURCES);
  EXPECT_FALSE(ReserveText(&Buffer, 128));
  EXPECT_EQ(Buffer.Text, Reserved);
  EXPECT_EQ(Buffer.AllocatedSize, 64u);
  EXPECT_EQ(Narrow(Buffer.Text), "Pci(0x1F,0x3)");
}

TEST_F(TextBufferTest, APieceThatFitsIsWrittenInOnePass) {
  ASSERT_TRUE(ReserveText(&Buffer, 32));
  AppendFormatted(&Buffer, "0x%x", 0x1F);
  EXPECT_EQ(Narrow(Buffer.Text), "0x1F");
  // 15 characters and the 0 fill the 32 bytes exactly: the piece may have been cut, so it is
  // counted and written again, and still needs no growth.
  AppendFormatted(&Buffer, "%a", "abcdefghijk");
  EXPECT_EQ(Narrow(Buffer.Text), "0x1Fabcdefghijk");
  EXPECT_EQ(Buffer.AllocatedSize, 32u);
  // One more character than the room: written cut first, then grown and written whole.
  AppendFormatted(&Buffer, "%a", "z");
  EXPECT_EQ(Narrow(Buffer.Text), "0x1Fabcdefghijkz");
  EXPECT_EQ(Buffer.TextLength, 16u);
  // The text needs 17 slots, or 34 bytes. The asked (15 + 2 + 2) * 2 = 38 is below twice the old
  // 32, so doubling decides.
  EXPECT_EQ(Buffer.AllocatedSize, 64u);
  EXPECT_FALSE(Buffer.Incomplete);
}

// Pieces of words and bare "%x" are written without the engine; any piece gives the engine's
// text, whether it fits the room left, only just fits or does not, and whatever else it holds.
TEST_F(TextBufferTest, PlainPiecesGiveTheEnginesText) {
  struct Case {
    const char* Name;
    // Used as a format itself, so it must hold no percent sign. With 32 slots, 20 characters leave
    // 12, 23 leave 9, 28 leave 4, just enough for "123" and its 0, and 30 leave 2, which forces
    // growth.
    const char* Before; // appended first, to place the piece in the room
    const char* Format; // two 32-bit arguments, or fewer
    // Both arguments are passed for every row; a format with fewer directives ignores the rest.
    uint32_t First;
    uint32_t Second;
  } const Cases[] = {
      {"zero and a digit", "", "Pci(0x%x,0x%x)", 0, 0xA},
      {"eight digits", "", "0x%x,0x%x", 0xFFFFFFFF, 0x10000000},
      {"a negative int as 32 bits", "", "%x", static_cast<uint32_t>(-1), 0},
      // In 32 characters of room: the piece near the end, within the writer's margin of eight
      // digits and two; past it; in the last slots; past them, so that the text grows.
      {"near the end of the room", "abcdefghijklmnopqrst", "%x", 0x123, 0},
      {"past the margin", "abcdefghijklmnopqrstuvw", "%x", 0x123, 0},
      {"in the last slots", "abcdefghijklmnopqrstuvwxyzAB", "%x", 0x123, 0},
      {"past the room", "abcdefghijklmnopqrstuvwxyzABCD", "%x", 0x123, 0},
      {"a space before the number", "", "Sata( %x)", 7, 0},
      {"a line break", "", "a\n%x", 7, 0},
      {"a percent sign", "", "%%x%x", 7, 0},
      {"a directive with a width", "", "%x-%02x", 0xAB, 5},
      {"a wider width", "", "0x%08x,%04x", 0xAB, 0x12345},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    char16_t Piece[64] = {};
    // The engine's own output, written straight to an array, is the reference for the appended
    // piece.
    FormatToBuffer(Piece, 64, FmtOutputUcs2, C.Format, C.First, C.Second);
    TextBuffer Text = {};
    ASSERT_TRUE(ReserveText(&Text, 64));
    AppendFormatted(&Text, C.Before);
    AppendFormatted(&Text, C.Format, C.First, C.Second);
    ASSERT_NE(Text.Text, nullptr);
    EXPECT_EQ(Narrow(Text.Text), std::string(C.Before) + Narrow(Piece));
    EXPECT_FALSE(Text.Incomplete);
    SavedBootServices->FreePool(Text.Text);
  }
}

// The first pass writes what fits, "abc", before the growth is tried. When that fails, the 0 must
// go back to where the piece began, or part of it would show as text.
TEST_F(TextBufferTest, AFailedGrowthAfterACutPieceLeavesNoPartOfIt) {
  ASSERT_TRUE(ReserveText(&Buffer, 8)); // room for three characters
  Firmware.Injector().Fail("AllocatePool", 2, EFI_OUT_OF_RESOURCES);
  AppendFormatted(&Buffer, "%a", "abcdef");
  EXPECT_TRUE(Buffer.Incomplete);
  EXPECT_EQ(Buffer.TextLength, 0u);
  EXPECT_EQ(Buffer.Text[0], 0) << "the cut piece is not left behind";
}

// AppendRoom counts the slots into TextLength and leaves the caller to fill them. Each row does
// the same append both ways and expects equal sizes and text, so both must follow one growth rule.
TEST_F(TextBufferTest, AppendRoomGrowsAsAPieceOfThatLengthWould) {
  struct Case {
    const char* Name;
    const char* Before; // the text already there
    uint64_t Count;
  } const Cases[] = {
      {"first piece", "", 3},
      {"fits", "ab", 2},
      {"exactly fills", "abc", 4},
      {"grows past twice the piece", "abcdefg", 20},
      {"grows to twice the allocation", "abcdefg", 1},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TextBuffer Formatted = {};
    TextBuffer Room = {};
    const std::string Piece(C.Count, 'x');
    // An empty append would already allocate a block, and the "first piece" row is to start
    // without one.
    if (*C.Before != 0) {
      AppendFormatted(&Formatted, "%a", C.Before);
      AppendFormatted(&Room, "%a", C.Before);
    }
    AppendFormatted(&Formatted, "%a", Piece.c_str());
    char16_t* To = AppendRoom(&Room, C.Count);
    ASSERT_NE(To, nullptr);
    EXPECT_EQ(To, Room.Text + std::string(C.Before).size());
    // Only the characters are written here, no 0, so the text must already be terminated behind
    // the room.
    for (uint64_t Index = 0; Index < C.Count; ++Index) {
      To[Index] = u'x';
    }
    EXPECT_EQ(Room.AllocatedSize, Formatted.AllocatedSize);
    EXPECT_EQ(Room.TextLength, Formatted.TextLength);
    EXPECT_EQ(Narrow(Room.Text), Narrow(Formatted.Text));
    EXPECT_FALSE(Room.Incomplete);
    SavedBootServices->FreePool(Formatted.Text);
    SavedBootServices->FreePool(Room.Text);
  }
}

TEST_F(TextBufferTest, AppendRoomThatCannotGrowChangesNothingButIncomplete) {
  AppendFormatted(&Buffer, "abcdefg"); // 32 bytes: room for 8 more characters
  char16_t* Before = Buffer.Text;
  Firmware.Injector().Fail("AllocatePool", 2, EFI_OUT_OF_RESOURCES);
  // 7 + 9 + 1 = 17 slots, one more than the 16 in 32 bytes; a count of 8 would still fit.
  EXPECT_EQ(AppendRoom(&Buffer, 9), nullptr);
  EXPECT_TRUE(Buffer.Incomplete);
  EXPECT_EQ(Buffer.Text, Before);
  EXPECT_EQ(Buffer.TextLength, 7u);
  EXPECT_EQ(Buffer.AllocatedSize, 32u);
  EXPECT_EQ(Narrow(Buffer.Text), "abcdefg");
}

// The block has exactly the size asked for, not twice it, and a text that fits costs no second
// allocation.
TEST_F(TextBufferTest, StartTextGivesAnEmptyTextInOneBlock) {
  ASSERT_TRUE(StartText(&Buffer, 256));
  EXPECT_EQ(Buffer.Text[0], 0);
  EXPECT_EQ(Buffer.TextLength, 0u);
  EXPECT_EQ(Buffer.AllocatedSize, 256u);
  EXPECT_EQ(BlockSize(), 256u);
  AppendFormatted(&Buffer, "Pci(0x%x,0x%x)", 0x1F, 3);
  EXPECT_EQ(Narrow(Buffer.Text), "Pci(0x1F,0x3)");
  EXPECT_EQ(Firmware.Injector().Calls("AllocatePool"), 1u);
}

TEST_F(TextBufferTest, StartTextThatCannotAllocateChangesNothing) {
  Firmware.Injector().Fail("AllocatePool", 1, EFI_OUT_OF_RESOURCES);
  EXPECT_FALSE(StartText(&Buffer, 256));
  EXPECT_EQ(Buffer.Text, nullptr);
  EXPECT_EQ(Buffer.AllocatedSize, 0u);
}

} // namespace
