// TextToDeviceNode over a mix of node texts, beside sscanf reading the same fields from the same
// texts (8-bit) into a struct. Both sides take the texts in turn; items are nodes.
//
// The parser runs twice: against the host firmware substitute, whose pool tracks every block
// (leak and misuse bookkeeping), and against a bare pool of malloc and free, which measures the
// parsing itself as firmware with a cheap pool would run it. A file path has no parser name (its
// text has no parentheses), so it is not in the mix.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/saved_tables.h"
#include "devicepath/fromtext/text_to_device_node.h"
#include "host/firmware/firmware.h"
#include "testing/bare_pool.h"

namespace {

// What sscanf reads: every field of every kind in the mix, as plain members.
struct ScannedNode {
  unsigned Numbers[4];
  unsigned long long Wide[2];
  unsigned char Bytes[32];
  unsigned short Half[2];
  char Words[2][16];
};

using Scanner = int (*)(const char* Text, ScannedNode* Node);

#define GUID_FORMAT "%8x-%4hx-%4hx-%2hhx%2hhx-%2hhx%2hhx%2hhx%2hhx%2hhx%2hhx"
#define GUID_FIELDS(N)                                                                             \
  &(N)->Numbers[0], &(N)->Half[0], &(N)->Half[1], &(N)->Bytes[0], &(N)->Bytes[1], &(N)->Bytes[2],  \
      &(N)->Bytes[3], &(N)->Bytes[4], &(N)->Bytes[5], &(N)->Bytes[6], &(N)->Bytes[7]

struct MixEntry {
  std::u16string Text;
  std::string Narrow;
  Scanner Scan;
  int Fields; // what Scan must return: every field of the text read
};

std::vector<MixEntry> Mix() {
  const std::string Guid = "12345678-9ABC-DEF0-0102-030405060708";
  struct Row {
    std::string Text;
    int Fields;
    Scanner Scan;
  } Rows[] = {
      {"PciRoot(0x0)", 1,
       [](const char* T, ScannedNode* N) { return sscanf(T, "PciRoot(%x)", &N->Numbers[0]); }},
      {"Pci(0x1F,0x2)", 2,
       [](const char* T, ScannedNode* N) {
         return sscanf(T, "Pci(%x,%x)", &N->Numbers[0], &N->Numbers[1]);
       }},
      {"Sata(0x1,0xFFFF,0x0)", 3,
       [](const char* T, ScannedNode* N) {
         return sscanf(T, "Sata(%x,%x,%x)", &N->Numbers[0], &N->Numbers[1], &N->Numbers[2]);
       }},
      {"NVMe(0x1,00-11-22-33-44-55-66-77)", 9,
       [](const char* T, ScannedNode* N) {
         return sscanf(T, "NVMe(%x,%2hhx-%2hhx-%2hhx-%2hhx-%2hhx-%2hhx-%2hhx-%2hhx)",
                       &N->Numbers[0], &N->Bytes[7], &N->Bytes[6], &N->Bytes[5], &N->Bytes[4],
                       &N->Bytes[3], &N->Bytes[2], &N->Bytes[1], &N->Bytes[0]);
       }},
      {"HD(1,GPT," + Guid + ",0x800,0x100000)", 15,
       [](const char* T, ScannedNode* N) {
         return sscanf(T, "HD(%u,%15[^,]," GUID_FORMAT ",%llx,%llx)", &N->Numbers[1], N->Words[0],
                       GUID_FIELDS(N), &N->Wide[0], &N->Wide[1]);
       }},
      {"USB(0x1,0x0)", 2,
       [](const char* T, ScannedNode* N) {
         return sscanf(T, "USB(%x,%x)", &N->Numbers[0], &N->Numbers[1]);
       }},
      {"MAC(001122334455,0x1)", 7,
       [](const char* T, ScannedNode* N) {
         return sscanf(T, "MAC(%2hhx%2hhx%2hhx%2hhx%2hhx%2hhx,%x)", &N->Bytes[0], &N->Bytes[1],
                       &N->Bytes[2], &N->Bytes[3], &N->Bytes[4], &N->Bytes[5], &N->Numbers[0]);
       }},
      {"IPv4(192.168.0.1,TCP,Static,192.168.0.2,192.168.0.254,255.255.255.0)", 18,
       [](const char* T, ScannedNode* N) {
         unsigned char* B = N->Bytes;
         return sscanf(T,
                       "IPv4(%hhu.%hhu.%hhu.%hhu,%15[^,],%15[^,],%hhu.%hhu.%hhu.%hhu,"
                       "%hhu.%hhu.%hhu.%hhu,%hhu.%hhu.%hhu.%hhu)",
                       &B[0], &B[1], &B[2], &B[3], N->Words[0], N->Words[1], &B[4], &B[5], &B[6],
                       &B[7], &B[8], &B[9], &B[10], &B[11], &B[12], &B[13], &B[14], &B[15]);
       }},
      {"VenHw(" + Guid + ",000102030405060708090A0B0C0D0E0F)", 27,
       [](const char* T, ScannedNode* N) {
         unsigned char* D = N->Bytes + 8;
         return sscanf(T,
                       "VenHw(" GUID_FORMAT ",%2hhx%2hhx%2hhx%2hhx%2hhx%2hhx%2hhx%2hhx"
                       "%2hhx%2hhx%2hhx%2hhx%2hhx%2hhx%2hhx%2hhx)",
                       GUID_FIELDS(N), &D[0], &D[1], &D[2], &D[3], &D[4], &D[5], &D[6], &D[7],
                       &D[8], &D[9], &D[10], &D[11], &D[12], &D[13], &D[14], &D[15]);
       }},
  };
  std::vector<MixEntry> Entries;
  for (const Row& Entry : Rows) {
    Entries.push_back({std::u16string(Entry.Text.begin(), Entry.Text.end()), Entry.Text, Entry.Scan,
                       Entry.Fields});
  }
  return Entries;
}

void ParseMix(benchmark::State& State) {
  std::vector<MixEntry> Entries = Mix();
  size_t Next = 0;
  for (auto _ : State) {
    const MixEntry& Entry = Entries[Next];
    Next = Next + 1 == Entries.size() ? 0 : Next + 1;
    EFI_STATUS Status;
    EFI_DEVICE_PATH_PROTOCOL* Node = TextToDeviceNode(Entry.Text.c_str(), &Status);
    if (Node == nullptr) {
      State.SkipWithError("a text of the mix made no node");
      break;
    }
    benchmark::DoNotOptimize(Node->Length[0]);
    SavedBootServices->FreePool(Node);
  }
  State.SetItemsProcessed(State.iterations());
}

void BM_TextToDeviceNode_HostFirmware(benchmark::State& State) {
  host::Firmware Firmware;
  ParseMix(State);
}

void BM_TextToDeviceNode_BarePool(benchmark::State& State) {
  BarePool Pool;
  ParseMix(State);
}

void BM_Sscanf(benchmark::State& State) {
  std::vector<MixEntry> Entries = Mix();
  size_t Next = 0;
  for (auto _ : State) {
    const MixEntry& Entry = Entries[Next];
    Next = Next + 1 == Entries.size() ? 0 : Next + 1;
    ScannedNode Node;
    if (Entry.Scan(Entry.Narrow.c_str(), &Node) != Entry.Fields) {
      State.SkipWithError("sscanf did not read every field");
      break;
    }
    benchmark::DoNotOptimize(Node);
  }
  State.SetItemsProcessed(State.iterations());
}

BENCHMARK(BM_TextToDeviceNode_HostFirmware);
BENCHMARK(BM_TextToDeviceNode_BarePool);
BENCHMARK(BM_Sscanf);

} // namespace
