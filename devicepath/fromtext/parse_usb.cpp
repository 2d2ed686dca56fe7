// USB messaging nodes (UEFI 2.10, 10.3.4.5, 10.3.4.9 and 10.3.4.10): by port, by class (with
// the class codes of the USB-IF class definitions) and by serial number.
#include "devicepath/fromtext/node_form.h"
#include "devicepath/fromtext/node_parser.h"
#include "devicepath/fromtext/parameter_scan.h"
#include "devicepath/fromtext/parse_support.h"
#include "devicepath/model/usb_layouts.h"

namespace {

// An empty parameter stands for "any": all ones in the field's width.
uint64_t NumberOrAllOnes(const char16_t* Text, uint64_t AllOnes) {
  return IsEmptyParameter(Text) ? AllOnes : TextToNumber(Text);
}

// How one USB class form fills DeviceClass and DeviceSubClass: from a parameter of the text, or
// with a value fixed by the form's name.
struct UsbClassForm {
  bool ClassFromText;
  uint8_t Class;
  bool SubClassFromText;
  uint8_t SubClass;
};

constexpr UsbClassForm ClassFromText(uint8_t Class) {
  return {false, Class, true, 0};
}

constexpr UsbClassForm FixedClass(uint8_t Class, uint8_t SubClass) {
  return {false, Class, false, SubClass};
}

// Class 0xFE, application specific, and its subclasses.
constexpr uint8_t ApplicationSpecific = 0xFE;

// A USB class node (type 3, subtype 15): parameters VID, PID, then Class and SubClass where the
// form takes them from the text, then Protocol. An empty parameter gives all ones.
EFI_DEVICE_PATH_PROTOCOL* UsbClassNodeFromText(char16_t* Text, NodeOutput* Out, UsbClassForm Form) {
  EFI_DEVICE_PATH_PROTOCOL* Node =
      NewNode(Out, DevicePathType::Messaging, MessagingSubType::UsbClass, UsbClassNode::Length);
  if (Node == nullptr) {
    return nullptr;
  }
  char16_t* VidText = NextParameter(&Text);
  char16_t* PidText = NextParameter(&Text);
  uint64_t Class = Form.ClassFromText ? NumberOrAllOnes(NextParameter(&Text), 0xFF) : Form.Class;
  uint64_t SubClass =
      Form.SubClassFromText ? NumberOrAllOnes(NextParameter(&Text), 0xFF) : Form.SubClass;
  uint64_t Protocol = NumberOrAllOnes(NextParameter(&Text), 0xFF);
  StoreField(Node, UsbClassNode::VendorId, NumberOrAllOnes(VidText, 0xFFFF));
  StoreField(Node, UsbClassNode::ProductId, NumberOrAllOnes(PidText, 0xFFFF));
  StoreField(Node, UsbClassNode::DeviceClass, Class);
  StoreField(Node, UsbClassNode::DeviceSubClass, SubClass);
  StoreField(Node, UsbClassNode::DeviceProtocol, Protocol);
  return Node;
}

alignas(1) constexpr auto UsbForm = FormOf(DevicePathType::Messaging, MessagingSubType::Usb,
                                           UsbNode::Length, NumberStep(UsbNode::ParentPortNumber),
                                           NumberStep(UsbNode::InterfaceNumber));
static_assert(IsWholeForm(UsbForm.Steps));

} // namespace

EFI_DEVICE_PATH_PROTOCOL* ParseUSBNode(char16_t* Text, NodeOutput* Out) {
  return NodeOfForm(Text, Out, UsbForm.Steps);
}

EFI_DEVICE_PATH_PROTOCOL* ParseUsbClassNode(char16_t* Text, NodeOutput* Out) {
  return UsbClassNodeFromText(Text, Out, {true, 0, true, 0});
}

EFI_DEVICE_PATH_PROTOCOL* ParseUsbAudioNode(char16_t* Text, NodeOutput* Out) {
  return UsbClassNodeFromText(Text, Out, ClassFromText(0x01));
}

EFI_DEVICE_PATH_PROTOCOL* ParseUsbCDCControlNode(char16_t* Text, NodeOutput* Out) {
  return UsbClassNodeFromText(Text, Out, ClassFromText(0x02));
}

EFI_DEVICE_PATH_PROTOCOL* ParseUsbHIDNode(char16_t* Text, NodeOutput* Out) {
  return UsbClassNodeFromText(Text, Out, ClassFromText(0x03));
}

EFI_DEVICE_PATH_PROTOCOL* ParseUsbImageNode(char16_t* Text, NodeOutput* Out) {
  return UsbClassNodeFromText(Text, Out, ClassFromText(0x06));
}

EFI_DEVICE_PATH_PROTOCOL* ParseUsbPrinterNode(char16_t* Text, NodeOutput* Out) {
  return UsbClassNodeFromText(Text, Out, ClassFromText(0x07));
}

EFI_DEVICE_PATH_PROTOCOL* ParseUsbMassStorageNode(char16_t* Text, NodeOutput* Out) {
  return UsbClassNodeFromText(Text, Out, ClassFromText(0x08));
}

EFI_DEVICE_PATH_PROTOCOL* ParseUsbHubNode(char16_t* Text, NodeOutput* Out) {
  return UsbClassNodeFromText(Text, Out, ClassFromText(0x09));
}

EFI_DEVICE_PATH_PROTOCOL* ParseUsbCDCDataNode(char16_t* Text, NodeOutput* Out) {
  return UsbClassNodeFromText(Text, Out, ClassFromText(0x0A));
}

EFI_DEVICE_PATH_PROTOCOL* ParseUsbSmartCardNode(char16_t* Text, NodeOutput* Out) {
  return UsbClassNodeFromText(Text, Out, ClassFromText(0x0B));
}

EFI_DEVICE_PATH_PROTOCOL* ParseUsbVideoNode(char16_t* Text, NodeOutput* Out) {
  return UsbClassNodeFromText(Text, Out, ClassFromText(0x0E));
}

EFI_DEVICE_PATH_PROTOCOL* ParseUsbDiagnosticNode(char16_t* Text, NodeOutput* Out) {
  return UsbClassNodeFromText(Text, Out, ClassFromText(0xDC));
}

EFI_DEVICE_PATH_PROTOCOL* ParseUsbWirelessNode(char16_t* Text, NodeOutput* Out) {
  return UsbClassNodeFromText(Text, Out, ClassFromText(0xE0));
}

EFI_DEVICE_PATH_PROTOCOL* ParseUsbDeviceFirmwareUpdateNode(char16_t* Text, NodeOutput* Out) {
  return UsbClassNodeFromText(Text, Out, FixedClass(ApplicationSpecific, 0x01));
}

EFI_DEVICE_PATH_PROTOCOL* ParseUsbIrdaBridgeNode(char16_t* Text, NodeOutput* Out) {
  return UsbClassNodeFromText(Text, Out, FixedClass(ApplicationSpecific, 0x02));
}

EFI_DEVICE_PATH_PROTOCOL* ParseUsbTestAndMeasurementNode(char16_t* Text, NodeOutput* Out) {
  return UsbClassNodeFromText(Text, Out, FixedClass(ApplicationSpecific, 0x03));
}

EFI_DEVICE_PATH_PROTOCOL* ParseUsbWwidNode(char16_t* Text, NodeOutput* Out) {
  char16_t* VidText = NextParameter(&Text);
  char16_t* PidText = NextParameter(&Text);
  char16_t* InterfaceText = NextParameter(&Text);
  char16_t* Serial = NextParameter(&Text);
  uint64_t SerialLength = ParameterLength(Serial);
  // A length that reached the counting bound is not the serial number's: its node is too long.
  bool Measured = SerialLength < LongestCountedParameter;
  if (Measured && SerialLength >= 2 && Serial[0] == u'"' && Serial[SerialLength - 1] == u'"') {
    Serial[SerialLength - 1] = 0;
    ++Serial;
    SerialLength -= 2;
  }
  EFI_DEVICE_PATH_PROTOCOL* Node =
      NewNode(Out, DevicePathType::Messaging, MessagingSubType::UsbWwid,
              UsbWwidNode::Length + 2 * SerialLength);
  if (Node == nullptr) {
    return nullptr;
  }
  StoreField(Node, UsbWwidNode::VendorId, TextToNumber(VidText));
  StoreField(Node, UsbWwidNode::ProductId, TextToNumber(PidText));
  StoreField(Node, UsbWwidNode::InterfaceNumber, TextToNumber(InterfaceText));
  uint16_t Count;
  uint8_t* SerialBytes = TailBytes(Node, UsbWwidNode::SerialNumber, &Count);
  for (uint64_t Index = 0; Index < SerialLength; ++Index) {
    StoreLittleEndian<uint16_t>(SerialBytes + 2 * Index, Serial[Index]);
  }
  return Node;
}
