// Node creation, the bounded field reader and stores, and the well-known GUIDs.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/saved_tables.h"
#include "devicepath/model/hardware_layouts.h"
#include "devicepath/model/new_device_node.h"
#include "devicepath/model/vendor_layouts.h"
#include "devicepath/model/well_known_guids.h"
#include "testing/firmware_test.h"

namespace {

// These tests cover the layer that creates nodes and gives bounded access to their fields.
// Creation runs against the firmware fixture, whose pool and failure injector show what was
// allocated. The reader and the stores work on plain byte arrays and need no fixture. The Length
// in header bytes 2 and 3, low byte first, is the bound for reads and writes, even where the array
// behind the node is larger. The last test compares GUID constants with their text forms.
class NewDeviceNodeTest : public FirmwareTest {};

// Copies as many bytes as the node's own header claims, so a wrong Length shows up as a vector of
// the wrong size. The node must be non-null and its Length must not exceed its memory. The copy
// stays valid after the node is freed.
std::vector<uint8_t> BytesOf(const EFI_DEVICE_PATH_PROTOCOL* Node) {
  const auto* Bytes = reinterpret_cast<const uint8_t*>(Node);
  return std::vector<uint8_t>(Bytes, Bytes + DevicePathNodeLength(Node));
}

TEST_F(NewDeviceNodeTest, MakesAZeroFilledNodeWithItsHeader) {
  EFI_DEVICE_PATH_PROTOCOL* Node = NewDeviceNode(0x01, 0x01, 6);
  ASSERT_NE(Node, nullptr);
  EXPECT_EQ(BytesOf(Node), (std::vector<uint8_t>{0x01, 0x01, 0x06, 0x00, 0x00, 0x00}));
  // The allocation has exactly the node's size, with no slack behind it.
  EXPECT_EQ(Firmware.Pool().Find(Node)->Size, 6u);
  SavedBootServices->FreePool(Node);
}

TEST_F(NewDeviceNodeTest, RefusesLengthsBelowTheHeaderWithoutAllocating) {
  // The header takes 4 bytes, so 3 is the largest length that must be refused.
  for (uint16_t Length : {0, 1, 3}) {
    EXPECT_EQ(NewDeviceNode(0x7F, 0xFF, Length), nullptr) << Length;
  }
  // The call count separates a refusal made up front from an allocation that was made and then
  // given back.
  EXPECT_EQ(Firmware.Injector().Calls("AllocatePool"), 0u);
}

TEST_F(NewDeviceNodeTest, HeaderAloneAndLargestNode) {
  EFI_DEVICE_PATH_PROTOCOL* End = NewDeviceNode(0x7F, 0xFF, 4);
  ASSERT_NE(End, nullptr);
  EXPECT_EQ(BytesOf(End), (std::vector<uint8_t>{0x7F, 0xFF, 0x04, 0x00}));
  SavedBootServices->FreePool(End);

  // 0xFFFF is the largest value the 16-bit Length can hold.
  EFI_DEVICE_PATH_PROTOCOL* Largest = NewDeviceNode(0x01, 0x04, 0xFFFF);
  ASSERT_NE(Largest, nullptr);
  std::vector<uint8_t> Bytes = BytesOf(Largest);
  ASSERT_EQ(Bytes.size(), 65535u);
  EXPECT_EQ(Bytes[2], 0xFF);
  EXPECT_EQ(Bytes[3], 0xFF);
  // Starts behind the header. ASSERT ends the test at the first nonzero byte, where EXPECT could
  // report tens of thousands of them.
  for (size_t Index = 4; Index < Bytes.size(); ++Index) {
    ASSERT_EQ(Bytes[Index], 0) << Index;
  }
  SavedBootServices->FreePool(Largest);
}

TEST_F(NewDeviceNodeTest, ExhaustedPoolGivesNoNode) {
  Firmware.Injector().Fail("AllocatePool", 1, EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(NewDeviceNode(0x01, 0x01, 6), nullptr);
}

TEST_F(NewDeviceNodeTest, NewNodeAtTheEndOfAPath) {
  struct Case {
    const char* Name;
    uint64_t Length;
    bool FailPool;
    bool Made;
    bool PoolRefused;
  } Cases[] = {
      {"fits the block", 6, false, true, false},
      {"grows the block", 100, false, true, false},
      {"largest", 0xFFFF, false, true, false},
      {"longer than its Length field holds", 0x10000, false, false, false},
      {"below the header", 3, false, false, false},
      {"the pool refuses the growth", 100, true, false, true},
  };
  for (const Case& Row : Cases) {
    SCOPED_TRACE(Row.Name);
    PoolBuffer Path = {};
    ASSERT_TRUE(ReservePoolBuffer(&Path, 16));
    Path.Size = 5; // bytes before the node, left as they are
    Path.Bytes[0] = 0xAA;
    Firmware.Injector().Reset();
    if (Row.FailPool) {
      Firmware.Injector().Fail("AllocatePool", 1, EFI_OUT_OF_RESOURCES);
    }
    NodeOutput Out = {&Path, false};
    EFI_DEVICE_PATH_PROTOCOL* Node = NewNode(&Out, 0x01, 0x04, Row.Length);
    EXPECT_EQ(Node != nullptr, Row.Made);
    EXPECT_EQ(Out.PoolRefused, Row.PoolRefused);
    EXPECT_EQ(Path.Size, Row.Made ? 5 + Row.Length : 5);
    EXPECT_EQ(Path.Bytes[0], 0xAA);
    if (Node != nullptr) {
      EXPECT_EQ(reinterpret_cast<uint8_t*>(Node), Path.Bytes + 5);
      std::vector<uint8_t> Bytes = BytesOf(Node);
      ASSERT_EQ(Bytes.size(), Row.Length);
      EXPECT_EQ(Bytes[0], 0x01);
      EXPECT_EQ(Bytes[1], 0x04);
      EXPECT_EQ(std::count(Bytes.begin() + 4, Bytes.end(), 0), long(Row.Length - 4));
    }
    Firmware.Injector().Reset();
    ReleasePoolBuffer(&Path);
  }
}

TEST(NodeReader, ReadsUnalignedLittleEndianFields) {
  // A BMC node: the 64-bit BaseAddress starts at offset 5.
  const uint8_t Bmc[] = {0x01, 0x06, 13, 0, 0x02, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01};
  // The address takes offsets 5 to 12 and ends exactly at Length 13, so this also checks the upper
  // edge of the bound.
  NodeReader Reader(reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(Bmc));
  EXPECT_EQ(Reader.Read(BmcNode::InterfaceType), 0x02);
  EXPECT_EQ(Reader.Read(BmcNode::BaseAddress), 0x0102030405060708u);
  EXPECT_FALSE(Reader.Failed());
}

TEST(NodeReader, FieldsPastLengthReadZeroAndStickAFailure) {
  // Length 12 cuts the BMC node's BaseAddress after four of its eight bytes.
  const uint8_t Short[] = {0x01, 0x06, 12, 0, 0x02, 1, 2, 3, 4, 5, 6, 7, 0xEE};
  // BaseAddress needs offsets 5 to 12, and Length 12 ends at offset 11. The array does hold a byte
  // at offset 12, 0xEE, so the zero result shows that the reader goes by Length and returns no
  // partial value.
  NodeReader Reader(reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(Short));
  EXPECT_EQ(Reader.Read(BmcNode::InterfaceType), 0x02);
  EXPECT_FALSE(Reader.Failed());
  EXPECT_EQ(Reader.Read(BmcNode::BaseAddress), 0u);
  EXPECT_TRUE(Reader.Failed());
  EXPECT_EQ(Reader.Read(BmcNode::InterfaceType), 0x02) << "later fields still read";
  EXPECT_TRUE(Reader.Failed()) << "the failure is sticky";
}

TEST(NodeReader, TailsAndSpans) {
  uint8_t Vendor[23] = {0x01, 0x04, 23, 0};
  // Each data byte holds its own offset, so a value read back tells where it came from: Data1 at
  // offsets 4 to 7 reads as 0x07060504.
  for (int Index = 4; Index < 23; ++Index) {
    Vendor[Index] = static_cast<uint8_t>(Index);
  }
  NodeReader Reader(reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(Vendor));
  EFI_GUID Guid = Reader.Read(VendorNode::VendorGuid);
  EXPECT_EQ(Guid.Data1, 0x07060504u);
  EXPECT_EQ(Guid.Data2, 0x0908);
  EXPECT_EQ(Guid.Data3, 0x0B0A);
  EXPECT_EQ(Guid.Data4[7], 19);
  uint16_t Count = 0;
  // The GUID ends at offset 20, which leaves 23 - 20 = 3 bytes of tail. The result points into the
  // node itself and is not a copy.
  const uint8_t* Data = Reader.Tail(VendorNode::VendorData, &Count);
  EXPECT_EQ(Count, 3);
  EXPECT_EQ(Data, Vendor + 20);
  EXPECT_FALSE(Reader.Failed());
  EXPECT_EQ(Reader.At(20, 3), Vendor + 20);
  // Offset 21 plus 3 bytes would end at 24, one past Length.
  EXPECT_EQ(Reader.At(21, 3), nullptr);
  EXPECT_TRUE(Reader.Failed());

  // A node shorter than the tail's offset has an empty tail and fails.
  const uint8_t Tiny[] = {0x01, 0x04, 8, 0, 0, 0, 0, 0};
  NodeReader TinyReader(reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(Tiny));
  EXPECT_EQ(TinyReader.Tail(VendorNode::VendorData, &Count), nullptr);
  EXPECT_EQ(Count, 0);
  EXPECT_TRUE(TinyReader.Failed());
  // Require counts from the start of the node and judges its own size, whatever failed before.
  EXPECT_TRUE(TinyReader.Require(8));
  EXPECT_FALSE(TinyReader.Require(9));
}

TEST(NodeStores, WriteInsideTheNodeOnly) {
  // The array is longer than the node, so a store past Length would still land in the array, where
  // the test can see it.
  uint8_t Bytes[16] = {0x01, 0x06, 13, 0};
  auto* Node = reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL*>(Bytes);
  EXPECT_TRUE(StoreField(Node, BmcNode::BaseAddress, 0x1122334455667788u));
  EXPECT_EQ(Bytes[5], 0x88);
  EXPECT_EQ(Bytes[12], 0x11);
  // The field's last byte, at offset 12, is now outside the node, so the whole store must be
  // refused.
  SetDevicePathNodeLength(Node, 12);
  EXPECT_FALSE(StoreField(Node, BmcNode::BaseAddress, 0u));
  EXPECT_EQ(Bytes[12], 0x11) << "a field past Length is not written";
  EXPECT_EQ(FieldBytes(Node, BytesField{10, 3}), nullptr);
  // A GUID at offset 0 would cover the header and end at 16, beyond Length 12. The type byte must
  // survive.
  EXPECT_FALSE(StoreField(Node, GuidField{0}, EFI_GUID{}));
  EXPECT_EQ(Bytes[0], 0x01);
}

// Parses the registry text form of a GUID for comparison with the constants.
EFI_GUID GuidFromText(const char* Text) {
  // The %x conversions write to unsigned int, so the narrower GUID members are filled afterwards
  // from these variables.
  unsigned Data1, Data2, Data3, Bytes[8];
  EXPECT_EQ(std::sscanf(Text, "%8x-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x", &Data1, &Data2, &Data3,
                        &Bytes[0], &Bytes[1], &Bytes[2], &Bytes[3], &Bytes[4], &Bytes[5], &Bytes[6],
                        &Bytes[7]),
            11);
  // The first three groups are numbers, while the last two are single bytes in text order:
  // "9A0C-00..." gives Data4 the bytes 0x9A, 0x0C, 0x00.
  EFI_GUID Guid = {Data1, static_cast<uint16_t>(Data2), static_cast<uint16_t>(Data3), {}};
  for (int Index = 0; Index < 8; ++Index) {
    Guid.Data4[Index] = static_cast<uint8_t>(Bytes[Index]);
  }
  return Guid;
}

TEST(WellKnownGuids, MatchTheirRegistryTexts) {
  struct Case {
    const char* Name;
    const EFI_GUID& Guid;
    const char* Text;
  } const Cases[] = {
      {"PcAnsi", PcAnsiGuid, "E0C14753-F9BE-11D2-9A0C-0090273FC14D"},
      {"Vt100", Vt100Guid, "DFA66065-B419-11D3-9A2D-0090273FC14D"},
      {"Vt100Plus", Vt100PlusGuid, "7BAEC70B-57E0-4C76-8E87-2F9E28088343"},
      {"VtUtf8", VtUtf8Guid, "AD15A0D6-8BEC-4ACF-A073-D01DE77E2D88"},
      {"UartFlowControl", UartFlowControlGuid, "37499A9D-542F-4C89-A026-35DA142094E4"},
      {"SasDevice", SasDeviceGuid, "D487DDB4-008B-11D9-AFDC-001083FFCA4D"},
      {"DebugPort", DebugPortGuid, "EBA4E8D2-3858-41EC-A281-2647BA9660D0"},
      {"VirtualDisk", VirtualDiskGuid, "77AB535A-45FC-624B-5560-F7B281D1F96E"},
      {"VirtualCd", VirtualCdGuid, "3D5ABD30-4175-87CE-6D64-D2ADE523C4BB"},
      {"PersistentVirtualDisk", PersistentVirtualDiskGuid, "5CEA02C9-4D07-69D3-269F-4496FBE096F9"},
      {"PersistentVirtualCd", PersistentVirtualCdGuid, "08018188-42CD-BB48-100F-5387D53DED3D"},
  };
  for (const Case& C : Cases) {
    // Names the failing GUID, since the comparison alone yields just true or false.
    SCOPED_TRACE(C.Name);
    EXPECT_TRUE(SameGuid(C.Guid, GuidFromText(C.Text)));
  }
}

} // namespace
