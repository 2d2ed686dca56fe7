// The host's bounded byte reader, writer and builder: little-endian values inside the span, 0 and
// a sticky failure flag for anything that reaches past it, stores that never write outside, and
// a builder whose records the reader reads back.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "host/support/byte_builder.h"
#include "host/support/byte_reader.h"

namespace {

// Drives the reader and the writer through tables of offsets and widths, then tests the typed
// members, the failure flag and GUIDs one by one. Good rows end exactly on the last byte where
// they can, and bad rows reach just past it or far beyond. Because a failure sticks, each table
// row gets a fresh reader or writer, and elsewhere the reads that must succeed come before the one
// that must fail.
constexpr uint64_t Huge = std::numeric_limits<uint64_t>::max();

// Ten bytes with a distinct value in each.
constexpr std::array<uint8_t, 10> Data = {0x01, 0x23, 0x45, 0x67, 0x89,
                                          0xAB, 0xCD, 0xEF, 0xFE, 0xDC};

// A failed read gives 0, which could also be a real value, so Fails is checked along with Value.
struct ReadCase {
  const char* Name;
  uint64_t Offset;
  uint64_t Width;
  uint64_t Value;
  bool Fails;
};

// The value is put together from the lowest offset up: four bytes from offset 3 are 67 89 AB CD,
// which read as 0xCDAB8967. In the row with Huge, offset plus width wraps round to 1, which would
// pass a plain comparison of the sum with the size of 10.
const ReadCase ReadCases[] = {
    {"first byte", 0, 1, 0x01, false},
    {"last byte", 9, 1, 0xDC, false},
    {"16 bits, little-endian", 1, 2, 0x4523, false},
    {"24 bits", 2, 3, 0x896745, false},
    {"32 bits at an odd offset", 3, 4, 0xCDAB8967, false},
    {"64 bits ending on the last byte", 2, 8, 0xDCFEEFCDAB896745, false},
    // Bad rows: each reads 0 and fails.
    {"one byte past the end", 10, 1, 0, true},
    {"32 bits whose last byte is past the end", 7, 4, 0, true},
    {"64 bits in a span of 10 from offset 3", 3, 8, 0, true},
    {"an offset far past the end", 1000, 2, 0, true},
    {"an offset whose sum with the width wraps", Huge, 2, 0, true},
    {"width 0 names no value", 0, 0, 0, true},
    {"width 9 is wider than any value", 0, 9, 0, true},
};

TEST(ByteReader, ReadsInsideAndFailsOutside) {
  for (const ReadCase& C : ReadCases) {
    SCOPED_TRACE(C.Name);
    host::ByteReader Reader(Data);
    EXPECT_EQ(Reader.Le(C.Offset, C.Width), C.Value);
    EXPECT_EQ(Reader.Failed(), C.Fails);
  }
}

TEST(ByteReader, TypedReadsAgreeWithTheWidths) {
  host::ByteReader Reader(Data);
  EXPECT_EQ(Reader.U8(1), 0x23u);
  EXPECT_EQ(Reader.U16(1), 0x4523u);
  EXPECT_EQ(Reader.U24(2), 0x896745u);
  EXPECT_EQ(Reader.U32(3), 0xCDAB8967u);
  EXPECT_EQ(Reader.U64(2), 0xDCFEEFCDAB896745u);
  // One check covers the five reads above, since a failure in any of them would still show.
  EXPECT_FALSE(Reader.Failed());
  EXPECT_EQ(Reader.U16(9), 0u) << "the second byte is past the end";
  EXPECT_TRUE(Reader.Failed());
}

// The caller reads every field, then checks once.
TEST(ByteReader, TheFailureSticks) {
  host::ByteReader Reader(Data);
  // Bytes 8 and 9 exist, but a read that fits only in part gives 0, not the part that was there.
  EXPECT_EQ(Reader.U32(8), 0u);
  EXPECT_EQ(Reader.U8(0), 0x01u) << "later reads inside still read";
  EXPECT_TRUE(Reader.Failed());
}

TEST(ByteReader, AskingDoesNotFailRequiringDoes) {
  host::ByteReader Reader(Data);
  EXPECT_TRUE(Reader.Contains(0, 10));
  // An empty range at the very end counts as inside, although Le refuses a width of 0.
  EXPECT_TRUE(Reader.Contains(10, 0));
  EXPECT_FALSE(Reader.Contains(0, 11));
  EXPECT_FALSE(Reader.Contains(Huge, 1));
  EXPECT_FALSE(Reader.Failed()) << "Contains is a question";
  // Bytes 4 to 9 end exactly at the end of the span. The same length from offset 5 needs an
  // eleventh byte.
  EXPECT_TRUE(Reader.Require(4, 6));
  EXPECT_FALSE(Reader.Failed());
  EXPECT_FALSE(Reader.Require(5, 6));
  EXPECT_TRUE(Reader.Failed());
}

TEST(ByteReader, GuidsBytesAndSums) {
  // Sixteen bytes of GUID and one extra. The first three fields are stored in little-endian order
  // and the last eight bytes as they come, so 78 56 34 12 reads as 0x12345678.
  const std::vector<uint8_t> Raw = {0x78, 0x56, 0x34, 0x12, 0x34, 0x12, 0x78, 0x56, 1,
                                    2,    3,    4,    5,    6,    7,    8,    0xAA};
  host::ByteReader Reader(Raw);
  EFI_GUID Guid = Reader.Guid(0);
  EXPECT_EQ(Guid.Data1, 0x12345678u);
  EXPECT_EQ(Guid.Data2, 0x1234u);
  EXPECT_EQ(Guid.Data3, 0x5678u);
  EXPECT_EQ(Guid.Data4[0], 1);
  EXPECT_EQ(Guid.Data4[7], 8);
  EXPECT_EQ(Reader.Bytes(15, 2).size(), 2u);
  EXPECT_EQ(Reader.Bytes(15, 2)[1], 0xAA);
  EXPECT_EQ(Reader.Sum8(8, 8), 36u);
  // The sum keeps only its low eight bits: the total is 758, which leaves 246.
  EXPECT_EQ(Reader.Sum8(0, Raw.size()),
            uint8_t(0x78 + 0x56 + 0x34 + 0x12 + 0x34 + 0x12 + 0x78 + 0x56 + 36 + 0xAA));
  EXPECT_FALSE(Reader.Failed());

  // Bad rows, each on a fresh reader: the GUID needs 16 bytes from 2, the span and the sum
  // reach one byte past the end.
  host::ByteReader ShortGuid(Raw);
  EFI_GUID None = ShortGuid.Guid(2);
  // The four bytes of Data1 at offset 2 are inside the span and are not zero. Getting 0 shows that
  // the range of the whole GUID counts, not that of each field.
  EXPECT_EQ(None.Data1, 0u);
  EXPECT_EQ(None.Data4[7], 0);
  EXPECT_TRUE(ShortGuid.Failed());
  host::ByteReader ShortBytes(Raw);
  EXPECT_TRUE(ShortBytes.Bytes(16, 2).empty());
  EXPECT_TRUE(ShortBytes.Failed());
  host::ByteReader ShortSum(Raw);
  EXPECT_EQ(ShortSum.Sum8(1, Raw.size()), 0u);
  EXPECT_TRUE(ShortSum.Failed());
}

// After lists the six bytes the writer may touch. The filler 0xEE occurs in none of the values
// stored, so a changed byte can be told from an untouched one.
struct StoreCase {
  const char* Name;
  uint64_t Offset;
  uint64_t Width;
  uint64_t Value;
  std::array<uint8_t, 6> After; // the buffer, from all 0xEE
  bool Fails;
};

// Bits above the width are dropped without a failure: 0xFF12345678 in four bytes stores 78 56 34
// 12. In the row with Huge the sum wraps round to 3, which would look as if it fitted into six
// bytes.
const StoreCase StoreCases[] = {
    {"one byte", 0, 1, 0x11, {0x11, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}, false},
    {"16 bits at the end", 4, 2, 0xBEEF, {0xEE, 0xEE, 0xEE, 0xEE, 0xEF, 0xBE}, false},
    {"32 bits, only the low ones", 1, 4, 0xFF12345678, {0xEE, 0x78, 0x56, 0x34, 0x12, 0xEE}, false},
    // Bad rows: nothing is written, not even the part that would fit.
    {"16 bits whose last byte is past the end",
     5,
     2,
     0x1234,
     {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE},
     true},
    {"an offset past the end", 6, 1, 0x12, {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}, true},
    {"an offset whose sum with the width wraps",
     Huge,
     4,
     1,
     {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE},
     true},
    {"width 9", 0, 9, 1, {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}, true},
};

TEST(ByteWriter, StoresInsideAndNothingOutside) {
  for (const StoreCase& C : StoreCases) {
    SCOPED_TRACE(C.Name);
    std::array<uint8_t, 8> Buffer;
    Buffer.fill(0xEE);
    // The writer sees six bytes; the two after them show a store that went too far.
    host::ByteWriter Writer(std::span<uint8_t>(Buffer).first(6));
    Writer.PutLe(C.Offset, C.Width, C.Value);
    EXPECT_EQ(Writer.Failed(), C.Fails);
    for (size_t Index = 0; Index < C.After.size(); ++Index) {
      EXPECT_EQ(Buffer[Index], C.After[Index]) << "byte " << Index;
    }
    EXPECT_EQ(Buffer[6], 0xEE);
    EXPECT_EQ(Buffer[7], 0xEE);
  }
}

TEST(ByteWriter, GuidsRoundTripThroughTheReader) {
  const EFI_GUID Guid = {
      0x8C8CE578, 0x8A3D, 0x4F1C, {0x99, 0x35, 0x89, 0x61, 0x85, 0xC3, 0x2D, 0xD3}};
  // Twenty bytes hold the 32-bit value in bytes 0 to 3 and the GUID in bytes 4 to 19, with nothing
  // to spare. The two fields touch, so a store that ran over would spoil its neighbour.
  std::vector<uint8_t> Buffer(20, 0);
  host::ByteWriter Writer(Buffer);
  Writer.PutGuid(4, Guid);
  Writer.PutU32(0, 0xA1B2C3D4);
  EXPECT_FALSE(Writer.Failed());
  EXPECT_EQ(Buffer[4], 0x78) << "Data1 little-endian";
  host::ByteReader Reader(Buffer);
  EFI_GUID Back = Reader.Guid(4);
  EXPECT_EQ(Back.Data1, Guid.Data1);
  EXPECT_EQ(Back.Data3, Guid.Data3);
  EXPECT_EQ(Back.Data4[7], Guid.Data4[7]);
  EXPECT_EQ(Reader.U32(0), 0xA1B2C3D4u);
  Writer.PutGuid(5, Guid); // one byte too far
  EXPECT_TRUE(Writer.Failed());
  // Byte 5 still holds the second byte of Data1 from the first store. A GUID written in part from
  // offset 5 would have put 0x78 there.
  EXPECT_EQ(Buffer[5], 0xE5) << "nothing of the refused GUID was written";
}

TEST(ByteBuilder, BuildsFieldAfterFieldWhatTheReaderReadsBack) {
  const EFI_GUID Guid = {
      0x8C8CE578, 0x8A3D, 0x4F1C, {0x99, 0x35, 0x89, 0x61, 0x85, 0xC3, 0x2D, 0xD3}};
  const std::vector<uint8_t> Tail = {0xAA, 0xBB};
  host::ByteBuilder Builder;
  Builder.U8(0x12).U16(0x3456).U32(0x789ABCDE).U64(0x0102030405060708).Guid(Guid).Bytes(Tail);
  Builder.Le(0xC0FFEE, 3);
  EXPECT_EQ(Builder.Size(), 1u + 2 + 4 + 8 + 16 + 2 + 3);
  std::vector<uint8_t> Built = Builder.Take();
  EXPECT_EQ(Builder.Size(), 0u) << "Take empties the builder";
  host::ByteReader Reader(Built);
  EXPECT_EQ(Reader.U8(0), 0x12);
  EXPECT_EQ(Reader.U16(1), 0x3456);
  EXPECT_EQ(Reader.U32(3), 0x789ABCDEu);
  EXPECT_EQ(Reader.U64(7), 0x0102030405060708u);
  EXPECT_EQ(Reader.Guid(15).Data2, Guid.Data2);
  EXPECT_EQ(Reader.U16(31), 0xBBAA);
  EXPECT_EQ(Reader.U24(33), 0xC0FFEEu);
  EXPECT_FALSE(Reader.Failed());
  EXPECT_EQ(Built[3], 0xDE) << "little-endian";
}

} // namespace
