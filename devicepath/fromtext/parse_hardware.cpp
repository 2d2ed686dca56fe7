// Hardware nodes other than the vendor node (UEFI 2.10, 10.3.2).
#include "base/number_text.h"
#include "devicepath/fromtext/node_parser.h"
#include "devicepath/fromtext/parameter_scan.h"
#include "devicepath/fromtext/parse_support.h"
#include "devicepath/model/hardware_layouts.h"

EFI_DEVICE_PATH_PROTOCOL* ParsePciNode(char16_t* Text, NodeOutput* Out) {
  return NodeOfNumbers<PciNode::Device, PciNode::Function>(Text, Out, DevicePathType::Hardware,
                                                           HardwareSubType::Pci, PciNode::Length);
}

EFI_DEVICE_PATH_PROTOCOL* ParsePcCardNode(char16_t* Text, NodeOutput* Out) {
  return NodeOfNumbers<PcCardNode::FunctionNumber>(Text, Out, DevicePathType::Hardware,
                                                   HardwareSubType::PcCard, PcCardNode::Length);
}

EFI_DEVICE_PATH_PROTOCOL* ParseMemoryMappedNode(char16_t* Text, NodeOutput* Out) {
  char16_t* MemoryTypeText = NextParameter(&Text);
  char16_t* StartText = NextParameter(&Text);
  char16_t* EndText = NextParameter(&Text);
  EFI_DEVICE_PATH_PROTOCOL* Node = NewNode(Out, DevicePathType::Hardware,
                                           HardwareSubType::MemoryMapped, MemoryMappedNode::Length);
  if (Node == nullptr) {
    return nullptr;
  }
  uint64_t Start, End;
  TextToNumber64(StartText, &Start);
  TextToNumber64(EndText, &End);
  StoreField(Node, MemoryMappedNode::MemoryType, TextToNumber(MemoryTypeText));
  StoreField(Node, MemoryMappedNode::StartAddress, Start);
  StoreField(Node, MemoryMappedNode::EndAddress, End);
  return Node;
}

EFI_DEVICE_PATH_PROTOCOL* ParseCtrlNode(char16_t* Text, NodeOutput* Out) {
  return NodeOfNumbers<ControllerNode::ControllerNumber>(
      Text, Out, DevicePathType::Hardware, HardwareSubType::Controller, ControllerNode::Length);
}

// BaseAddress is hexadecimal with or without its "0x".
EFI_DEVICE_PATH_PROTOCOL* ParseBMCNode(char16_t* Text, NodeOutput* Out) {
  char16_t* InterfaceTypeText = NextParameter(&Text);
  char16_t* BaseAddressText = NextParameter(&Text);
  EFI_DEVICE_PATH_PROTOCOL* Node =
      NewNode(Out, DevicePathType::Hardware, HardwareSubType::Bmc, BmcNode::Length);
  if (Node == nullptr) {
    return nullptr;
  }
  StoreField(Node, BmcNode::InterfaceType, TextToNumber(InterfaceTypeText));
  StoreField(Node, BmcNode::BaseAddress, HexTextToValue(BaseAddressText));
  return Node;
}
