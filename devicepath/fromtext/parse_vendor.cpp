// Vendor nodes of the hardware, messaging and media types (UEFI 2.10, 10.3.2.4, 10.3.4.10 and
// 10.3.5.4), and the messaging vendor nodes with a fixed GUID: the terminal types, the debug
// port, UART flow control (10.3.4.17) and SAS (10.3.4.18).
#include "base/byte_text.h"
#include "devicepath/fromtext/node_form.h"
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

// A messaging vendor node of a well-known GUID and no data: the terminal types and DebugPort.
constexpr NodeForm<2> FixedVendorForm(FixedGuidRow Row) {
  return FormOf(DevicePathType::Messaging, MessagingSubType::Vendor, VendorNode::Length,
                FixedGuidStep(VendorNode::VendorGuid, Row));
}
alignas(1) constexpr auto VenPcAnsiForm = FixedVendorForm(PcAnsiGuidRow);
alignas(1) constexpr auto VenVt100Form = FixedVendorForm(Vt100GuidRow);
alignas(1) constexpr auto VenVt100PlusForm = FixedVendorForm(Vt100PlusGuidRow);
alignas(1) constexpr auto VenUtf8Form = FixedVendorForm(VtUtf8GuidRow);
alignas(1) constexpr auto DebugPortForm = FixedVendorForm(DebugPortGuidRow);
// Only the two keywords set a bit; a number is not read.
alignas(1) constexpr auto UartFlowCtrlForm =
    FormOf(DevicePathType::Messaging, MessagingSubType::Vendor, UartFlowControlNode::Length,
           FixedGuidStep(UartFlowControlNode::VendorGuid, UartFlowControlGuidRow),
           Fill(FieldFill::FlowControl, UartFlowControlNode::FlowControlMap));
alignas(1) constexpr auto SasForm =
    FormOf(DevicePathType::Messaging, MessagingSubType::Vendor, SasNode::Length,
           FixedGuidStep(SasNode::VendorGuid, SasDeviceGuidRow), NumberStep(SasNode::SasAddress),
           NumberStep(SasNode::Lun), NumberStep(SasNode::RelativeTargetPort),
           Fill(FieldFill::SasTopology, SasNode::DeviceTopology), NumberStep(SasNode::Reserved));
static_assert(IsWholeForm(VenPcAnsiForm.Steps) && IsWholeForm(VenVt100Form.Steps) &&
              IsWholeForm(VenVt100PlusForm.Steps) && IsWholeForm(VenUtf8Form.Steps) &&
              IsWholeForm(DebugPortForm.Steps) && IsWholeForm(UartFlowCtrlForm.Steps) &&
              IsWholeForm(SasForm.Steps));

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

EFI_DEVICE_PATH_PROTOCOL* ParseVenPcAnsiNode(char16_t* Text, NodeOutput* Out) {
  return NodeOfForm(Text, Out, VenPcAnsiForm.Steps);
}

EFI_DEVICE_PATH_PROTOCOL* ParseVenVt100Node(char16_t* Text, NodeOutput* Out) {
  return NodeOfForm(Text, Out, VenVt100Form.Steps);
}

EFI_DEVICE_PATH_PROTOCOL* ParseVenVt100PlusNode(char16_t* Text, NodeOutput* Out) {
  return NodeOfForm(Text, Out, VenVt100PlusForm.Steps);
}

EFI_DEVICE_PATH_PROTOCOL* ParseVenUtf8Node(char16_t* Text, NodeOutput* Out) {
  return NodeOfForm(Text, Out, VenUtf8Form.Steps);
}

EFI_DEVICE_PATH_PROTOCOL* ParseDebugPortNode(char16_t* Text, NodeOutput* Out) {
  return NodeOfForm(Text, Out, DebugPortForm.Steps);
}

EFI_DEVICE_PATH_PROTOCOL* ParseUartFlowCtrlNode(char16_t* Text, NodeOutput* Out) {
  return NodeOfForm(Text, Out, UartFlowCtrlForm.Steps);
}

EFI_DEVICE_PATH_PROTOCOL* ParseSASNode(char16_t* Text, NodeOutput* Out) {
  return NodeOfForm(Text, Out, SasForm.Steps);
}
