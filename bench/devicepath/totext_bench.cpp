// DeviceNodeToText over a mix of common nodes, beside a plain rendering of the same texts: 8-bit
// snprintf into a stack buffer, then a malloc'd copy (and, to show the pool's share, the same
// with a pool copy); per kind, ours on the host substitute's tracked pool and on a bare malloc
// pool, beside the malloc baseline. Then the growth of a long text: a hardware vendor node with
// 1,024 and with 65,515 data bytes, whose cost per byte should stay flat, beside a plain hex loop
// over the same bytes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/little_endian.h"
#include "base/pool.h"
#include "base/saved_tables.h"
#include "devicepath/model/acpi_layouts.h"
#include "devicepath/model/hardware_layouts.h"
#include "devicepath/model/media_bbs_layouts.h"
#include "devicepath/model/network_layouts.h"
#include "devicepath/model/new_device_node.h"
#include "devicepath/model/storage_layouts.h"
#include "devicepath/model/usb_layouts.h"
#include "devicepath/model/vendor_layouts.h"
#include "devicepath/totext/device_node_to_text.h"
#include "host/firmware/firmware.h"
#include "testing/bare_pool.h"

namespace {

using N = EFI_DEVICE_PATH_PROTOCOL;

// GUID_FIELDS order matters to the baselines: the first three fields are read back as
// little-endian numbers and the last eight bytes in memory order, giving
// 8BE4DF61-93CA-11D2-AA0D-00E098032B8C in both the HD and the VenHw text.
constexpr EFI_GUID SampleGuid = {
    0x8BE4DF61, 0x93CA, 0x11D2, {0xAA, 0x0D, 0x00, 0xE0, 0x98, 0x03, 0x2B, 0x8C}};

// ---- The mix --------------------------------------------------------------------------------

struct MixNode {
  // Serves both as the row label of the per-kind benchmarks and as the prefix of the mismatch
  // message.
  const char* Name;
  // The node comes from the pool and belongs to the caller; MixNodes gives it back with FreePool.
  N* (*Make)();
  // The baseline: the same text, 8-bit, into Text (256 bytes); returns its length.
  int (*Baseline)(const uint8_t* Node, char* Text);
};

// The HID packs the EISA vendor code for PNP in its low half (0x41D0) and the product number
// 0x0A03 in its high half. The unique ID at offset 8, which the baseline prints, is not stored
// here.
N* MakePciRoot() {
  N* Node = NewDeviceNode(2, 1, 12);
  StoreField(Node, AcpiNode::HID, 0x0A0341D0u);
  return Node;
}
int BaselinePciRoot(const uint8_t* Node, char* Text) {
  return std::snprintf(Text, 256, "PciRoot(0x%X)", LoadLittleEndian<uint32_t>(Node + 8));
}

N* MakePci() {
  N* Node = NewDeviceNode(1, 1, 6);
  StoreField(Node, PciNode::Device, 0x1F);
  StoreField(Node, PciNode::Function, 2);
  return Node;
}
// The function byte comes before the device byte in the node, but the text names the device first,
// so byte 5 is printed before byte 4: Pci(0x1F,0x2).
int BaselinePci(const uint8_t* Node, char* Text) {
  return std::snprintf(Text, 256, "Pci(0x%X,0x%X)", Node[5], Node[4]);
}

N* MakeSata() {
  N* Node = NewDeviceNode(3, 0x12, 10);
  StoreField(Node, SataNode::HbaPortNumber, 1);
  StoreField(Node, SataNode::PortMultiplierPortNumber, 0xFFFF);
  return Node;
}
// The three 16-bit fields sit back to back from offset 4. The second one is printed as the plain
// number 0xFFFF, with no special form for it.
int BaselineSata(const uint8_t* Node, char* Text) {
  return std::snprintf(Text, 256, "Sata(0x%X,0x%X,0x%X)", LoadLittleEndian<uint16_t>(Node + 4),
                       LoadLittleEndian<uint16_t>(Node + 6), LoadLittleEndian<uint16_t>(Node + 8));
}

N* MakeNvme() {
  N* Node = NewDeviceNode(3, 0x17, 16);
  StoreField(Node, NvmeNode::NamespaceId, 1);
  StoreField(Node, NvmeNode::Eui64, 0x0025385B71B07E2FULL);
  return Node;
}
// The identifier is stored as one little-endian 64-bit number, so its highest byte is at offset
// 15. Printing from 15 down to 8 turns 0x0025385B71B07E2F into 00-25-38-5B-71-B0-7E-2F.
int BaselineNvme(const uint8_t* Node, char* Text) {
  return std::snprintf(Text, 256, "NVMe(0x%X,%02X-%02X-%02X-%02X-%02X-%02X-%02X-%02X)",
                       LoadLittleEndian<uint32_t>(Node + 4), Node[15], Node[14], Node[13], Node[12],
                       Node[11], Node[10], Node[9], Node[8]);
}

N* MakeHardDrive() {
  N* Node = NewDeviceNode(4, 1, 42);
  StoreField(Node, HardDriveNode::PartitionNumber, 1);
  StoreField(Node, HardDriveNode::PartitionStart, 0x800);
  StoreField(Node, HardDriveNode::PartitionSize, 0x100000);
  StoreGuid(FieldBytes(Node, HardDriveNode::Signature), SampleGuid);
  StoreField(Node, HardDriveNode::PartitionFormat, 2);
  // The baseline writes "GPT" without looking at this field, so another signature type here would
  // make the check in MixNodes abort.
  StoreField(Node, HardDriveNode::SignatureType, 2);
  return Node;
}
// Offsets follow the 42-byte node: partition number at 4, start at 8, size at 16, signature at 24.
// The format and signature type bytes at 40 and 41 are not read.
int BaselineHardDrive(const uint8_t* Node, char* Text) {
  const uint8_t* S = Node + 24;
  return std::snprintf(
      Text, 256, "HD(%d,GPT,%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X,0x%llX,0x%llX)",
      static_cast<int>(LoadLittleEndian<uint32_t>(Node + 4)), LoadLittleEndian<uint32_t>(S),
      LoadLittleEndian<uint16_t>(S + 4), LoadLittleEndian<uint16_t>(S + 6), S[8], S[9], S[10],
      S[11], S[12], S[13], S[14], S[15],
      static_cast<unsigned long long>(LoadLittleEndian<uint64_t>(Node + 8)),
      static_cast<unsigned long long>(LoadLittleEndian<uint64_t>(Node + 16)));
}

N* MakeUsb() {
  N* Node = NewDeviceNode(3, 5, 6);
  StoreField(Node, UsbNode::ParentPortNumber, 3);
  return Node;
}
int BaselineUsb(const uint8_t* Node, char* Text) {
  return std::snprintf(Text, 256, "USB(0x%X,0x%X)", Node[4], Node[5]);
}

// The address field is 32 bytes wide, which puts the interface type at offset 36 (4 + 32). Only
// the first six bytes are printed, giving MAC(001B21AB0C0D,0x1).
N* MakeMac() {
  N* Node = NewDeviceNode(3, 0x0B, 37);
  const uint8_t Address[] = {0x00, 0x1B, 0x21, 0xAB, 0x0C, 0x0D};
  std::memcpy(FieldBytes(Node, MacNode::MacAddress), Address, sizeof Address);
  StoreField(Node, MacNode::IfType, 1);
  return Node;
}
int BaselineMac(const uint8_t* Node, char* Text) {
  return std::snprintf(Text, 256, "MAC(%02X%02X%02X%02X%02X%02X,0x%X)", Node[4], Node[5], Node[6],
                       Node[7], Node[8], Node[9], Node[36]);
}

N* MakeIpv4() {
  N* Node = NewDeviceNode(3, 0x0C, 27);
  const uint8_t Local[] = {192, 168, 1, 20}, Remote[] = {192, 168, 1, 1};
  const uint8_t Gateway[] = {192, 168, 1, 254}, Mask[] = {255, 255, 255, 0};
  std::memcpy(FieldBytes(Node, Ipv4Node::LocalIpAddress), Local, 4);
  std::memcpy(FieldBytes(Node, Ipv4Node::RemoteIpAddress), Remote, 4);
  std::memcpy(FieldBytes(Node, Ipv4Node::GatewayIpAddress), Gateway, 4);
  std::memcpy(FieldBytes(Node, Ipv4Node::SubnetMask), Mask, 4);
  StoreField(Node, Ipv4Node::Protocol, 6);
  return Node;
}
// The text's order differs from the node's: the remote address (offset 8) comes first, then the
// protocol and the static flag, and only then the local address (offset 4), the gateway (19) and
// the mask (23).
int BaselineIpv4(const uint8_t* Node, char* Text) {
  // Two names are enough for the mix, whose node stores 6; any other number would come out as UDP.
  const char* Protocol = LoadLittleEndian<uint16_t>(Node + 16) == 6 ? "TCP" : "UDP";
  return std::snprintf(
      Text, 256, "IPv4(%d.%d.%d.%d,%s,%s,%d.%d.%d.%d,%d.%d.%d.%d,%d.%d.%d.%d)", Node[8], Node[9],
      Node[10], Node[11], Protocol, Node[18] != 0 ? "Static" : "DHCP", Node[4], Node[5], Node[6],
      Node[7], Node[19], Node[20], Node[21], Node[22], Node[23], Node[24], Node[25], Node[26]);
}

// 36 bytes are the 4-byte header, the 16-byte GUID and 16 data bytes.
N* MakeVenHw() {
  N* Node = NewDeviceNode(1, 4, 36);
  StoreField(Node, VendorNode::VendorGuid, SampleGuid);
  for (uint16_t Index = 20; Index < 36; ++Index) {
    // Data starts at offset 20 with 140 (0x8C) and ends at offset 35 with 245 (0xF5), so no
    // product overflows a byte and each one prints as two significant digits.
    reinterpret_cast<uint8_t*>(Node)[Index] = static_cast<uint8_t>(Index * 7);
  }
  return Node;
}
// Variable data, so one snprintf per byte as a C renderer would loop.
int BaselineVenHw(const uint8_t* Node, char* Text) {
  const uint8_t* G = Node + 4;
  int Length = std::snprintf(Text, 256, "VenHw(%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                             LoadLittleEndian<uint32_t>(G), LoadLittleEndian<uint16_t>(G + 4),
                             LoadLittleEndian<uint16_t>(G + 6), G[8], G[9], G[10], G[11], G[12],
                             G[13], G[14], G[15]);
  // The data size is taken from the node's own length field, not from a constant shared with
  // MakeVenHw.
  const uint16_t NodeLength = LoadLittleEndian<uint16_t>(Node + 2);
  if (NodeLength > 20) {
    // The comma belongs to the data, so a node of exactly 20 bytes would end right after the GUID.
    Text[Length++] = ',';
  }
  for (uint16_t Index = 20; Index < NodeLength; ++Index) {
    // Each call overwrites the terminator left by the one before. For this node the text ends at
    // 76 characters (6 + 36 + 1 + 32 + 1), well within the 256 that Text holds.
    Length += std::snprintf(Text + Length, 256 - Length, "%02X", Node[Index]);
  }
  Text[Length++] = ')';
  Text[Length] = 0;
  return Length;
}

constexpr char16_t FilePath[] = u"\\EFI\\BOOT\\BOOTX64.EFI";
N* MakeFilePath() {
  // sizeof counts bytes and includes the terminator: 21 characters and the 0 make 44 bytes, so the
  // node is 48 bytes long.
  N* Node = NewDeviceNode(4, 4, 4 + sizeof FilePath);
  std::memcpy(reinterpret_cast<uint8_t*>(Node) + 4, FilePath, sizeof FilePath);
  return Node;
}
// UCS-2 to 8-bit, character by character, up to the 0 or the node's end.
int BaselineFilePath(const uint8_t* Node, char* Text) {
  const uint16_t Count = (LoadLittleEndian<uint16_t>(Node + 2) - 4) / 2;
  int Length = 0;
  // The limit of 255 keeps one byte free for the terminator written after the loop.
  for (uint16_t Index = 0; Index < Count && Length < 255; ++Index) {
    const uint16_t Char = LoadLittleEndian<uint16_t>(Node + 4 + 2 * Index);
    if (Char == 0) {
      break;
    }
    // The cast keeps the low byte only, which is exact for ASCII paths such as this one.
    Text[Length++] = static_cast<char>(Char);
  }
  Text[Length] = 0;
  return Length;
}

// The position in this table is also the index into MixNodes::Nodes and the argument of the
// per-kind benchmarks, so reordering entries changes which row each argument names.
const MixNode Mix[] = {
    {"PciRoot", MakePciRoot, BaselinePciRoot},
    {"Pci", MakePci, BaselinePci},
    {"Sata", MakeSata, BaselineSata},
    {"NVMe", MakeNvme, BaselineNvme},
    {"HD", MakeHardDrive, BaselineHardDrive},
    {"USB", MakeUsb, BaselineUsb},
    {"MAC", MakeMac, BaselineMac},
    {"IPv4", MakeIpv4, BaselineIpv4},
    {"VenHw", MakeVenHw, BaselineVenHw},
    {"FilePath", MakeFilePath, BaselineFilePath},
};
constexpr size_t MixSize = sizeof(Mix) / sizeof(Mix[0]);

// The nodes of the mix for one benchmark run; checks once that both renderings agree.
struct MixNodes {
  // Works through SavedBootServices, so each benchmark creates its Firmware or BarePool before
  // this object. Reverse destruction order then frees the nodes while that pool still exists. The
  // comparison runs outside the timed loops.
  MixNodes() {
    for (const MixNode& Kind : Mix) {
      Nodes.push_back(Kind.Make());
      char16_t* Ours = DeviceNodeToText(Nodes.back(), false, false);
      char Theirs[256];
      Kind.Baseline(reinterpret_cast<const uint8_t*>(Nodes.back()), Theirs);
      std::string Narrow;
      // A null result skips the loop and leaves Narrow empty; the test below then reports it
      // instead of reading through the pointer.
      for (const char16_t* Char = Ours; Char != nullptr && *Char != 0; ++Char) {
        Narrow += static_cast<char>(*Char);
      }
      if (Ours == nullptr || Narrow != Theirs) {
        std::fprintf(stderr, "%s: \"%s\" and the baseline's \"%s\" differ\n", Kind.Name,
                     Narrow.c_str(), Theirs);
        // Timings of two renderings that produce different texts could not be compared, so the run
        // stops here.
        std::abort();
      }
      SavedBootServices->FreePool(Ours);
    }
  }
  ~MixNodes() {
    for (N* Node : Nodes) {
      SavedBootServices->FreePool(Node);
    }
  }
  std::vector<N*> Nodes;
};

// Shared by the two benchmarks below so that they time the same loop and differ only in the pool
// the caller has set up.
void RenderMix(benchmark::State& State) {
  MixNodes Nodes;
  for (auto _ : State) {
    for (N* Node : Nodes.Nodes) {
      char16_t* Text = DeviceNodeToText(Node, false, false);
      // Makes the text count as used, so the compiler cannot treat the rendering as dead work.
      benchmark::DoNotOptimize(Text);
      SavedBootServices->FreePool(Text);
    }
  }
  // One item is one node, so the rate compares directly with the baselines over the same mix.
  State.SetItemsProcessed(State.iterations() * MixSize);
}

void BM_DeviceNodeToText(benchmark::State& State) {
  host::Firmware Firmware;
  RenderMix(State);
}
BENCHMARK(BM_DeviceNodeToText);

// On malloc and free, as the malloc baseline: the rendering without the tracked pool's cost.
void BM_DeviceNodeToText_BarePool(benchmark::State& State) {
  // Takes the place of host::Firmware, and must likewise exist before MixNodes allocates its first
  // node.
  BarePool Pool;
  RenderMix(State);
}
BENCHMARK(BM_DeviceNodeToText_BarePool);

void BM_SnprintfMallocBaseline(benchmark::State& State) {
  // Needed only to build, check and free the nodes; the timed loop itself uses malloc and free.
  host::Firmware Firmware;
  MixNodes Nodes;
  for (auto _ : State) {
    for (size_t Index = 0; Index < MixSize; ++Index) {
      char Text[256];
      const int Length =
          Mix[Index].Baseline(reinterpret_cast<const uint8_t*>(Nodes.Nodes[Index]), Text);
      // The extra byte carries the terminator that snprintf or the baseline wrote after Length
      // characters.
      char* Copy = static_cast<char*>(std::malloc(Length + 1));
      std::memcpy(Copy, Text, Length + 1);
      benchmark::DoNotOptimize(Copy);
      std::free(Copy);
    }
  }
  State.SetItemsProcessed(State.iterations() * MixSize);
}
BENCHMARK(BM_SnprintfMallocBaseline);

// The baseline with its copy in pool memory, as DeviceNodeToText returns it: shows what the host
// substitute's tracked pool costs, apart from the rendering.
void BM_SnprintfPoolBaseline(benchmark::State& State) {
  host::Firmware Firmware;
  MixNodes Nodes;
  for (auto _ : State) {
    for (size_t Index = 0; Index < MixSize; ++Index) {
      char Text[256];
      const int Length =
          Mix[Index].Baseline(reinterpret_cast<const uint8_t*>(Nodes.Nodes[Index]), Text);
      // The copy is 8-bit, so it asks for about half the bytes of the UCS-2 text that
      // DeviceNodeToText returns.
      void* Copy = PoolAllocCopy(Length + 1, Text);
      benchmark::DoNotOptimize(Copy);
      SavedBootServices->FreePool(Copy);
    }
  }
  State.SetItemsProcessed(State.iterations() * MixSize);
}
BENCHMARK(BM_SnprintfPoolBaseline);

// One kind of the mix at a time (the index into Mix): ours on the host pool, on the bare pool,
// and the malloc baseline.
void BM_DeviceNodeToTextKind(benchmark::State& State) {
  host::Firmware Firmware;
  // The whole mix is built and checked even though one node is timed; that cost falls before the
  // loop.
  MixNodes Nodes;
  N* Node = Nodes.Nodes[State.range(0)];
  State.SetLabel(Mix[State.range(0)].Name);
  for (auto _ : State) {
    char16_t* Text = DeviceNodeToText(Node, false, false);
    benchmark::DoNotOptimize(Text);
    SavedBootServices->FreePool(Text);
  }
}
// DenseRange includes both ends, so ten entries give the arguments 0 to 9.
BENCHMARK(BM_DeviceNodeToTextKind)->DenseRange(0, MixSize - 1);

// The same on malloc and free, as the image sees its pool and as the baseline has it: the
// library's own cost per kind, the goal rows; the rows above add the host substitute's tracked
// pool, which its tools pay.
void BM_DeviceNodeToTextKind_BarePool(benchmark::State& State) {
  host::Firmware Firmware; // makes the nodes; the rendering's blocks come from the bare pool
  MixNodes Nodes;
  N* Node = Nodes.Nodes[State.range(0)];
  State.SetLabel(Mix[State.range(0)].Name);
  {
    BarePool Pool;
    for (auto _ : State) {
      char16_t* Text = DeviceNodeToText(Node, false, false);
      benchmark::DoNotOptimize(Text);
      SavedBootServices->FreePool(Text);
    }
  }
}
BENCHMARK(BM_DeviceNodeToTextKind_BarePool)->DenseRange(0, MixSize - 1);

void BM_SnprintfMallocBaselineKind(benchmark::State& State) {
  host::Firmware Firmware;
  MixNodes Nodes;
  const uint8_t* Node = reinterpret_cast<const uint8_t*>(Nodes.Nodes[State.range(0)]);
  State.SetLabel(Mix[State.range(0)].Name);
  for (auto _ : State) {
    char Text[256];
    const int Length = Mix[State.range(0)].Baseline(Node, Text);
    char* Copy = static_cast<char*>(std::malloc(Length + 1));
    std::memcpy(Copy, Text, Length + 1);
    benchmark::DoNotOptimize(Copy);
    std::free(Copy);
  }
}
BENCHMARK(BM_SnprintfMallocBaselineKind)->DenseRange(0, MixSize - 1);

// ---- Growth ---------------------------------------------------------------------------------

// A hardware vendor node with DataBytes bytes after its GUID.
void BM_VendorNodeGrowth(benchmark::State& State) {
  host::Firmware Firmware;
  // The largest argument, 65515, plus the 20 bytes before the data makes 65535, the highest 16-bit
  // length. A larger argument would wrap in the cast or in the sum below.
  const uint16_t DataBytes = static_cast<uint16_t>(State.range(0));
  N* Node = NewDeviceNode(1, 4, static_cast<uint16_t>(20 + DataBytes));
  StoreField(Node, VendorNode::VendorGuid, SampleGuid);
  for (uint16_t Index = 0; Index < DataBytes; ++Index) {
    // Offset 20 is the first byte after header and GUID. The values cycle through 0 to 255, so all
    // hex digits occur.
    reinterpret_cast<uint8_t*>(Node)[20 + Index] = static_cast<uint8_t>(Index);
  }
  for (auto _ : State) {
    char16_t* Text = DeviceNodeToText(Node, false, false);
    benchmark::DoNotOptimize(Text);
    SavedBootServices->FreePool(Text);
  }
  SavedBootServices->FreePool(Node);
  State.SetItemsProcessed(State.iterations() * DataBytes); // per data byte
}
// 1 KiB of data, and the most a node holds (its 16-bit Length less the header and the GUID).
BENCHMARK(BM_VendorNodeGrowth)->Arg(1024)->Arg(65515);

// The reference for the hex data of the rows above: the same bytes through a plain hex loop into
// a UCS-2 text that is already there.
void BM_PlainHexLoop(benchmark::State& State) {
  const size_t DataBytes = static_cast<size_t>(State.range(0));
  std::vector<uint8_t> Bytes(DataBytes);
  for (size_t Index = 0; Index < DataBytes; ++Index) {
    Bytes[Index] = static_cast<uint8_t>(Index);
  }
  // Two characters per byte and one for a terminator, which the vector's zero fill supplies and
  // the loop leaves alone.
  std::vector<char16_t> Text(2 * DataBytes + 1);
  static constexpr char Digits[] = "0123456789ABCDEF";
  for (auto _ : State) {
    // Hides the buffer's contents from the compiler, which could otherwise work out the digits
    // from the fill above.
    benchmark::DoNotOptimize(Bytes.data());
    for (size_t Index = 0; Index < DataBytes; ++Index) {
      // High half first: 0xAB becomes 'A' and then 'B'.
      Text[2 * Index] = static_cast<char16_t>(Digits[Bytes[Index] >> 4]);
      Text[2 * Index + 1] = static_cast<char16_t>(Digits[Bytes[Index] & 0xF]);
    }
    benchmark::DoNotOptimize(Text.data());
    // Forces the stores into Text to happen in each iteration, since nothing else reads them.
    benchmark::ClobberMemory();
  }
  State.SetItemsProcessed(State.iterations() * DataBytes); // per data byte
}
BENCHMARK(BM_PlainHexLoop)->Arg(1024)->Arg(65515);

} // namespace
