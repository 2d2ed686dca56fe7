// The wireless messaging nodes, Bluetooth, Wi-Fi and Bluetooth LE: their text from node bytes,
// and node bytes from text.
#include <string>

#include "devicepath/fromtext/node_parser.h"
#include "parse_test_support.h"
#include "render_test_support.h"
#include "testing/firmware_test.h"

namespace {

using nodetest::NodeBuilder;
using parsetest::ParseCase;
using parsetest::Repeat;
using render_test::Case;
using render_test::Flags;

class RenderWireless : public FirmwareTest {};

// Rows run under Flags::Any, as the expected text of these nodes is the same whatever the
// rendering flags.
TEST_F(RenderWireless, WirelessNodes) {
  // The Wi-Fi name field is 32 bytes in both rows: 7 letters and 25 zeros, or 26 letters and 6
  // digits that leave no room for a 0, so the renderer must also stop by count.
  const Case Cases[] = {
      {"Bluetooth: node order",
       NodeBuilder(3, 0x1B).Raw({0x01, 0x23, 0x45, 0x67, 0x89, 0xAB}).End(), Flags::Any,
       "Bluetooth(0123456789AB)"},
      {"BluetoothLE", NodeBuilder(3, 0x1E).Raw({0x01, 0x23, 0x45, 0x67, 0x89, 0xAB}).U8(1).End(),
       Flags::Any, "BluetoothLE(0123456789AB,0x01)"},
      {"Wi-Fi: up to the first 0", NodeBuilder(3, 0x1C).Ascii("HomeNet").Zeros(25).End(),
       Flags::Any, "Wi-Fi(HomeNet)"},
      {"Wi-Fi: 32 characters without a 0",
       NodeBuilder(3, 0x1C).Ascii("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345").End(), Flags::Any,
       "Wi-Fi(ABCDEFGHIJKLMNOPQRSTUVWXYZ012345)"},
  };
  render_test::RunCases(Cases);
}

class WirelessParseTest : public FirmwareTest {};

TEST_F(WirelessParseTest, BluetoothAndWifi) {
  // Subtypes are decimal here: 27, 28 and 30 are the 0x1B, 0x1C and 0x1E of the rendering rows.
  // Ten digits cover only 5 of the 6 address bytes, so the whole address stays zero, yet the node
  // is made.
  const ParseCase Cases[] = {
      {"bluetooth", u"Bluetooth(0A1B2C3D4E5F)",
       NodeBuilder(3, 27).Raw({0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F}).End()},
      {"bluetooth short", u"Bluetooth(0A1B2C3D4E)", NodeBuilder(3, 27).Zeros(6).End()},
      {"bluetooth le", u"BluetoothLE(0A1B2C3D4E5F,0x1)",
       NodeBuilder(3, 30).Raw({0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F}).U8(1).End()},
      {"wifi", u"Wi-Fi(HomeNet)", NodeBuilder(3, 28).Ascii("HomeNet").Zeros(25).End()},
      {"wifi empty", u"Wi-Fi()", NodeBuilder(3, 28).Zeros(32).End()},
      // More than 32 characters: the first 32 are stored, without a terminating 0.
      {"wifi long", u"Wi-Fi(" + Repeat(u'n', 32) + u"XXXXXXXX)",
       NodeBuilder(3, 28).Ascii(std::string(32, 'n')).End()},
      {"wifi stops at a comma", u"Wi-Fi(a,b)", NodeBuilder(3, 28).Ascii("a").Zeros(31).End()},
  };
  parsetest::ExpectParses(Cases);
}

// Calls the parser directly, since its effect on the caller's text can't be seen in the node's
// bytes.
TEST_F(WirelessParseTest, WifiCutsItsParameterText) {
  // Must be writable: 40 characters are 8 more than the field holds, and the parser ends the text
  // in place.
  std::u16string Text = Repeat(u'n', 40);
  NodeOutput Own = {nullptr, false};
  EFI_DEVICE_PATH_PROTOCOL* Node = ParseWiFiNode(Text.data(), &Own);
  ASSERT_NE(Node, nullptr);
  // This was the 33rd 'n'; indexes 0 to 31 are the characters stored.
  EXPECT_EQ(Text[32], 0);
  // The node is a pool block that the caller owns and must free.
  SavedBootServices->FreePool(Node);
}

} // namespace
