// Every renderer of the table, what DeviceNodeToText does without a node, and what no renderer may
// do: read past a node's Length, lose a failure of the pool, or leave a block behind. Nodes sit in
// pool blocks of exactly their Length, so a read past one is an AddressSanitizer error in the
// sanitizer build.
#include <random>
#include <set>
#include <utility>

#include "devicepath/model/well_known_guids.h"
#include "devicepath/totext/node_renderer.h"
#include "render_test_support.h"
#include "testing/firmware_test.h"

namespace {

using namespace render_test;

// The offsets that the rows below need, stated here rather than taken from the layouts under
// test: a messaging vendor node's GUID, the sizes of the SAS and UART flow control forms, and a
// MAC node's IfType.
constexpr size_t VendorGuidOffset = 4;
constexpr uint16_t SasFormLength = 44;
constexpr uint16_t FlowControlFormLength = 24;
constexpr size_t MacIfTypeOffset = 36;

// Puts Guid's 16 bytes at Offset of Node.
void PutGuid(Bytes& Node, size_t Offset, const EFI_GUID& Guid) {
  const Bytes Data = nodetest::GuidBytes(Guid);
  std::copy(Data.begin(), Data.end(), Node.begin() + Offset);
}

constexpr const char* ZeroGuid = "00000000-0000-0000-0000-000000000000";

// One row per entry of NodeRendererTable: the shortest node the renderer takes for its kind,
// and the text of that node when it is all zero (DisplayOnly and AllowShortcuts false).
struct KindCase {
  uint8_t Type;
  uint8_t SubType;
  uint16_t MinLength;
  std::string ZeroText;
} const Kinds[] = {
    {1, 1, 6, "Pci(0x0,0x0)"},
    {1, 2, 5, "PcCard(0x0)"},
    {1, 3, 24, "MemoryMapped(0x0,0x0,0x0)"},
    {1, 4, 20, std::string("VenHw(") + ZeroGuid + ")"},
    {1, 5, 8, "Ctrl(0x0)"},
    {1, 6, 13, "BMC(0x0,0x0)"},
    {2, 1, 12, "Acpi(0x00000000,0x0)"},
    {2, 2, 16, "AcpiEx(@@@0000,@@@0000,0x0,,,)"},
    {2, 3, 8, "AcpiAdr(0x0)"},
    {3, 0x01, 8, "Ata(Primary,Master,0x0)"},
    {3, 0x02, 8, "Scsi(0x0,0x0)"},
    {3, 0x03, 24, "Fibre(0x0,0x0)"},
    {3, 0x15, 24, "FibreEx(0x0000000000000000,0x0000000000000000)"},
    {3, 0x16, 24, "SasEx(0x0000000000000000,0x0000000000000000,0x0,NoTopology,0,0,0)"},
    {3, 0x17, 16, "NVMe(0x0,00-00-00-00-00-00-00-00)"},
    {3, 0x19, 6, "UFS(0x0,0x0)"},
    {3, 0x1A, 5, "SD(0x0)"},
    {3, 0x1D, 5, "eMMC(0x0)"},
    {3, 0x04, 16, "I1394(0000000000000000)"},
    {3, 0x05, 6, "USB(0x0,0x0)"},
    {3, 0x10, 10, "UsbWwid(0x0,0x0,0x0,\"\")"},
    {3, 0x11, 5, "Unit(0x0)"},
    {3, 0x0F, 11, "UsbClass(0x0,0x0,0x0,0x0,0x0)"},
    {3, 0x12, 10, "Sata(0x0,0x0,0x0)"},
    {3, 0x06, 8, "I2O(0x0)"},
    {3, 0x0B, 37, "MAC(000000000000,0x0)"},
    {3, 0x0C, 19, "IPv4(0.0.0.0,0x0,DHCP,0.0.0.0)"},
    {3, 0x0D, 43,
     "IPv6(0000:0000:0000:0000:0000:0000:0000:0000,0x0,Static,"
     "0000:0000:0000:0000:0000:0000:0000:0000)"},
    {3, 0x09, 48, std::string("Infiniband(0x0,") + ZeroGuid + ",0x0,0x0,0x0)"},
    {3, 0x0E, 19, "Uart(DEFAULT,DEFAULT,D,D)"},
    {3, 0x0A, 20, std::string("VenMsg(") + ZeroGuid + ")"},
    {3, 0x13, 18, "iSCSI(,0x0,0x0000000000000000,None,None,CHAP_BI,TCP)"},
    {3, 0x14, 6, "Vlan(0)"},
    {3, 0x1F, 5, "Dns()"},
    {3, 0x18, 4, "Uri()"},
    {3, 0x1B, 10, "Bluetooth(000000000000)"},
    {3, 0x1C, 36, "Wi-Fi()"},
    {3, 0x1E, 11, "BluetoothLE(000000000000,0x00)"},
    {4, 1, 42, "HD(0,0,0,0x0,0x0)"},
    {4, 2, 24, "CDROM(0x0,0x0,0x0)"},
    {4, 3, 20, std::string("VenMedia(") + ZeroGuid + ")"},
    {4, 5, 20, std::string("Media(") + ZeroGuid + ")"},
    {4, 4, 4, ""},
    {4, 7, 20, std::string("Fv(") + ZeroGuid + ")"},
    {4, 6, 20, std::string("FvFile(") + ZeroGuid + ")"},
    {4, 8, 24, "Offset(0x0,0x0)"},
    {4, 9, 38, std::string("RamDisk(0x0,0x0,0,") + ZeroGuid + ")"},
    {5, 1, 8, "BBS(0x0,,0x0)"},
    {0x7F, 1, 4, ","},
};

class RenderBounds : public FirmwareTest {};

TEST_F(RenderBounds, EveryTableEntryIsReachedAndTheTableIsTerminated) {
  std::set<std::pair<uint8_t, uint8_t>> Listed;
  for (const KindCase& Kind : Kinds) {
    Listed.insert({Kind.Type, Kind.SubType});
  }
  ASSERT_EQ(Listed.size(), NodeRendererCount);

  unsigned Entries = 0;
  for (const NodeRendererKind* Entry = NodeRendererTable; Entry->Type != 0; ++Entry) {
    ++Entries;
    EXPECT_EQ(Listed.count({Entry->Type, Entry->SubType}), 1u)
        << "no case for " << int(Entry->Type) << "/" << int(Entry->SubType);
  }
  EXPECT_EQ(Entries, NodeRendererCount);
  EXPECT_EQ(NodeRendererTable[NodeRendererCount].Type, 0);
  EXPECT_EQ(NodeRendererTable[NodeRendererCount].SubType, 0);

  for (const KindCase& Kind : Kinds) {
    SCOPED_TRACE(Kind.ZeroText);
    OwnedNode Node(NodeBuilder(Kind.Type, Kind.SubType).End(Kind.MinLength));
    EXPECT_EQ(Render(Node.get()), Kind.ZeroText);
  }
}

TEST_F(RenderBounds, TheTypeNameTableNamesTheFiveTypes) {
  const char* const Names[] = {"HardwarePath", "AcpiPath", "Msg", "MediaPath", "BbsPath"};
  for (unsigned Index = 0; Index < NodeTypeNameCount; ++Index) {
    EXPECT_EQ(NodeTypeNameTable[Index].Type, Index + 1);
    EXPECT_EQ(Narrow(NodeTypeNameTable[Index].Name), Names[Index]);
  }
  EXPECT_EQ(NodeTypeNameTable[NodeTypeNameCount].Type, 0);
  EXPECT_EQ(NodeTypeNameTable[NodeTypeNameCount].Name, nullptr);
}

TEST_F(RenderBounds, AbsentOrHeaderlessNodesGiveNoText) {
  EXPECT_EQ(DeviceNodeToText(nullptr, false, false), nullptr);
  uint8_t Short[4] = {1, 1, 3, 0}; // Length 3: shorter than the header
  EXPECT_EQ(DeviceNodeToText(reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL*>(Short), false, false),
            nullptr);
  EXPECT_EQ(Firmware.Injector().Calls("AllocatePool"), 0u);
}

// Bad rows, all of them: every Length from the header alone to one byte short of the kind.
TEST_F(RenderBounds, NodesShorterThanTheirKindTakeTheGenericForm) {
  for (const KindCase& Kind : Kinds) {
    for (uint16_t Length = 4; Length < Kind.MinLength; ++Length) {
      SCOPED_TRACE(Kind.ZeroText + ", Length " + std::to_string(Length));
      Bytes Data = NodeBuilder(Kind.Type, Kind.SubType).End(Length);
      for (uint16_t Index = 4; Index < Length; ++Index) {
        Data[Index] = static_cast<uint8_t>(0x41 + Index);
      }
      OwnedNode Node(Data);
      for (auto [DisplayOnly, AllowShortcuts] : Combinations(Flags::Any)) {
        EXPECT_EQ(Render(Node.get(), DisplayOnly, AllowShortcuts), GenericText(Node.get()));
      }
    }
  }
}

// Bad rows: messaging vendor nodes with a special GUID but too short for its form.
TEST_F(RenderBounds, ShortSpecialVendorFormsTakeTheVendorForm) {
  const std::pair<const EFI_GUID*, uint16_t> Forms[] = {
      {&SasDeviceGuid, SasFormLength}, {&UartFlowControlGuid, FlowControlFormLength}};
  for (auto [Guid, FormLength] : Forms) {
    for (uint16_t Length = 20; Length < FormLength; ++Length) {
      SCOPED_TRACE(Length);
      Bytes Data = NodeBuilder(3, 10).Guid(*Guid).End(Length);
      for (uint16_t Index = 20; Index < Length; ++Index) {
        Data[Index] = static_cast<uint8_t>(Index);
      }
      OwnedNode Node(Data);
      // The generic text, renamed: the "Msg(0xA," of the type's form becomes "VenMsg(GUID,".
      std::string Tail = GenericText(Node.get()).substr(std::string("Msg(0xA,").size() + 32);
      char Head[64];
      std::snprintf(Head, sizeof Head, "VenMsg(%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                    Guid->Data1, Guid->Data2, Guid->Data3, Guid->Data4[0], Guid->Data4[1],
                    Guid->Data4[2], Guid->Data4[3], Guid->Data4[4], Guid->Data4[5], Guid->Data4[6],
                    Guid->Data4[7]);
      std::string Expected = std::string(Head) + (Length > 20 ? "," : "") + Tail;
      EXPECT_EQ(Render(Node.get(), false, true), Expected);
    }
  }
}

// Bad rows: texts without their 0 and arbitrary bytes, at every length up to well past the
// kind's, and with every special vendor GUID. Only what the node holds may be read; the text must
// come out for every one.
TEST_F(RenderBounds, MalformedNodesOfEveryKindAreReadOnlyWithinTheirLength) {
  const EFI_GUID* const VendorGuids[] = {
      &PcAnsiGuid,          &Vt100Guid,     &Vt100PlusGuid, &VtUtf8Guid,
      &UartFlowControlGuid, &SasDeviceGuid, &DebugPortGuid, nullptr};
  std::mt19937 Random(20240307);
  for (const KindCase& Kind : Kinds) {
    for (uint16_t Length = Kind.MinLength; Length < Kind.MinLength + 48; ++Length) {
      for (const EFI_GUID* Guid : VendorGuids) {
        if (Guid != nullptr && !(Kind.Type == 3 && Kind.SubType == 10)) {
          continue;
        }
        for (int Fill = 0; Fill < 3; ++Fill) {
          SCOPED_TRACE(Kind.ZeroText + ", Length " + std::to_string(Length) + ", fill " +
                       std::to_string(Fill));
          Bytes Data = NodeBuilder(Kind.Type, Kind.SubType).End(Length);
          for (uint16_t Index = 4; Index < Length; ++Index) {
            // No 0 byte anywhere, then all ones, then random bytes.
            Data[Index] = Fill == 0   ? static_cast<uint8_t>('A' + Index % 26)
                          : Fill == 1 ? 0xFF
                                      : static_cast<uint8_t>(Random());
          }
          if (Guid != nullptr) {
            PutGuid(Data, VendorGuidOffset, *Guid);
          }
          OwnedNode Node(Data);
          for (auto [DisplayOnly, AllowShortcuts] : Combinations(Flags::Any)) {
            EXPECT_NE(Render(Node.get(), DisplayOnly, AllowShortcuts), "<no text>");
          }
        }
      }
    }
  }
}

// Nodes that need several blocks: reallocations, a serial number copy, a URI copy.
struct PoolCase {
  const char* Name;
  uint8_t Type;
  uint8_t SubType;
  uint16_t Length;
  bool AllowShortcuts;
};

TEST_F(RenderBounds, AnExhaustedPoolGivesNoTextAndLeavesNothingBehind) {
  std::vector<PoolCase> Cases = {
      {"VenHw with 300 data bytes", 1, 4, 320, false},
      {"UsbWwid whose serial number needs a copy", 3, 0x10, 30, false},
      {"Uri", 3, 0x18, 40, false},
      {"SAS form", 3, 10, 44, true},
      {"generic form", 1, 0x7F, 200, false},
      {"MAC with 32 bytes", 3, 0x0B, 37, false},
  };
  for (const KindCase& Kind : Kinds) {
    Cases.push_back({"every kind", Kind.Type, Kind.SubType, Kind.MinLength, true});
  }
  for (const PoolCase& Row : Cases) {
    SCOPED_TRACE(std::string(Row.Name) + " " + std::to_string(Row.Type) + "/" +
                 std::to_string(Row.SubType));
    Bytes Data = NodeBuilder(Row.Type, Row.SubType).End(Row.Length);
    for (uint16_t Index = 4; Index < Row.Length; ++Index) {
      Data[Index] = static_cast<uint8_t>('0' + Index % 10);
    }
    if (Row.Type == 3 && Row.SubType == 10) {
      PutGuid(Data, VendorGuidOffset, SasDeviceGuid);
    }
    if (Row.Type == 3 && Row.SubType == 0x0B) {
      Data[MacIfTypeOffset] = 6;
    }
    OwnedNode Node(Data);
    Firmware.Injector().Reset();
    const std::string Whole = Render(Node.get(), false, Row.AllowShortcuts);
    ASSERT_NE(Whole, "<no text>");
    const uint64_t Allocations = Firmware.Injector().Calls("AllocatePool");
    const uint64_t LiveBytes = Firmware.Pool().LiveBytes();

    for (uint64_t Nth = 1; Nth <= Allocations; ++Nth) {
      SCOPED_TRACE("failing allocation " + std::to_string(Nth));
      Firmware.Injector().Reset();
      Firmware.Injector().Fail("AllocatePool", Nth, EFI_OUT_OF_RESOURCES);
      EXPECT_EQ(DeviceNodeToText(Node.get(), false, Row.AllowShortcuts), nullptr);
      EXPECT_EQ(Firmware.Pool().LiveBytes(), LiveBytes);
    }
    Firmware.Injector().Reset();
    EXPECT_EQ(Render(Node.get(), false, Row.AllowShortcuts), Whole);
  }
}

// A renderer called on its own writes an empty text for a copy it could not make, and marks the
// buffer incomplete.
TEST_F(RenderBounds, AFailedCopyRendersAsAnEmptyText) {
  struct CopyCase {
    NodeRenderer Renderer;
    uint8_t SubType;
    uint16_t Length;
    const char* Expected;
  } Cases[] = {
      {&RenderUsbWwidNode, 0x10, 14, "UsbWwid(0x0,0x0,0x0,\"\")"},
      {&RenderUriNode, 0x18, 8, "Uri()"},
  };
  for (const CopyCase& Row : Cases) {
    SCOPED_TRACE(Row.Expected);
    Bytes Data = NodeBuilder(3, Row.SubType).End(Row.Length);
    for (uint16_t Index = 10; Index < Row.Length; ++Index) {
      Data[Index] = 'S';
    }
    OwnedNode Node(Data);
    Firmware.Injector().Reset();
    Firmware.Injector().Fail("AllocatePool", 1, EFI_OUT_OF_RESOURCES);
    TextBuffer Buffer = {};
    Row.Renderer(&Buffer, Node.get(), false, false);
    ASSERT_NE(Buffer.Text, nullptr);
    EXPECT_EQ(Narrow(Buffer.Text), Row.Expected);
    EXPECT_TRUE(Buffer.Incomplete);
    SavedBootServices->FreePool(Buffer.Text);
  }
}

} // namespace
