// Round trips of generated nodes: nodes of every kind that has a renderer, with field values
// drawn from a fixed seed, render and parse back to the same bytes.
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "devicepath/model/well_known_guids.h"
#include "devicepath/totext/node_renderer.h"
#include "roundtrip_support.h"
#include "testing/firmware_test.h"

namespace {

using namespace roundtrip;
using nodetest::NodeBuilder;
using parsetest::Parse;

// Draws random field values for each node kind, builds the node bytes, renders them in two modes
// and checks that parsing the text gives the same bytes. A table pairs each kind with a generator
// function, and all generators draw from one seeded engine, so the nodes depend on the order of
// the table and of the draws inside it. A second test compares the table with the renderer table,
// so that a renderer added without a generator is noticed. Generators must avoid values that the
// text cannot carry, or the round trip fails for a reason already listed as an exception.
class GeneratedRoundTripTest : public FirmwareTest {};

// Generated field values for node kinds, fixed seed. Each generator stays within what the text
// form carries; what it leaves out is a row of RoundTripExceptions.
class Values {
public:
  explicit Values(uint64_t Seed) : Engine(Seed) {}
  uint64_t Bits(unsigned Count) {
    // A shift by 64 would be undefined for a 64-bit value, so the full width is handled apart.
    // Otherwise the mask keeps the low Count bits: Bits(3) masks with 7 and gives 0 to 7.
    return Count == 64 ? Engine() : Engine() & ((1ULL << Count) - 1);
  }
  // Gives 0 to Limit - 1, so Below(5) ends at 4. Limit must not be 0, as that would divide by
  // zero.
  uint64_t Below(uint64_t Limit) { return Engine() % Limit; }
  bool Coin() { return Bits(1) != 0; }
  uint64_t U8() { return Bits(8); }
  uint64_t U16() { return Bits(16); }
  uint64_t U32() { return Bits(32); }
  uint64_t U64() { return Bits(64); }
  EFI_GUID Guid() {
    // The draws sit in a braced list, which C++ evaluates from left to right, so the same seed
    // gives the same GUID with any compiler.
    EFI_GUID Value = {static_cast<uint32_t>(U32()),
                      static_cast<uint16_t>(U16()),
                      static_cast<uint16_t>(U16()),
                      {}};
    for (uint8_t& Byte : Value.Data4) {
      Byte = static_cast<uint8_t>(U8());
    }
    return Value;
  }
  void Raw(NodeBuilder& Node, size_t Count) {
    for (size_t Index = 0; Index < Count; ++Index) {
      Node.U8(U8());
    }
  }
  // 8-bit text of up to MaxLength characters, none 0 and none a comma.
  std::string Text(size_t MaxLength) {
    // The + 1 makes MaxLength itself possible, and a length of 0 as well. The 'a' is only a filler
    // that the loop replaces.
    std::string Result(Below(MaxLength + 1), 'a');
    for (char& Char : Result) {
      do {
        // 1 + Below(255) covers 1 to 255. A 0 would end the string early and a comma would split
        // the parameter, so 0 is never drawn and a comma is drawn again.
        Char = static_cast<char>(1 + Below(255));
      } while (Char == ',');
    }
    return Result;
  }
  std::u16string WideText(size_t MaxLength) {
    std::u16string Result(Below(MaxLength + 1), u'a');
    for (char16_t& Char : Result) {
      do {
        // The range is 1 to 0xD7FF, which stops just below the surrogates that start at 0xD800.
        Char = static_cast<char16_t>(1 + Below(0xD7FF));
      } while (Char == u',');
    }
    return Result;
  }
  // A SAS DeviceTopology that its text carries: none, a bay-less or a bay topology with the
  // SATA, location and connection bits, or a value written as a number.
  uint64_t Topology() {
    // Puts three random bits at positions 4 to 6; a draw of 5 becomes 0x50. They are used only
    // with low nibble 1 or 2, since with a zero nibble the text would be NoTopology and lose them.
    uint64_t Flags = Bits(3) << 4;
    switch (Below(4)) {
    case 0:
      return 0;
    case 1:
      return 0x1 | Flags;
    case 2:
      // The shift binds tighter than |, so the bay byte fills bits 8 to 15: flags 0x30 and bay 5
      // give 0x0532. Case 1 leaves that byte 0, because a bay byte beside low nibble 1 does not
      // survive the text.
      return 0x2 | Flags | U8() << 8;
    default:
      // Either bit 7 is set, or the low nibble is replaced by 3 to 15: 0x1230 with a draw of 4
      // becomes 0x1237. Without one of the two, the value could fall into the lossy topologies
      // with low nibble 0 or 1.
      return Coin() ? (U16() | 0x80) : ((U16() & ~0xFULL) | (3 + Below(13)));
    }
  }

private:
  // Shared by all draws, so one draw more or less in any generator changes all values after it.
  // The standard fixes the output of mt19937_64 but not that of its distribution classes, so the
  // helpers use plain masks and remainders to stay repeatable across libraries.
  std::mt19937_64 Engine;
};

using Generator = std::function<Bytes(Values&)>;

// Type and SubType repeat what Make writes into the node. The coverage test reads only these two
// fields and never calls Make, so they must be kept in step by hand.
struct GeneratedKind {
  const char* Name;
  uint8_t Type;
  uint8_t SubType;
  Generator Make;
};

NodeBuilder Node(uint8_t Type, uint8_t SubType) {
  return NodeBuilder(Type, SubType);
}

std::vector<GeneratedKind> GeneratedKinds() {
  return {
      {"Pci", 1, 1, [](Values& V) { return Node(1, 1).U8(V.U8()).U8(V.U8()).End(); }},
      {"PcCard", 1, 2, [](Values& V) { return Node(1, 2).U8(V.U8()).End(); }},
      {"MemoryMapped", 1, 3,
       [](Values& V) { return Node(1, 3).U32(V.U32()).U64(V.U64()).U64(V.U64()).End(); }},
      {"VenHw", 1, 4,
       [](Values& V) {
         NodeBuilder B = Node(1, 4);
         B.Guid(V.Guid());
         V.Raw(B, V.Below(40));
         return B.End();
       }},
      {"Ctrl", 1, 5, [](Values& V) { return Node(1, 5).U32(V.U32()).End(); }},
      {"BMC", 1, 6, [](Values& V) { return Node(1, 6).U8(V.U8()).U64(V.U64()).End(); }},
      {"Acpi", 2, 1,
       [](Values& V) {
         static const uint32_t Fixed[] = {0x0A03, 0x0A08, 0x0604, 0x0301, 0x0501, 0x0401};
         uint64_t Upper = V.Coin() ? Fixed[V.Below(6)] : V.U16();
         // Half the HIDs any number, which is written as one unless it is a PNP identifier.
         uint64_t Hid = V.Coin() ? 0x41D0 | Upper << 16 : V.U32();
         return Node(2, 1).U32(Hid).U32(V.U32()).End();
       }},
      {"AcpiEx", 2, 2,
       [](Values& V) {
         std::string Hid = V.Text(6), Uid = V.Text(6), Cid = V.Text(6);
         // With only the UID string set, the node is written in the AcpiExp form, which has no
         // numeric UID. The flag makes that number 0 in this one case.
         bool ExpForm = Hid.empty() && Cid.empty() && !Uid.empty();
         NodeBuilder B = Node(2, 2);
         // The numbers go in as HID, UID, CID. Clearing bit 15 of HID and CID turns 0xC1D0 into
         // 0x41D0, as the three-letter EISA text cannot hold that bit.
         B.U32(V.U32() & ~0x8000ULL).U32(ExpForm ? 0 : V.U32()).U32(V.U32() & ~0x8000ULL);
         B.Asciiz(Hid).Asciiz(Uid).Asciiz(Cid);
         return B.End();
       }},
      {"AcpiAdr", 2, 3,
       [](Values& V) {
         NodeBuilder B = Node(2, 3);
         // Writes 1 to 5 whole 32-bit addresses; a partial one at the end would not be written to
         // the text.
         for (uint64_t Count = 1 + V.Below(5); Count > 0; --Count) {
           B.U32(V.U32());
         }
         return B.End();
       }},
      {"Ata", 3, 1,
       [](Values& V) { return Node(3, 1).U8(V.Bits(1)).U8(V.Bits(1)).U16(V.U16()).End(); }},
      {"Scsi", 3, 2, [](Values& V) { return Node(3, 2).U16(V.U16()).U16(V.U16()).End(); }},
      {"Fibre", 3, 3, [](Values& V) { return Node(3, 3).U32(0).U64(V.U64()).U64(V.U64()).End(); }},
      {"FibreEx", 3, 21,
       [](Values& V) { return Node(3, 21).U32(0).U64(V.U64()).U64(V.U64()).End(); }},
      {"SasEx", 3, 22,
       [](Values& V) {
         return Node(3, 22).U64(V.U64()).U64(V.U64()).U16(V.Topology()).U16(V.U16()).End();
       }},
      {"NVMe", 3, 23, [](Values& V) { return Node(3, 23).U32(V.U32()).U64(V.U64()).End(); }},
      {"UFS", 3, 25, [](Values& V) { return Node(3, 25).U8(V.U8()).U8(V.U8()).End(); }},
      {"SD", 3, 26, [](Values& V) { return Node(3, 26).U8(V.U8()).End(); }},
      {"eMMC", 3, 29, [](Values& V) { return Node(3, 29).U8(V.U8()).End(); }},
      {"I1394", 3, 4, [](Values& V) { return Node(3, 4).U32(0).U64(V.U64()).End(); }},
      {"USB", 3, 5, [](Values& V) { return Node(3, 5).U8(V.U8()).U8(V.U8()).End(); }},
      {"UsbWwid", 3, 16,
       [](Values& V) {
         return Node(3, 16).U16(V.U16()).U16(V.U16()).U16(V.U16()).Ucs2(V.WideText(10)).End();
       }},
      {"Unit", 3, 17, [](Values& V) { return Node(3, 17).U8(V.U8()).End(); }},
      {"UsbClass", 3, 15,
       [](Values& V) {
         static const uint8_t Classes[] = {0x01, 0x02, 0x03, 0x06, 0x07, 0x08, 0x09,
                                           0x0A, 0x0B, 0x0E, 0xDC, 0xE0, 0xFE};
         uint64_t Class = V.Coin() ? Classes[V.Below(13)] : V.U8();
         // Coin is drawn only for class 0xFE, where half the subclasses are kept to 1 to 3;
         // otherwise the subclass is any byte.
         uint64_t SubClass = Class == 0xFE && V.Coin() ? 1 + V.Below(3) : V.U8();
         return Node(3, 15).U16(V.U16()).U16(V.U16()).U8(Class).U8(SubClass).U8(V.U8()).End();
       }},
      {"Sata", 3, 18,
       [](Values& V) { return Node(3, 18).U16(V.U16()).U16(V.U16()).U16(V.U16()).End(); }},
      {"I2O", 3, 6, [](Values& V) { return Node(3, 6).U32(V.U32()).End(); }},
      {"MAC", 3, 11,
       [](Values& V) {
         uint64_t IfType = V.Coin() ? V.Bits(1) : V.U8();
         NodeBuilder B = Node(3, 11);
         // For IfType 0 and 1 the text holds six address bytes, so the other 26 must be 0 to come
         // back equal. Other types get all 32 at random.
         size_t Size = IfType <= 1 ? 6 : 32;
         V.Raw(B, Size);
         B.Zeros(32 - Size).U8(IfType);
         return B.End();
       }},
      {"IPv4", 3, 12,
       [](Values& V) {
         NodeBuilder B = Node(3, 12);
         V.Raw(B, 8);
         // Both ports stay 0 because the text has none, and the last byte is only 0 or 1 since any
         // other non-zero value would come back as 1.
         B.U16(0).U16(0).U16(V.Coin() ? (V.Coin() ? 6 : 17) : V.U16()).U8(V.Bits(1));
         V.Raw(B, 8);
         return B.End();
       }},
      {"IPv6", 3, 13,
       [](Values& V) {
         NodeBuilder B = Node(3, 13);
         V.Raw(B, 32);
         B.U16(0).U16(0).U16(V.Coin() ? (V.Coin() ? 6 : 17) : V.U16()).U8(V.Below(3));
         B.U8(V.U8());
         V.Raw(B, 16);
         return B.End();
       }},
      {"Infiniband", 3, 9,
       [](Values& V) {
         NodeBuilder B = Node(3, 9);
         B.U32(V.U32());
         V.Raw(B, 16);
         return B.U64(V.U64()).U64(V.U64()).U64(V.U64()).End();
       }},
      {"Uart", 3, 14,
       [](Values& V) {
         // Half the rates are 1 to 921600, the others 1 to 2^62. The 1 + avoids 0, which is
         // written DEFAULT and read as 115200, and the upper end stays below 2^63, where the
         // number would turn negative.
         uint64_t Baud = V.Coin() ? 1 + V.Below(921600) : 1 + V.Bits(62);
         return Node(3, 14)
             .U32(0)
             .U64(Baud)
             .U8(1 + V.Below(255))
             .U8(V.Below(6))
             .U8(V.Below(4))
             .End();
       }},
      {"VenMsg", 3, 10,
       [](Values& V) {
         NodeBuilder B = Node(3, 10);
         B.Guid(V.Guid());
         V.Raw(B, V.Below(24));
         return B.End();
       }},
      {"VenPcAnsi and the other fixed GUIDs", 3, 10,
       [](Values& V) {
         static const EFI_GUID* Guids[] = {&PcAnsiGuid, &Vt100Guid, &Vt100PlusGuid, &VtUtf8Guid,
                                           &DebugPortGuid};
         return Node(3, 10).Guid(*Guids[V.Below(5)]).End();
       }},
      {"UartFlowCtrl", 3, 10,
       [](Values& V) { return Node(3, 10).Guid(UartFlowControlGuid).U32(V.Below(3)).End(); }},
      {"SAS", 3, 10,
       [](Values& V) {
         return Node(3, 10)
             .Guid(SasDeviceGuid)
             .U32(V.U32())
             .U64(V.U64())
             .U64(V.U64())
             .U16(V.Topology())
             .U16(V.U16())
             .End();
       }},
      {"iSCSI", 3, 19,
       [](Values& V) {
         static const uint16_t Authentication[] = {0, 0x0800, 0x1000};
         // Sets bits 1 and 3 independently but at most one of bits 11 and 12, for example 0x0002 |
         // 0x1000 = 0x1002. Both authentication bits together would be written None.
         uint64_t Options =
             (V.Coin() ? 0x0002 : 0) | (V.Coin() ? 0x0008 : 0) | Authentication[V.Below(3)];
         NodeBuilder B = Node(3, 19);
         B.U16(V.Bits(1)).U16(Options);
         V.Raw(B, 8);
         B.U16(V.U16()).Asciiz(V.Text(12));
         return B.End();
       }},
      {"Vlan", 3, 20, [](Values& V) { return Node(3, 20).U16(V.U16()).End(); }},
      {"Dns", 3, 31,
       [](Values& V) {
         bool Ipv6 = V.Coin();
         NodeBuilder B = Node(3, 31);
         B.U8(Ipv6 ? 1 : 0);
         // At least one server is written, as an empty Dns() makes no node. A slot is 16 bytes for
         // either family, so an IPv4 address is followed by 12 zeros.
         for (uint64_t Count = 1 + V.Below(4); Count > 0; --Count) {
           V.Raw(B, Ipv6 ? 16 : 4);
           B.Zeros(Ipv6 ? 0 : 12);
         }
         return B.End();
       }},
      {"Uri", 3, 24, [](Values& V) { return Node(3, 24).Ascii(V.Text(30)).End(); }},
      {"Bluetooth", 3, 27,
       [](Values& V) {
         NodeBuilder B = Node(3, 27);
         V.Raw(B, 6);
         return B.End();
       }},
      {"Wi-Fi", 3, 28,
       [](Values& V) {
         std::string Name = V.Text(32);
         // Text(32) returns at most 32 bytes, so the unsigned subtraction cannot wrap. A name of
         // the full length has no zero after it.
         return Node(3, 28).Ascii(Name).Zeros(32 - Name.size()).End();
       }},
      {"BluetoothLE", 3, 30,
       [](Values& V) {
         NodeBuilder B = Node(3, 30);
         V.Raw(B, 6);
         return B.U8(V.U8()).End();
       }},
      {"HD", 4, 1,
       [](Values& V) {
         NodeBuilder B = Node(4, 1);
         // 31 bits keep the partition number below 2^31, from where it would be written as a
         // negative decimal.
         B.U32(V.Bits(31)).U64(V.U64()).U64(V.U64());
         // The last two bytes are format and signature type, and they must agree because the text
         // names only the type. MBR fills four signature bytes and zeroes 12, GPT takes a whole
         // GUID, and types 0 and 3 to 255 need a zero signature and format 0.
         switch (V.Below(3)) {
         case 0:
           B.U32(V.U32()).Zeros(12).U8(1).U8(1);
           break;
         case 1:
           B.Guid(V.Guid()).U8(2).U8(2);
           break;
         default:
           B.Zeros(16).U8(0).U8(V.Coin() ? 0 : 3 + V.Below(253));
         }
         return B.End();
       }},
      {"CDROM", 4, 2,
       [](Values& V) { return Node(4, 2).U32(V.U32()).U64(V.U64()).U64(V.U64()).End(); }},
      {"VenMedia", 4, 3,
       [](Values& V) {
         NodeBuilder B = Node(4, 3);
         B.Guid(V.Guid());
         V.Raw(B, V.Below(24));
         return B.End();
       }},
      {"Media", 4, 5, [](Values& V) { return Node(4, 5).Guid(V.Guid()).End(); }},
      {"FvFile", 4, 6, [](Values& V) { return Node(4, 6).Guid(V.Guid()).End(); }},
      {"Fv", 4, 7, [](Values& V) { return Node(4, 7).Guid(V.Guid()).End(); }},
      {"Offset", 4, 8, [](Values& V) { return Node(4, 8).U32(0).U64(V.U64()).U64(V.U64()).End(); }},
      {"RamDisk", 4, 9,
       [](Values& V) {
         static const EFI_GUID* Types[] = {&VirtualDiskGuid, &VirtualCdGuid,
                                           &PersistentVirtualDiskGuid, &PersistentVirtualCdGuid};
         EFI_GUID Type = V.Coin() ? *Types[V.Below(4)] : V.Guid();
         return Node(4, 9).U64(V.U64()).U64(V.U64()).Guid(Type).U16(V.U16()).End();
       }},
      {"BBS", 5, 1,
       [](Values& V) {
         uint64_t DeviceType = V.Coin() ? 1 + V.Below(6) : V.U16();
         return Node(5, 1).U16(DeviceType).U16(V.U16()).Asciiz(V.Text(10)).End();
       }},
  };
}

// Every renderer's kind is generated, or has no parser (an exception row).
TEST_F(GeneratedRoundTripTest, GeneratorsCoverEveryRenderer) {
  std::vector<GeneratedKind> Kinds = GeneratedKinds();
  for (unsigned Row = 0; Row < NodeRendererCount; ++Row) {
    const NodeRendererKind& Entry = NodeRendererTable[Row];
    SCOPED_TRACE(std::to_string(Entry.Type) + "/" + std::to_string(Entry.SubType));
    bool Generated = false;
    for (const GeneratedKind& Kind : Kinds) {
      // Matches by type and subtype alone, so the several vendor rows of 3/10 count as one kind.
      Generated = Generated || (Kind.Type == Entry.Type && Kind.SubType == Entry.SubType);
    }
    bool WithoutParser = (Entry.Type == 4 && Entry.SubType == 4) || Entry.Type == 0x7F;
    // Unequal flags mean that exactly one holds. The check fails for a renderer with neither a
    // generator nor an exemption, and also for an exempt kind that has gained a generator.
    EXPECT_NE(Generated, WithoutParser);
  }
}

// Render generated nodes, parse the text: the same bytes.
TEST_F(GeneratedRoundTripTest, GeneratedNodesRenderAndParseBack) {
  constexpr int NodesPerKind = 300;
  // One object serves all kinds, so inserting a row in the table changes the nodes of the rows
  // after it.
  Values Generate(20261222);
  for (const GeneratedKind& Kind : GeneratedKinds()) {
    SCOPED_TRACE(Kind.Name);
    for (int Count = 0; Count < NodesPerKind; ++Count) {
      Bytes Node = Kind.Make(Generate);
      for (unsigned Index = 0; Index < 2; ++Index) {
        std::u16string Text = Render(Node, Modes[Index]);
        std::string Got = parsetest::Hex(Parse(Text));
        // Both sides become hex text, so a mismatch prints the bytes that differ along with the
        // mode and the rendered text.
        std::string Want = parsetest::Hex(Node);
        EXPECT_EQ(Got, Want) << Modes[Index].Name << ": " << Narrow(Text);
        if (Got != Want) {
          // EXPECT_EQ does not stop the test, so this ends it at the first mismatch instead of
          // repeating one fault for hundreds of nodes. Later kinds then go unchecked in that run.
          return;
        }
      }
    }
  }
}

} // namespace
