// USB messaging nodes, by port, by class and by serial number: their text from node bytes, and
// node bytes from text.
#include <string>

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

// Groups the tests that go from node bytes to text; the tests from text to bytes have their own
// fixture further down.
class RenderUsb : public FirmwareTest {};

// InterfaceNumber 2, VendorId 0x8086, ProductId 0x1234: the fixed fields before the serial number.
NodeBuilder UsbWwid() {
  // The builder is returned unfinished, so that a row can append its serial number before calling
  // End. Without one the node is 4 + 6 = 10 bytes long.
  NodeBuilder Node(3, 0x10);
  Node.U16(2).U16(0x8086).U16(0x1234);
  return Node;
}

// VendorId, ProductId, DeviceClass, DeviceSubClass, DeviceProtocol.
Bytes UsbClass(uint16_t Vid, uint16_t Pid, uint8_t Class, uint8_t SubClass, uint8_t Protocol) {
  // The arguments follow the order of the fields in the node. Two 16-bit ids and three bytes after
  // the header give Length 11.
  return NodeBuilder(3, 0x0F).U16(Vid).U16(Pid).U8(Class).U8(SubClass).U8(Protocol).End();
}

TEST_F(RenderUsb, UsbNodes) {
  // Rows carry finished node bytes, so the Length follows from the pieces that were appended. Ucs2
  // adds no closing 0; a row that needs one appends it with U16(0).
  const Case Cases[] = {
      {"USB", NodeBuilder(3, 5).U8(1).U8(0).End(), Flags::Any, "USB(0x1,0x0)"},
      {"UsbWwid of Length 10: empty serial number", UsbWwid().End(), Flags::Any,
       "UsbWwid(0x8086,0x1234,0x2,\"\")"},
      {"UsbWwid whose last character is 0: up to the first 0",
       UsbWwid().Ucs2(u"A").U16(0).Ucs2(u"B").U16(0).End(), Flags::Any,
       "UsbWwid(0x8086,0x1234,0x2,\"A\")"},
      {"UsbWwid filling the node without a 0: printed whole", UsbWwid().Ucs2(u"SN12").End(),
       Flags::Any, "UsbWwid(0x8086,0x1234,0x2,\"SN12\")"},
      // Bad row: an odd byte after the last whole character is not part of the serial number.
      {"UsbWwid with an odd Length", UsbWwid().Raw({'X', 0, 'Y'}).End(), Flags::Any,
       "UsbWwid(0x8086,0x1234,0x2,\"X\")"},
      {"UsbClass keyword", UsbClass(1, 2, 9, 3, 4), Flags::Any, "UsbHub(0x1,0x2,0x3,0x4)"},
      {"class 0xFE subclass 4: five-value form", UsbClass(0, 0, 0xFE, 4, 0), Flags::Any,
       "UsbClass(0x0,0x0,0xFE,0x4,0x0)"},
      {"class 5: five-value form", UsbClass(0xFFFF, 0, 5, 0, 1), Flags::Any,
       "UsbClass(0xFFFF,0x0,0x5,0x0,0x1)"},
  };
  render_test::RunCases(Cases);
}

TEST_F(RenderUsb, EveryUsbClassKeyword) {
  // Text has four values when the keyword stands for the class alone, three when it stands for
  // class 0xFE with its subclass, and five when there is no keyword.
  struct ClassCase {
    uint8_t Class;
    uint8_t SubClass;
    const char* Text;
  } Cases[] = {
      {0x01, 7, "UsbAudio(0xA,0xB,0x7,0xC)"},
      {0x02, 7, "UsbCDCControl(0xA,0xB,0x7,0xC)"},
      {0x03, 7, "UsbHID(0xA,0xB,0x7,0xC)"},
      {0x06, 7, "UsbImage(0xA,0xB,0x7,0xC)"},
      {0x07, 7, "UsbPrinter(0xA,0xB,0x7,0xC)"},
      {0x08, 7, "UsbMassStorage(0xA,0xB,0x7,0xC)"},
      {0x09, 7, "UsbHub(0xA,0xB,0x7,0xC)"},
      {0x0A, 7, "UsbCDCData(0xA,0xB,0x7,0xC)"},
      {0x0B, 7, "UsbSmartCard(0xA,0xB,0x7,0xC)"},
      {0x0E, 7, "UsbVideo(0xA,0xB,0x7,0xC)"},
      {0xDC, 7, "UsbDiagnostic(0xA,0xB,0x7,0xC)"},
      {0xE0, 7, "UsbWireless(0xA,0xB,0x7,0xC)"},
      {0xFE, 1, "UsbDeviceFirmwareUpdate(0xA,0xB,0xC)"},
      {0xFE, 2, "UsbIrdaBridge(0xA,0xB,0xC)"},
      {0xFE, 3, "UsbTestAndMeasurement(0xA,0xB,0xC)"},
      {0xFE, 0, "UsbClass(0xA,0xB,0xFE,0x0,0xC)"},
      {0x00, 7, "UsbClass(0xA,0xB,0x0,0x7,0xC)"},
  };
  for (const ClassCase& Row : Cases) {
    SCOPED_TRACE(Row.Text);
    // Ids and protocol are fixed at values that differ from the subclasses in the table, so a
    // misplaced field shows in the text.
    render_test::OwnedNode Node(UsbClass(0xA, 0xB, Row.Class, Row.SubClass, 0xC));
    EXPECT_EQ(render_test::Render(Node.get()), Row.Text);
  }
}

class UsbParseTest : public FirmwareTest {};

// Numbers may be written in hexadecimal with 0x or in plain decimal; the row uses one of each.
TEST_F(UsbParseTest, ByPort) {
  const ParseCase Cases[] = {
      {"usb", u"USB(0x2,3)", NodeBuilder(3, 5).U8(2).U8(3).End()},
  };
  parsetest::ExpectParses(Cases);
}

TEST_F(UsbParseTest, UsbClassForms) {
  // Builds the expected node from values in node order. The keyword rows pass the class, and for
  // 0xFE also the subclass, that the parser must supply itself.
  auto Usb = [](uint16_t Vid, uint16_t Pid, uint8_t Class, uint8_t SubClass, uint8_t Protocol) {
    return NodeBuilder(3, 15).U16(Vid).U16(Pid).U8(Class).U8(SubClass).U8(Protocol).End();
  };
  // An empty or absent parameter sets all bits of its field, 0xFFFF for an id and 0xFF for a byte,
  // while a written 0 stays 0. Numbers too large for their field keep the low bits: 0x12345
  // becomes 0x2345, and 0x100 becomes 0.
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

TEST_F(UsbParseTest, UsbWwid) {
  // The node stores the interface first, but the text names it third, after vendor and product.
  // UsbWwid(1,2,3,ABC) is therefore Wwid(3, 1, 2, ABC). The serial number is stored without a
  // closing 0.
  auto Wwid = [](uint16_t Interface, uint16_t Vid, uint16_t Pid, std::u16string_view Serial) {
    return NodeBuilder(3, 16).U16(Interface).U16(Vid).U16(Pid).Ucs2(Serial).End();
  };
  // Quotes are removed only as a pair around the serial number. A lone quote, or an opening one
  // that is never closed, stays as part of the text.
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
TEST_F(UsbParseTest, UsbWwidBeyondTheLargestNodeGivesNoNode) {
  // The fixed part takes 10 bytes and each character 2, so 32,762 characters give 10 + 65,524 =
  // 65,534 bytes. The enclosing quotes take no space in the node.
  std::optional<Bytes> Largest = Parse(u"UsbWwid(1,2,3,\"" + Repeat(u'S', 32762) + u"\")");
  // Stops the test here if there is no node, since the next line reads through the optional.
  ASSERT_TRUE(Largest);
  EXPECT_EQ(Largest->size(), 65534u);
  // One more character needs 65,536 bytes, which would wrap to 0 in a 16-bit Length.
  EXPECT_FALSE(Parse(u"UsbWwid(1,2,3," + Repeat(u'S', 32763) + u")"));
  // Far past the limit, 600,010 bytes would wrap to 10,186, a Length that looks valid. The size
  // must be checked before it is narrowed.
  EXPECT_FALSE(Parse(u"UsbWwid(1,2,3,\"" + Repeat(u'S', 300000) + u"\")"));
}

} // namespace
