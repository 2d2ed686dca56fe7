// Media nodes other than the vendor node (UEFI 2.10, 10.3.5) and the BBS (BIOS boot) node
// (10.3.6).
#include "base/byte_text.h"
#include "devicepath/fromtext/node_form.h"
#include "devicepath/fromtext/node_parser.h"
#include "devicepath/fromtext/parameter_scan.h"
#include "devicepath/fromtext/parse_support.h"
#include "devicepath/model/media_bbs_layouts.h"
#include "devicepath/model/well_known_guids.h"

namespace {

EFI_DEVICE_PATH_PROTOCOL* NewMediaNode(NodeOutput* Out, uint8_t SubType, uint16_t Length) {
  return NewNode(Out, DevicePathType::Media, SubType, Length);
}

// The GUID of Text, or all zero when it does not convert.
EFI_GUID GuidOf(const char16_t* Text) {
  EFI_GUID Guid = {};
  GuidTextToGuid(Text, &Guid);
  return Guid;
}

// UEFI 2.10, 10.3.5.1: PartitionFormat and SignatureType.
constexpr uint8_t PartitionFormatMbr = 0x01;
constexpr uint8_t PartitionFormatGpt = 0x02;
constexpr uint8_t SignatureTypeMbr = 0x01;
constexpr uint8_t SignatureTypeGuid = 0x02;

alignas(1) constexpr FormStep CDROMForm[] = {
    FormHead(DevicePathType::Media, MediaSubType::CdRom, CdromNode::Length),
    NumberStep(CdromNode::BootEntry), NumberStep(CdromNode::PartitionStart),
    NumberStep(CdromNode::PartitionSize), FormEnd};
alignas(1) constexpr FormStep OffsetForm[] = {
    FormHead(DevicePathType::Media, MediaSubType::RelativeOffset, OffsetNode::Length),
    NumberStep(OffsetNode::StartingOffset), NumberStep(OffsetNode::EndingOffset), FormEnd};
alignas(1) constexpr FormStep MediaForm[] = {
    FormHead(DevicePathType::Media, MediaSubType::MediaProtocol, MediaProtocolNode::Length),
    Fill(FieldFill::Guid, MediaProtocolNode::ProtocolGuid), FormEnd};
alignas(1) constexpr FormStep FvFileForm[] = {
    FormHead(DevicePathType::Media, MediaSubType::FirmwareFile, FvFileNode::Length),
    Fill(FieldFill::Guid, FvFileNode::FvFileName), FormEnd};
alignas(1) constexpr FormStep FvForm[] = {
    FormHead(DevicePathType::Media, MediaSubType::FirmwareVolume, FvNode::Length),
    Fill(FieldFill::Guid, FvNode::FvName), FormEnd};
static_assert(IsWholeForm(CDROMForm) && IsWholeForm(OffsetForm) && IsWholeForm(MediaForm) &&
              IsWholeForm(FvFileForm) && IsWholeForm(FvForm));

// StartingAddr, EndingAddr, Instance, then TypeGuid: the fourth parameter, or fixed by the form's
// name.
alignas(1) constexpr FormStep RamDiskForm[] = {
    FormHead(DevicePathType::Media, MediaSubType::RamDisk, RamDiskNode::Length),
    NumberStep(RamDiskNode::StartingAddr),
    NumberStep(RamDiskNode::EndingAddr),
    NumberStep(RamDiskNode::Instance),
    Fill(FieldFill::Guid, RamDiskNode::TypeGuid),
    FormEnd};
alignas(1) constexpr FormStep VirtualDiskForm[] = {
    FormHead(DevicePathType::Media, MediaSubType::RamDisk, RamDiskNode::Length),
    NumberStep(RamDiskNode::StartingAddr),
    NumberStep(RamDiskNode::EndingAddr),
    NumberStep(RamDiskNode::Instance),
    FixedGuidStep(RamDiskNode::TypeGuid, VirtualDiskGuidRow),
    FormEnd};
alignas(1) constexpr FormStep VirtualCDForm[] = {
    FormHead(DevicePathType::Media, MediaSubType::RamDisk, RamDiskNode::Length),
    NumberStep(RamDiskNode::StartingAddr),
    NumberStep(RamDiskNode::EndingAddr),
    NumberStep(RamDiskNode::Instance),
    FixedGuidStep(RamDiskNode::TypeGuid, VirtualCdGuidRow),
    FormEnd};
alignas(1) constexpr FormStep PersistentVirtualDiskForm[] = {
    FormHead(DevicePathType::Media, MediaSubType::RamDisk, RamDiskNode::Length),
    NumberStep(RamDiskNode::StartingAddr),
    NumberStep(RamDiskNode::EndingAddr),
    NumberStep(RamDiskNode::Instance),
    FixedGuidStep(RamDiskNode::TypeGuid, PersistentVirtualDiskGuidRow),
    FormEnd};
alignas(1) constexpr FormStep PersistentVirtualCDForm[] = {
    FormHead(DevicePathType::Media, MediaSubType::RamDisk, RamDiskNode::Length),
    NumberStep(RamDiskNode::StartingAddr),
    NumberStep(RamDiskNode::EndingAddr),
    NumberStep(RamDiskNode::Instance),
    FixedGuidStep(RamDiskNode::TypeGuid, PersistentVirtualCdGuidRow),
    FormEnd};
static_assert(IsWholeForm(RamDiskForm) && IsWholeForm(VirtualDiskForm) &&
              IsWholeForm(VirtualCDForm) && IsWholeForm(PersistentVirtualDiskForm) &&
              IsWholeForm(PersistentVirtualCDForm));

struct DeviceTypeKeyword {
  const char16_t* Text;
  uint16_t DeviceType;
};

// BBS 1.01, appendix A: the device types.
constexpr DeviceTypeKeyword BbsDeviceTypes[] = {
    {u"Floppy", 1}, {u"HD", 2}, {u"CDROM", 3}, {u"PCMCIA", 4}, {u"USB", 5}, {u"Network", 6},
};

uint64_t BbsDeviceTypeFromText(const char16_t* Text) {
  for (const DeviceTypeKeyword& Keyword : BbsDeviceTypes) {
    if (IsKeyword(Text, Keyword.Text)) {
      return Keyword.DeviceType;
    }
  }
  return TextToNumber(Text);
}

} // namespace

EFI_DEVICE_PATH_PROTOCOL* ParseHDNode(char16_t* Text, NodeOutput* Out) {
  char16_t* PartitionText = NextParameter(&Text);
  char16_t* TypeText = NextParameter(&Text);
  char16_t* SignatureText = NextParameter(&Text);
  char16_t* StartText = NextParameter(&Text);
  char16_t* SizeText = NextParameter(&Text);
  EFI_DEVICE_PATH_PROTOCOL* Node =
      NewMediaNode(Out, MediaSubType::HardDrive, HardDriveNode::Length);
  if (Node == nullptr) {
    return nullptr;
  }
  StoreField(Node, HardDriveNode::PartitionNumber, TextToNumber(PartitionText));
  if (IsKeyword(TypeText, u"MBR")) {
    StoreField(Node, HardDriveNode::PartitionFormat, PartitionFormatMbr);
    StoreField(Node, HardDriveNode::SignatureType, SignatureTypeMbr);
    // An MBR signature is a 32-bit number in the first four of the sixteen bytes.
    U32Field MbrSignature{HardDriveNode::Signature.Offset};
    StoreField(Node, MbrSignature, TextToNumber(SignatureText));
  } else if (IsKeyword(TypeText, u"GPT")) {
    StoreField(Node, HardDriveNode::PartitionFormat, PartitionFormatGpt);
    StoreField(Node, HardDriveNode::SignatureType, SignatureTypeGuid);
    if (uint8_t* Signature = FieldBytes(Node, HardDriveNode::Signature)) {
      StoreGuid(Signature, GuidOf(SignatureText));
    }
  } else {
    StoreField(Node, HardDriveNode::SignatureType, TextToNumber(TypeText));
  }
  StoreField(Node, HardDriveNode::PartitionStart, Number64(StartText));
  StoreField(Node, HardDriveNode::PartitionSize, Number64(SizeText));
  return Node;
}

EFI_DEVICE_PATH_PROTOCOL* ParseCDROMNode(char16_t* Text, NodeOutput* Out) {
  return NodeOfForm(Text, Out, CDROMForm);
}

EFI_DEVICE_PATH_PROTOCOL* ParseMediaNode(char16_t* Text, NodeOutput* Out) {
  return NodeOfForm(Text, Out, MediaForm);
}

EFI_DEVICE_PATH_PROTOCOL* ParseFvFileNode(char16_t* Text, NodeOutput* Out) {
  return NodeOfForm(Text, Out, FvFileForm);
}

EFI_DEVICE_PATH_PROTOCOL* ParseFvNode(char16_t* Text, NodeOutput* Out) {
  return NodeOfForm(Text, Out, FvForm);
}

EFI_DEVICE_PATH_PROTOCOL* ParseOffsetNode(char16_t* Text, NodeOutput* Out) {
  return NodeOfForm(Text, Out, OffsetForm);
}

EFI_DEVICE_PATH_PROTOCOL* ParseRamDiskNode(char16_t* Text, NodeOutput* Out) {
  return NodeOfForm(Text, Out, RamDiskForm);
}

EFI_DEVICE_PATH_PROTOCOL* ParseVirtualDiskNode(char16_t* Text, NodeOutput* Out) {
  return NodeOfForm(Text, Out, VirtualDiskForm);
}

EFI_DEVICE_PATH_PROTOCOL* ParseVirtualCDNode(char16_t* Text, NodeOutput* Out) {
  return NodeOfForm(Text, Out, VirtualCDForm);
}

EFI_DEVICE_PATH_PROTOCOL* ParsePersistentVirtualDiskNode(char16_t* Text, NodeOutput* Out) {
  return NodeOfForm(Text, Out, PersistentVirtualDiskForm);
}

EFI_DEVICE_PATH_PROTOCOL* ParsePersistentVirtualCDNode(char16_t* Text, NodeOutput* Out) {
  return NodeOfForm(Text, Out, PersistentVirtualCDForm);
}

// Description ends the node, with a 0 byte after it.
EFI_DEVICE_PATH_PROTOCOL* ParseBBSNode(char16_t* Text, NodeOutput* Out) {
  char16_t* TypeText = NextParameter(&Text);
  char16_t* IdText = NextParameter(&Text);
  char16_t* FlagsText = NextParameter(&Text);
  uint64_t IdLength = ParameterLength(IdText);
  EFI_DEVICE_PATH_PROTOCOL* Node =
      NewNode(Out, DevicePathType::Bbs, BbsSubType::BootDevice, BbsNode::Length + IdLength + 1);
  if (Node == nullptr) {
    return nullptr;
  }
  StoreField(Node, BbsNode::DeviceType, BbsDeviceTypeFromText(TypeText));
  StoreField(Node, BbsNode::StatusFlag, TextToNumber(FlagsText));
  uint16_t Count;
  StoreLow8(TailBytes(Node, BbsNode::Description, &Count), IdText, IdLength);
  return Node;
}
