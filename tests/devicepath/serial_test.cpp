// The UART messaging node: its text from node bytes, and node bytes from text.
#include "parse_test_support.h"
#include "render_test_support.h"
#include "testing/firmware_test.h"

namespace {

using nodetest::Bytes;
using nodetest::NodeBuilder;
using parsetest::ParseCase;
using render_test::Case;
using render_test::Flags;

// Reserved, BaudRate, DataBits, Parity, StopBits.
Bytes Uart(uint64_t Baud, uint8_t DataBits, uint8_t Parity, uint8_t StopBits) {
  return NodeBuilder(3, 14).U32(0).U64(Baud).U8(DataBits).U8(Parity).U8(StopBits).End();
}

class RenderSerial : public FirmwareTest {};

TEST_F(RenderSerial, UartNodes) {
  const Case Cases[] = {
      {"Uart, all zero", Uart(0, 0, 0, 0), Flags::Any, "Uart(DEFAULT,DEFAULT,D,D)"},
      {"Uart 115200 8N1", Uart(115200, 8, 1, 1), Flags::Any, "Uart(115200,8,N,1)"},
      {"Uart even, 1.5 stop bits", Uart(9600, 7, 2, 2), Flags::Any, "Uart(9600,7,E,1.5)"},
      {"Uart odd, 2 stop bits", Uart(0, 0, 3, 3), Flags::Any, "Uart(DEFAULT,DEFAULT,O,2)"},
      {"Uart mark", Uart(0, 0, 4, 0), Flags::Any, "Uart(DEFAULT,DEFAULT,M,D)"},
      {"Uart space", Uart(0, 0, 5, 0), Flags::Any, "Uart(DEFAULT,DEFAULT,S,D)"},
      {"Uart unknown parity and stop bits", Uart(~0ULL, 0, 6, 4), Flags::Any,
       "Uart(-1,DEFAULT,x,x)"},
  };
  render_test::RunCases(Cases);
}

class SerialParseTest : public FirmwareTest {};

TEST_F(SerialParseTest, Uart) {
  const ParseCase Cases[] = {
      // Parity takes "D" from the first character; StopBits "DEFAULT" is no keyword and is 0.
      {"defaults", u"Uart(DEFAULT,DEFAULT,DEFAULT,DEFAULT)", Uart(115200, 8, 0, 0)},
      {"odd, two stop bits", u"Uart(9600,7,Odd,2)", Uart(9600, 7, 3, 3)},
      {"one and a half", u"Uart(115200,8,N,1.5)", Uart(115200, 8, 1, 2)},
      {"one stop bit", u"Uart(0x2580,8,E,1)", Uart(9600, 8, 2, 1)},
      {"mark and default stop", u"Uart(1,5,Mark,D)", Uart(1, 5, 4, 0)},
      {"space", u"Uart(1,6,S,3)", Uart(1, 6, 5, 3)},
      // Parity by number when the first letter is none of D, N, E, O, M, S.
      {"parity number", u"Uart(1,8,0x7,0x9)", Uart(1, 8, 7, 9)},
      {"parity lower case", u"Uart(1,8,n,1)", Uart(1, 8, 0, 1)},
      {"empty", u"Uart()", Uart(0, 0, 0, 0)},
      {"64-bit baud", u"Uart(0x1FFFFFFFFFF,0x108,N,1)", Uart(0x1FFFFFFFFFF, 8, 1, 1)},
  };
  parsetest::ExpectParses(Cases);
}

} // namespace
