// Storage and bus messaging nodes other than the USB ones: their text from node bytes, and node
// bytes from text.
#include "parse_test_support.h"
#include "render_test_support.h"
#include "testing/firmware_test.h"

namespace {

using nodetest::NodeBuilder;
using parsetest::ParseCase;
using render_test::Case;
using render_test::Flags;

// Adds nothing to FirmwareTest; the separate name makes the rendering rows a suite of their own,
// which a test filter can select without the parsing ones.
class RenderStorage : public FirmwareTest {};

// Each node is its 4-byte header plus the fields in stored order, and the fields must add up to
// the full size of the kind: Ata is 4 + 1 + 1 + 2 = 8 bytes. A row that left a field out would get
// the generic form instead of the named one.
TEST_F(RenderStorage, StorageNodes) {
  // Stored order and text order can differ. SasEx holds 0x0011 before 2, yet its text writes 0x2
  // first and then spells 0x0011 out as SATA,Internal,Direct,0. Fibre prints its 64-bit fields as
  // numbers without leading zeros, so 1 is 0x1, while FibreEx prints eight bytes in memory order,
  // always as sixteen digits.
  const Case Cases[] = {
      {"Ata, display: only the Lun", NodeBuilder(3, 1).U8(2).U8(0).U16(5).End(), Flags::Display,
       "Ata(0x5)"},
      {"Ata: only 1 selects Secondary and Slave", NodeBuilder(3, 1).U8(2).U8(0).U16(5).End(),
       Flags::Full, "Ata(Primary,Master,0x5)"},
      {"Ata secondary slave", NodeBuilder(3, 1).U8(1).U8(1).U16(0).End(), Flags::Full,
       "Ata(Secondary,Slave,0x0)"},
      {"Scsi", NodeBuilder(3, 2).U16(0x10).U16(0xFFFF).End(), Flags::Any, "Scsi(0x10,0xFFFF)"},
      {"Fibre: 64-bit numbers", NodeBuilder(3, 3).U32(0).U64(0x2000001122334455ULL).U64(1).End(),
       Flags::Any, "Fibre(0x2000001122334455,0x1)"},
      {"FibreEx: bytes as stored",
       NodeBuilder(3, 0x15)
           .U32(0)
           .Raw({1, 2, 3, 4, 5, 6, 7, 8})
           .Raw({0, 0, 0, 0, 0, 0, 0, 0x0A})
           .End(),
       Flags::Any, "FibreEx(0x0102030405060708,0x000000000000000A)"},
      {"SasEx",
       NodeBuilder(3, 0x16)
           .Raw({0x50, 0x00, 0xC5, 0x00, 0x12, 0x34, 0x56, 0x78})
           .Raw({0, 0, 0, 0, 0, 0, 0, 1})
           .U16(0x0011)
           .U16(2)
           .End(),
       Flags::Any, "SasEx(0x5000C50012345678,0x0000000000000001,0x2,SATA,Internal,Direct,0)"},
      {"NVMe: EUI-64 from its last byte",
       NodeBuilder(3, 0x17).U32(1).Raw({1, 2, 3, 4, 5, 6, 7, 8}).End(), Flags::Any,
       "NVMe(0x1,08-07-06-05-04-03-02-01)"},
      {"UFS", NodeBuilder(3, 0x19).U8(1).U8(2).End(), Flags::Any, "UFS(0x1,0x2)"},
      {"SD", NodeBuilder(3, 0x1A).U8(3).End(), Flags::Any, "SD(0x3)"},
      {"eMMC", NodeBuilder(3, 0x1D).U8(0xFF).End(), Flags::Any, "eMMC(0xFF)"},
      {"I1394: sixteen digits, no 0x", NodeBuilder(3, 4).U32(0).U64(0x1234).End(), Flags::Any,
       "I1394(0000000000001234)"},
      {"Unit", NodeBuilder(3, 0x11).U8(7).End(), Flags::Any, "Unit(0x7)"},
      {"Sata", NodeBuilder(3, 0x12).U16(1).U16(0xFFFF).U16(0).End(), Flags::Any,
       "Sata(0x1,0xFFFF,0x0)"},
      {"I2O", NodeBuilder(3, 6).U32(0x12345).End(), Flags::Any, "I2O(0x12345)"},
  };
  // Only the Ata rows are bound to one kind of mode; for the others the same text must come out
  // whatever DisplayOnly and AllowShortcuts are.
  render_test::RunCases(Cases);
}

class StorageParseTest : public FirmwareTest {};

// Subtypes are decimal here but hexadecimal in the rendering rows: 21 is 0x15, 23 is 0x17 and 29
// is 0x1D.
TEST_F(StorageParseTest, FieldsFromParameters) {
  // A number too big for its field keeps only its low bits: Scsi 0x1FFFF gives 0xFFFF, SD 0x101
  // gives 1. NVMe groups are cut to a byte each and fill the identifier from its top, so 1FF-2
  // gives FF, 02 and six zero bytes; as U64 stores the low byte first, FF ends up last in the
  // node.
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
      {"i2o", u"I2O(0x12345678)", NodeBuilder(3, 6).U32(0x12345678).End()},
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
  // These rows check one direction only, since several texts would not come back as written:
  // Scsi(0x1FFFF,2) parses to a node whose text is Scsi(0xFFFF,0x2).
  parsetest::ExpectParses(Cases);
}

} // namespace
