// The GGGT region patch and the checksum over byte tables: every offset and length form, names
// that are not region declarations, regions cut by the table's end, and the fast scan against a
// byte-by-byte reading of the same rule.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "driver/processor_regions.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds small SSDT images in memory, runs the region patch and then the checksum update on them,
// and compares the whole buffer byte for byte. TestTable sets the Length field from header and
// body alone, so a tail placed behind them shows whether the patch goes past the table's end.
// Fixed rows spell out the result for the operand forms and cuts, while the randomised test takes
// its expectation from ReferencePatch. The patch must leave the checksum byte alone, so the sum is
// made right by a separate, later call.
constexpr uint64_t AreaAddress = 0xABCD000012345678; // only the low 32 bits are written
constexpr uint8_t G = 'G';
constexpr uint8_t T = 'T';

// A table in a buffer of exactly header + Body + Tail bytes, Length covering header and Body.
struct TestTable {
  // Must stay declared before Buffer: members are initialised in declaration order, and the
  // allocation reads Size.
  size_t Size;
  std::unique_ptr<uint8_t[]> Buffer;

  TestTable(const Bytes& Body, const Bytes& Tail = {}, const Bytes& HeaderEnd = {})
      : Size(36 + Body.size() + Tail.size()), Buffer(new uint8_t[Size]) {
    // Bytes 4 to 7 are the Length field, filled in below. Byte 9, the checksum, starts at 0x77, so
    // the update has an old value to replace.
    const uint8_t Header[36] = {'S', 'S', 'D', 'T', 0,   0,   0,   0,   2,    0x77, 'P',  'R',
                                'C', 'S', 'S', 'D', 'T', 'E', 'S', 'T', 'T',  'A',  'B',  'L',
                                1,   0,   0,   0,   'I', 'N', 'T', 'L', 0x25, 0x09, 0x20, 0x20};
    std::copy(std::begin(Header), std::end(Header), Buffer.get());
    // Ends exactly at offset 36: a two-byte HeaderEnd replaces bytes 34 and 35. It has to follow
    // the header copy, which would overwrite it.
    std::copy(HeaderEnd.begin(), HeaderEnd.end(), Buffer.get() + 36 - HeaderEnd.size());
    // Tail is left out on purpose. A body of 8 bytes gives 44, stored low byte first as 2C 00 00
    // 00, however long the tail is.
    uint32_t Length = static_cast<uint32_t>(36 + Body.size());
    for (int Index = 0; Index < 4; ++Index) {
      Buffer[4 + Index] = static_cast<uint8_t>(Length >> (8 * Index));
    }
    std::copy(Body.begin(), Body.end(), Buffer.get() + 36);
    std::copy(Tail.begin(), Tail.end(), Buffer.get() + 36 + Body.size());
  }
  uint32_t Length() const {
    // The top byte is widened to unsigned first, since shifting a value of 0x80 or more by 24
    // would not fit a signed int.
    return Buffer[4] | Buffer[5] << 8 | Buffer[6] << 16 | uint32_t(Buffer[7]) << 24;
  }
  Bytes All() const { return Bytes(Buffer.get(), Buffer.get() + Size); }
  Bytes From(size_t Offset) const { return Bytes(Buffer.get() + Offset, Buffer.get() + Size); }
  // Adds modulo 256 over Length bytes, checksum included and tail excluded; a valid table gives 0.
  uint8_t Sum() const {
    uint8_t Sum = 0;
    for (size_t Index = 0; Index < Length(); ++Index) {
      Sum = static_cast<uint8_t>(Sum + Buffer[Index]);
    }
    return Sum;
  }
};

Bytes Join(std::initializer_list<Bytes> Parts) {
  Bytes All;
  for (const Bytes& Part : Parts) {
    All.insert(All.end(), Part.begin(), Part.end());
  }
  return All;
}

const Bytes Name = {0x5B, 0x80, G, G, G, T, 0x00};              // OpRegionOp "GGGT" SystemMemory
const Bytes PlaceholderOffset = {0x0C, 0x00, 0x00, 0xFF, 0xFF}; // DWordPrefix 0xFFFF0000
// The low half of AreaAddress, 0x12345678, in little-endian order.
const Bytes AreaOffset = {0x0C, 0x78, 0x56, 0x34, 0x12};
const Bytes DWordLength = {0x0C, 0x55, 0xAA, 0x55, 0xAA};
const Bytes AreaDWordLength = {0x0C, 0x00, 0x01, 0x00, 0x00};
// Holds GGGT too, but behind 0x81 0x0B instead of 0x5B 0x80, so it must come through unchanged. It
// also exposes a write that runs past the length operand.
const Bytes After = {0x5B, 0x81, 0x0B, G, G, G, T, 0x01}; // a Field over the region follows

// Body and Expected have the same size, because the patch overwrites operands in place and never
// moves bytes. Tail and HeaderEnd have defaults so that most rows can stop after Expected.
struct Case {
  const char* Name;
  Bytes Body;
  Bytes Expected; // Body after the patch
  Bytes Tail = {};
  Bytes HeaderEnd = {};
};

const Case Cases[] = {
    {"dword offset and dword length", Join({Name, PlaceholderOffset, DWordLength, After}),
     Join({Name, AreaOffset, AreaDWordLength, After})},
    {"word length: two bytes become 00 01",
     Join({Name, PlaceholderOffset, {0x0B, 0x34, 0x12}, After}),
     Join({Name, AreaOffset, {0x0B, 0x00, 0x01}, After})},
    // 256 has no byte form: the byte length stays.
    {"byte length left unchanged", Join({Name, PlaceholderOffset, {0x0A, 0x10}, After}),
     Join({Name, AreaOffset, {0x0A, 0x10}, After})},
    {"qword length left unchanged",
     Join({Name, PlaceholderOffset, {0x0E, 1, 2, 3, 4, 5, 6, 7, 8}, After}),
     Join({Name, AreaOffset, {0x0E, 1, 2, 3, 4, 5, 6, 7, 8}, After})},
    {"length given by a name", Join({Name, PlaceholderOffset, {'L', 'E', 'N', '_'}, After}),
     Join({Name, AreaOffset, {'L', 'E', 'N', '_'}, After})},
    // Offsets that are not DWordPrefix constants: the region is left as it is.
    {"byte offset: region left alone", Join({Name, {0x0A, 0x10}, DWordLength, After}),
     Join({Name, {0x0A, 0x10}, DWordLength, After})},
    {"word offset: region left alone", Join({Name, {0x0B, 0x00, 0x10}, DWordLength, After}),
     Join({Name, {0x0B, 0x00, 0x10}, DWordLength, After})},
    {"ZeroOp offset: region left alone", Join({Name, {0x00}, DWordLength, After}),
     Join({Name, {0x00}, DWordLength, After})},
    {"OneOp offset: region left alone", Join({Name, {0x01}, DWordLength, After}),
     Join({Name, {0x01}, DWordLength, After})},
    // Only SystemMemory (0) regions are pointed at the area.
    {"SystemIO region left alone",
     Join({{0x5B, 0x80, G, G, G, T, 0x01}, PlaceholderOffset, DWordLength, After}),
     Join({{0x5B, 0x80, G, G, G, T, 0x01}, PlaceholderOffset, DWordLength, After})},
    {"OEM-defined space left alone, the SystemMemory region after it patched",
     Join({{0x5B, 0x80, G, G, G, T, 0x80},
           PlaceholderOffset,
           DWordLength,
           Name,
           PlaceholderOffset,
           DWordLength}),
     Join({{0x5B, 0x80, G, G, G, T, 0x80},
           PlaceholderOffset,
           DWordLength,
           Name,
           AreaOffset,
           AreaDWordLength})},
    // The scan reads bytes, not AML: a Buffer (11 pkglength size) whose bytes spell a region.
    {"region bytes inside a Buffer are patched too",
     Join({{0x11, 0x14, 0x0A, 0x11}, Name, PlaceholderOffset, DWordLength}),
     Join({{0x11, 0x14, 0x0A, 0x11}, Name, AreaOffset, AreaDWordLength})},
    {"GGGT elsewhere: field, string, reference",
     {0x5B, 0x81, 0x0B, G, G, G, T, 0x01, 0x0D, G, G, G, T, 0x00, 0x70, G, G, G, T,
      0x60, 0x5B, 0x82, G, G, G, T, 0x00, 0x0C, 0, 0, 0, 0, 0x0C, 0,    0, 0, 0},
     {0x5B, 0x81, 0x0B, G, G, G, T, 0x01, 0x0D, G, G, G, T, 0x00, 0x70, G, G, G, T,
      0x60, 0x5B, 0x82, G, G, G, T, 0x00, 0x0C, 0, 0, 0, 0, 0x0C, 0,    0, 0, 0}},
    {"root-prefixed name not recognised",
     {0x5B, 0x80, 0x5C, G, G, G, T, 0x00, 0x0C, 0, 0, 0, 0, 0x0C, 0, 0, 0, 0},
     {0x5B, 0x80, 0x5C, G, G, G, T, 0x00, 0x0C, 0, 0, 0, 0, 0x0C, 0, 0, 0, 0}},
    {"two regions in two scopes, both patched",
     Join({{0x10, 0x20, 0x5C, 0x5F, 'S', 'B', '_'},
           Name,
           PlaceholderOffset,
           DWordLength,
           {0x10, 0x0A, 'P', 'C', 'I', '0'},
           Name,
           PlaceholderOffset,
           {0x0B, 0x00, 0x10}}),
     Join({{0x10, 0x20, 0x5C, 0x5F, 'S', 'B', '_'},
           Name,
           AreaOffset,
           AreaDWordLength,
           {0x10, 0x0A, 'P', 'C', 'I', '0'},
           Name,
           AreaOffset,
           {0x0B, 0x00, 0x01}})},
    {"adjacent regions",
     Join({Name, PlaceholderOffset, DWordLength, Name, PlaceholderOffset, DWordLength}),
     Join({Name, AreaOffset, AreaDWordLength, Name, AreaOffset, AreaDWordLength})},
    {"opcode bytes at the end of the header",
     Join({{G, G, G, T, 0x00}, PlaceholderOffset, DWordLength}),
     Join({{G, G, G, T, 0x00}, AreaOffset, AreaDWordLength}),
     {},
     {0x5B, 0x80}},
    // The table ends inside the region: only what fits is written, nothing past Length is
    // read; the Tail would change the outcome if it were.
    {"GGGT in the last four bytes",
     {0x01, 0x02, 0x5B, 0x80, G, G, G, T},
     {0x01, 0x02, 0x5B, 0x80, G, G, G, T},
     Join({{0x00}, PlaceholderOffset, DWordLength})},
    {"offset prefix is the last byte",
     Join({Name, {0x0C}}),
     Join({Name, {0x0C}}),
     {0x00, 0x00, 0xFF, 0xFF, 0x0C, 1, 2, 3, 4}},
    {"offset cut by the end",
     Join({Name, {0x0C, 0x00, 0x00, 0xFF}}),
     Join({Name, {0x0C, 0x00, 0x00, 0xFF}}),
     {0xFF, 0x0C, 1, 2, 3, 4}},
    {"offset fits, length prefix past the end",
     Join({Name, PlaceholderOffset}),
     Join({Name, AreaOffset}),
     {0x0C, 1, 2, 3, 4}},
    {"dword length cut by the end",
     Join({Name, PlaceholderOffset, {0x0C, 0x55, 0xAA, 0x55}}),
     Join({Name, AreaOffset, {0x0C, 0x55, 0xAA, 0x55}}),
     {0xAA}},
    {"word length ends the table",
     Join({Name, PlaceholderOffset, {0x0B, 0x34, 0x12}}),
     Join({Name, AreaOffset, {0x0B, 0x00, 0x01}}),
     {0xEE}},
    {"header only", {}, {}, Join({Name, PlaceholderOffset, DWordLength})},
};

TEST(ProcessorRegionsTest, PatchesEveryRegionForm) {
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TestTable Table(C.Body, C.Tail, C.HeaderEnd);
    // Taken before the patch and with HeaderEnd already in place, so the later comparison covers
    // those bytes as well.
    Bytes Header(Table.Buffer.get(), Table.Buffer.get() + 36);

    PatchProcessorRegions(Table.Buffer.get(), AreaAddress);
    // From(36) runs to the end of the buffer, so the tail is compared along with the body.
    EXPECT_EQ(Table.From(36), Join({C.Expected, C.Tail}));
    EXPECT_EQ(Bytes(Table.Buffer.get(), Table.Buffer.get() + 36), Header) << "header changed";

    UpdateTableChecksum(Table.Buffer.get());
    EXPECT_EQ(Table.Sum(), 0);
    // Accepts the new checksum in the saved header, so that byte 9 is the one place where the
    // final comparison allows a difference from the patched table.
    Header[9] = Table.Buffer[9];
    EXPECT_EQ(Table.All(), Join({Header, C.Expected, C.Tail})) << "more than the checksum";
  }
}

TEST(ProcessorRegionsTest, ChecksumCoversLengthBytesOnly) {
  struct ChecksumCase {
    const char* Name;
    uint32_t Length;
    size_t Size;
    // False when Length does not reach past offset 9; the sum is then not checked, and the whole
    // buffer must stay as it was.
    bool Written;
  } Cases[] = {
      {"header only", 36, 36, true},
      {"odd length, bytes beyond it ignored", 45, 64, true},
      {"long table", 4099, 4099, true},
      // Length below the checksum byte: nothing may be written.
      {"length 9", 9, 36, false},
  };
  for (const ChecksumCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::unique_ptr<uint8_t[]> Table(new uint8_t[C.Size]);
    for (size_t Index = 0; Index < C.Size; ++Index) {
      // A varied fill that leaves a nonzero old checksum: byte 9 becomes 9 * 7 + 3 = 66.
      Table[Index] = static_cast<uint8_t>(Index * 7 + 3);
    }
    for (int Index = 0; Index < 4; ++Index) {
      // Follows the fill, which would otherwise overwrite the Length field. 4099 is 0x1003 and is
      // stored as 03 10 00 00.
      Table[4 + Index] = static_cast<uint8_t>(C.Length >> (8 * Index));
    }
    Bytes Before(Table.get(), Table.get() + C.Size);
    UpdateTableChecksum(Table.get());
    uint8_t Sum = 0;
    for (size_t Index = 0; Index < C.Length; ++Index) {
      Sum = static_cast<uint8_t>(Sum + Table[Index]);
    }
    if (C.Written) {
      EXPECT_EQ(Sum, 0);
    }
    // Byte 9 may take its new value only if a write is expected. For length 9 the old value stays
    // in Before, so a changed checksum byte fails the comparison.
    Before[9] = C.Written ? Table[9] : Before[9];
    EXPECT_EQ(Bytes(Table.get(), Table.get() + C.Size), Before);
  }
}

// The rule read one position at a time, as the patch states it.
void ReferencePatch(Bytes& Table, uint32_t Address) {
  uint64_t Length = Table[4] | Table[5] << 8 | Table[6] << 16 | uint64_t(Table[7]) << 24;
  auto Put = [&](uint64_t At, uint64_t Size, uint32_t Value) {
    if (At + Size <= Length) {
      for (uint64_t Index = 0; Index < Size; ++Index) {
        Table[At + Index] = static_cast<uint8_t>(Value >> (8 * Index));
      }
      return true;
    }
    return false;
  };
  for (uint64_t N = 36; N + 4 <= Length; ++N) {
    if (Table[N - 2] == 0x5B && Table[N - 1] == 0x80 && Table[N] == G && Table[N + 1] == G &&
        Table[N + 2] == G && Table[N + 3] == T && N + 5 < Length && Table[N + 4] == 0x00 &&
        Table[N + 5] == 0x0C && Put(N + 6, 4, Address) && N + 10 < Length) {
      if (Table[N + 10] == 0x0C) {
        Put(N + 11, 4, 256);
      } else if (Table[N + 10] == 0x0B) {
        Put(N + 11, 2, 256);
      }
    }
  }
}

// Regions at every alignment, overlapping near-misses and bytes that look like the pattern's
// pieces, over bodies of up to several of the scan's 64-position steps and the bytes after the
// last: the lane scan must find exactly what a byte scan finds.
TEST(ProcessorRegionsTest, FastScanMatchesTheByteRule) {
  std::mt19937 Random(1234);
  const Bytes Pieces[] = {Join({Name, PlaceholderOffset, DWordLength}),
                          Join({Name, PlaceholderOffset, {0x0B, 1, 2}}),
                          {0x5B, 0x80, G, G},
                          {0x80, G, G, G, T},
                          {0x5B, 0x5B, 0x80, 0x80, G},
                          {G, G, G, T, 0x0C},
                          {0x5B, 0x80, G, G, G, T},
                          Join({{0x5B, 0x80, G, G, G, T, 0x01}, PlaceholderOffset, DWordLength})};
  for (int Round = 0; Round < 3000; ++Round) {
    Bytes Body;
    size_t Target = Random() % 400;
    while (Body.size() < Target) {
      if (Random() % 3 == 0) {
        const Bytes& Piece = Pieces[Random() % std::size(Pieces)];
        Body.insert(Body.end(), Piece.begin(), Piece.end());
      } else {
        Body.push_back(static_cast<uint8_t>(Random() % 4 == 0 ? 0x80 : Random()));
      }
    }
    Bytes HeaderEnd = {static_cast<uint8_t>(Random() % 2 ? 0x5B : 0x11),
                       static_cast<uint8_t>(Random() % 2 ? 0x80 : 0x22)};
    TestTable Table(Body, {}, HeaderEnd);
    Bytes Expected = Table.All();
    ReferencePatch(Expected, static_cast<uint32_t>(AreaAddress));
    PatchProcessorRegions(Table.Buffer.get(), AreaAddress);
    ASSERT_EQ(Table.All(), Expected) << "round " << Round;
  }
}

} // namespace
