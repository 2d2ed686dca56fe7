// The generic node forms: a node of any type and subtype with its bytes given as hexadecimal
// digits, "Path(Type,SubType,Data)" and the per-type "HardwarePath(SubType,Data)" and the like.
#include "base/byte_text.h"
#include "devicepath/fromtext/node_parser.h"
#include "devicepath/fromtext/parameter_scan.h"
#include "devicepath/fromtext/parse_support.h"
#include "devicepath/model/generic_layouts.h"

namespace {

// Parameters SubType (a number, low 8 bits kept) and Data (two hexadecimal digits a byte, a lone
// last digit ignored). A Data text with a character that is not a hexadecimal digit leaves all
// data bytes zero. nullptr when the pool is exhausted or the data needs more than 65,531 bytes.
EFI_DEVICE_PATH_PROTOCOL* ParseGenericNode(char16_t* Text, NodeOutput* Out, uint8_t Type) {
  char16_t* SubTypeText = NextParameter(&Text);
  char16_t* DataText = NextParameter(&Text);
  uint64_t DataLength = ParameterLength(DataText) / 2;
  EFI_DEVICE_PATH_PROTOCOL* Node = NewNode(
      Out, Type, static_cast<uint8_t>(TextToNumber(SubTypeText)), GenericNode::Length + DataLength);
  if (Node == nullptr) {
    return nullptr;
  }
  uint16_t Count;
  uint8_t* Data = TailBytes(Node, GenericNode::Data, &Count);
  HexTextToBytes(DataText, 2 * DataLength, Data, Count);
  return Node;
}

} // namespace

// The type comes first; the rest of the text is the generic form's.
EFI_DEVICE_PATH_PROTOCOL* ParsePathNode(char16_t* Text, NodeOutput* Out) {
  char16_t* TypeText = NextParameter(&Text);
  return ParseGenericNode(Text, Out, static_cast<uint8_t>(TextToNumber(TypeText)));
}

EFI_DEVICE_PATH_PROTOCOL* ParseHardwarePathNode(char16_t* Text, NodeOutput* Out) {
  return ParseGenericNode(Text, Out, DevicePathType::Hardware);
}

EFI_DEVICE_PATH_PROTOCOL* ParseAcpiPathNode(char16_t* Text, NodeOutput* Out) {
  return ParseGenericNode(Text, Out, DevicePathType::Acpi);
}

EFI_DEVICE_PATH_PROTOCOL* ParseMsgNode(char16_t* Text, NodeOutput* Out) {
  return ParseGenericNode(Text, Out, DevicePathType::Messaging);
}

EFI_DEVICE_PATH_PROTOCOL* ParseMediaPathNode(char16_t* Text, NodeOutput* Out) {
  return ParseGenericNode(Text, Out, DevicePathType::Media);
}

EFI_DEVICE_PATH_PROTOCOL* ParseBbsPathNode(char16_t* Text, NodeOutput* Out) {
  return ParseGenericNode(Text, Out, DevicePathType::Bbs);
}
