// Wireless messaging nodes (UEFI 2.10, 10.3.4.27 to 10.3.4.29): Bluetooth, Wi-Fi and
// Bluetooth LE.
#include "base/byte_text.h"
#include "base/text_length.h"
#include "devicepath/fromtext/node_form.h"
#include "devicepath/fromtext/node_parser.h"
#include "devicepath/fromtext/parameter_scan.h"
#include "devicepath/fromtext/parse_support.h"
#include "devicepath/model/wireless_layouts.h"

namespace {

// The addresses: twelve hexadecimal digits, the six bytes in text order; fewer digits leave them
// zero.
alignas(1) constexpr auto BluetoothForm = FormOf(DevicePathType::Messaging,
                                                 MessagingSubType::Bluetooth, BluetoothNode::Length,
                                                 Fill(FieldFill::HexBytes, BluetoothNode::BdAddr));
alignas(1) constexpr auto BluetoothLEForm = FormOf(
    DevicePathType::Messaging, MessagingSubType::BluetoothLe, BluetoothLeNode::Length,
    Fill(FieldFill::HexBytes, BluetoothLeNode::Address), NumberStep(BluetoothLeNode::AddressType));
static_assert(IsWholeForm(BluetoothForm.Steps) && IsWholeForm(BluetoothLEForm.Steps));

} // namespace

EFI_DEVICE_PATH_PROTOCOL* ParseBluetoothNode(char16_t* Text, NodeOutput* Out) {
  return NodeOfForm(Text, Out, BluetoothForm.Steps);
}

// A name of more than 32 characters is cut to 32, in the parameter text too; a 32-character
// name has no terminating 0 in the node.
EFI_DEVICE_PATH_PROTOCOL* ParseWiFiNode(char16_t* Text, NodeOutput* Out) {
  char16_t* SsidText = NextParameter(&Text);
  EFI_DEVICE_PATH_PROTOCOL* Node =
      NewNode(Out, DevicePathType::Messaging, MessagingSubType::WiFi, WifiNode::Length);
  if (Node == nullptr) {
    return nullptr;
  }
  uint64_t SsidLength = Ucs2LengthBounded(SsidText, WifiNode::SSId.Width + 1);
  if (SsidLength > WifiNode::SSId.Width) {
    SsidText[WifiNode::SSId.Width] = 0;
    SsidLength = WifiNode::SSId.Width;
  }
  StoreLow8(FieldBytes(Node, WifiNode::SSId), SsidText, SsidLength);
  return Node;
}

EFI_DEVICE_PATH_PROTOCOL* ParseBluetoothLENode(char16_t* Text, NodeOutput* Out) {
  return NodeOfForm(Text, Out, BluetoothLEForm.Steps);
}
