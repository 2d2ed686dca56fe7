// Storage and bus messaging nodes (UEFI 2.10, 10.3.4) other than the USB ones: ATAPI, SCSI,
// Fibre Channel, IEEE 1394, I2O, SAS Ex, NVMe, UFS, SD, eMMC, logical unit and SATA.
#include "base/number_text.h"
#include "devicepath/fromtext/node_form.h"
#include "devicepath/fromtext/node_parser.h"
#include "devicepath/fromtext/parameter_scan.h"
#include "devicepath/fromtext/parse_support.h"
#include "devicepath/model/storage_layouts.h"

namespace {

EFI_DEVICE_PATH_PROTOCOL* NewMessagingNode(NodeOutput* Out, uint8_t SubType, uint16_t Length) {
  return NewNode(Out, DevicePathType::Messaging, SubType, Length);
}

alignas(1) constexpr auto AtaForm =
    FormOf(DevicePathType::Messaging, MessagingSubType::Atapi, AtaNode::Length,
           Fill(FieldFill::AtaController, AtaNode::PrimarySecondary),
           Fill(FieldFill::AtaDrive, AtaNode::SlaveMaster), NumberStep(AtaNode::Lun));

static_assert(IsWholeForm(AtaForm.Steps));

alignas(1) constexpr auto ScsiForm = FormOf(DevicePathType::Messaging, MessagingSubType::Scsi,
                                            ScsiNode::Length, NumberStep(ScsiNode::TargetId),
                                            NumberStep(ScsiNode::Lun));

static_assert(IsWholeForm(ScsiForm.Steps));

alignas(1) constexpr auto FibreForm = FormOf(DevicePathType::Messaging,
                                             MessagingSubType::FibreChannel, FibreNode::Length,
                                             NumberStep(FibreNode::WorldWideName),
                                             NumberStep(FibreNode::Lun));

static_assert(IsWholeForm(FibreForm.Steps));

alignas(1) constexpr auto FibreExForm =
    FormOf(DevicePathType::Messaging, MessagingSubType::FibreChannelEx, FibreExNode::Length,
           Fill(FieldFill::BigEndian, FibreExNode::WorldWideName),
           Fill(FieldFill::BigEndian, FibreExNode::Lun));

static_assert(IsWholeForm(FibreExForm.Steps));

// The GUID is hexadecimal with or without its "0x".
alignas(1) constexpr auto I1394Form = FormOf(DevicePathType::Messaging, MessagingSubType::Ieee1394,
                                             I1394Node::Length,
                                             Fill(FieldFill::HexNumber, I1394Node::Guid));

static_assert(IsWholeForm(I1394Form.Steps));

alignas(1) constexpr auto I2OForm = FormOf(DevicePathType::Messaging, MessagingSubType::I2o,
                                           I2oNode::Length, NumberStep(I2oNode::Tid));

static_assert(IsWholeForm(I2OForm.Steps));

alignas(1) constexpr auto SasExForm =
    FormOf(DevicePathType::Messaging, MessagingSubType::SasEx, SasExNode::Length,
           Fill(FieldFill::BigEndian, SasExNode::SasAddress),
           Fill(FieldFill::BigEndian, SasExNode::Lun), NumberStep(SasExNode::RelativeTargetPort),
           Fill(FieldFill::SasTopology, SasExNode::DeviceTopology));

static_assert(IsWholeForm(SasExForm.Steps));

alignas(1) constexpr auto UFSForm = FormOf(DevicePathType::Messaging, MessagingSubType::Ufs,
                                           UfsNode::Length, NumberStep(UfsNode::TargetId),
                                           NumberStep(UfsNode::Lun));

static_assert(IsWholeForm(UFSForm.Steps));

alignas(1) constexpr auto SDForm = FormOf(DevicePathType::Messaging, MessagingSubType::Sd,
                                          SdNode::Length, NumberStep(SdNode::SlotNumber));

static_assert(IsWholeForm(SDForm.Steps));

alignas(1) constexpr auto EMMCForm = FormOf(DevicePathType::Messaging, MessagingSubType::Emmc,
                                            EmmcNode::Length, NumberStep(EmmcNode::SlotNumber));

static_assert(IsWholeForm(EMMCForm.Steps));

alignas(1) constexpr auto UnitForm = FormOf(DevicePathType::Messaging,
                                            MessagingSubType::LogicalUnit, LogicalUnitNode::Length,
                                            NumberStep(LogicalUnitNode::Lun));

static_assert(IsWholeForm(UnitForm.Steps));

// An empty port multiplier port means none: 0xFFFF.
alignas(1) constexpr auto SataForm = FormOf(DevicePathType::Messaging, MessagingSubType::Sata,
                                            SataNode::Length, NumberStep(SataNode::HbaPortNumber),
                                            Fill(FieldFill::NumberOrAllOnes,
                                                 SataNode::PortMultiplierPortNumber),
                                            NumberStep(SataNode::Lun));

static_assert(IsWholeForm(SataForm.Steps));

} // namespace

EFI_DEVICE_PATH_PROTOCOL* ParseAtaNode(char16_t* Text, NodeOutput* Out) {
  return NodeOfForm(Text, Out, AtaForm.Steps);
}

EFI_DEVICE_PATH_PROTOCOL* ParseScsiNode(char16_t* Text, NodeOutput* Out) {
  return NodeOfForm(Text, Out, ScsiForm.Steps);
}

EFI_DEVICE_PATH_PROTOCOL* ParseFibreNode(char16_t* Text, NodeOutput* Out) {
  return NodeOfForm(Text, Out, FibreForm.Steps);
}

EFI_DEVICE_PATH_PROTOCOL* ParseFibreExNode(char16_t* Text, NodeOutput* Out) {
  return NodeOfForm(Text, Out, FibreExForm.Steps);
}

EFI_DEVICE_PATH_PROTOCOL* ParseI1394Node(char16_t* Text, NodeOutput* Out) {
  return NodeOfForm(Text, Out, I1394Form.Steps);
}

EFI_DEVICE_PATH_PROTOCOL* ParseI2ONode(char16_t* Text, NodeOutput* Out) {
  return NodeOfForm(Text, Out, I2OForm.Steps);
}

EFI_DEVICE_PATH_PROTOCOL* ParseSasExNode(char16_t* Text, NodeOutput* Out) {
  return NodeOfForm(Text, Out, SasExForm.Steps);
}

// The EUI-64 is eight "-"-separated hexadecimal groups, most significant first.
EFI_DEVICE_PATH_PROTOCOL* ParseNVMeNode(char16_t* Text, NodeOutput* Out) {
  char16_t* NamespaceText = NextParameter(&Text);
  char16_t* Eui64Text = NextParameter(&Text);
  EFI_DEVICE_PATH_PROTOCOL* Node = NewMessagingNode(Out, MessagingSubType::Nvme, NvmeNode::Length);
  if (Node == nullptr) {
    return nullptr;
  }
  uint64_t Eui64 = 0;
  for (unsigned Group = 0; Group < 8; ++Group) {
    uint64_t Value = 0;
    HexTextToU64(NextPiece(&Eui64Text, u'-'), nullptr, &Value);
    Eui64 = Eui64 << 8 | (Value & 0xFF);
  }
  StoreField(Node, NvmeNode::NamespaceId, TextToNumber(NamespaceText));
  StoreField(Node, NvmeNode::Eui64, Eui64);
  return Node;
}

EFI_DEVICE_PATH_PROTOCOL* ParseUFSNode(char16_t* Text, NodeOutput* Out) {
  return NodeOfForm(Text, Out, UFSForm.Steps);
}

EFI_DEVICE_PATH_PROTOCOL* ParseSDNode(char16_t* Text, NodeOutput* Out) {
  return NodeOfForm(Text, Out, SDForm.Steps);
}

EFI_DEVICE_PATH_PROTOCOL* ParseEMMCNode(char16_t* Text, NodeOutput* Out) {
  return NodeOfForm(Text, Out, EMMCForm.Steps);
}

EFI_DEVICE_PATH_PROTOCOL* ParseUnitNode(char16_t* Text, NodeOutput* Out) {
  return NodeOfForm(Text, Out, UnitForm.Steps);
}

EFI_DEVICE_PATH_PROTOCOL* ParseSataNode(char16_t* Text, NodeOutput* Out) {
  return NodeOfForm(Text, Out, SataForm.Steps);
}
