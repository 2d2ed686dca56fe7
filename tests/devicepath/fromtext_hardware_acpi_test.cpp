// Hardware and ACPI node parsing: exact node bytes from text.
#include <algorithm>
#include <string>

#include "devicepath/fromtext/parse_support.h"
#include "parse_test_support.h"
#include "testing/firmware_test.h"

namespace {

using parsetest::Bytes;
using parsetest::NodeBuilder;
using parsetest::Parse;
using parsetest::ParseCase;
using parsetest::Repeat;
using parsetest::SampleGuid;

const std::u16string Guid = parsetest::SampleGuidText;

class HardwareParseTest : public FirmwareTest {};

TEST_F(HardwareParseTest, FieldsFromParameters) {
  const ParseCase Cases[] = {
      {"pci, device first", u"Pci(0x1F,0x7)", NodeBuilder(1, 1).U8(7).U8(0x1F).End()},
      {"pci, low bits kept", u"Pci(0x100,0)", NodeBuilder(1, 1).U8(0).U8(0).End()},
      {"pci, decimal", u"Pci(31,2)", NodeBuilder(1, 1).U8(2).U8(31).End()},
      {"pci, missing function", u"Pci(3)", NodeBuilder(1, 1).U8(0).U8(3).End()},
      {"pci, extra parameter ignored", u"Pci(1,2,3)", NodeBuilder(1, 1).U8(2).U8(1).End()},
      // Malformed numbers stop at the first character that does not belong.
      {"pci, junk numbers", u"Pci(abc,2x)", NodeBuilder(1, 1).U8(2).U8(0).End()},
      {"pccard", u"PcCard(0x1FF)", NodeBuilder(1, 2).U8(0xFF).End()},
      {"memory mapped", u"MemoryMapped(11,0x1000,0x1FFF)",
       NodeBuilder(1, 3).U32(11).U64(0x1000).U64(0x1FFF).End()},
      {"memory mapped, 64-bit",
       u"MemoryMapped(0x1FFFFFFFF,0xFFFFFFFFFFFFFFFF,18446744073709551615)",
       NodeBuilder(1, 3).U32(0xFFFFFFFF).U64(~0ULL).U64(~0ULL).End()},
      {"ctrl, empty", u"Ctrl()", NodeBuilder(1, 5).U32(0).End()},
      {"ctrl", u"Ctrl(0x12345678)", NodeBuilder(1, 5).U32(0x12345678).End()},
      {"bmc, hex without prefix", u"BMC(1,3F8)", NodeBuilder(1, 6).U8(1).U64(0x3F8).End()},
      {"bmc, hex with prefix", u"BMC(1,0x3F8)", NodeBuilder(1, 6).U8(1).U64(0x3F8).End()},
      {"bmc, digits are hex", u"BMC(0x102,1000)", NodeBuilder(1, 6).U8(2).U64(0x1000).End()},
  };
  parsetest::ExpectParses(Cases);
}

TEST_F(HardwareParseTest, VendorNode) {
  const ParseCase Cases[] = {
      {"guid and data", u"VenHw(" + Guid + u",0102)",
       NodeBuilder(1, 4).Guid(SampleGuid).Raw({0x01, 0x02}).End()},
      {"no data", u"VenHw(" + Guid + u")", NodeBuilder(1, 4).Guid(SampleGuid).End()},
      {"lower-case data", u"VenHw(" + Guid + u",abCD)",
       NodeBuilder(1, 4).Guid(SampleGuid).Raw({0xAB, 0xCD}).End()},
      // Not a GUID: VendorGuid stays zero, the node is still made.
      {"bad guid", u"VenHw(nonsense)", NodeBuilder(1, 4).Zeros(16).End()},
      // "G" is not a hexadecimal digit: all data stays zero.
      {"bad data", u"VenHw(" + Guid + u",01G2)", NodeBuilder(1, 4).Guid(SampleGuid).Zeros(2).End()},
      {"messaging", u"VenMsg(" + Guid + u",FF)",
       NodeBuilder(3, 10).Guid(SampleGuid).U8(0xFF).End()},
      {"media", u"VenMedia(" + Guid + u",00)", NodeBuilder(4, 3).Guid(SampleGuid).U8(0).End()},
  };
  parsetest::ExpectParses(Cases);
}

// Mend: an odd number of data digits keeps every pair and puts the last digit in the high half
// of the last byte, instead of leaving all the data zero.
TEST_F(HardwareParseTest, VendorNodeKeepsAnOddLastDigit) {
  const ParseCase Cases[] = {
      {"one digit", u"VenHw(" + Guid + u",A)", NodeBuilder(1, 4).Guid(SampleGuid).U8(0xA0).End()},
      {"three digits", u"VenHw(" + Guid + u",0102F)",
       NodeBuilder(1, 4).Guid(SampleGuid).Raw({0x01, 0x02, 0xF0}).End()},
      {"odd digit after a pair", u"VenHw(" + Guid + u",012)",
       NodeBuilder(1, 4).Guid(SampleGuid).Raw({0x01, 0x20}).End()},
      // A bad odd digit leaves all the data zero, as a bad pair does.
      {"bad odd digit", u"VenHw(" + Guid + u",01Z)",
       NodeBuilder(1, 4).Guid(SampleGuid).Zeros(2).End()},
      {"bad pair before a good odd digit", u"VenMsg(" + Guid + u",0Z1)",
       NodeBuilder(3, 10).Guid(SampleGuid).Zeros(2).End()},
  };
  parsetest::ExpectParses(Cases);
}

// Mend: vendor data that needs a node longer than 65,535 bytes gives no node.
TEST_F(HardwareParseTest, VendorDataBeyondTheLargestNodeGivesNoNode) {
  for (std::u16string Name : {u"VenHw", u"VenMsg", u"VenMedia"}) {
    SCOPED_TRACE(std::string(Name.begin(), Name.end()));
    std::optional<Bytes> Largest =
        Parse(Name + u"(" + Guid + u"," + Repeat(u'5', 2 * 65515) + u")");
    ASSERT_TRUE(Largest);
    EXPECT_EQ(Largest->size(), 65535u);
    EXPECT_EQ(Largest->back(), 0x55);
    // 131,031 digits need 65,516 data bytes, the odd last one included.
    EXPECT_FALSE(Parse(Name + u"(" + Guid + u"," + Repeat(u'5', 2 * 65515 + 1) + u")"));
    EXPECT_FALSE(Parse(Name + u"(" + Guid + u"," + Repeat(u'5', 400000) + u")"));
  }
}

class AcpiParseTest : public FirmwareTest {};

TEST_F(AcpiParseTest, EisaIdentifiers) {
  struct Case {
    const char* Name;
    const char16_t* Text;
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
    delete[] Exact;
  }
}

TEST_F(AcpiParseTest, AcpiAndFixedHidForms) {
  const ParseCase Cases[] = {
      {"acpi", u"Acpi(PNP0A03,0)", NodeBuilder(2, 1).U32(0x0A0341D0).U32(0).End()},
      {"acpi, serial", u"Acpi(PNP0501,1)", NodeBuilder(2, 1).U32(0x050141D0).U32(1).End()},
      // An empty HID reads no letter and no number.
      {"acpi, empty", u"Acpi()", NodeBuilder(2, 1).U32(0).U32(0).End()},
      {"acpi, short hid", u"Acpi(P,0x10)", NodeBuilder(2, 1).U32(0x4000).U32(0x10).End()},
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
  ASSERT_TRUE(Node);
  EXPECT_EQ(Node->size(), 65535u);
  EXPECT_EQ(Node->back(), 0);
  EXPECT_EQ((*Node)[16 + 30000 + 1], 'u') << "UIDSTR follows HIDSTR";
  EXPECT_FALSE(Parse(u"AcpiEx(PNP0A03,0,0," + Repeat(u'h', 30000) + u"," + Repeat(u'c', 30000) +
                     u"," + Repeat(u'u', 5517) + u")"));
  EXPECT_TRUE(Parse(u"AcpiExp(PNP0A03,0," + Repeat(u'u', 65516) + u")"));
  EXPECT_FALSE(Parse(u"AcpiExp(PNP0A03,0," + Repeat(u'u', 65517) + u")"));
  EXPECT_FALSE(Parse(u"AcpiExp(PNP0A03,0," + Repeat(u'u', 500000) + u")"));
}

TEST_F(AcpiParseTest, AddressList) {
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
  auto Addresses = [](size_t Count) {
    std::u16string Text = u"AcpiAdr(";
    for (size_t Index = 0; Index < Count; ++Index) {
      Text += Index == 0 ? u"7" : u",7";
    }
    return Text + u")";
  };
  std::optional<Bytes> Largest = Parse(Addresses(16382));
  ASSERT_TRUE(Largest);
  EXPECT_EQ(Largest->size(), 65532u);
  EXPECT_EQ((*Largest)[65528], 7);
  EFI_STATUS Status = EFI_SUCCESS;
  EXPECT_FALSE(Parse(Addresses(16383), &Status));
  EXPECT_EQ(Status, EFI_OUT_OF_RESOURCES);
}

TEST_F(AcpiParseTest, FailedGrowthReleasesTheNode) {
  // Allocations: the text copy, the node, then one growth per further address.
  Firmware.Injector().Fail("AllocatePool", 4, EFI_OUT_OF_RESOURCES);
  EXPECT_FALSE(Parse(u"AcpiAdr(1,2,3)"));
  EXPECT_TRUE(Firmware.Pool().LiveBlocks().empty());
  EXPECT_TRUE(Parse(u"AcpiAdr(1,2,3)"));
}

} // namespace
