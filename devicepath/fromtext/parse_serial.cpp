// The UART messaging node (UEFI 2.10, 10.3.4.16): baud rate, data bits, parity and stop bits.
#include "devicepath/fromtext/node_parser.h"
#include "devicepath/fromtext/parameter_scan.h"
#include "devicepath/fromtext/parse_support.h"
#include "devicepath/model/serial_layouts.h"

namespace {

// Builds a UART messaging node from its parameter text. ParseUartNode takes the four parameters in
// order, creates the node, then converts each text and stores it in its field. Parity and stop
// bits are looked up in keyword tables first and fall back to a plain number when nothing matches.
constexpr uint64_t DefaultBaudRate = 115200;
constexpr uint64_t DefaultDataBits = 8;

struct CharKeyword {
  char16_t First;
  uint8_t Value;
};

// Parity goes by the first character alone ("Even" is "E").
constexpr CharKeyword ParityKeywords[] = {
    {u'D', 0}, {u'N', 1}, {u'E', 2}, {u'O', 3}, {u'M', 4}, {u'S', 5},
};

struct TextKeyword {
  const char16_t* Text;
  uint8_t Value;
};

// "2" is 3: the codes are 1 one, 2 one and a half, 3 two stop bits.
constexpr TextKeyword StopBitsKeywords[] = {
    {u"D", 0},
    {u"1", 1},
    {u"1.5", 2},
    {u"2", 3},
};

// The first match wins and the rest of the text is ignored, so "None" and "N" both give 1. Case
// matters: "n" goes to TextToNumber like any other unlisted text.
uint64_t ParityFromText(const char16_t* Text) {
  for (const CharKeyword& Keyword : ParityKeywords) {
    if (Text[0] == Keyword.First) {
      return Keyword.Value;
    }
  }
  return TextToNumber(Text);
}

// Compares whole texts, which keeps "1.5" (code 2) apart from "1" (code 1).
uint64_t StopBitsFromText(const char16_t* Text) {
  for (const TextKeyword& Keyword : StopBitsKeywords) {
    if (IsKeyword(Text, Keyword.Text)) {
      return Keyword.Value;
    }
  }
  return TextToNumber(Text);
}

} // namespace

EFI_DEVICE_PATH_PROTOCOL* ParseUartNode(char16_t* Text, NodeOutput* Out) {
  char16_t* BaudText = NextParameter(&Text);
  char16_t* DataBitsText = NextParameter(&Text);
  char16_t* ParityText = NextParameter(&Text);
  char16_t* StopBitsText = NextParameter(&Text);
  EFI_DEVICE_PATH_PROTOCOL* Node =
      NewNode(Out, DevicePathType::Messaging, MessagingSubType::Uart, UartNode::Length);
  if (Node == nullptr) {
    return nullptr;
  }
  uint64_t BaudRate = DefaultBaudRate;
  if (!IsKeyword(BaudText, u"DEFAULT")) {
    TextToNumber64(BaudText, &BaudRate);
  }
  StoreField(Node, UartNode::BaudRate, BaudRate);
  StoreField(Node, UartNode::DataBits,
             IsKeyword(DataBitsText, u"DEFAULT") ? DefaultDataBits : TextToNumber(DataBitsText));
  StoreField(Node, UartNode::Parity, ParityFromText(ParityText));
  StoreField(Node, UartNode::StopBits, StopBitsFromText(StopBitsText));
  return Node;
}
