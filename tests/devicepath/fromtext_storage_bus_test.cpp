// Storage and bus messaging node parsing: exact node bytes from text.
#include <string>

#include "devicepath/model/well_known_guids.h"
#include "parse_test_support.h"
#include "testing/firmware_test.h"

namespace {

using parsetest::Bytes;
using parsetest::NodeBuilder;
using parsetest::Parse;
using parsetest::ParseCase;
using parsetest::Repeat;
using parsetest::SampleGuid;

// The text form of SampleGuid: rows put this string into the text and expect SampleGuid in the
// node, so the two must describe the same value.
const std::u16string Guid = parsetest::SampleGuidText;

class StorageParseTest : public FirmwareTest {};

// Numbers too wide for their field keep their low bits: 0x1FFFF for a 16-bit SCSI field gives
// 0xFFFF, and SD(0x101) gives 1. NVMe groups are written from the most significant byte down but
// stored in the opposite order, so "00" comes last in the node. In "1FF-2" the first group keeps
// 0xFF as the top byte and 2 follows it, giving 0xFF02000000000000.
TEST_F(StorageParseTest, FieldsFromParameters) {
  const ParseCase Cases[] = {
      {"ata keywords", u"Ata(Secondary,Master,0)", NodeBuilder(3, 1).U8(1).U8(0).U16(0).End()},
      {"ata other keywords", u"Ata(Primary,Slave,0x3)", NodeBuilder(3, 1).U8(0).U8(1).U16(3).End()},
      {"ata numbers", u"Ata(1,1,0)", NodeBuilder(3, 1).U8(1).U8(1).U16(0).End()},
      // Keywords are case-sensitive: "primary" converts as a number, to 0.
      {"ata lower case", u"Ata(primary,Slave,0)", NodeBuilder(3, 1).U8(0).U8(1).U16(0).End()},
      // A keyword must be the whole parameter.
      {"ata keyword prefix", u"Ata(Secondary2,Slave ,0)",
       NodeBuilder(3, 1).U8(0).U8(0).U16(0).End()},
      {"scsi", u"Scsi(0x1FFFF,2)", NodeBuilder(3, 2).U16(0xFFFF).U16(2).End()},
      {"fibre", u"Fibre(0x0102030405060708,0x1)",
       NodeBuilder(3, 3).U32(0).U64(0x0102030405060708).U64(1).End()},
      {"fibre ex, most significant byte first", u"FibreEx(0x0102030405060708,0x1)",
       NodeBuilder(3, 21).U32(0).Be64(0x0102030405060708).Be64(1).End()},
      {"1394, hex without prefix", u"I1394(1000)", NodeBuilder(3, 4).U32(0).U64(0x1000).End()},
      {"1394, full width", u"I1394(0123456789ABCDEF)",
       NodeBuilder(3, 4).U32(0).U64(0x0123456789ABCDEF).End()},
      {"usb", u"USB(0x2,3)", NodeBuilder(3, 5).U8(2).U8(3).End()},
      {"i2o", u"I2O(0x12345678)", NodeBuilder(3, 6).U32(0x12345678).End()},
      {"infiniband", u"Infiniband(0x1," + Guid + u",0x2,0x3,0x4)",
       NodeBuilder(3, 9).U32(1).Guid(SampleGuid).U64(2).U64(3).U64(4).End()},
      // A PortGid that is not a GUID stays zero.
      {"infiniband bad gid", u"Infiniband(0x1,xyz,0x2,0x3,0x4)",
       NodeBuilder(3, 9).U32(1).Zeros(16).U64(2).U64(3).U64(4).End()},
      {"nvme", u"NVMe(1,00-11-22-33-44-55-66-77)",
       NodeBuilder(3, 23).U32(1).Raw({0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11, 0x00}).End()},
      // Missing groups are 0; the one group is the most significant.
      {"nvme one group", u"NVMe(1,AB)", NodeBuilder(3, 23).U32(1).U64(0xAB00000000000000).End()},
      {"nvme group low bits", u"NVMe(0x2,1FF-2)",
       NodeBuilder(3, 23).U32(2).U64(0xFF02000000000000).End()},
      {"nvme extra groups ignored", u"NVMe(1,1-2-3-4-5-6-7-8-9)",
       NodeBuilder(3, 23).U32(1).U64(0x0102030405060708).End()},
      {"ufs", u"UFS(0x1,0x2)", NodeBuilder(3, 25).U8(1).U8(2).End()},
      {"sd", u"SD(0x101)", NodeBuilder(3, 26).U8(1).End()},
      {"emmc", u"eMMC(2)", NodeBuilder(3, 29).U8(2).End()},
      {"unit", u"Unit(0x5)", NodeBuilder(3, 17).U8(5).End()},
      {"sata", u"Sata(0x1,0x2,0x3)", NodeBuilder(3, 18).U16(1).U16(2).U16(3).End()},
      // An empty port multiplier port is 0xFFFF, a written 0 is 0.
      {"sata no multiplier", u"Sata(0,,0)", NodeBuilder(3, 18).U16(0).U16(0xFFFF).U16(0).End()},
      {"sata multiplier 0", u"Sata(0,0,0)", NodeBuilder(3, 18).U16(0).U16(0).U16(0).End()},
      {"sata empty", u"Sata()", NodeBuilder(3, 18).U16(0).U16(0xFFFF).U16(0).End()},
  };
  // Compares whole nodes, so a wrong header, a shifted field or a missing byte fails a row as
  // surely as a wrong value does.
  parsetest::ExpectParses(Cases);
}

// The arguments do not follow the node's layout: Reserved is passed last but stored first after
// the GUID. The builder is returned unfinished, so a caller must add End().
NodeBuilder Sas(uint64_t Address, uint64_t Lun, uint16_t Topology, uint16_t Rtp,
                uint32_t Reserved) {
  NodeBuilder Node(3, 10);
  Node.Guid(SasDeviceGuid).U32(Reserved).U64(Address).U64(Lun).U16(Topology).U16(Rtp);
  return Node;
}

// Unlike the Sas node, this one has its own subtype instead of a vendor GUID, has no reserved
// field, and stores address and LUN with the most significant byte first.
NodeBuilder SasEx(uint64_t Address, uint64_t Lun, uint16_t Topology, uint16_t Rtp) {
  NodeBuilder Node(3, 22);
  Node.Be64(Address).Be64(Lun).U16(Topology).U16(Rtp);
  return Node;
}

// The text gives address, LUN, relative target port, topology, location, connect, drive bay and,
// for SAS, the reserved value. The topology word is built from bits: SATA adds 0x10, External 0x20
// and Expanded 0x40. The low digit is 1 without a bay and 2 with one, whose number less 1 fills
// the high byte. SATA, External, Expanded, bay 3 is thus 0x0200 + 0x40 + 0x20 + 0x10 + 2 = 0x0272.
// Given as numbers, location 1 adds 0x20 and connect 2 adds 0x80, which with SATA and no bay makes
// 0x00B1.
TEST_F(StorageParseTest, SasTopology) {
  const ParseCase Cases[] = {
      {"sata external expanded bay 3", u"SAS(0x10,0,0,SATA,External,Expanded,3,0)",
       Sas(0x10, 0, 0x0272, 0, 0).End()},
      {"sas external expanded bay 3", u"SAS(0x10,0,0,SAS,External,Expanded,3,0)",
       Sas(0x10, 0, 0x0262, 0, 0).End()},
      // NoTopology ignores the parameters after it.
      {"no topology", u"SAS(0x10,0,0,NoTopology,External,Expanded,3,0)",
       Sas(0x10, 0, 0, 0, 0).End()},
      {"number", u"SAS(0x10,0,0,0x1234,External,Expanded,3,0)", Sas(0x10, 0, 0x1234, 0, 0).End()},
      {"internal direct bay 0", u"SAS(0x10,0,0,SAS,Internal,Direct,0)",
       Sas(0x10, 0, 0x0001, 0, 0).End()},
      {"location and connect as numbers", u"SAS(0x10,0,0,SATA,1,2,0,0)",
       Sas(0x10, 0, 0x00B1, 0, 0).End()},
      // Numbers keep only the bits of their place: 3 & 1 and 7 & 3.
      {"numbers masked", u"SAS(0x10,0,0,SAS,3,7,0,0)", Sas(0x10, 0, 0x00E1, 0, 0).End()},
      {"bay 256 keeps 255", u"SAS(0,0,0,SAS,Internal,Direct,256)", Sas(0, 0, 0xFF02, 0, 0).End()},
      {"all fields", u"SAS(0x5000C500A1B2C3D4,0x1,0x2,NoTopology,0,0,0,0x7)",
       Sas(0x5000C500A1B2C3D4, 1, 0, 2, 7).End()},
      // "sata" is no keyword and converts to 0.
      {"keyword case", u"SAS(0,0,0,sata,External,Expanded,3)", Sas(0, 0, 0, 0, 0).End()},
      {"sasex no topology", u"SasEx(0x0102030405060708,0,0,NoTopology)",
       SasEx(0x0102030405060708, 0, 0, 0).End()},
      {"sasex", u"SasEx(0x1,0x0203,0x4,SATA,Internal,Direct,0x2)",
       SasEx(1, 0x0203, 0x0112, 4).End()},
      // An eighth parameter has no place in the SasEx node.
      {"sasex reserved ignored", u"SasEx(0,0,0,0x3,0,0,0,0x9)", SasEx(0, 0, 3, 0).End()},
  };
  // A topology written as a number is stored as it is, without reading location, connect or bay,
  // which is why 0x1234 survives beside "External,Expanded,3".
  parsetest::ExpectParses(Cases);
}

// UsbClass reads the class from its third parameter; the named forms fix it and read subclass and
// protocol next. The three forms of class 0xFE fix the subclass as well, 1, 2 or 3, so their third
// parameter is the protocol. An empty parameter sets every bit of its field, while a written 0
// stays 0. In the last row 0x12345 keeps 0x2345 and 0x100 keeps 0.
TEST_F(StorageParseTest, UsbClassForms) {
  auto Usb = [](uint16_t Vid, uint16_t Pid, uint8_t Class, uint8_t SubClass, uint8_t Protocol) {
    return NodeBuilder(3, 15).U16(Vid).U16(Pid).U8(Class).U8(SubClass).U8(Protocol).End();
  };
  const ParseCase Cases[] = {
      {"all empty means any", u"UsbClass(,,,,)", Usb(0xFFFF, 0xFFFF, 0xFF, 0xFF, 0xFF)},
      {"no parameters", u"UsbClass()", Usb(0xFFFF, 0xFFFF, 0xFF, 0xFF, 0xFF)},
      {"class from text", u"UsbClass(0x1,0x2,0x3,0x4,0x5)", Usb(1, 2, 3, 4, 5)},
      {"zeros are not empty", u"UsbClass(0,0,0,0,0)", Usb(0, 0, 0, 0, 0)},
      {"hid", u"UsbHID(0x1234,0x5678,1,2)", Usb(0x1234, 0x5678, 3, 1, 2)},
      {"audio", u"UsbAudio(1,2,3,4)", Usb(1, 2, 0x01, 3, 4)},
      {"cdc control", u"UsbCDCControl(1,2,3,4)", Usb(1, 2, 0x02, 3, 4)},
      {"image", u"UsbImage(1,2,3,4)", Usb(1, 2, 0x06, 3, 4)},
      {"printer", u"UsbPrinter(1,2,3,4)", Usb(1, 2, 0x07, 3, 4)},
      {"mass storage", u"UsbMassStorage(1,2,,)", Usb(1, 2, 0x08, 0xFF, 0xFF)},
      {"hub", u"UsbHub(1,2,3,4)", Usb(1, 2, 0x09, 3, 4)},
      {"cdc data", u"UsbCDCData(1,2,3,4)", Usb(1, 2, 0x0A, 3, 4)},
      {"smart card", u"UsbSmartCard(1,2,3,4)", Usb(1, 2, 0x0B, 3, 4)},
      {"video", u"UsbVideo(1,2,3,4)", Usb(1, 2, 0x0E, 3, 4)},
      {"diagnostic", u"UsbDiagnostic(1,2,3,4)", Usb(1, 2, 0xDC, 3, 4)},
      {"wireless", u"UsbWireless(1,2,3,4)", Usb(1, 2, 0xE0, 3, 4)},
      {"firmware update", u"UsbDeviceFirmwareUpdate(1,2,3)", Usb(1, 2, 0xFE, 1, 3)},
      {"irda bridge", u"UsbIrdaBridge(0x1,0x2,0x3)", Usb(1, 2, 0xFE, 2, 3)},
      {"test and measurement", u"UsbTestAndMeasurement(1,2,)", Usb(1, 2, 0xFE, 3, 0xFF)},
      {"low bits", u"UsbClass(0x12345,0x10000,0x1FF,0x100,0x101)", Usb(0x2345, 0, 0xFF, 0, 1)},
  };
  parsetest::ExpectParses(Cases);
}

TEST_F(StorageParseTest, UsbWwid) {
  // The text gives vendor, product and then interface, but the node stores the interface first.
  // UsbWwid(1,2,3,ABC) is therefore expected as Wwid(3, 1, 2, ...).
  auto Wwid = [](uint16_t Interface, uint16_t Vid, uint16_t Pid, std::u16string_view Serial) {
    return NodeBuilder(3, 16).U16(Interface).U16(Vid).U16(Pid).Ucs2(Serial).End();
  };
  // Quotes are dropped only as a pair around the serial. A lone quote is one character that cannot
  // be both ends, so it stays, as does an opening quote without its partner.
  const ParseCase Cases[] = {
      {"quoted serial", u"UsbWwid(0x1234,0x5678,0,\"ABC\")", Wwid(0, 0x1234, 0x5678, u"ABC")},
      {"unquoted serial", u"UsbWwid(1,2,3,ABC)", Wwid(3, 1, 2, u"ABC")},
      {"lone quote kept", u"UsbWwid(1,2,3,\")", Wwid(3, 1, 2, u"\"")},
      {"empty quotes", u"UsbWwid(1,2,3,\"\")", Wwid(3, 1, 2, u"")},
      {"opening quote only", u"UsbWwid(1,2,3,\"AB)", Wwid(3, 1, 2, u"\"AB")},
      {"wide characters kept", u"UsbWwid(1,2,3,\u0141\u20AC)", Wwid(3, 1, 2, u"\u0141\u20AC")},
      {"no serial", u"UsbWwid(1,2,3)", Wwid(3, 1, 2, u"")},
  };
  parsetest::ExpectParses(Cases);
}

// Mend: a serial number that needs a node longer than 65,535 bytes gives no node.
TEST_F(StorageParseTest, UsbWwidBeyondTheLargestNodeGivesNoNode) {
  // The header and the three 16-bit fields take 10 bytes and each character takes 2, with no
  // terminator: 10 + 2 * 32,762 = 65,534. Node sizes here are even, so 65,535 itself cannot be
  // reached. The quotes in the text do not count, as they are removed first.
  std::optional<Bytes> Largest = Parse(u"UsbWwid(1,2,3,\"" + Repeat(u'S', 32762) + u"\")");
  ASSERT_TRUE(Largest);
  EXPECT_EQ(Largest->size(), 65534u);
  // One character more needs 65,536 bytes, which a 16-bit node length would hold as 0.
  EXPECT_FALSE(Parse(u"UsbWwid(1,2,3," + Repeat(u'S', 32763) + u")"));
  // This serial needs 600,010 bytes, whose low 16 bits are 10,186. A size check made after
  // narrowing would accept that, so the full size has to be compared.
  EXPECT_FALSE(Parse(u"UsbWwid(1,2,3,\"" + Repeat(u'S', 300000) + u"\")"));
}

} // namespace
