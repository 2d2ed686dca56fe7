// Hardware nodes other than the vendor node (UEFI 2.10, 10.3.2).
#include "devicepath/fromtext/node_form.h"
#include "devicepath/fromtext/node_parser.h"
#include "devicepath/model/hardware_layouts.h"

namespace {

alignas(1) constexpr auto PciForm = FormOf(DevicePathType::Hardware, HardwareSubType::Pci,
                                           PciNode::Length, NumberStep(PciNode::Device),
                                           NumberStep(PciNode::Function));
alignas(1) constexpr auto PcCardForm = FormOf(DevicePathType::Hardware, HardwareSubType::PcCard,
                                              PcCardNode::Length,
                                              NumberStep(PcCardNode::FunctionNumber));
alignas(1) constexpr auto MemoryMappedForm = FormOf(DevicePathType::Hardware,
                                                    HardwareSubType::MemoryMapped,
                                                    MemoryMappedNode::Length,
                                                    NumberStep(MemoryMappedNode::MemoryType),
                                                    NumberStep(MemoryMappedNode::StartAddress),
                                                    NumberStep(MemoryMappedNode::EndAddress));
alignas(1) constexpr auto CtrlForm = FormOf(DevicePathType::Hardware, HardwareSubType::Controller,
                                            ControllerNode::Length,
                                            NumberStep(ControllerNode::ControllerNumber));
// BaseAddress is hexadecimal with or without its "0x".
alignas(1) constexpr auto BmcForm = FormOf(DevicePathType::Hardware, HardwareSubType::Bmc,
                                           BmcNode::Length, NumberStep(BmcNode::InterfaceType),
                                           Fill(FieldFill::HexNumber, BmcNode::BaseAddress));

static_assert(IsWholeForm(PciForm.Steps) && IsWholeForm(PcCardForm.Steps) &&
              IsWholeForm(MemoryMappedForm.Steps) && IsWholeForm(CtrlForm.Steps) &&
              IsWholeForm(BmcForm.Steps));

} // namespace

EFI_DEVICE_PATH_PROTOCOL* ParsePciNode(char16_t* Text, NodeOutput* Out) {
  return NodeOfForm(Text, Out, PciForm.Steps);
}

EFI_DEVICE_PATH_PROTOCOL* ParsePcCardNode(char16_t* Text, NodeOutput* Out) {
  return NodeOfForm(Text, Out, PcCardForm.Steps);
}

EFI_DEVICE_PATH_PROTOCOL* ParseMemoryMappedNode(char16_t* Text, NodeOutput* Out) {
  return NodeOfForm(Text, Out, MemoryMappedForm.Steps);
}

EFI_DEVICE_PATH_PROTOCOL* ParseCtrlNode(char16_t* Text, NodeOutput* Out) {
  return NodeOfForm(Text, Out, CtrlForm.Steps);
}

EFI_DEVICE_PATH_PROTOCOL* ParseBMCNode(char16_t* Text, NodeOutput* Out) {
  return NodeOfForm(Text, Out, BmcForm.Steps);
}
