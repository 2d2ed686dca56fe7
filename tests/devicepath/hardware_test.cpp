// Hardware nodes other than the vendor node: their text from node bytes, and node bytes from
// text.
#include "parse_test_support.h"
#include "render_test_support.h"
#include "testing/firmware_test.h"

namespace {

using nodetest::NodeBuilder;
using parsetest::ParseCase;
using render_test::Case;
using render_test::Flags;

// Two table-driven tests run the same node kinds in opposite directions: one builds node bytes and
// compares the rendered text, the other parses text and compares the bytes. A row builds its node
// in memory order, starting from the type and subtype, appending the fields and closing with
// End(). The order of the builder calls therefore fixes the layout, which need not be the order of
// the text's parameters.
class RenderHardware : public FirmwareTest {};

TEST_F(RenderHardware, HardwareNodes) {
  // Pci stores the function byte before the device byte, so the bytes 3, 0x1F print as
  // Pci(0x1F,0x3).
  const Case Cases[] = {
      {"Pci: device first, no leading zeros", NodeBuilder(1, 1).U8(3).U8(0x1F).End(), Flags::Any,
       "Pci(0x1F,0x3)"},
      {"PcCard", NodeBuilder(1, 2).U8(0xA).End(), Flags::Any, "PcCard(0xA)"},
      {"MemoryMapped: 32-bit type, 64-bit addresses",
       NodeBuilder(1, 3).U32(0xB).U64(0x100000000ULL).U64(~0ULL).End(), Flags::Any,
       "MemoryMapped(0xB,0x100000000,0xFFFFFFFFFFFFFFFF)"},
      {"Ctrl", NodeBuilder(1, 5).U32(0xFFFFFFFFu).End(), Flags::Any, "Ctrl(0xFFFFFFFF)"},
      {"BMC: BaseAddress at its unaligned offset 5",
       NodeBuilder(1, 6).U8(2).U64(0x0102030405060708ULL).End(), Flags::Any,
       "BMC(0x2,0x102030405060708)"},
  };
  render_test::RunCases(Cases);
}

class HardwareParseTest : public FirmwareTest {};

TEST_F(HardwareParseTest, FieldsFromParameters) {
  // A number too wide for its field loses its upper bits: 0x100 leaves 0 in a byte, and
  // 0x1FFFFFFFF leaves 0xFFFFFFFF in 32 bits. Without a prefix, Pci reads decimal, so 31 is 0x1F,
  // while the BMC address 1000 is 0x1000.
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

} // namespace
