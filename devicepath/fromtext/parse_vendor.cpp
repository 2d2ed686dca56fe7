// Vendor nodes of the hardware, messaging and media types (UEFI 2.10, 10.3.2.4, 10.3.4.10 and
// 10.3.5.4), and the messaging vendor nodes with a fixed GUID: the terminal types, the debug
// port, UART flow control (10.3.4.17) and SAS (10.3.4.18).
#include "base/byte_text.h"
#include "devicepath/fromtext/node_parser.h"
#include "devicepath/fromtext/parameter_scan.h"
#include "devicepath/fromtext/parse_support.h"
#include "devicepath/model/vendor_layouts.h"
#include "devicepath/model/well_known_guids.h"

namespace {

// The data of a vendor node: pairs of digits, then an odd last digit as the high half of the last
// byte. Nothing is stored unless every digit converts.
void StoreVendorData(uint8_t* Data, uint64_t DataLength, const char16_t* DataText,
                     uint64_t DigitCount) {
  uint64_t PairDigits = DigitCount & ~uint64_t(1);
  uint8_t LastByte = 0;
  if (PairDigits != DigitCount) {
    const char16_t Padded[] = {DataText[PairDigits], u'0', 0};
    if (HexTextToBytes(Padded, 2, &LastByte, 1) != EFI_SUCCESS) {
      return;
    }
  }
  if (HexTextToBytes(DataText, PairDigits, Data, DataLength) != EFI_SUCCESS) {
    return;
  }
  if (PairDigits != DigitCount) {
    Data[DataLength - 1] = LastByte;
  }
}

// A vendor node (hardware, messaging or media): parameters Guid and Data, two hexadecimal digits
// a byte. An odd last digit fills the high half of the last byte, as if a "0" followed it. A GUID
// text that does not convert leaves VendorGuid zero; a data text with a character that is not a
// hexadecimal digit leaves all data bytes zero. nullptr when the pool is exhausted or the data
// needs more than 65,515 bytes.
EFI_DEVICE_PATH_PROTOCOL* ParseVendorNode(char16_t* Text, NodeOutput* Out, uint8_t Type,
                                          uint8_t SubType) {
  char16_t* GuidText = NextParameter(&Text);
  char16_t* DataText = NextParameter(&Text);
  uint64_t DigitCount = ParameterLength(DataText);
  uint64_t DataLength = (DigitCount + 1) / 2;
  EFI_DEVICE_PATH_PROTOCOL* Node = NewNode(Out, Type, SubType, VendorNode::Length + DataLength);
  if (Node == nullptr) {
    return nullptr;
  }
  EFI_GUID Guid = {};
  GuidTextToGuid(GuidText, &Guid);
  StoreField(Node, VendorNode::VendorGuid, Guid);
  uint16_t Count;
  uint8_t* Data = TailBytes(Node, VendorNode::VendorData, &Count);
  StoreVendorData(Data, Count, DataText, DigitCount);
  return Node;
}

// One copy for the five fixed-GUID forms, each of which is then a jump to it.
[[gnu::noinline]] EFI_DEVICE_PATH_PROTOCOL* FixedGuidVendorNode(NodeOutput* Out,
                                                                const EFI_GUID& Guid) {
  EFI_DEVICE_PATH_PROTOCOL* Node =
      NewNode(Out, DevicePathType::Messaging, MessagingSubType::Vendor, VendorNode::Length);
  if (Node == nullptr) {
    return nullptr;
  }
  StoreField(Node, VendorNode::VendorGuid, Guid);
  return Node;
}

} // namespace

EFI_DEVICE_PATH_PROTOCOL* ParseVenHwNode(char16_t* Text, NodeOutput* Out) {
  return ParseVendorNode(Text, Out, DevicePathType::Hardware, HardwareSubType::Vendor);
}

EFI_DEVICE_PATH_PROTOCOL* ParseVenMsgNode(char16_t* Text, NodeOutput* Out) {
  return ParseVendorNode(Text, Out, DevicePathType::Messaging, MessagingSubType::Vendor);
}

EFI_DEVICE_PATH_PROTOCOL* ParseVenMediaNode(char16_t* Text, NodeOutput* Out) {
  return ParseVendorNode(Text, Out, DevicePathType::Media, MediaSubType::Vendor);
}

EFI_DEVICE_PATH_PROTOCOL* ParseVenPcAnsiNode(char16_t*, NodeOutput* Out) {
  return FixedGuidVendorNode(Out, PcAnsiGuid);
}

EFI_DEVICE_PATH_PROTOCOL* ParseVenVt100Node(char16_t*, NodeOutput* Out) {
  return FixedGuidVendorNode(Out, Vt100Guid);
}

EFI_DEVICE_PATH_PROTOCOL* ParseVenVt100PlusNode(char16_t*, NodeOutput* Out) {
  return FixedGuidVendorNode(Out, Vt100PlusGuid);
}

EFI_DEVICE_PATH_PROTOCOL* ParseVenUtf8Node(char16_t*, NodeOutput* Out) {
  return FixedGuidVendorNode(Out, VtUtf8Guid);
}

EFI_DEVICE_PATH_PROTOCOL* ParseDebugPortNode(char16_t*, NodeOutput* Out) {
  return FixedGuidVendorNode(Out, DebugPortGuid);
}

// Only the two keywords set a bit; a number is not read.
EFI_DEVICE_PATH_PROTOCOL* ParseUartFlowCtrlNode(char16_t* Text, NodeOutput* Out) {
  char16_t* ValueText = NextParameter(&Text);
  EFI_DEVICE_PATH_PROTOCOL* Node = NewNode(Out, DevicePathType::Messaging, MessagingSubType::Vendor,
                                           UartFlowControlNode::Length);
  if (Node == nullptr) {
    return nullptr;
  }
  uint32_t Map = IsKeyword(ValueText, u"XonXoff") ? 2 : IsKeyword(ValueText, u"Hardware") ? 1 : 0;
  StoreField(Node, UartFlowControlNode::VendorGuid, UartFlowControlGuid);
  StoreField(Node, UartFlowControlNode::FlowControlMap, Map);
  return Node;
}

EFI_DEVICE_PATH_PROTOCOL* ParseSASNode(char16_t* Text, NodeOutput* Out) {
  char16_t* AddressText = NextParameter(&Text);
  char16_t* LunText = NextParameter(&Text);
  char16_t* RtpText = NextParameter(&Text);
  char16_t* SasSataText = NextParameter(&Text);
  char16_t* LocationText = NextParameter(&Text);
  char16_t* ConnectText = NextParameter(&Text);
  char16_t* DriveBayText = NextParameter(&Text);
  char16_t* ReservedText = NextParameter(&Text);
  EFI_DEVICE_PATH_PROTOCOL* Node =
      NewNode(Out, DevicePathType::Messaging, MessagingSubType::Vendor, SasNode::Length);
  if (Node == nullptr) {
    return nullptr;
  }
  StoreField(Node, SasNode::VendorGuid, SasDeviceGuid);
  StoreField(Node, SasNode::SasAddress, Number64(AddressText));
  StoreField(Node, SasNode::Lun, Number64(LunText));
  StoreField(Node, SasNode::RelativeTargetPort, TextToNumber(RtpText));
  StoreField(Node, SasNode::DeviceTopology,
             SasTopologyFromText(SasSataText, LocationText, ConnectText, DriveBayText));
  StoreField(Node, SasNode::Reserved, TextToNumber(ReservedText));
  return Node;
}
