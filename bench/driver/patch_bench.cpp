// The region patch plus the checksum over a 1 MiB table, beside glibc's memmem looking for the
// same six-byte DefOpRegion head (5B 80 "GGGT") over the same buffer. Two contents: random
// bytes, and compiled-AML-like text where 0x80 and 'G' are common.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "driver/processor_regions.h"

namespace {

constexpr size_t TableSize = 1 << 20;
constexpr uint8_t Pattern[6] = {0x5B, 0x80, 'G', 'G', 'G', 'T'};
constexpr uint8_t Region[17] = {0x5B, 0x80, 'G',  'G',  'G',  'T',  0x00, 0x0C, 0x00,
                                0x00, 0xFF, 0xFF, 0x0C, 0x55, 0xAA, 0x55, 0xAA};

enum Content { RandomBytes = 0, AmlLike = 1 };

// A table of TableSize bytes with a region every 64 KiB.
std::vector<uint8_t> MakeTable(Content Kind) {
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

void PatchAndChecksum(benchmark::State& State) {
  std::vector<uint8_t> Table = MakeTable(static_cast<Content>(State.range(0)));
  for (auto _ : State) {
    PatchProcessorRegions(Table.data(), 0x7E5F1000);
    UpdateTableChecksum(Table.data());
    benchmark::DoNotOptimize(Table.data());
    benchmark::ClobberMemory();
  }
  State.SetBytesProcessed(int64_t(State.iterations()) * TableSize);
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
  State.SetBytesProcessed(int64_t(State.iterations()) * TableSize);
}

BENCHMARK(PatchAndChecksum)->Arg(RandomBytes)->Arg(AmlLike);
BENCHMARK(MemmemPattern)->Arg(RandomBytes)->Arg(AmlLike);

} // namespace
