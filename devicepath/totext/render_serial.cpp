// Text of the UART messaging node (UEFI 2.10, 10.3.4): baud rate, data bits, parity, stop bits.
#include "devicepath/model/serial_layouts.h"
#include "devicepath/totext/node_renderer.h"
#include "devicepath/totext/render_support.h"

void RenderUartNode(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, BOOLEAN, BOOLEAN) {
  NodeReader Reader(Node);
  uint64_t BaudRate = Reader.Read(UartNode::BaudRate);
  uint8_t DataBits = Reader.Read(UartNode::DataBits);
  uint8_t Parity = Reader.Read(UartNode::Parity);
  uint8_t StopBits = Reader.Read(UartNode::StopBits);
  if (Reader.Failed()) {
    AppendGenericNode(Buffer, Node);
    return;
  }
  if (BaudRate == 0) {
    AppendFormatted(Buffer, "Uart(DEFAULT,");
  } else {
    AppendFormatted(Buffer, "Uart(%ld,", BaudRate);
  }
  if (DataBits == 0) {
    AppendFormatted(Buffer, "DEFAULT,");
  } else {
    AppendFormatted(Buffer, "%d,", DataBits);
  }
  // Parity 0 to 5: default, none, even, odd, mark, space.
  const char ParityLetters[] = "DNEOMS";
  AppendFormatted(Buffer, "%c,", Parity < 6 ? ParityLetters[Parity] : 'x');
  // Stop bits 0 to 3: default, 1, 1.5, 2.
  const char* const StopTexts[] = {"D)", "1)", "1.5)", "2)"};
  AppendFormatted(Buffer, StopBits < 4 ? StopTexts[StopBits] : "x)");
}
