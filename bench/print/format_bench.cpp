// The format engine against snprintf on device-path-like texts: 8-bit output (FormatToBuffer),
// UCS-2 format and output (FormatEngine, as a text accumulator calls it), and counting mode,
// each beside an snprintf call that produces the same text, and counting mode beside
// stb_sprintf's counting call; "%g" beside libuuid's uuid_unparse_upper. Then the engine's measure
// of the format that writing calls make first, a character at a time as the engine has it, beside
// the same measure four characters a round, over the same format texts.
#include <benchmark/benchmark.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#define STB_SPRINTF_IMPLEMENTATION
#include <stb/stb_sprintf.h>
#include <uuid/uuid.h>

#include "base/text_length.h"
#include "base/uefi/efi_types.h"
#include "print/format.h"
#include "print/format_directives.h"

namespace {

// Read through DoNotOptimize each iteration so that no call sees constant arguments.
struct Values {
  uint32_t Device = 0x1F;
  uint32_t Function = 0x3;
  int32_t Partition = 1;
  uint64_t Start = 0x800;
  uint64_t Size = 0x3A37F800;
  // The bytes below 0x10 need the zero padding of "%02x": the text is MAC(001B21AB0C0D,0x1).
  uint8_t Mac[6] = {0x00, 0x1B, 0x21, 0xAB, 0x0C, 0x0D};
  uint32_t IfType = 1;
  // The C and stb counting rows split this into three groups whatever its size, so it has to stay
  // between 1000000 and 999999999: 1234 would come out there as "0,001,234".
  int32_t Grouped = 1234567;
  EFI_GUID Guid = {0x8BE4DF61, 0x93CA, 0x11D2, {0xAA, 0x0D, 0x00, 0xE0, 0x98, 0x03, 0x2B, 0x8C}};
};
Values Shared;

// Giving out the address of Shared makes the compiler assume that its fields may have changed, so
// each iteration loads them again and no text can be worked out ahead of the loop.
Values& Fresh() {
  benchmark::DoNotOptimize(&Shared);
  return Shared;
}

// Size counts characters, not bytes: the callers pass 256 for Wide. The arguments go through "..."
// unchecked, so each must have the width its directive reads, such as a uint64_t for "%lx".
uint64_t WriteUcs2(char16_t* Buffer, uint64_t Size, const char16_t* Format, ...) {
  va_list Arguments;
  va_start(Arguments, Format);
  const uint64_t Length =
      FormatEngine(Buffer, Size, FmtFormatUcs2 | FmtOutputUcs2, Format, Arguments);
  va_end(Arguments);
  return Length;
}

// The same directives and arguments as WriteUcs2, but with FmtCountOnly there is no buffer to
// give, hence the null pointer and the size 0.
uint64_t CountUcs2(const char16_t* Format, ...) {
  va_list Arguments;
  va_start(Arguments, Format);
  const uint64_t Length =
      FormatEngine(nullptr, 0, FmtCountOnly | FmtFormatUcs2 | FmtOutputUcs2, Format, Arguments);
  va_end(Arguments);
  return Length;
}

// Shared by the rows and overwritten on each iteration. The longest text, the HardDrive one, has
// 63 characters and its terminator, so 256 leaves room and no row measures truncation.
char Narrow[256];
char16_t Wide[256];

// Times Call on the shared values. Call has to return something, as its result goes to
// DoNotOptimize to keep the call alive; ClobberMemory does the same for what the call stored in
// Narrow or Wide.
template <typename Body>
void Run(benchmark::State& State, Body&& Call) {
  for (auto _ : State) {
    benchmark::DoNotOptimize(Call(Fresh()));
    benchmark::ClobberMemory();
  }
}

// Each text four ways: S is the snprintf peer, N FormatToBuffer, W FormatEngine in UCS-2, C
// counting mode.
#define FORMAT_BENCHES(Name, SnprintfCall, NarrowCall, WideCall, CountCall)                        \
  void Name##_snprintf(benchmark::State& State) {                                                  \
    Run(State, [](Values& V) { return SnprintfCall; });                                            \
  }                                                                                                \
  void Name##_FormatToBuffer(benchmark::State& State) {                                            \
    Run(State, [](Values& V) { return NarrowCall; });                                              \
  }                                                                                                \
  void Name##_FormatEngineUcs2(benchmark::State& State) {                                          \
    Run(State, [](Values& V) { return WideCall; });                                                \
  }                                                                                                \
  void Name##_FormatEngineCount(benchmark::State& State) {                                         \
    Run(State, [](Values& V) { return CountCall; });                                               \
  }                                                                                                \
  BENCHMARK(Name##_snprintf);                                                                      \
  BENCHMARK(Name##_FormatToBuffer);                                                                \
  BENCHMARK(Name##_FormatEngineUcs2);                                                              \
  BENCHMARK(Name##_FormatEngineCount)

// The eleven arguments that C_GUID's eleven conversions take, in order. G is repeated for each
// field, so it should be a plain expression without side effects.
#define GUID_FIELDS(G)                                                                             \
  G.Data1, G.Data2, G.Data3, G.Data4[0], G.Data4[1], G.Data4[2], G.Data4[3], G.Data4[4],           \
      G.Data4[5], G.Data4[6], G.Data4[7]
// A literal, so that it joins the literals beside it in the HardDrive format. It gives 36
// characters: 8BE4DF61-93CA-11D2-AA0D-00E098032B8C for the value in Values.
#define C_GUID "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X"
// Seven arguments, not six: the interface type follows the address bytes, for the "0x%X" that ends
// the MAC texts.
#define MAC_FIELDS(V) V.Mac[0], V.Mac[1], V.Mac[2], V.Mac[3], V.Mac[4], V.Mac[5], V.IfType

// V in these calls is the parameter of the lambda that the macro wraps around each one. Commas
// inside a call's parentheses do not separate macro arguments, so each call passes as one. The
// text is Pci(0x1F,0x3), with "%X" in C where the engine's format has "%x".
FORMAT_BENCHES(Pci, std::snprintf(Narrow, sizeof Narrow, "Pci(0x%X,0x%X)", V.Device, V.Function),
               FormatToBuffer(Narrow, sizeof Narrow, 0, "Pci(0x%x,0x%x)", V.Device, V.Function),
               WriteUcs2(Wide, 256, u"Pci(0x%x,0x%x)", V.Device, V.Function),
               CountUcs2(u"Pci(0x%x,0x%x)", V.Device, V.Function));

// The engine's "%s" is given a UCS-2 text even when the output is 8-bit, so FormatToBuffer gets
// u"GPT" where snprintf gets "GPT"; its "%g" takes a pointer to the GUID. The casts are for C's
// "%llX", which requires unsigned long long, a type uint64_t need not be.
FORMAT_BENCHES(HardDrive,
               std::snprintf(Narrow, sizeof Narrow, "HD(%d,%s," C_GUID ",0x%llX,0x%llX)",
                             V.Partition, "GPT", GUID_FIELDS(V.Guid),
                             static_cast<unsigned long long>(V.Start),
                             static_cast<unsigned long long>(V.Size)),
               FormatToBuffer(Narrow, sizeof Narrow, 0, "HD(%d,%s,%g,0x%lx,0x%lx)", V.Partition,
                              u"GPT", &V.Guid, V.Start, V.Size),
               WriteUcs2(Wide, 256, u"HD(%d,%s,%g,0x%lx,0x%lx)", V.Partition, u"GPT", &V.Guid,
                         V.Start, V.Size),
               CountUcs2(u"HD(%d,%s,%g,0x%lx,0x%lx)", V.Partition, u"GPT", &V.Guid, V.Start,
                         V.Size));

// One pointer against eleven separate arguments: this row compares the engine's single directive
// with C's parsing of eleven conversions.
FORMAT_BENCHES(Guid, std::snprintf(Narrow, sizeof Narrow, C_GUID, GUID_FIELDS(V.Guid)),
               FormatToBuffer(Narrow, sizeof Narrow, 0, "%g", &V.Guid),
               WriteUcs2(Wide, 256, u"%g", &V.Guid), CountUcs2(u"%g", &V.Guid));

// Seven short conversions in a row, so the cost of parsing directives weighs more here than that
// of copying literal text.
FORMAT_BENCHES(
    Mac, std::snprintf(Narrow, sizeof Narrow, "MAC(%02X%02X%02X%02X%02X%02X,0x%X)", MAC_FIELDS(V)),
    FormatToBuffer(Narrow, sizeof Narrow, 0, "MAC(%02x%02x%02x%02x%02x%02x,0x%x)", MAC_FIELDS(V)),
    WriteUcs2(Wide, 256, u"MAC(%02x%02x%02x%02x%02x%02x,0x%x)", MAC_FIELDS(V)),
    CountUcs2(u"MAC(%02x%02x%02x%02x%02x%02x,0x%x)", MAC_FIELDS(V)));

// C has no grouping in the "C" locale: the groups of 1234567 by hand.
FORMAT_BENCHES(Grouped,
               std::snprintf(Narrow, sizeof Narrow, "%d,%03d,%03d", V.Grouped / 1000000,
                             V.Grouped / 1000 % 1000, V.Grouped % 1000),
               FormatToBuffer(Narrow, sizeof Narrow, 0, "%,d", V.Grouped),
               WriteUcs2(Wide, 256, u"%,d", V.Grouped), CountUcs2(u"%,d", V.Grouped));

// Counting mode's peer: stb_sprintf measuring the snprintf texts above.
#define STB_COUNT_BENCH(Name, ...)                                                                 \
  void Name##_stbCount(benchmark::State& State) {                                                  \
    Run(State, [](Values& V) { return stbsp_snprintf(nullptr, 0, __VA_ARGS__); });                 \
  }                                                                                                \
  BENCHMARK(Name##_stbCount)

// The format is part of the variadic arguments, so it must be kept equal to the snprintf row of
// the same name by hand. A null buffer with size 0 is what makes stbsp_snprintf only measure.
STB_COUNT_BENCH(Pci, "Pci(0x%X,0x%X)", V.Device, V.Function);
STB_COUNT_BENCH(HardDrive, "HD(%d,%s," C_GUID ",0x%llX,0x%llX)", V.Partition, "GPT",
                GUID_FIELDS(V.Guid), static_cast<unsigned long long>(V.Start),
                static_cast<unsigned long long>(V.Size));
STB_COUNT_BENCH(Guid, C_GUID, GUID_FIELDS(V.Guid));
STB_COUNT_BENCH(Mac, "MAC(%02X%02X%02X%02X%02X%02X,0x%X)", MAC_FIELDS(V));
STB_COUNT_BENCH(Grouped, "%d,%03d,%03d", V.Grouped / 1000000, V.Grouped / 1000 % 1000,
                V.Grouped % 1000);

// Grouping's writing peer: stb_sprintf's "'" flag, which groups with "," too.
void Grouped_stbsp_snprintf(benchmark::State& State) {
  // One conversion gives "1,234,567", unlike the snprintf row, which needs two divisions, two
  // remainders and three conversions.
  Run(State, [](Values& V) { return stbsp_snprintf(Narrow, sizeof Narrow, "%'d", V.Grouped); });
}
BENCHMARK(Grouped_stbsp_snprintf);

// The GUID's peer: libuuid takes the bytes in text order, so the first three fields are
// swapped to big-endian first, as a caller holding an EFI_GUID has to.
void Guid_uuid_unparse_upper(benchmark::State& State) {
  Run(State, [](Values& V) {
    uuid_t Bytes;
    const EFI_GUID& G = V.Guid;
    // On a little-endian machine Data1 0x8BE4DF61 lies in memory as 61 DF E4 8B; swapped, it is
    // copied as 8B E4 DF 61, the order of the text. Data4 is a byte array already in that order
    // and is copied as it is. The swaps are inside the timed call.
    const uint32_t Data1 = __builtin_bswap32(G.Data1);
    const uint16_t Data2 = __builtin_bswap16(G.Data2);
    const uint16_t Data3 = __builtin_bswap16(G.Data3);
    std::memcpy(Bytes, &Data1, 4);
    std::memcpy(Bytes + 4, &Data2, 2);
    std::memcpy(Bytes + 6, &Data3, 2);
    std::memcpy(Bytes + 8, G.Data4, 8);
    uuid_unparse_upper(Bytes, Narrow);
    // uuid_unparse_upper returns nothing, and Run needs a value to keep.
    return Narrow[0];
  });
}
BENCHMARK(Guid_uuid_unparse_upper);

// The measure four characters a round: the reference.
template <uint64_t Step>
[[gnu::noinline]] uint64_t UnrolledFormatLength(const uint8_t* Format) {
  // Bound is also the result for a format with no terminator among its first MaxTextLength + 1
  // characters.
  constexpr uint64_t Bound = MaxTextLength + 1;
  static_assert(Bound % 4 == 1, "the rounds stop one character short of the bound");
  uint64_t Index = 0;
  // A round reads Index to Index + 3 and the loop leaves exactly one character. With a Bound of 9
  // the rounds start at 0 and 4, and character 8 is left for the last line.
  for (; Index + 4 < Bound; Index += 4) {
    const uint8_t* Round = Format + Index * Step;
    // The four tests run in order and return at the first zero, so no character after the
    // terminator is read.
    if (FormatCharAt<Step>(Round) == 0) {
      return Index;
    }
    if (FormatCharAt<Step>(Round + Step) == 0) {
      return Index + 1;
    }
    if (FormatCharAt<Step>(Round + 2 * Step) == 0) {
      return Index + 2;
    }
    if (FormatCharAt<Step>(Round + 3 * Step) == 0) {
      return Index + 3;
    }
  }
  return FormatCharAt<Step>(Format + Index * Step) == 0 ? Index : Bound;
}

// The engine's FormatLength: one character at a time.
template <uint64_t Step>
[[gnu::noinline]] uint64_t PlainFormatLength(const uint8_t* Format) {
  uint64_t Index = 0;
  // The index is tested before the character is read, so the last one read is at MaxTextLength.
  // Without a terminator the result is MaxTextLength + 1, the same as UnrolledFormatLength gives.
  while (Index <= MaxTextLength && FormatCharAt<Step>(Format + Index * Step) != 0) {
    ++Index;
  }
  return Index;
}

// The formats of the rows above, and a longer one with literal text.
const char* const NarrowFormats[] = {"Pci(0x%x,0x%x)", "HD(%d,%s,%g,0x%lx,0x%lx)", "%g",
                                     "MAC(%02x%02x%02x%02x%02x%02x,0x%x)", "%,d"};
// The same five formats in the same order as NarrowFormats, so that the 8-bit and UCS-2 rows
// measure equal lengths.
const char16_t* const WideFormats[] = {u"Pci(0x%x,0x%x)", u"HD(%d,%s,%g,0x%lx,0x%lx)", u"%g",
                                       u"MAC(%02x%02x%02x%02x%02x%02x,0x%x)", u"%,d"};
// 57 characters, only measured and never formatted, so it needs no arguments.
const char16_t* const LongFormat = u"Boot option %d: %s on disk %g, partition %d, 0x%lx blocks";

// Step picks the table and Measure reads it, and nothing ties the two together: a Measure made for
// another Step would read characters of the wrong width. The registrations below pass the same
// number to both.
template <uint64_t Step, uint64_t (*Measure)(const uint8_t*)>
void MeasureFormats(benchmark::State& State) {
  for (auto _ : State) {
    // 5 is the length of both tables and also the factor in SetItemsProcessed; a format added to
    // the tables has to change both numbers.
    for (unsigned Index = 0; Index < 5; ++Index) {
      // The two tables have unrelated pointer types, so one arm is cast to const void* and the
      // other converts to it.
      const void* Format =
          Step == 1 ? static_cast<const void*>(NarrowFormats[Index]) : WideFormats[Index];
      // Hides which literal the pointer names, so the length cannot be computed at compile time.
      benchmark::DoNotOptimize(Format);
      benchmark::DoNotOptimize(Measure(static_cast<const uint8_t*>(Format)));
    }
  }
  // An item is one format, not one character, so the rate shown is formats measured per second.
  State.SetItemsProcessed(State.iterations() * 5);
}

// Measure has to be an instance for Step 2, as LongFormat is UCS-2.
template <uint64_t (*Measure)(const uint8_t*)>
void MeasureLongFormat(benchmark::State& State) {
  for (auto _ : State) {
    const void* Format = LongFormat;
    benchmark::DoNotOptimize(Format);
    benchmark::DoNotOptimize(Measure(static_cast<const uint8_t*>(Format)));
  }
}

// Each Unrolled row is followed by its Plain one over the same texts. Name replaces the template
// spelling in the output.
BENCHMARK(MeasureFormats<1, UnrolledFormatLength<1>>)->Name("FormatLength8_Unrolled");
BENCHMARK(MeasureFormats<1, PlainFormatLength<1>>)->Name("FormatLength8_Plain");
BENCHMARK(MeasureFormats<2, UnrolledFormatLength<2>>)->Name("FormatLengthUcs2_Unrolled");
BENCHMARK(MeasureFormats<2, PlainFormatLength<2>>)->Name("FormatLengthUcs2_Plain");
BENCHMARK(MeasureLongFormat<UnrolledFormatLength<2>>)->Name("FormatLengthUcs2Long_Unrolled");
BENCHMARK(MeasureLongFormat<PlainFormatLength<2>>)->Name("FormatLengthUcs2Long_Plain");

} // namespace
