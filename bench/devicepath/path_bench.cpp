// Whole device paths over the corpus of real machines' paths (tests/data/device_paths.txt): text
// to bytes with TextToDevicePath and bytes to text with DevicePathToText, paths taken in turn;
// items are paths. Each runs against the host firmware substitute, whose pool tracks every block,
// and against a bare pool of malloc and free, which measures the conversion itself. Beside them,
// the same paths done node by node through TextToDeviceNode and DeviceNodeToText with the
// splitting and joining left out: the share of the whole-path walk. Last, paths of 8, 10, 100
// and 1,000 nodes both ways, items being nodes, whose cost per node should not grow with the
// path. The kinds come in turn, eight of them: 8 and 1,000 nodes hold the same mix, while 10 and
// 100 hold more of the first kinds (PciRoot and Pci, the cheapest), so compare 1,000 with 8.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "base/saved_tables.h"
#include "devicepath/fromtext/text_to_device_node.h"
#include "devicepath/model/device_path_node.h"
#include "devicepath/path/device_path_to_text.h"
#include "devicepath/path/text_to_device_path.h"
#include "devicepath/totext/device_node_to_text.h"
#include "host/firmware/firmware.h"
#include "testing/bare_pool.h"
#include "testing/corpus.h"

namespace {

struct CorpusPath {
  std::u16string Text;
  std::vector<uint8_t> Bytes;
  std::vector<std::u16string> NamedNodes;          // node texts with a parser name
  std::vector<std::vector<uint8_t>> RenderedNodes; // every node before the end node
};

// The corpus with each path's bytes and nodes, made with the current firmware's pool.
std::vector<CorpusPath> Corpus() {
  std::vector<CorpusPath> Paths;
  for (const std::u16string& Text : testing_corpus::DevicePathTexts16()) {
    CorpusPath Path{Text, {}, {}, {}};
    EFI_DEVICE_PATH_PROTOCOL* Bytes = nullptr;
    uint64_t Size = 0;
    if (EFI_ERROR(TextToDevicePath(Text.c_str(), &Bytes, &Size, nullptr))) {
      return {};
    }
    const auto* Raw = reinterpret_cast<const uint8_t*>(Bytes);
    Path.Bytes.assign(Raw, Raw + Size);
    SavedBootServices->FreePool(Bytes);
    for (uint64_t Offset = 0;;) {
      const auto* Node = reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(&Path.Bytes[Offset]);
      if (Node->Type == DevicePathType::End && Node->SubType == EndSubType::Entire) {
        break;
      }
      uint16_t Length = DevicePathNodeLength(Node);
      Path.RenderedNodes.emplace_back(Path.Bytes.begin() + Offset,
                                      Path.Bytes.begin() + Offset + Length);
      Offset += Length;
    }
    size_t Start = 0;
    int Depth = 0;
    for (size_t Index = 0; Index <= Text.size(); ++Index) {
      char16_t Char = Index < Text.size() ? Text[Index] : u'/';
      Depth += Char == u'(' ? 1 : Char == u')' ? -1 : 0;
      if (Depth == 0 && (Char == u'/' || Char == u',')) {
        std::u16string Node = Text.substr(Start, Index - Start);
        if (Node.find(u'(') != std::u16string::npos) {
          Path.NamedNodes.push_back(Node);
        }
        Start = Index + 1;
      }
    }
    Paths.push_back(std::move(Path));
  }
  return Paths;
}

void TextToPath(benchmark::State& State) {
  std::vector<CorpusPath> Paths = Corpus();
  if (Paths.empty()) {
    State.SkipWithError("corpus not found or not parsed");
    return;
  }
  size_t Next = 0;
  for (auto _ : State) {
    const CorpusPath& Path = Paths[Next];
    Next = Next + 1 == Paths.size() ? 0 : Next + 1;
    EFI_DEVICE_PATH_PROTOCOL* Bytes = nullptr;
    uint64_t Size = 0;
    if (EFI_ERROR(TextToDevicePath(Path.Text.c_str(), &Bytes, &Size, nullptr))) {
      State.SkipWithError("a corpus text did not parse");
      break;
    }
    benchmark::DoNotOptimize(Size);
    SavedBootServices->FreePool(Bytes);
  }
  State.SetItemsProcessed(State.iterations());
}

void PathToText(benchmark::State& State) {
  std::vector<CorpusPath> Paths = Corpus();
  if (Paths.empty()) {
    State.SkipWithError("corpus not found or not parsed");
    return;
  }
  size_t Next = 0;
  for (auto _ : State) {
    const CorpusPath& Path = Paths[Next];
    Next = Next + 1 == Paths.size() ? 0 : Next + 1;
    char16_t* Text = nullptr;
    if (EFI_ERROR(DevicePathToText(Path.Bytes.data(), Path.Bytes.size(), false, false, &Text,
                                   nullptr, nullptr))) {
      State.SkipWithError("a corpus path did not render");
      break;
    }
    benchmark::DoNotOptimize(Text[0]);
    SavedBootServices->FreePool(Text);
  }
  State.SetItemsProcessed(State.iterations());
}

// The node conversions alone, path by path: what the whole-path walk adds is the rest.
void NodesFromText(benchmark::State& State) {
  std::vector<CorpusPath> Paths = Corpus();
  size_t Next = 0;
  for (auto _ : State) {
    const CorpusPath& Path = Paths[Next];
    Next = Next + 1 == Paths.size() ? 0 : Next + 1;
    for (const std::u16string& Text : Path.NamedNodes) {
      EFI_DEVICE_PATH_PROTOCOL* Node = TextToDeviceNode(Text.c_str(), nullptr);
      if (Node == nullptr) {
        State.SkipWithError("a node text made no node");
        return;
      }
      benchmark::DoNotOptimize(Node->Length[0]);
      SavedBootServices->FreePool(Node);
    }
  }
  State.SetItemsProcessed(State.iterations());
}

void NodesToText(benchmark::State& State) {
  std::vector<CorpusPath> Paths = Corpus();
  size_t Next = 0;
  for (auto _ : State) {
    const CorpusPath& Path = Paths[Next];
    Next = Next + 1 == Paths.size() ? 0 : Next + 1;
    for (const std::vector<uint8_t>& Node : Path.RenderedNodes) {
      char16_t* Text = DeviceNodeToText(
          reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(Node.data()), false, false);
      if (Text == nullptr) {
        State.SkipWithError("a node did not render");
        return;
      }
      benchmark::DoNotOptimize(Text[0]);
      SavedBootServices->FreePool(Text);
    }
  }
  State.SetItemsProcessed(State.iterations());
}

// Runs Body with the host firmware's pool, or with malloc and free behind SavedBootServices.
template <void (*Body)(benchmark::State&)>
void OnHostFirmware(benchmark::State& State) {
  host::Firmware Firmware;
  Body(State);
}

template <void (*Body)(benchmark::State&)>
void OnBarePool(benchmark::State& State) {
  BarePool Pool;
  Body(State);
}

// ---- Scaling --------------------------------------------------------------------------------

// Common node kinds in turn, as many as asked for.
std::u16string LongPathText(int64_t Nodes) {
  static const char16_t* const Kinds[] = {
      u"PciRoot(0x0)",
      u"Pci(0x1D,0x0)",
      u"NVMe(0x1,00-25-38-5B-71-B0-3A-9C)",
      u"HD(1,GPT,3E2B1C4D-5A6F-4B8C-9D0E-1F2A3B4C5D6E,0x800,0x100000)",
      u"USB(0x3,0x0)",
      u"MAC(001B21AB0C0D,0x1)",
      u"IPv4(192.168.1.20,TCP,Static,192.168.1.1,192.168.1.254,255.255.255.0)",
      u"Sata(0x1,0xFFFF,0x0)",
  };
  std::u16string Text;
  for (int64_t Index = 0; Index < Nodes; ++Index) {
    Text += (Index == 0 ? u"" : u"/");
    Text += Kinds[Index % (sizeof Kinds / sizeof Kinds[0])];
  }
  return Text;
}

void LongTextToPath(benchmark::State& State) {
  BarePool Pool;
  const std::u16string Text = LongPathText(State.range(0));
  for (auto _ : State) {
    EFI_DEVICE_PATH_PROTOCOL* Bytes = nullptr;
    uint64_t Size = 0;
    if (EFI_ERROR(TextToDevicePath(Text.c_str(), &Bytes, &Size, nullptr))) {
      State.SkipWithError("the long path did not parse");
      break;
    }
    benchmark::DoNotOptimize(Size);
    SavedBootServices->FreePool(Bytes);
  }
  State.SetItemsProcessed(State.iterations() * State.range(0)); // per node
}
BENCHMARK(LongTextToPath)->Name("BM_TextToDevicePath_Nodes")->Arg(8)->Arg(10)->Arg(100)->Arg(1000);

void LongPathToText(benchmark::State& State) {
  BarePool Pool;
  const std::u16string Text = LongPathText(State.range(0));
  std::vector<uint8_t> Path;
  {
    EFI_DEVICE_PATH_PROTOCOL* Bytes = nullptr;
    uint64_t Size = 0;
    if (EFI_ERROR(TextToDevicePath(Text.c_str(), &Bytes, &Size, nullptr))) {
      State.SkipWithError("the long path did not parse");
      return;
    }
    Path.assign(reinterpret_cast<uint8_t*>(Bytes), reinterpret_cast<uint8_t*>(Bytes) + Size);
    SavedBootServices->FreePool(Bytes);
  }
  for (auto _ : State) {
    char16_t* Rendered = nullptr;
    if (EFI_ERROR(DevicePathToText(Path.data(), Path.size(), false, false, &Rendered, nullptr,
                                   nullptr))) {
      State.SkipWithError("the long path did not render");
      break;
    }
    benchmark::DoNotOptimize(Rendered[0]);
    SavedBootServices->FreePool(Rendered);
  }
  State.SetItemsProcessed(State.iterations() * State.range(0)); // per node
}
BENCHMARK(LongPathToText)->Name("BM_DevicePathToText_Nodes")->Arg(8)->Arg(10)->Arg(100)->Arg(1000);

BENCHMARK(OnHostFirmware<TextToPath>)->Name("BM_TextToDevicePath_HostFirmware");
BENCHMARK(OnBarePool<TextToPath>)->Name("BM_TextToDevicePath_BarePool");
BENCHMARK(OnBarePool<NodesFromText>)->Name("BM_TextToDeviceNode_EachNode_BarePool");
BENCHMARK(OnHostFirmware<PathToText>)->Name("BM_DevicePathToText_HostFirmware");
BENCHMARK(OnBarePool<PathToText>)->Name("BM_DevicePathToText_BarePool");
BENCHMARK(OnBarePool<NodesToText>)->Name("BM_DeviceNodeToText_EachNode_BarePool");

} // namespace
