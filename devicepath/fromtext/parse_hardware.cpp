// Hardware nodes other than the vendor node (UEFI 2.10, 10.3.2).
#include "devicepath/fromtext/node_form.h"
#include "devicepath/fromtext/node_parser.h"
#include "devicepath/model/hardware_layouts.h"

namespace {

alignas(1) constexpr FormStep PciForm[] = {
    FormHead(DevicePathType::Hardware, HardwareSubType::Pci, PciNode::Length),
    NumberStep(PciNode::Device), NumberStep(PciNode::Function), FormEnd};
alignas(1) constexpr FormStep PcCardForm[] = {
    FormHead(DevicePathType::Hardware, HardwareSubType::PcCard, PcCardNode::Length),
    NumberStep(PcCardNode::FunctionNumber), FormEnd};
alignas(1) constexpr FormStep MemoryMappedForm[] = {
    FormHead(DevicePathType::Hardware, HardwareSubType::MemoryMapped, MemoryMappedNode::Length),
    NumberStep(MemoryMappedNode::MemoryType), NumberStep(MemoryMappedNode::StartAddress),
    NumberStep(MemoryMappedNode::EndAddress), FormEnd};
alignas(1) constexpr FormStep CtrlForm[] = {
    FormHead(DevicePathType::Hardware, HardwareSubType::Controller, ControllerNode::Length),
    NumberStep(ControllerNode::ControllerNumber), FormEnd};
// BaseAddress is hexadecimal with or without its "0x".
alignas(1) constexpr FormStep BmcForm[] = {
    FormHead(DevicePathType::Hardware, HardwareSubType::Bmc, BmcNode::Length),
    NumberStep(BmcNode::InterfaceType), Fill(FieldFill::HexNumber, BmcNode::BaseAddress), FormEnd};

static_assert(IsWholeForm(PciForm) && IsWholeForm(PcCardForm) && IsWholeForm(MemoryMappedForm) &&
              IsWholeForm(CtrlForm) && IsWholeForm(BmcForm));

} // namespace

EFI_DEVICE_PATH_PROTOCOL* ParsePciNode(char16_t* Text, NodeOutput* Out) {
  return NodeOfForm(Text, Out, PciForm);
}

EFI_DEVICE_PATH_PROTOCOL* ParsePcCardNode(char16_t* Text, NodeOutput* Out) {
  return NodeOfForm(Text, Out, PcCardForm);
}

EFI_DEVICE_PATH_PROTOCOL* ParseMemoryMappedNode(char16_t* Text, NodeOutput* Out) {
  return NodeOfForm(Text, Out, MemoryMappedForm);
}

EFI_DEVICE_PATH_PROTOCOL* ParseCtrlNode(char16_t* Text, NodeOutput* Out) {
  return NodeOfForm(Text, Out, CtrlForm);
}

EFI_DEVICE_PATH_PROTOCOL* ParseBMCNode(char16_t* Text, NodeOutput* Out) {
  return NodeOfForm(Text, Out, BmcForm);
}
