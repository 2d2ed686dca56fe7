// Media nodes other than the vendor node, and the BBS node: their text from node bytes, and
// node bytes from text.
#include <string>

#include "devicepath/model/well_known_guids.h"
#include "parse_test_support.h"
#include "render_test_support.h"
#include "testing/firmware_test.h"

namespace {

using nodetest::Bytes;
using nodetest::NodeBuilder;
using parsetest::Parse;
using parsetest::ParseCase;
using parsetest::Repeat;
using parsetest::SampleGuid;
using render_test::Case;
using render_test::Flags;
using render_test::GlobalVariableGuid;

// Table tests render media and BBS nodes to text and parse text back to node bytes, with small
// helpers that build the fields shared by several rows. Some helpers return an unfinished builder,
// so a row must add the remaining fields and call End(), while others return the finished bytes.
// Rows for malformed input show that a bad value still gives a node with a zero field. The size
// test shows where no node is given at all.
const std::u16string Guid = parsetest::SampleGuidText;

// Writes the first 24 bytes, header included: partition, start and size. The caller must still
// append 16 signature bytes, a partition format byte and a signature type byte, in that order,
// which makes a node of 42 bytes. Leaving the tail open lets a row combine any signature with any
// type, even a pair the parser would not produce.
NodeBuilder HardDrive(uint32_t Partition, uint64_t Start, uint64_t Size) {
  NodeBuilder Node(4, 1);
  Node.U32(Partition).U64(Start).U64(Size);
  return Node;
}

class RenderMedia : public FirmwareTest {};

// Each address as two 32-bit words, low word first; then TypeGuid and Instance 3.
Bytes RamDiskOfType(const EFI_GUID& Type) {
  // The start words 0x00001000 and 0x00000001 join as 0x100001000, and the end words as
  // 0x100002FFF. Nonzero high words make a renderer that drops or swaps a word fail.
  return NodeBuilder(4, 9)
      .U32(0x00001000u)
      .U32(0x00000001u)
      .U32(0x00002FFFu)
      .U32(0x00000001u)
      .Guid(Type)
      .U16(3)
      .End();
}

TEST_F(RenderMedia, MediaNodes) {
  const std::string LongName(300, 'x');
  const Case Cases[] = {
      {"HD, MBR: signature as a 32-bit number, partition in decimal",
       HardDrive(1, 0x800, 0x100000)
           .Raw({0x78, 0x56, 0x34, 0x12, 0xFF})
           .Zeros(11)
           .U8(1)
           .U8(1)
           .End(),
       Flags::Any, "HD(1,MBR,0x12345678,0x800,0x100000)"},
      {"HD, GPT", HardDrive(12, 0x800, 0x64000).Guid(GlobalVariableGuid).U8(2).U8(2).End(),
       Flags::Any, "HD(12,GPT,8BE4DF61-93CA-11D2-AA0D-00E098032B8C,0x800,0x64000)"},
      {"HD, no signature", HardDrive(1, 0, 0).Zeros(16).U8(0).U8(0).End(), Flags::Any,
       "HD(1,0,0,0x0,0x0)"},
      {"HD, signature type 3",
       HardDrive(1, 0, 0).Raw({0x78, 0x56, 0x34, 0x12}).Zeros(12).U8(0).U8(3).End(), Flags::Any,
       "HD(1,3,0,0x0,0x0)"},
      {"CDROM, display", NodeBuilder(4, 2).U32(1).U64(0x10).U64(0x20).End(), Flags::Display,
       "CDROM(0x1)"},
      {"CDROM", NodeBuilder(4, 2).U32(1).U64(0x10).U64(0x20).End(), Flags::Full,
       "CDROM(0x1,0x10,0x20)"},
      {"file path: a percent sign stays", NodeBuilder(4, 4).Ucs2(u"\\EFI\\100%.efi").U16(0).End(),
       Flags::Any, "\\EFI\\100%.efi"},
      {"file path with text after its 0", NodeBuilder(4, 4).Ucs2(u"a").U16(0).Ucs2(u"bc").End(),
       Flags::Any, "a"},
      {"file path with text after its 0, past four characters",
       NodeBuilder(4, 4).Ucs2(u"abcdef").U16(0).Ucs2(u"ghij").End(), Flags::Any, "abcdef"},
      {"file path of odd Length: its last byte is no character",
       NodeBuilder(4, 4).Ucs2(u"abcdefgh").U8(0x41).End(), Flags::Any, "abcdefgh"},
      {"file path longer than a node's first text block",
       NodeBuilder(4, 4).Ucs2(std::u16string(300, u'x')).U16(0).Ucs2(u"y").End(), Flags::Any,
       LongName.c_str()},
      {"file path of Length 4: empty", NodeBuilder(4, 4).End(), Flags::Any, ""},
      // Bad row: a path name without its 0 stops at the node's end.
      {"file path not terminated", NodeBuilder(4, 4).Ucs2(u"abc").End(), Flags::Any, "abc"},
      {"Media", NodeBuilder(4, 5).Guid(GlobalVariableGuid).End(), Flags::Any,
       "Media(8BE4DF61-93CA-11D2-AA0D-00E098032B8C)"},
      {"FvFile", NodeBuilder(4, 6).Guid(GlobalVariableGuid).End(), Flags::Any,
       "FvFile(8BE4DF61-93CA-11D2-AA0D-00E098032B8C)"},
      {"Fv", NodeBuilder(4, 7).Guid(GlobalVariableGuid).End(), Flags::Any,
       "Fv(8BE4DF61-93CA-11D2-AA0D-00E098032B8C)"},
      {"Offset", NodeBuilder(4, 8).U32(0).U64(0x200).U64(0xFFFFFFFFFULL).End(), Flags::Any,
       "Offset(0x200,0xFFFFFFFFF)"},
      {"VirtualDisk: addresses joined from their words", RamDiskOfType(VirtualDiskGuid), Flags::Any,
       "VirtualDisk(0x100001000,0x100002FFF,3)"},
      {"VirtualCD", RamDiskOfType(VirtualCdGuid), Flags::Any,
       "VirtualCD(0x100001000,0x100002FFF,3)"},
      {"PersistentVirtualDisk", RamDiskOfType(PersistentVirtualDiskGuid), Flags::Any,
       "PersistentVirtualDisk(0x100001000,0x100002FFF,3)"},
      {"PersistentVirtualCD", RamDiskOfType(PersistentVirtualCdGuid), Flags::Any,
       "PersistentVirtualCD(0x100001000,0x100002FFF,3)"},
      {"RamDisk with another type: GUID last", RamDiskOfType(GlobalVariableGuid), Flags::Any,
       "RamDisk(0x100001000,0x100002FFF,3,8BE4DF61-93CA-11D2-AA0D-00E098032B8C)"},
  };
  render_test::RunCases(Cases);
}

// DeviceType and StatusFlag; the description follows.
NodeBuilder BbsFields(uint16_t DeviceType, uint16_t StatusFlag) {
  // Header and both fields fill 8 bytes, so whatever the caller appends next begins the
  // description at offset 8.
  NodeBuilder Node(5, 1);
  Node.U16(DeviceType).U16(StatusFlag);
  return Node;
}

TEST_F(RenderMedia, BbsNodes) {
  // A lone zero byte is an empty description. It still keeps its place in the text, which is why
  // two commas meet in BBS(0x80,,0x0).
  const Case Cases[] = {
      {"BBS with a keyword", BbsFields(2, 0x100).Asciiz("Disk0").End(), Flags::Full,
       "BBS(HD,Disk0,0x100)"},
      {"BBS, display: no status flag", BbsFields(2, 0x100).Asciiz("Disk0").End(), Flags::Display,
       "BBS(HD,Disk0)"},
      {"BBS type 0x80: hexadecimal", BbsFields(0x80, 0).Zeros(1).End(), Flags::Full,
       "BBS(0x80,,0x0)"},
      // Bad row: a description without its 0 stops at the node's end.
      {"BBS description not terminated", BbsFields(6, 0).Ascii("NIC").End(), Flags::Display,
       "BBS(Network,NIC)"},
  };
  render_test::RunCases(Cases);

  // The order matters: device type 1 is at index 0, so type 2 must find "HD" at index 1.
  const char* const Words[] = {"Floppy", "HD", "CDROM", "PCMCIA", "USB", "Network"};
  for (uint16_t Type = 1; Type <= 6; ++Type) {
    render_test::OwnedNode Node(BbsFields(Type, 0).Zeros(1).End());
    // The expected text ends after the empty description and has no status flag, so the argument
    // true has to select the display form.
    EXPECT_EQ(render_test::Render(Node.get(), true), std::string("BBS(") + Words[Type - 1] + ",)");
  }
}

class MediaParseTest : public FirmwareTest {};

TEST_F(MediaParseTest, HardDrive) {
  // The text gives type and signature before start and size, while the node stores them last. MBR
  // sets both closing bytes to 1 and GPT sets both to 2; a plain number such as 3 goes to the
  // signature type and leaves the format byte 0. An MBR signature keeps its low 32 bits, so
  // 0x1122334455 becomes 0x22334455.
  const ParseCase Cases[] = {
      {"mbr", u"HD(1,MBR,0xAABBCCDD,0x800,0x100000)",
       HardDrive(1, 0x800, 0x100000).U32(0xAABBCCDD).Zeros(12).U8(1).U8(1).End()},
      {"mbr signature low bits", u"HD(1,MBR,0x1122334455,0,0)",
       HardDrive(1, 0, 0).U32(0x22334455).Zeros(12).U8(1).U8(1).End()},
      {"gpt", u"HD(2,GPT," + Guid + u",0x22,0x1000)",
       HardDrive(2, 0x22, 0x1000).Guid(SampleGuid).U8(2).U8(2).End()},
      // A GPT signature that is not a GUID stays zero.
      {"gpt bad guid", u"HD(2,GPT,1234,0x22,0x1000)",
       HardDrive(2, 0x22, 0x1000).Zeros(16).U8(2).U8(2).End()},
      {"signature type number", u"HD(3,0,0x1234,0,0)",
       HardDrive(3, 0, 0).Zeros(16).U8(0).U8(0).End()},
      // "mbr" is no keyword: it converts to 0 and the signature is not read.
      {"keyword case", u"HD(3,mbr,0x1234,0,0)", HardDrive(3, 0, 0).Zeros(16).U8(0).U8(0).End()},
      {"other signature type", u"HD(1,3,0,0x10,0x20)",
       HardDrive(1, 0x10, 0x20).Zeros(16).U8(0).U8(3).End()},
      {"empty", u"HD()", HardDrive(0, 0, 0).Zeros(16).U8(0).U8(0).End()},
  };
  parsetest::ExpectParses(Cases);
}

TEST_F(MediaParseTest, OtherMediaNodes) {
  // Stores both addresses as 64-bit values. In little-endian order these are the same bytes as the
  // low and high words used for rendering.
  auto RamDisk = [](uint64_t Start, uint64_t End, const EFI_GUID& Type, uint16_t Instance) {
    return NodeBuilder(4, 9).U64(Start).U64(End).Guid(Type).U16(Instance).End();
  };
  // A malformed GUID gives sixteen zero bytes and does not stop the later or earlier fields from
  // being stored. The instance has 16 bits, so 0x10003 becomes 3. The fixed-GUID forms store their
  // type GUID even when the parameter list is empty.
  const ParseCase Cases[] = {
      {"cdrom", u"CDROM(0x1,0x10,0x20)", NodeBuilder(4, 2).U32(1).U64(0x10).U64(0x20).End()},
      {"media protocol", u"Media(" + Guid + u")", NodeBuilder(4, 5).Guid(SampleGuid).End()},
      {"media protocol, bad guid", u"Media(1-2-3-4-5)", NodeBuilder(4, 5).Zeros(16).End()},
      {"firmware file", u"FvFile(" + Guid + u")", NodeBuilder(4, 6).Guid(SampleGuid).End()},
      {"firmware volume", u"Fv(" + Guid + u")", NodeBuilder(4, 7).Guid(SampleGuid).End()},
      {"offset", u"Offset(0x200,0x3FF)", NodeBuilder(4, 8).U32(0).U64(0x200).U64(0x3FF).End()},
      {"ram disk", u"RamDisk(0x100001000,0x1FFFFFFFF,2," + Guid + u")",
       RamDisk(0x100001000, 0x1FFFFFFFF, SampleGuid, 2)},
      {"ram disk, bad guid", u"RamDisk(1,2,3,zz)", RamDisk(1, 2, EFI_GUID{}, 3)},
      // A fourth parameter is ignored by the fixed-GUID forms.
      {"virtual cd", u"VirtualCD(0x1000,0x1FFF,1," + Guid + u")",
       RamDisk(0x1000, 0x1FFF, VirtualCdGuid, 1)},
      {"virtual disk", u"VirtualDisk(1,2,3)", RamDisk(1, 2, VirtualDiskGuid, 3)},
      {"persistent virtual disk", u"PersistentVirtualDisk(1,2,0x10003)",
       RamDisk(1, 2, PersistentVirtualDiskGuid, 3)},
      {"persistent virtual cd", u"PersistentVirtualCD()",
       RamDisk(0, 0, PersistentVirtualCdGuid, 0)},
  };
  parsetest::ExpectParses(Cases);
}

TEST_F(MediaParseTest, Bbs) {
  // Asciiz adds the closing zero, so an empty description still takes one byte and the node is 9
  // bytes long.
  auto Bbs = [](uint16_t DeviceType, uint16_t Flags, std::string_view Description) {
    return NodeBuilder(5, 1).U16(DeviceType).U16(Flags).Asciiz(Description).End();
  };
  // The six keywords stand for the device types 1 to 6, and a plain number is accepted in their
  // place. The status flag keeps 16 bits, so 0x10001 becomes 1. Description characters keep 8
  // bits: U+0158 becomes 0x58, "X", and U+0159 becomes "Y".
  const ParseCase Cases[] = {
      {"hard disk", u"BBS(HD,Disk 0,0x1)", Bbs(2, 1, "Disk 0")},
      {"number and empty id", u"BBS(0x80,,0)", Bbs(0x80, 0, "")},
      // "hd" is no keyword and converts to 0.
      {"keyword case", u"BBS(hd,X,0)", Bbs(0, 0, "X")},
      {"floppy", u"BBS(Floppy,A,2)", Bbs(1, 2, "A")},
      {"cdrom", u"BBS(CDROM,B,0)", Bbs(3, 0, "B")},
      {"pcmcia", u"BBS(PCMCIA,C,0)", Bbs(4, 0, "C")},
      {"usb", u"BBS(USB,D,0)", Bbs(5, 0, "D")},
      {"network", u"BBS(Network,E,0x10001)", Bbs(6, 1, "E")},
      {"id keeps low bits", u"BBS(1,\u0158\u0159,0)", Bbs(1, 0, "XY")},
  };
  parsetest::ExpectParses(Cases);
}

// Mend: a description that needs a node longer than 65,535 bytes gives no node.
TEST_F(MediaParseTest, BbsBeyondTheLargestNodeGivesNoNode) {
  // 8 bytes of header and fields, 65,526 characters and the closing zero add up to exactly 65,535.
  std::optional<Bytes> Largest = Parse(u"BBS(HD," + Repeat(u'd', 65526) + u",0)");
  // Stops the test when there is no node, because the next line dereferences the optional.
  ASSERT_TRUE(Largest);
  EXPECT_EQ(Largest->size(), 65535u);
  // One more character needs 65,536 bytes, which a 16-bit Length would hold as 0.
  EXPECT_FALSE(Parse(u"BBS(HD," + Repeat(u'd', 65527) + u",0)"));
}

} // namespace
