// The dialect reader on the efibootmgr form of the corpus of real machines' paths
// (tests/data/device_paths.txt, as devpath text --style efibootmgr prints them), beside the
// canonical reader on their canonical form; items are paths, taken in turn, on a bare pool of
// malloc and free so that the readers alone are measured; the dialect reader also with the
// canonical text it read asked for.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "base/saved_tables.h"
#include "devicepath/path/text_to_device_path.h"
#include "dialect/dialect_text.h"
#include "host/pathtext/efibootmgr_style.h"
#include "host/pathtext/path_text.h"
#include "testing/bare_pool.h"
#include "testing/corpus.h"

namespace {

// The corpus's texts in the form Styled asks for: canonical, or efibootmgr's.
std::vector<std::u16string> Texts(bool Styled) {
  std::vector<std::u16string> Result;
  for (const std::u16string& Text : testing_corpus::DevicePathTexts16()) {
    host::Result<std::vector<uint8_t>> Bytes = host::PathTextToBytes(Text);
    if (!Bytes) {
      return {};
    }
    Result.push_back(Styled ? host::EfibootmgrPathText(*Bytes) : Text);
  }
  return Result;
}

void CanonicalReader(benchmark::State& State) {
  BarePool Pool;
  std::vector<std::u16string> Paths = Texts(false);
  if (Paths.empty()) {
    State.SkipWithError("corpus not found or not parsed");
    return;
  }
  size_t Next = 0;
  for (auto _ : State) {
    const std::u16string& Text = Paths[Next];
    Next = Next + 1 == Paths.size() ? 0 : Next + 1;
    EFI_DEVICE_PATH_PROTOCOL* Bytes = nullptr;
    uint64_t Size = 0;
    if (EFI_ERROR(TextToDevicePath(Text.c_str(), &Bytes, &Size, nullptr))) {
      State.SkipWithError("a corpus text did not parse");
      break;
    }
    benchmark::DoNotOptimize(Size);
    SavedBootServices->FreePool(Bytes);
  }
  State.SetItemsProcessed(State.iterations());
}

// KeepCanonical: the canonical text read is asked for too, as devpath and the web page ask.
void EfibootmgrReader(benchmark::State& State, bool KeepCanonical) {
  BarePool Pool;
  std::vector<std::u16string> Paths = Texts(true);
  if (Paths.empty()) {
    State.SkipWithError("corpus not found or not parsed");
    return;
  }
  size_t Next = 0;
  for (auto _ : State) {
    const std::u16string& Text = Paths[Next];
    Next = Next + 1 == Paths.size() ? 0 : Next + 1;
    EFI_DEVICE_PATH_PROTOCOL* Bytes = nullptr;
    uint64_t Size = 0;
    char16_t* Canonical = nullptr;
    if (EFI_ERROR(DialectTextToDevicePath(Text.c_str(), Dialect::Efibootmgr, &Bytes, &Size,
                                          KeepCanonical ? &Canonical : nullptr, nullptr))) {
      State.SkipWithError("an efibootmgr text did not read");
      break;
    }
    benchmark::DoNotOptimize(Size);
    SavedBootServices->FreePool(Bytes);
    if (Canonical != nullptr) {
      SavedBootServices->FreePool(Canonical);
    }
  }
  State.SetItemsProcessed(State.iterations());
}

} // namespace

BENCHMARK(CanonicalReader)->Name("BM_TextToDevicePath_Canonical_BarePool");
BENCHMARK_CAPTURE(EfibootmgrReader, Path, false)
    ->Name("BM_DialectTextToDevicePath_Efibootmgr_BarePool");
BENCHMARK_CAPTURE(EfibootmgrReader, WithCanonical, true)
    ->Name("BM_DialectTextToDevicePath_Efibootmgr_WithCanonical_BarePool");
