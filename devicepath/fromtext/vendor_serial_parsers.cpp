// Messaging vendor nodes and their fixed-GUID forms (UEFI 2.10, 10.3.4.1 and 10.3.4.17), and
// the UART node (10.3.4.16).
#include "devicepath/fromtext/hardware_acpi_parsers.h"
#include "devicepath/fromtext/parameter_scan.h"
#include "devicepath/fromtext/parse_support.h"
#include "devicepath/fromtext/vendor_network_parsers.h"
#include "devicepath/model/hardware_acpi_layouts.h"
#include "devicepath/model/messaging_layouts.h"
#include "devicepath/model/well_known_guids.h"

namespace {

// Shared by the terminal and debug port forms, which differ only in Guid. The node is the bare 20
// bytes, a 4-byte header and the GUID, with no vendor data after it.
EFI_DEVICE_PATH_PROTOCOL* FixedGuidVendorNode(const EFI_GUID& Guid) {
  EFI_DEVICE_PATH_PROTOCOL* Node =
      NewDeviceNode(DevicePathType::Messaging, MessagingSubType::Vendor, VendorNode::Length);
  if (Node == nullptr) {
    return nullptr;
  }
  StoreField(Node, VendorNode::VendorGuid, Guid);
  return Node;
}

// These two stand in for the word "DEFAULT" in ParseUartNode; parity and stop bits have their own
// default, code 0, in the keyword tables.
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

// Holds a text rather than one character because "1" and "1.5" begin alike and need different
// codes.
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

// "Even" and "E" both give 2, and "DEFAULT" gives 0 through its "D". The match is case-sensitive:
// "even" fits no keyword and, like an empty text, goes to TextToNumber.
uint64_t ParityFromText(const char16_t* Text) {
  for (const CharKeyword& Keyword : ParityKeywords) {
    if (Text[0] == Keyword.First) {
      return Keyword.Value;
    }
  }
  return TextToNumber(Text);
}

// The keywords are tried first, so "2" means two stop bits and is stored as 3. Only a text outside
// the table is converted as a number, which is then the code itself.
uint64_t StopBitsFromText(const char16_t* Text) {
  for (const TextKeyword& Keyword : StopBitsKeywords) {
    if (IsKeyword(Text, Keyword.Text)) {
      return Keyword.Value;
    }
  }
  return TextToNumber(Text);
}

} // namespace

// Messaging vendor nodes have the same layout as the hardware and media ones, so the common vendor
// parser does the work and only the type and subtype are chosen here.
EFI_DEVICE_PATH_PROTOCOL* ParseVenMsgNode(char16_t* Text) {
  return ParseVendorNode(DevicePathType::Messaging, MessagingSubType::Vendor, Text);
}

EFI_DEVICE_PATH_PROTOCOL* ParseVenPcAnsiNode(char16_t*) {
  return FixedGuidVendorNode(PcAnsiGuid);
}

EFI_DEVICE_PATH_PROTOCOL* ParseVenVt100Node(char16_t*) {
  return FixedGuidVendorNode(Vt100Guid);
}

EFI_DEVICE_PATH_PROTOCOL* ParseVenVt100PlusNode(char16_t*) {
  return FixedGuidVendorNode(Vt100PlusGuid);
}

EFI_DEVICE_PATH_PROTOCOL* ParseVenUtf8Node(char16_t*) {
  return FixedGuidVendorNode(VtUtf8Guid);
}

EFI_DEVICE_PATH_PROTOCOL* ParseDebugPortNode(char16_t*) {
  return FixedGuidVendorNode(DebugPortGuid);
}

// Only the two keywords set a bit; a number is not read.
EFI_DEVICE_PATH_PROTOCOL* ParseUartFlowCtrlNode(char16_t* Text) {
  char16_t* ValueText = NextParameter(&Text);
  EFI_DEVICE_PATH_PROTOCOL* Node = NewDeviceNode(
      DevicePathType::Messaging, MessagingSubType::Vendor, UartFlowControlNode::Length);
  if (Node == nullptr) {
    return nullptr;
  }
  // One keyword is compared, so at most one bit is set: "XonXoff" gives 2, "Hardware" gives 1, and
  // other text gives 0.
  uint32_t Map = IsKeyword(ValueText, u"XonXoff") ? 2 : IsKeyword(ValueText, u"Hardware") ? 1 : 0;
  // The node carries the general Vendor subtype, so this GUID is what marks the map after it as
  // flow control.
  StoreField(Node, UartFlowControlNode::VendorGuid, UartFlowControlGuid);
  StoreField(Node, UartFlowControlNode::FlowControlMap, Map);
  return Node;
}

EFI_DEVICE_PATH_PROTOCOL* ParseUartNode(char16_t* Text) {
  // NextParameter moves Text along, so these four calls must stay in the order of the text: baud
  // rate, data bits, parity, stop bits. "115200,8,N,1" is stored as 115200, 8, 1 and 1.
  char16_t* BaudText = NextParameter(&Text);
  char16_t* DataBitsText = NextParameter(&Text);
  char16_t* ParityText = NextParameter(&Text);
  char16_t* StopBitsText = NextParameter(&Text);
  EFI_DEVICE_PATH_PROTOCOL* Node =
      NewDeviceNode(DevicePathType::Messaging, MessagingSubType::Uart, UartNode::Length);
  if (Node == nullptr) {
    return nullptr;
  }
  // Set beforehand because "DEFAULT" skips the conversion below, and this value is then what gets
  // stored.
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
