// Text of the media, BBS and end nodes, and the generic form of nodes without a renderer.
#include "devicepath/model/media_bbs_layouts.h"
#include "devicepath/model/well_known_guids.h"
#include "render_test_support.h"
#include "testing/firmware_test.h"

namespace {

using namespace render_test;
using N = EFI_DEVICE_PATH_PROTOCOL;

// 8BE4DF61-93CA-11D2-AA0D-00E098032B8C
constexpr EFI_GUID SampleGuid = {
    0x8BE4DF61, 0x93CA, 0x11D2, {0xAA, 0x0D, 0x00, 0xE0, 0x98, 0x03, 0x2B, 0x8C}};

class RenderMedia : public FirmwareTest {};

// Fills a 38-byte node: 4 header bytes, two 64-bit addresses, a 16-byte GUID and a 16-bit
// instance. The start address is (1 << 32) + 0x1000 = 0x100001000, so a lost or swapped word
// changes the text.
void StoreRamDisk(N* Node, const EFI_GUID& Type) {
  // Two 32-bit words each, low word first.
  StoreField(Node, U32Field{4}, 0x00001000u);
  StoreField(Node, U32Field{8}, 0x00000001u);
  StoreField(Node, U32Field{12}, 0x00002FFFu);
  StoreField(Node, U32Field{16}, 0x00000001u);
  // The type GUID picks the word in front of the parentheses; one that is not listed gives RamDisk
  // and is itself written last.
  StoreField(Node, RamDiskNode::TypeGuid, Type);
  StoreField(Node, RamDiskNode::Instance, 3);
}

TEST_F(RenderMedia, MediaNodes) {
  // In the file path rows the name is the whole text. Its percent sign survives only if the name
  // reaches the formatter as an argument and not as the format. A first 0 ends the name even when
  // Length covers more, and without a 0 Length ends it: (10 - 4) / 2 = 3 characters.
  const Case Cases[] = {
      {"HD, MBR: signature as a 32-bit number, partition in decimal", 4, 1, 42,
       [](N* Node) {
         StoreField(Node, HardDriveNode::PartitionNumber, 1);
         StoreField(Node, HardDriveNode::PartitionStart, 0x800);
         StoreField(Node, HardDriveNode::PartitionSize, 0x100000);
         // The signature starts at offset 24. An MBR one is its first four bytes, low byte first,
         // so 78 56 34 12 reads 0x12345678; the 0xFF after them must not show.
         SetBytes(Node, 24, {0x78, 0x56, 0x34, 0x12, 0xFF});
         StoreField(Node, HardDriveNode::PartitionFormat, 1);
         // SignatureType, not PartitionFormat, decides both the word and how the signature is
         // read: 1 is MBR, 2 is GPT with a GUID.
         StoreField(Node, HardDriveNode::SignatureType, 1);
       },
       Flags::Any, "HD(1,MBR,0x12345678,0x800,0x100000)"},
      {"HD, GPT", 4, 1, 42,
       [](N* Node) {
         // 12 tells decimal from hexadecimal, which would give C.
         StoreField(Node, HardDriveNode::PartitionNumber, 12);
         StoreField(Node, HardDriveNode::PartitionStart, 0x800);
         StoreField(Node, HardDriveNode::PartitionSize, 0x64000);
         StoreGuid(FieldBytes(Node, HardDriveNode::Signature), SampleGuid);
         StoreField(Node, HardDriveNode::PartitionFormat, 2);
         StoreField(Node, HardDriveNode::SignatureType, 2);
       },
       Flags::Any, "HD(12,GPT,8BE4DF61-93CA-11D2-AA0D-00E098032B8C,0x800,0x64000)"},
      {"HD, no signature", 4, 1, 42,
       [](N* Node) { StoreField(Node, HardDriveNode::PartitionNumber, 1); }, Flags::Any,
       "HD(1,0,0,0x0,0x0)"},
      {"HD, signature type 3", 4, 1, 42,
       [](N* Node) {
         StoreField(Node, HardDriveNode::PartitionNumber, 1);
         SetBytes(Node, 24, {0x78, 0x56, 0x34, 0x12});
         // A type that is neither 1 nor 2 is written as its number, and the signature as 0
         // although its bytes are set.
         StoreField(Node, HardDriveNode::SignatureType, 3);
       },
       Flags::Any, "HD(1,3,0,0x0,0x0)"},
      {"CDROM, display", 4, 2, 24,
       [](N* Node) {
         StoreField(Node, CdromNode::BootEntry, 1);
         // Start and size are set here so that the display form is seen to leave them out.
         StoreField(Node, CdromNode::PartitionStart, 0x10);
         StoreField(Node, CdromNode::PartitionSize, 0x20);
       },
       Flags::Display, "CDROM(0x1)"},
      {"CDROM", 4, 2, 24,
       [](N* Node) {
         StoreField(Node, CdromNode::BootEntry, 1);
         StoreField(Node, CdromNode::PartitionStart, 0x10);
         StoreField(Node, CdromNode::PartitionSize, 0x20);
       },
       Flags::Full, "CDROM(0x1,0x10,0x20)"},
      {"file path: a percent sign stays", 4, 4, 32,
       [](N* Node) { SetUcs2Text(Node, 4, u"\\EFI\\100%.efi"); }, Flags::Any, "\\EFI\\100%.efi"},
      {"file path with text after its 0", 4, 4, 12,
       [](N* Node) { SetUcs2Text(Node, 4, std::u16string(u"a\0bc", 4), false); }, Flags::Any, "a"},
      {"file path of Length 4: empty", 4, 4, 4, nullptr, Flags::Any, ""},
      // Bad row: a path name without its 0 stops at the node's end.
      {"file path not terminated", 4, 4, 10, [](N* Node) { SetUcs2Text(Node, 4, u"abc", false); },
       Flags::Any, "abc"},
      {"Media", 4, 5, 20,
       [](N* Node) { StoreField(Node, MediaProtocolNode::ProtocolGuid, SampleGuid); }, Flags::Any,
       "Media(8BE4DF61-93CA-11D2-AA0D-00E098032B8C)"},
      {"FvFile", 4, 6, 20, [](N* Node) { StoreField(Node, FvFileNode::FvFileName, SampleGuid); },
       Flags::Any, "FvFile(8BE4DF61-93CA-11D2-AA0D-00E098032B8C)"},
      {"Fv", 4, 7, 20, [](N* Node) { StoreField(Node, FvNode::FvName, SampleGuid); }, Flags::Any,
       "Fv(8BE4DF61-93CA-11D2-AA0D-00E098032B8C)"},
      {"Offset", 4, 8, 24,
       [](N* Node) {
         StoreField(Node, OffsetNode::StartingOffset, 0x200);
         // Wider than 32 bits, so a cut offset would lose its top digit.
         StoreField(Node, OffsetNode::EndingOffset, 0xFFFFFFFFFULL);
       },
       Flags::Any, "Offset(0x200,0xFFFFFFFFF)"},
      {"VirtualDisk: addresses joined from their words", 4, 9, 38,
       [](N* Node) { StoreRamDisk(Node, VirtualDiskGuid); }, Flags::Any,
       "VirtualDisk(0x100001000,0x100002FFF,3)"},
      {"VirtualCD", 4, 9, 38, [](N* Node) { StoreRamDisk(Node, VirtualCdGuid); }, Flags::Any,
       "VirtualCD(0x100001000,0x100002FFF,3)"},
      {"PersistentVirtualDisk", 4, 9, 38,
       [](N* Node) { StoreRamDisk(Node, PersistentVirtualDiskGuid); }, Flags::Any,
       "PersistentVirtualDisk(0x100001000,0x100002FFF,3)"},
      {"PersistentVirtualCD", 4, 9, 38,
       [](N* Node) { StoreRamDisk(Node, PersistentVirtualCdGuid); }, Flags::Any,
       "PersistentVirtualCD(0x100001000,0x100002FFF,3)"},
      {"RamDisk with another type: GUID last", 4, 9, 38,
       [](N* Node) { StoreRamDisk(Node, SampleGuid); }, Flags::Any,
       "RamDisk(0x100001000,0x100002FFF,3,8BE4DF61-93CA-11D2-AA0D-00E098032B8C)"},
  };
  RunCases(Cases);
}

TEST_F(RenderMedia, BbsAndEndNodes) {
  const Case Cases[] = {
      {"BBS with a keyword", 5, 1, 14,
       [](N* Node) {
         StoreField(Node, BbsNode::DeviceType, 2);
         StoreField(Node, BbsNode::StatusFlag, 0x100);
         // The description starts at offset 8, after the header and two 16-bit fields. Five
         // characters and the 0 make Length 14.
         SetText(Node, 8, "Disk0");
       },
       Flags::Full, "BBS(HD,Disk0,0x100)"},
      {"BBS, display: no status flag", 5, 1, 14,
       [](N* Node) {
         StoreField(Node, BbsNode::DeviceType, 2);
         StoreField(Node, BbsNode::StatusFlag, 0x100);
         SetText(Node, 8, "Disk0");
       },
       Flags::Display, "BBS(HD,Disk0)"},
      {"BBS type 0x80: hexadecimal", 5, 1, 9,
       [](N* Node) { StoreField(Node, BbsNode::DeviceType, 0x80); }, Flags::Full, "BBS(0x80,,0x0)"},
      // Bad row: a description without its 0 stops at the node's end.
      {"BBS description not terminated", 5, 1, 11,
       [](N* Node) {
         StoreField(Node, BbsNode::DeviceType, 6);
         // Length 11 leaves three bytes for the description, so NIC fills the node and the missing
         // 0 must not draw the reader past its end.
         SetText(Node, 8, "NIC", false);
       },
       Flags::Display, "BBS(Network,NIC)"},
      {"end of instance", 0x7F, 1, 4, nullptr, Flags::Any, ","},
  };
  RunCases(Cases);

  const char* const Words[] = {"Floppy", "HD", "CDROM", "PCMCIA", "USB", "Network"};
  for (uint16_t Type = 1; Type <= 6; ++Type) {
    OwnedNode Node(5, 1, 9);
    StoreField(Node.get(), BbsNode::DeviceType, Type);
    // Types count from 1 and the array from 0. Length 9 leaves a single zero byte, an empty
    // description, and the comma before it stays: BBS(Floppy,).
    EXPECT_EQ(Render(Node.get(), true), std::string("BBS(") + Words[Type - 1] + ",)");
  }
}

// Types 1 to 5 have a word of their own, followed by the subtype; other types give Path with both
// type and subtype. Payload bytes follow as digit pairs, and a Length of 4 adds no comma. Of the
// two end nodes, the one for the whole path takes this form, while the end of an instance gives a
// comma.
TEST_F(RenderMedia, NodesWithoutARendererTakeTheGenericForm) {
  const Case Cases[] = {
      {"hardware subtype 7", 1, 7, 6,
       [](N* Node) {
         SetBytes(Node, 4, {0x0A, 0x0B});
       },
       Flags::Any, "HardwarePath(0x7,0A0B)"},
      {"ACPI subtype 4", 2, 4, 5, [](N* Node) { SetBytes(Node, 4, {0xFF}); }, Flags::Any,
       "AcpiPath(0x4,FF)"},
      {"messaging subtype 0x20", 3, 0x20, 4, nullptr, Flags::Any, "Msg(0x20)"},
      {"messaging subtype 7", 3, 7, 5, nullptr, Flags::Any, "Msg(0x7,00)"},
      {"media subtype 0x0A", 4, 0x0A, 4, nullptr, Flags::Any, "MediaPath(0xA)"},
      {"BBS subtype 2", 5, 2, 7,
       [](N* Node) {
         SetBytes(Node, 4, {1, 2, 3});
       },
       Flags::Any, "BbsPath(0x2,010203)"},
      {"type 0x10", 0x10, 1, 6,
       [](N* Node) {
         SetBytes(Node, 4, {0x0A, 0x0B});
       },
       Flags::Any, "Path(0x10,0x1,0A0B)"},
      {"end of the whole path", 0x7F, 0xFF, 4, nullptr, Flags::Any, "Path(0x7F,0xFF)"},
      {"type 0", 0, 0, 4, nullptr, Flags::Any, "Path(0x0,0x0)"},
  };
  RunCases(Cases);
}

TEST_F(RenderMedia, AbsentOrHeaderlessNodesGiveNoText) {
  EXPECT_EQ(DeviceNodeToText(nullptr, false, false), nullptr);
  // Bytes 2 and 3 hold Length, low byte first. Four is the smallest valid value, as the header
  // itself is four bytes.
  uint8_t Short[4] = {1, 1, 3, 0}; // Length 3: shorter than the header
  EXPECT_EQ(DeviceNodeToText(reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL*>(Short), false, false),
            nullptr);
  // Both nodes must be turned away before a buffer is started, so there is nothing for the caller
  // to free.
  EXPECT_EQ(Firmware.Injector().Calls("AllocatePool"), 0u);
}

} // namespace
