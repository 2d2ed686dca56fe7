// The region patch and the checksum on the example table of tools/publish and on 1 MiB tables,
// each beside the other way of writing it: the patch (16 lanes at a time) beside a byte-at-a-time
// scan that gives the same bytes, the checksum (64 bytes a step in four sets of lanes) beside one
// 16-lane sum and the plain byte loop. Then the whole patch beside glibc's memmem looking for the
// same six-byte DefOpRegion head (5B 80 "GGGT"), the whole job beside its naive loop
// (byte-at-a-time patch, byte-loop checksum), and glibc's memchr stopping at every 0x5B. Two
// 1 MiB contents: random bytes, and compiled-AML-like text where 0x80 and 'G' are common.
// Arguments: 0 random, 1 AML-like, 2 the example table.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "driver/processor_info_area.h"
#include "driver/processor_regions.h"
#include "driver/ssdt_table.h"
#include "driver/table_bytes.h"

namespace {

constexpr size_t TableSize = 1 << 20;
constexpr uint8_t Pattern[6] = {0x5B, 0x80, 'G', 'G', 'G', 'T'};
constexpr uint8_t Region[17] = {0x5B, 0x80, 'G',  'G',  'G',  'T',  0x00, 0x0C, 0x00,
                                0x00, 0xFF, 0xFF, 0x0C, 0x55, 0xAA, 0x55, 0xAA};

// tools/publish/example/processor_ssdt.asl as iasl compiles it: the table the driver ships.
constexpr uint8_t ExampleTable[177] = {
    0x53, 0x53, 0x44, 0x54, 0xb1, 0x00, 0x00, 0x00, 0x02, 0x98, 0x50, 0x52, 0x43, 0x53, 0x53,
    0x44, 0x47, 0x47, 0x47, 0x54, 0x41, 0x52, 0x45, 0x41, 0x01, 0x00, 0x00, 0x00, 0x49, 0x4e,
    0x54, 0x4c, 0x25, 0x09, 0x20, 0x20, 0x10, 0x4c, 0x08, 0x5c, 0x5f, 0x53, 0x42, 0x5f, 0x5b,
    0x80, 0x47, 0x47, 0x47, 0x54, 0x00, 0x0c, 0x00, 0x00, 0xff, 0xff, 0x0c, 0x55, 0xaa, 0x55,
    0xaa, 0x5b, 0x81, 0x21, 0x47, 0x47, 0x47, 0x54, 0x01, 0x53, 0x49, 0x47, 0x4e, 0x20, 0x50,
    0x53, 0x49, 0x47, 0x20, 0x54, 0x50, 0x43, 0x52, 0x08, 0x43, 0x50, 0x50, 0x4b, 0x08, 0x00,
    0x08, 0x4d, 0x31, 0x39, 0x34, 0x08, 0x5b, 0x82, 0x4f, 0x04, 0x50, 0x49, 0x4e, 0x46, 0x08,
    0x5f, 0x48, 0x49, 0x44, 0x0d, 0x50, 0x52, 0x43, 0x53, 0x30, 0x30, 0x30, 0x31, 0x00, 0x08,
    0x5f, 0x55, 0x49, 0x44, 0x0a, 0x47, 0x14, 0x1a, 0x46, 0x41, 0x43, 0x54, 0x08, 0xa4, 0x12,
    0x12, 0x04, 0x50, 0x53, 0x49, 0x47, 0x54, 0x50, 0x43, 0x52, 0x43, 0x50, 0x50, 0x4b, 0x4d,
    0x31, 0x39, 0x34, 0x14, 0x17, 0x5f, 0x53, 0x54, 0x41, 0x00, 0xa0, 0x0e, 0x93, 0x53, 0x49,
    0x47, 0x4e, 0x0c, 0x47, 0x47, 0x47, 0x54, 0xa4, 0x0a, 0x0f, 0xa4, 0x00};

enum Content { RandomBytes = 0, AmlLike = 1, Example = 2 };

// The example table, or a table of TableSize bytes with a region every 64 KiB.
std::vector<uint8_t> MakeTable(Content Kind) {
  if (Kind == Example) {
    return std::vector<uint8_t>(ExampleTable, ExampleTable + sizeof ExampleTable);
  }
  std::vector<uint8_t> Table(TableSize);
  std::mt19937 Random(42);
  const uint8_t AmlBytes[] = {0x5B, 0x80, 0x81, 0x82, 'G',  'G',  'T',  '_',  'S',
                              'B',  0x10, 0x08, 0x0A, 0x0C, 0x70, 0x14, 0x00, 0x01};
  for (uint8_t& Byte : Table) {
    Byte =
        Kind == RandomBytes ? static_cast<uint8_t>(Random()) : AmlBytes[Random() % sizeof AmlBytes];
  }
  for (size_t At = 4096; At + sizeof Region < TableSize; At += 65536) {
    std::memcpy(Table.data() + At, Region, sizeof Region);
  }
  std::memcpy(Table.data(), "SSDT", 4);
  uint32_t Length = TableSize;
  std::memcpy(Table.data() + 4, &Length, 4);
  return Table;
}

TableBytes ViewOf(uint8_t* Table) {
  return TableBytes{Table, LoadLittleEndian<uint32_t>(Table + AcpiTableHeader::Length)};
}

// The references, not inlined so that they are called as the library's routines are. The patch
// one byte at a time, as the lane scan must match:
bool RegionNameAt(const TableBytes& Table, uint64_t Name) {
  return Table.Holds(Name - AmlOpRegion::OpcodeBefore,
                     AmlOpRegion::OpcodeBefore + AmlOpRegion::NameSize) &&
         Table.U8(Name - AmlOpRegion::OpcodeBefore) == AmlEncoding::ExtOpPrefix &&
         Table.U8(Name - 1) == AmlEncoding::OpRegionOp && Table.U32(Name) == ProcessorAreaSignature;
}

void PatchRegion(const TableBytes& Table, uint64_t Name, uint32_t Address) {
  if (Table.U8(Name + ProcessorRegion::OffsetPrefix) != AmlEncoding::DWordPrefix ||
      !Table.Store<uint32_t>(Name + ProcessorRegion::Offset, Address)) {
    return;
  }
  uint8_t LengthPrefix = Table.U8(Name + ProcessorRegion::LengthPrefix);
  if (LengthPrefix == AmlEncoding::DWordPrefix) {
    Table.Store<uint32_t>(Name + ProcessorRegion::Length, ProcessorRegion::AreaLength);
  } else if (LengthPrefix == AmlEncoding::WordPrefix) {
    Table.Store<uint16_t>(Name + ProcessorRegion::Length, ProcessorRegion::AreaLength);
  }
}

[[gnu::noinline]] void PlainPatchProcessorRegions(uint8_t* Table, uint64_t AreaAddress) {
  const TableBytes View = ViewOf(Table);
  for (uint64_t Name = AcpiTableHeader::Size; View.Holds(Name - 1, 1); ++Name) {
    if (RegionNameAt(View, Name)) {
      PatchRegion(View, Name, static_cast<uint32_t>(AreaAddress));
    }
  }
}

// The checksum as sixteen sums modulo 256, one per lane, then added together.
[[gnu::noinline]] void LanesUpdateTableChecksum(uint8_t* Table) {
  const TableBytes View = ViewOf(Table);
  if (!View.Store<uint8_t>(AcpiTableHeader::Checksum, 0)) {
    return;
  }
  ByteLanes Sums = {};
  uint64_t Offset = 0;
  for (; View.Holds(Offset, LaneCount); Offset += LaneCount) {
    Sums += View.Lanes(Offset);
  }
  uint8_t Sum = 0;
  for (unsigned Lane = 0; Lane < LaneCount; ++Lane) {
    Sum = static_cast<uint8_t>(Sum + Sums[Lane]);
  }
  for (; Offset < View.Length; ++Offset) {
    Sum = static_cast<uint8_t>(Sum + View.U8(Offset));
  }
  View.Store<uint8_t>(AcpiTableHeader::Checksum, static_cast<uint8_t>(0x100 - Sum));
}

// The checksum as the plain byte loop it once was: a byte at a time with GCC.
[[gnu::noinline]] void NaiveUpdateTableChecksum(uint8_t* Table) {
  const TableBytes View = ViewOf(Table);
  if (!View.Store<uint8_t>(AcpiTableHeader::Checksum, 0)) {
    return;
  }
  uint8_t Sum = 0;
  for (uint64_t Offset = 0; Offset < View.Length; ++Offset) {
    Sum = static_cast<uint8_t>(Sum + View.U8(Offset));
  }
  View.Store<uint8_t>(AcpiTableHeader::Checksum, static_cast<uint8_t>(0x100 - Sum));
}

template <void (*Routine)(uint8_t*)>
void RunOnTable(benchmark::State& State) {
  std::vector<uint8_t> Table = MakeTable(static_cast<Content>(State.range(0)));
  for (auto _ : State) {
    Routine(Table.data());
    benchmark::DoNotOptimize(Table.data());
    benchmark::ClobberMemory();
  }
  State.SetBytesProcessed(int64_t(State.iterations()) * Table.size());
}

void Patch(uint8_t* Table) {
  PatchProcessorRegions(Table, 0x7E5F1000);
}
void PlainPatch(uint8_t* Table) {
  PlainPatchProcessorRegions(Table, 0x7E5F1000);
}
void PatchAndChecksum(uint8_t* Table) {
  PatchProcessorRegions(Table, 0x7E5F1000);
  UpdateTableChecksum(Table);
}

// The naive loop of the whole job: the byte-at-a-time patch, then the byte-loop checksum.
void NaivePatchAndChecksum(uint8_t* Table) {
  PlainPatchProcessorRegions(Table, 0x7E5F1000);
  NaiveUpdateTableChecksum(Table);
}

// The floor of any scan that must stop at each ExtOpPrefix: glibc's memchr visiting every 0x5B.
void MemchrPrefix(benchmark::State& State) {
  std::vector<uint8_t> Table = MakeTable(static_cast<Content>(State.range(0)));
  for (auto _ : State) {
    size_t Found = 0;
    const uint8_t* At = Table.data() + 34;
    const uint8_t* End = Table.data() + Table.size();
    while (const void* Hit = memchr(At, Pattern[0], End - At)) {
      ++Found;
      At = static_cast<const uint8_t*>(Hit) + 1;
    }
    benchmark::DoNotOptimize(Found);
  }
  State.SetBytesProcessed(int64_t(State.iterations()) * Table.size());
}

void MemmemPattern(benchmark::State& State) {
  std::vector<uint8_t> Table = MakeTable(static_cast<Content>(State.range(0)));
  for (auto _ : State) {
    size_t Found = 0;
    const uint8_t* At = Table.data() + 34;
    const uint8_t* End = Table.data() + Table.size();
    while (const void* Hit = memmem(At, End - At, Pattern, sizeof Pattern)) {
      ++Found;
      At = static_cast<const uint8_t*>(Hit) + 1;
    }
    benchmark::DoNotOptimize(Found);
  }
  State.SetBytesProcessed(int64_t(State.iterations()) * Table.size());
}

#define TABLE_BENCH(Title, Routine)                                                                \
  BENCHMARK(RunOnTable<Routine>)->Name(Title)->Arg(Example)->Arg(RandomBytes)->Arg(AmlLike)

// The library's routines, then the references.
TABLE_BENCH("Patch_Lanes", Patch);
TABLE_BENCH("Checksum_Plain", UpdateTableChecksum);
TABLE_BENCH("PatchAndChecksum", PatchAndChecksum);
TABLE_BENCH("Patch_Plain", PlainPatch);
TABLE_BENCH("Checksum_Lanes", LanesUpdateTableChecksum);
TABLE_BENCH("Checksum_Naive", NaiveUpdateTableChecksum);
TABLE_BENCH("PatchAndChecksum_Naive", NaivePatchAndChecksum);
BENCHMARK(MemmemPattern)->Arg(RandomBytes)->Arg(AmlLike);
BENCHMARK(MemchrPrefix)->Arg(RandomBytes)->Arg(AmlLike);

} // namespace
