// The engine's entry contract: refused calls, sizes, cutting, counting, the caller's flag bits,
// the fronts, FillRepeated, and two passes over one argument list.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

#include "base/text_length.h"
#include "base/uefi/efi_types.h"
#include "format_test_support.h"
#include "print/format.h"

namespace {

using format_test::Canary;

bool AllCanary(const std::vector<uint8_t>& Bytes) {
  for (uint8_t Byte : Bytes) {
    if (Byte != Canary) {
      return false;
    }
  }
  return true;
}

struct RefusalCase {
  const char* Name;
  bool WithBuffer;
  uint64_t Size;
  uint64_t Flags;
  const void* Format;
};

TEST(FormatEntry, RefusedCallsReturn0AndWriteNothing) {
  static const std::string LongFormat(MaxTextLength + 1, 'a');
  static const std::u16string LongUcs2Format(MaxTextLength + 1, u'a');
  const RefusalCase Cases[] = {
      // Writing mode needs a buffer when it has a size.
      {"no buffer, size 5", false, 5, 0, "abc"},
      // Every call that would read a format needs one.
      {"no format, counting", true, 0, FmtCountOnly, nullptr},
      {"no format, size 5", true, 5, 0, nullptr},
      // A writing call needs room for at least the terminating 0.
      {"size 0", true, 0, 0, "abc"},
      {"size 0, no format", true, 0, 0, nullptr},
      // Sizes above MaxTextLength are refused in both modes.
      {"size above the bound", true, MaxTextLength + 1, 0, "abc"},
      {"size above the bound, UCS-2 output", true, MaxTextLength + 1, FmtOutputUcs2, "abc"},
      {"size above the bound, counting", true, MaxTextLength + 1, FmtCountOnly, "abc"},
      // Formats above MaxTextLength characters are refused in both modes and widths.
      {"8-bit format too long", true, 16, 0, LongFormat.c_str()},
      {"8-bit format too long, counting", false, 0, FmtCountOnly, LongFormat.c_str()},
      {"UCS-2 format too long", true, 16, FmtFormatUcs2, LongUcs2Format.c_str()},
      {"UCS-2 format too long, counting", false, 0, FmtCountOnly | FmtFormatUcs2,
       LongUcs2Format.c_str()},
  };
  for (const RefusalCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    std::vector<uint8_t> Buffer(64, Canary);
    EXPECT_EQ(FormatToBuffer(Case.WithBuffer ? Buffer.data() : nullptr, Case.Size, Case.Flags,
                             Case.Format),
              0u);
    EXPECT_TRUE(AllCanary(Buffer));
  }
}

TEST(FormatEntry, LimitsThemselvesAreAccepted) {
  const std::string Format(MaxTextLength, 'a');
  const std::u16string Ucs2Format(MaxTextLength, u'a');
  EXPECT_EQ(FormatToBuffer(nullptr, 0, FmtCountOnly, Format.c_str()), MaxTextLength);
  EXPECT_EQ(FormatToBuffer(nullptr, 0, FmtCountOnly | FmtFormatUcs2, Ucs2Format.c_str()),
            MaxTextLength);
  std::vector<char16_t> Buffer(MaxTextLength + 1, 0x5A5A);
  EXPECT_EQ(FormatToBuffer(Buffer.data(), MaxTextLength, FmtOutputUcs2, Format.c_str()),
            MaxTextLength - 1);
  EXPECT_EQ(Buffer[MaxTextLength - 2], u'a');
  EXPECT_EQ(Buffer[MaxTextLength - 1], 0);
  EXPECT_EQ(Buffer[MaxTextLength], 0x5A5A);
}

TEST(FormatEntry, SmallBuffers) {
  char Buffer[8];
  std::memset(Buffer, Canary, sizeof Buffer);
  EXPECT_EQ(FormatToBuffer(Buffer, 1, 0, "abcdef"), 0u) << "size 1 holds only the 0";
  EXPECT_EQ(Buffer[0], 0);
  EXPECT_EQ(static_cast<uint8_t>(Buffer[1]), Canary);

  std::memset(Buffer, Canary, sizeof Buffer);
  EXPECT_EQ(FormatToBuffer(Buffer, 4, 0, "abcdef"), 3u);
  EXPECT_STREQ(Buffer, "abc");
  EXPECT_EQ(static_cast<uint8_t>(Buffer[4]), Canary);
  EXPECT_EQ(FormatToBuffer(nullptr, 0, FmtCountOnly, "abcdef"), 6u);
}

TEST(FormatEntry, EmptyFormat) {
  char Buffer[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(FormatToBuffer(Buffer, sizeof Buffer, 0, ""), 0u);
  EXPECT_EQ(Buffer[0], 0);
  EXPECT_EQ(Buffer[1], 'x');
  EXPECT_EQ(FormatToBuffer(nullptr, 0, FmtCountOnly, ""), 0u);
}

// A cut inside a directive's fill, digits or text keeps exactly size - 1 characters; a count
// tells the caller what was lost.
TEST(FormatEntry, CutOutputKeepsItsTerminator) {
  char16_t Buffer[6];
  EXPECT_EQ(FormatToBuffer(Buffer, 6, FmtOutputUcs2, "%10d", 42), 5u);
  EXPECT_EQ(std::u16string(Buffer), u"     ");
  EXPECT_EQ(FormatToBuffer(Buffer, 6, FmtOutputUcs2, "%,d", 1234567), 5u);
  EXPECT_EQ(std::u16string(Buffer), u"1,234");
  EXPECT_EQ(FormatToBuffer(nullptr, 0, FmtCountOnly | FmtOutputUcs2, "%,d", 1234567), 9u);
}

TEST(FormatEntry, CountingNeverTouchesABuffer) {
  std::vector<uint8_t> Buffer(16, Canary);
  EXPECT_EQ(FormatToBuffer(Buffer.data(), 16, FmtCountOnly | FmtOutputUcs2, "%d-%a", 12, "xy"), 5u);
  EXPECT_TRUE(AllCanary(Buffer));
}

// A huge width is cut by the buffer in writing mode and counted in full in counting mode.
TEST(FormatEntry, HugeWidths) {
  char Buffer[8];
  EXPECT_EQ(FormatToBuffer(Buffer, sizeof Buffer, 0, "%*d", uint64_t{1} << 40, 7), 7u);
  EXPECT_STREQ(Buffer, "       ");
  EXPECT_EQ(FormatToBuffer(nullptr, 0, FmtCountOnly, "%*d", uint64_t{1} << 40, 7),
            uint64_t{1} << 40);
}

// A precision past a million (more digits than a directive's own buffer holds) pads the text to
// the precision, cut by the buffer in writing mode and counted in full in counting mode.
TEST(FormatEntry, HugePrecisions) {
  char Buffer[8];
  EXPECT_EQ(FormatToBuffer(Buffer, sizeof Buffer, 0, "%.2000000a", "ab"), 7u);
  EXPECT_STREQ(Buffer, "       ");
  EXPECT_EQ(FormatToBuffer(nullptr, 0, FmtCountOnly, "%.2000000a", "ab"), 2000000u);
  EXPECT_EQ(FormatToBuffer(nullptr, 0, FmtCountOnly, "%.1000001a|", "ab"), 1000002u);
  char16_t Wide[4];
  EXPECT_EQ(FormatToBuffer(Wide, sizeof Wide / 2, FmtOutputUcs2, "%.2000000d", 7), 3u);
  EXPECT_EQ(std::u16string(Wide), u"000");
  EXPECT_EQ(FormatToBuffer(nullptr, 0, FmtCountOnly, "%.2000000d", 7), 2000000u);
}

TEST(FormatEntry, OnlyTheCallersThreeBitsAreRead) {
  const uint64_t ItemBits = FmtLeftAlign | FmtSignPlus | FmtSignSpace | FmtGroupDigits | FmtLong |
                            FmtZeroFill | FmtHex | FmtWidthGiven | FmtTextUcs2 | FmtPrecisionGiven |
                            FmtDigitsReversed | FmtUnsigned | 0xFFFF0000;
  char Plain[32];
  char Noisy[32];
  const char* Format = "[%d|%5a|%c|%x]";
  EXPECT_EQ(FormatToBuffer(Plain, sizeof Plain, 0, Format, -12, "ab", 'z', 255), 16u);
  EXPECT_EQ(FormatToBuffer(Noisy, sizeof Noisy, ItemBits, Format, -12, "ab", 'z', 255), 16u);
  EXPECT_STREQ(Plain, "[-12|   ab|z|FF]");
  EXPECT_STREQ(Noisy, Plain);
}

TEST(FormatUcs2, SizeIsInBytes) {
  char16_t Buffer[8];
  std::memset(Buffer, Canary, sizeof Buffer);
  EXPECT_EQ(FormatUcs2(Buffer, 7, u"abcdef"), 2u) << "7 bytes hold 3 characters";
  EXPECT_EQ(std::u16string(Buffer), u"ab");
  EXPECT_EQ(Buffer[3], 0xA5A5) << "the odd last byte is left out";

  std::memset(Buffer, Canary, sizeof Buffer);
  EXPECT_EQ(FormatUcs2(Buffer, 1, u"abc"), 0u) << "no whole character: refused";
  EXPECT_EQ(Buffer[0], 0xA5A5);
  EXPECT_EQ(FormatUcs2(Buffer, 2, u"abc"), 0u);
  EXPECT_EQ(Buffer[0], 0);
}

// The compressed EISA identifier 0x0A0341D0: three 5-bit letters and the product number.
TEST(FormatUcs2, EisaIdentifier) {
  const uint32_t Id = 0x0A0341D0;
  char16_t Text[11];
  EXPECT_EQ(FormatUcs2(Text, sizeof Text, u"%c%c%c%04X", ((Id >> 10) & 0x1F) + 0x40,
                       ((Id >> 5) & 0x1F) + 0x40, (Id & 0x1F) + 0x40, Id >> 16),
            7u);
  EXPECT_EQ(std::u16string(Text), u"PNP0A03");
}

struct FillCase {
  const char* Name;
  int64_t Count;
  uint64_t Step;
  uint64_t EndOffset;
  uint64_t Written; // bytes
};

TEST(FillRepeated, WritesUpToTheEnd) {
  const FillCase Cases[] = {
      {"count 0 writes nothing", 0, 1, 8, 0},
      {"a negative count writes nothing", -3, 1, 8, 0},
      {"8-bit run", 5, 1, 8, 5},
      {"8-bit run stops at the end", 12, 1, 8, 8},
      {"UCS-2 run", 3, 2, 8, 6},
      {"UCS-2 run stops at the end", 12, 2, 8, 8},
      // Only whole characters: the last byte before an odd end stays untouched.
      {"UCS-2 run, odd end", 12, 2, 7, 6},
      {"end at the start", 4, 1, 0, 0},
  };
  for (const FillCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    uint8_t Bytes[16];
    std::memset(Bytes, Canary, sizeof Bytes);
    uint8_t* After = FillRepeated(Bytes, Bytes + Case.EndOffset, Case.Count, 0x263A, Case.Step);
    EXPECT_EQ(After, Bytes + Case.Written);
    for (uint64_t Index = 0; Index < sizeof Bytes; ++Index) {
      const uint8_t Expected =
          Index >= Case.Written ? Canary : (Case.Step == 1 || Index % 2 == 0 ? 0x3A : 0x26);
      EXPECT_EQ(Bytes[Index], Expected) << "byte " << Index;
    }
  }
}

// How a caller that sizes its text first makes two passes: count, then write, each over its
// own copy of the list.
std::u16string CountThenWrite(const char16_t* Format, ...) {
  va_list Arguments;
  va_start(Arguments, Format);
  va_list Again;
  va_copy(Again, Arguments);
  const uint64_t Count = FormatEngine(nullptr, 0, 0x2140, Format, Arguments);
  std::u16string Text(Count + 1, u'\xFFFF');
  const uint64_t Written = FormatEngine(Text.data(), Count + 1, 0x140, Format, Again);
  va_end(Again);
  va_end(Arguments);
  EXPECT_EQ(Written, Count);
  EXPECT_EQ(Text[Count], 0);
  Text.resize(Written);
  return Text;
}

TEST(FormatEngine, TwoPassesOverOneArgumentList) {
  static const EFI_GUID Guid = {0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};
  static const EFI_TIME Time = {2024, 3, 7, 9, 5, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(CountThenWrite(u"Pci(0x%x,0x%x)", 0x1F, 3), u"Pci(0x1F,0x3)");
  EXPECT_EQ(CountThenWrite(u"HD(%d,%s,%g,0x%lx,0x%lx)", 1, u"GPT", &Guid, uint64_t{0x800},
                           uint64_t{0x100000}),
            u"HD(1,GPT,12345678-9ABC-DEF0-0102-030405060708,0x800,0x100000)");
  EXPECT_EQ(CountThenWrite(u"MAC(%02x%02x%02x%02x%02x%02x,0x%x)", 0, 0x1B, 0x21, 0xAB, 0xC, 0xD, 1),
            u"MAC(001B21AB0C0D,0x1)");
  EXPECT_EQ(CountThenWrite(u"%*d|%.*a|%c|%r|%t|%p", uint64_t{4}, 7, uint64_t{2}, "xyz", 'Q',
                           EFI_NOT_FOUND, &Time, reinterpret_cast<const void*>(0xFEED)),
            u"   7|xy|Q|Not Found|03/07/2024  09:05|FEED");
}

// The engine walks its own copy: the caller's list still starts at the first argument.
uint64_t FirstAfterFormatting(const char* Format, ...) {
  va_list Arguments;
  va_start(Arguments, Format);
  char Buffer[32];
  FormatEngine(Buffer, sizeof Buffer, 0, Format, Arguments);
  const uint64_t First = va_arg(Arguments, uint64_t);
  va_end(Arguments);
  return First;
}

TEST(FormatEngine, LeavesTheCallersListAlone) {
  EXPECT_EQ(FirstAfterFormatting("%lx %lx %lx", uint64_t{11}, uint64_t{22}, uint64_t{33}), 11u);
}

} // namespace
