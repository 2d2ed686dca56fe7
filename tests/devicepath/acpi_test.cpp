// ACPI nodes: their text from node bytes, and node bytes from text.
#include <algorithm>
#include <string>

#include "devicepath/fromtext/acpi_id_text.h"
#include "devicepath/fromtext/parse_support.h"
#include "parse_test_support.h"
#include "render_test_support.h"
#include "testing/firmware_test.h"

namespace {

using nodetest::Bytes;
using nodetest::NodeBuilder;
using parsetest::Parse;
using parsetest::ParseCase;
using parsetest::Repeat;
using render_test::Case;
using render_test::Flags;

class RenderAcpi : public FirmwareTest {};

TEST_F(RenderAcpi, AcpiNodes) {
  // An identifier holds three letters of five bits in its low half and the number in its high
  // half. PNP is 16, 14, 16, so 16 << 10 | 14 << 5 | 16 = 0x41D0, and PNP0A03 is 0x0A0341D0.
  auto Acpi = [](uint32_t Hid, uint32_t Uid) { return NodeBuilder(2, 1).U32(Hid).U32(Uid).End(); };
  // The AcpiAdr rows show whole 32-bit addresses after the 4-byte header. Length 11 leaves 7
  // bytes, which is one address with three bytes ignored; Length 16 leaves 12, which is three
  // addresses.
  const Case Cases[] = {
      {"PciRoot", Acpi(0x0A0341D0u, 0), Flags::Any, "PciRoot(0x0)"},
      {"PcieRoot", Acpi(0x0A0841D0u, 1), Flags::Any, "PcieRoot(0x1)"},
      {"Floppy", Acpi(0x060441D0u, 0), Flags::Any, "Floppy(0x0)"},
      {"Keyboard", Acpi(0x030141D0u, 0), Flags::Any, "Keyboard(0x0)"},
      {"Serial", Acpi(0x050141D0u, 2), Flags::Any, "Serial(0x2)"},
      {"ParallelPort", Acpi(0x040141D0u, 0), Flags::Any, "ParallelPort(0x0)"},
      {"PNP with an unlisted identifier", Acpi(0x030341D0u, 1), Flags::Any, "Acpi(PNP0303,0x1)"},
      {"PNP0A05: four digits", Acpi(0x0A0541D0u, 0), Flags::Any, "Acpi(PNP0A05,0x0)"},
      {"another vendor with the PciRoot upper half", Acpi(0x0A031234u, 0xFFFFFFFFu), Flags::Any,
       "Acpi(0x0A031234,0xFFFFFFFF)"},
      {"AcpiAdr of Length 8", NodeBuilder(2, 3).U32(0x80010100u).End(), Flags::Any,
       "AcpiAdr(0x80010100)"},
      {"AcpiAdr of Length 11: one address", NodeBuilder(2, 3).U32(1).Zeros(3).End(), Flags::Any,
       "AcpiAdr(0x1)"},
      {"AcpiAdr of Length 16: three addresses",
       NodeBuilder(2, 3).U32(1).U32(2).U32(0xABCDEF01u).End(), Flags::Any,
       "AcpiAdr(0x1,0x2,0xABCDEF01)"},
  };
  render_test::RunCases(Cases);
}

// HID, UID and CID; the strings follow as HIDSTR, UIDSTR and CIDSTR, each with its 0, in node
// order.
NodeBuilder AcpiEx(uint32_t Hid, uint32_t Uid, uint32_t Cid) {
  // Header and three numbers take 16 bytes, so HIDSTR starts at offset 16. The builder is returned
  // before End() so that each row can append its strings, or leave them out.
  NodeBuilder Node(2, 2);
  // The node keeps UID before CID, while the text form puts CID second and UID third. Swapping
  // them here would make the rows test the wrong fields.
  Node.U32(Hid).U32(Uid).U32(Cid);
  return Node;
}

TEST_F(RenderAcpi, AcpiExNodes) {
  // The root bridge forms need Flags::Display; HID is looked at before CID, and a UID of 0 is
  // replaced by UIDSTR, even an empty one. AcpiExp appears when UIDSTR is the only string that is
  // not empty, and it drops the numeric UID, as the row with UID 9 shows. Unlike the plain Acpi
  // node above, the first row is a root bridge by its upper half alone, with a vendor other than
  // PNP.
  const Case Cases[] = {
      {"root bridge: any vendor with upper half 0x0A08, UID 0 gives UIDSTR",
       AcpiEx(0x0A081234u, 0, 0).Asciiz("").Asciiz("ROOT").Asciiz("").End(), Flags::Display,
       "PcieRoot(ROOT)"},
      {"root bridge by HID with a UID", AcpiEx(0x0A0341D0u, 5, 0).Zeros(3).End(), Flags::Display,
       "PciRoot(0x5)"},
      {"root bridge by CID", AcpiEx(0x12345678u, 1, 0x0A0341D0u).Zeros(3).End(), Flags::Display,
       "PciRoot(0x1)"},
      {"HID PcieRoot wins over CID PciRoot", AcpiEx(0x0A0841D0u, 0, 0x0A0341D0u).Zeros(3).End(),
       Flags::Display, "PcieRoot()"},
      {"PcieRoot by CID", AcpiEx(0x00011234u, 7, 0x0A0841D0u).Zeros(3).End(), Flags::Display,
       "PcieRoot(0x7)"},
      {"root bridge HID without DisplayOnly: full form", AcpiEx(0x0A0341D0u, 5, 0).Zeros(3).End(),
       Flags::Full, "AcpiEx(PNP0A03,@@@0000,0x5,,,)"},
      {"all zero, all strings empty: HID and CID texts @@@0000", AcpiEx(0, 0, 0).Zeros(3).End(),
       Flags::Full, "AcpiEx(@@@0000,@@@0000,0x0,,,)"},
      {"AcpiExp with CID 0", AcpiEx(0x0A0541D0u, 0, 0).Asciiz("").Asciiz("UID0").Asciiz("").End(),
       Flags::Any, "AcpiExp(PNP0A05,0,UID0)"},
      {"AcpiExp with a CID",
       AcpiEx(0x0A0541D0u, 9, 0x0A0641D0u).Asciiz("").Asciiz("UID0").Asciiz("").End(), Flags::Any,
       "AcpiExp(PNP0A05,PNP0A06,UID0)"},
      {"full form: CIDSTR before UIDSTR",
       AcpiEx(0x0A0541D0u, 3, 0x0A0641D0u).Asciiz("H").Asciiz("U").Asciiz("C").End(), Flags::Full,
       "AcpiEx(PNP0A05,PNP0A06,0x3,H,C,U)"},
      {"display form with identifiers",
       AcpiEx(0x0A0541D0u, 3, 0x0A0641D0u).Asciiz("H").Asciiz("U").Asciiz("C").End(),
       Flags::Display, "AcpiEx(PNP0A05,PNP0A06,0x3)"},
      // CIDSTR's 0 would be byte 25: the node ends before it.
      {"display form with strings for zero identifiers",
       AcpiEx(0, 0, 0).Asciiz("HID").Asciiz("U").Ascii("CID").End(), Flags::Display,
       "AcpiEx(HID,CID,U)"},
      // Bad rows: strings that lack their 0 stop at the node's end.
      {"HIDSTR runs to the end: UIDSTR and CIDSTR empty",
       AcpiEx(0x0A0541D0u, 1, 0).Ascii("ABCD").End(), Flags::Full,
       "AcpiEx(PNP0A05,@@@0000,0x1,ABCD,,)"},
      {"CIDSTR runs to the end", AcpiEx(0x0A0541D0u, 1, 0).Asciiz("H").Asciiz("U").Ascii("C").End(),
       Flags::Full, "AcpiEx(PNP0A05,@@@0000,0x1,H,C,U)"},
      {"UIDSTR runs to the end in the AcpiExp form",
       AcpiEx(0x0A0541D0u, 1, 0).Asciiz("").Ascii("UID").End(), Flags::Full,
       "AcpiExp(PNP0A05,0,UID)"},
      {"no string bytes at all (Length 16)", AcpiEx(0x0A0341D0u, 0, 0).End(), Flags::Display,
       "PciRoot()"},
  };
  // A string that starts at the node's end is empty. With "ABCD" and no 0, HIDSTR takes bytes 16
  // to 19 of a node of Length 20, and nothing remains for UIDSTR and CIDSTR.
  render_test::RunCases(Cases);
}

class AcpiParseTest : public FirmwareTest {};

TEST_F(AcpiParseTest, EisaIdentifiers) {
  // Inside this function the name hides render_test::Case, which the top of the file brings in.
  struct Case {
    const char* Name;
    const char16_t* Text;
    // Letters fill the low half from its top, so a missing one leaves zero bits: "PN" is 16 << 10
    // | 14 << 5 = 0x41C0. ABC gives 1 << 10 | 2 << 5 | 3 = 0x0443, and 1234 is read as hexadecimal
    // into the high half.
    uint32_t Value;
  } Cases[] = {
      {"pci root bridge", u"PNP0A03", 0x0A0341D0},
      {"serial", u"PNP0501", 0x050141D0},
      {"lower case letters", u"pnp0a03", 0x0A0341D0},
      {"number past 16 bits keeps its low bits", u"PNP10A03", 0x0A0341D0},
      {"no number", u"PNP", 0x000041D0},
      {"another vendor", u"ABC1234", 0x12340443},
      // Mend: texts shorter than three characters are read up to their 0; missing letters are 0.
      {"two letters", u"PN", 0x41C0},
      {"one letter", u"P", 0x4000},
      {"empty", u"", 0},
  };
  for (const Case& Row : Cases) {
    SCOPED_TRACE(Row.Name);
    // The text sits at the end of its buffer, so that a read past its 0 would leave the buffer
    // and AddressSanitizer would catch it.
    std::u16string Source = Row.Text;
    auto* Exact = new char16_t[Source.size() + 1];
    std::copy(Source.begin(), Source.end(), Exact);
    Exact[Source.size()] = 0;
    EXPECT_EQ(EisaIdTextToValue(Exact), Row.Value);
    // EXPECT_EQ does not leave the function on a mismatch, so the buffer is freed for failing rows
    // too.
    delete[] Exact;
  }
}

TEST_F(AcpiParseTest, IdentifiersAsNumbersOrEisaTexts) {
  struct Case {
    const char* Name;
    const char16_t* Text;
    uint32_t Value;
    // False does not mean that there is no value: the conversion still returns one, and only
    // IsAcpiIdText tells that characters were dropped or bits cut.
    bool Whole; // every character read
  } Cases[] = {
      {"hexadecimal", u"0x000222F0", 0x000222F0, true},
      {"upper-case X", u"0X1f", 0x1F, true},
      {"decimal", u"17", 17, true},
      {"zero", u"0", 0, true},
      {"eisa", u"PNP0A03", 0x0A0341D0, true},
      {"eisa with the codes 0 and 27 to 31", u"@[_0001", 0x00010000 | 27 << 5 | 31, true},
      {"largest number", u"4294967295", 0xFFFFFFFF, true},
      // Bad rows: what the conversion reads, and that it drops or cuts characters.
      {"number past 32 bits", u"0x100000001", 1, false},
      {"decimal past 32 bits", u"4294967296", 0, false},
      {"prefix without digits", u"0x", 0, false},
      {"hexadecimal digits after an x", u"0x1G", 1, false},
      {"eisa with a tail", u"PNP0A03FF", 0x03FF41D0, false},
      {"eisa short of a digit", u"PNP0A0", 0x00A041D0, false},
      {"four letters", u"ACPI0007", 0x00000470, false},
  };
  for (const Case& Row : Cases) {
    SCOPED_TRACE(Row.Name);
    // Rows with false, traced: PNP0A03FF has the number 0x0A03FF, of which the low 16 bits 0x03FF
    // stay. ACPI0007 takes A, C and P as 1 << 10 | 3 << 5 | 16 = 0x0470, then meets I, which is no
    // hexadecimal digit, so its number is 0. 4294967296 is 2 to the 32nd, whose low 32 bits are 0.
    EXPECT_EQ(AcpiIdTextToValue(Row.Text), Row.Value);
    EXPECT_EQ(IsAcpiIdText(Row.Text), Row.Whole);
  }
}

TEST_F(AcpiParseTest, AcpiAndFixedHidForms) {
  // Missing parameters read as 0. The named forms such as PciRoot fix the HID and take only a UID,
  // cut to 32 bits: 0x1FFFFFFFF is stored as 0xFFFFFFFF. A HID given as a number keeps all 32
  // bits, as 305419896 = 0x12345678 shows, whereas the number after EISA letters keeps 16.
  const ParseCase Cases[] = {
      {"acpi", u"Acpi(PNP0A03,0)", NodeBuilder(2, 1).U32(0x0A0341D0).U32(0).End()},
      {"acpi, serial", u"Acpi(PNP0501,1)", NodeBuilder(2, 1).U32(0x050141D0).U32(1).End()},
      // An empty HID reads no letter and no number.
      {"acpi, empty", u"Acpi()", NodeBuilder(2, 1).U32(0).U32(0).End()},
      {"acpi, short hid", u"Acpi(P,0x10)", NodeBuilder(2, 1).U32(0x4000).U32(0x10).End()},
      // A HID written as a number, as the renderer writes one that is no PNP identifier.
      {"acpi, hexadecimal hid", u"Acpi(0x0,0x0)", NodeBuilder(2, 1).U32(0).U32(0).End()},
      {"acpi, decimal hid", u"Acpi(0,0)", NodeBuilder(2, 1).U32(0).U32(0).End()},
      {"acpi, rendered hid", u"Acpi(0x000222F0,0x0)",
       NodeBuilder(2, 1).U32(0x000222F0).U32(0).End()},
      {"acpi, decimal hid past 16 bits", u"Acpi(305419896,1)",
       NodeBuilder(2, 1).U32(0x12345678).U32(1).End()},
      {"acpi, PNP hid as a number", u"Acpi(0x0A0341D0,0)",
       NodeBuilder(2, 1).U32(0x0A0341D0).U32(0).End()},
      // Neither a number nor an EISA identifier: read as EISA, the number's low 16 bits kept;
      // the meaning check refuses it.
      {"acpi, eisa hid with a tail", u"Acpi(PNP0A03FF,0)",
       NodeBuilder(2, 1).U32(0x03FF41D0).U32(0).End()},
      {"pci root", u"PciRoot(1)", NodeBuilder(2, 1).U32(0x0A0341D0).U32(1).End()},
      {"pci root, empty", u"PciRoot()", NodeBuilder(2, 1).U32(0x0A0341D0).U32(0).End()},
      {"pcie root", u"PcieRoot(0x2)", NodeBuilder(2, 1).U32(0x0A0841D0).U32(2).End()},
      {"floppy", u"Floppy(3)", NodeBuilder(2, 1).U32(0x060441D0).U32(3).End()},
      {"keyboard", u"Keyboard(0)", NodeBuilder(2, 1).U32(0x030141D0).U32(0).End()},
      {"serial port", u"Serial(1)", NodeBuilder(2, 1).U32(0x050141D0).U32(1).End()},
      {"parallel port", u"ParallelPort(0x1FFFFFFFF)",
       NodeBuilder(2, 1).U32(0x040141D0).U32(0xFFFFFFFF).End()},
  };
  parsetest::ExpectParses(Cases);
}

TEST_F(AcpiParseTest, ExpandedForms) {
  // The numbers change places as the strings do: the third parameter of AcpiEx is the UID, stored
  // second. AcpiExp has no parameter for UID, HIDSTR or CIDSTR, so it stores a UID of 0 and a
  // single 0 byte for each of those strings. Its CID may still be a number with a leading 0x,
  // which is read in full, while "0PNP" counts as none.
  const ParseCase Cases[] = {
      // The text gives HIDSTR, CIDSTR, UIDSTR; the node stores HIDSTR, UIDSTR, CIDSTR.
      {"acpiex with strings", u"AcpiEx(PNP0A03,PNP0A08,0,AB,CD,EF)",
       NodeBuilder(2, 2)
           .U32(0x0A0341D0)
           .U32(0)
           .U32(0x0A0841D0)
           .Asciiz("AB")
           .Asciiz("EF")
           .Asciiz("CD")
           .End()},
      {"acpiex without strings", u"AcpiEx(PNP0A03,PNP0A08,5)",
       NodeBuilder(2, 2).U32(0x0A0341D0).U32(5).U32(0x0A0841D0).Zeros(3).End()},
      {"acpiex, characters keep their low 8 bits", u"AcpiEx(,,,\u0141,,)",
       NodeBuilder(2, 2).U32(0).U32(0).U32(0).Asciiz("A").Zeros(2).End()},
      {"acpiex, numbers for hid and cid", u"AcpiEx(0x000222F0,17,5)",
       NodeBuilder(2, 2).U32(0x000222F0).U32(5).U32(17).Zeros(3).End()},
      {"acpiexp, numbers for hid and cid", u"AcpiExp(0x12345678,0x0A0841D0,X)",
       NodeBuilder(2, 2)
           .U32(0x12345678)
           .U32(0)
           .U32(0x0A0841D0)
           .Zeros(1)
           .Asciiz("X")
           .Zeros(1)
           .End()},
      {"acpiexp", u"AcpiExp(PNP0A03,0,XYZ)",
       NodeBuilder(2, 2).U32(0x0A0341D0).U32(0).U32(0).Zeros(1).Asciiz("XYZ").Zeros(1).End()},
      {"acpiexp with cid", u"AcpiExp(PNP0A03,PNP0A08,X)",
       NodeBuilder(2, 2)
           .U32(0x0A0341D0)
           .U32(0)
           .U32(0x0A0841D0)
           .Zeros(1)
           .Asciiz("X")
           .Zeros(1)
           .End()},
      // An empty CID, or one that starts with "0", means none.
      {"acpiexp, empty cid", u"AcpiExp(PNP0A03,,X)",
       NodeBuilder(2, 2).U32(0x0A0341D0).U32(0).U32(0).Zeros(1).Asciiz("X").Zeros(1).End()},
      {"acpiexp, zero-led cid", u"AcpiExp(PNP0A03,0PNP,X)",
       NodeBuilder(2, 2).U32(0x0A0341D0).U32(0).U32(0).Zeros(1).Asciiz("X").Zeros(1).End()},
  };
  parsetest::ExpectParses(Cases);
}

// Mend: identifier strings that need a node longer than 65,535 bytes give no node.
TEST_F(AcpiParseTest, StringsBeyondTheLargestNodeGiveNoNode) {
  // 19 bytes of fixed fields and terminators leave 65,516 characters for the three strings.
  std::u16string Fits = u"AcpiEx(PNP0A03,0,0," + Repeat(u'h', 30000) + u"," + Repeat(u'c', 30000) +
                        u"," + Repeat(u'u', 5516) + u")";
  std::optional<Bytes> Node = Parse(Fits);
  // ASSERT rather than EXPECT, because the lines below dereference the node.
  ASSERT_TRUE(Node);
  // 30,000 + 30,000 + 5,516 characters and the 19 fixed bytes make 65,535, the largest value of
  // the header's 16-bit Length.
  EXPECT_EQ(Node->size(), 65535u);
  EXPECT_EQ(Node->back(), 0);
  // HIDSTR fills offsets 16 to 30015 and its 0 is at 30016, so UIDSTR starts at 30017. A node that
  // kept the order of the text would have a 'c' there.
  EXPECT_EQ((*Node)[16 + 30000 + 1], 'u') << "UIDSTR follows HIDSTR";
  // One character more needs 65,536 bytes, which would be 0 if cut to 16 bits.
  EXPECT_FALSE(Parse(u"AcpiEx(PNP0A03,0,0," + Repeat(u'h', 30000) + u"," + Repeat(u'c', 30000) +
                     u"," + Repeat(u'u', 5517) + u")"));
  // The limit is the same for a single string, since the empty HIDSTR and CIDSTR still take one
  // byte each.
  EXPECT_TRUE(Parse(u"AcpiExp(PNP0A03,0," + Repeat(u'u', 65516) + u")"));
  EXPECT_FALSE(Parse(u"AcpiExp(PNP0A03,0," + Repeat(u'u', 65517) + u")"));
  // Far past the limit, 500,019 bytes cut to 16 bits would be 41,267, which looks like a valid
  // Length. The size has to be checked before it is narrowed.
  EXPECT_FALSE(Parse(u"AcpiExp(PNP0A03,0," + Repeat(u'u', 500000) + u")"));
}

TEST_F(AcpiParseTest, AddressList) {
  // The first address is stored even when it is empty, so AcpiAdr() gives one address of 0 and not
  // a node without addresses.
  const ParseCase Cases[] = {
      {"one", u"AcpiAdr(0x80010100)", NodeBuilder(2, 3).U32(0x80010100).End()},
      {"two", u"AcpiAdr(0x80010100,0x80010200)",
       NodeBuilder(2, 3).U32(0x80010100).U32(0x80010200).End()},
      {"empty", u"AcpiAdr()", NodeBuilder(2, 3).U32(0).End()},
      // The list ends at the first empty parameter.
      {"stops at an empty parameter", u"AcpiAdr(1,,3)", NodeBuilder(2, 3).U32(1).End()},
      {"low bits kept", u"AcpiAdr(1,0x100000002)", NodeBuilder(2, 3).U32(1).U32(2).End()},
  };
  parsetest::ExpectParses(Cases);
}

// Mend: the node stops growing before it would pass 65,535 bytes and then yields none; 16,382
// addresses fill 65,532 bytes.
TEST_F(AcpiParseTest, AddressListBeyondTheLargestNodeGivesNoNode) {
  // Builds "AcpiAdr(7,7,...)" with Count addresses. None of them is empty, because an empty one
  // would end the list early and the node would stay small.
  auto Addresses = [](size_t Count) {
    std::u16string Text = u"AcpiAdr(";
    for (size_t Index = 0; Index < Count; ++Index) {
      Text += Index == 0 ? u"7" : u",7";
    }
    return Text + u")";
  };
  // 4 + 4 * 16,382 = 65,532. One address more would need 65,536 bytes, one past the largest
  // Length.
  std::optional<Bytes> Largest = Parse(Addresses(16382));
  ASSERT_TRUE(Largest);
  EXPECT_EQ(Largest->size(), 65532u);
  // The last address starts at 4 + 4 * 16,381 = 65,528 and its low byte comes first, so the 7
  // there shows that the list was filled to its end.
  EXPECT_EQ((*Largest)[65528], 7);
  // Starts as success, so the error checked below can only have been set by the call to Parse.
  EFI_STATUS Status = EFI_SUCCESS;
  EXPECT_FALSE(Parse(Addresses(16383), &Status));
  EXPECT_EQ(Status, EFI_OUT_OF_RESOURCES);
}

TEST_F(AcpiParseTest, FailedNodeLeavesNothing) {
  // Allocations: the text copy, then the node, made at once for every address.
  Firmware.Injector().Fail("AllocatePool", 2, EFI_OUT_OF_RESOURCES);
  EXPECT_FALSE(Parse(u"AcpiAdr(1,2,3)"));
  // The text copy was already allocated when the node's allocation failed, so an empty list shows
  // that the failure path freed it.
  EXPECT_TRUE(Firmware.Pool().LiveBlocks().empty());
  // The injected failure hits one allocation only. The same text then parses, so the failed
  // attempt left nothing that stops a later one.
  EXPECT_TRUE(Parse(u"AcpiAdr(1,2,3)"));
}

} // namespace
