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
  // The conversion's result is not looked at. Text that is no GUID therefore does not stop the
  // parser, which still returns a node.
  GuidTextToGuid(Text, &Guid);
  return Guid;
}

// UEFI 2.10, 10.3.5.1: PartitionFormat and SignatureType.
constexpr uint8_t PartitionFormatMbr = 0x01;
constexpr uint8_t PartitionFormatGpt = 0x02;
constexpr uint8_t SignatureTypeMbr = 0x01;
constexpr uint8_t SignatureTypeGuid = 0x02;

alignas(1) constexpr auto CDROMForm = FormOf(DevicePathType::Media, MediaSubType::CdRom,
                                             CdromNode::Length, NumberStep(CdromNode::BootEntry),
                                             NumberStep(CdromNode::PartitionStart),
                                             NumberStep(CdromNode::PartitionSize));
alignas(1) constexpr auto OffsetForm = FormOf(DevicePathType::Media, MediaSubType::RelativeOffset,
                                              OffsetNode::Length,
                                              NumberStep(OffsetNode::StartingOffset),
                                              NumberStep(OffsetNode::EndingOffset));
alignas(1) constexpr auto MediaForm = FormOf(DevicePathType::Media, MediaSubType::MediaProtocol,
                                             MediaProtocolNode::Length,
                                             Fill(FieldFill::Guid,
                                                  MediaProtocolNode::ProtocolGuid));
alignas(1) constexpr auto FvFileForm = FormOf(DevicePathType::Media, MediaSubType::FirmwareFile,
                                              FvFileNode::Length,
                                              Fill(FieldFill::Guid, FvFileNode::FvFileName));
alignas(1) constexpr auto FvForm = FormOf(DevicePathType::Media, MediaSubType::FirmwareVolume,
                                          FvNode::Length, Fill(FieldFill::Guid, FvNode::FvName));
static_assert(IsWholeForm(CDROMForm.Steps) && IsWholeForm(OffsetForm.Steps) &&
              IsWholeForm(MediaForm.Steps) && IsWholeForm(FvFileForm.Steps) &&
              IsWholeForm(FvForm.Steps));

// StartingAddr, EndingAddr, Instance, then TypeGuid: the fourth parameter, or fixed by the form's
// name.
alignas(1) constexpr auto RamDiskForm = FormOf(DevicePathType::Media, MediaSubType::RamDisk,
                                               RamDiskNode::Length,
                                               NumberStep(RamDiskNode::StartingAddr),
                                               NumberStep(RamDiskNode::EndingAddr),
                                               NumberStep(RamDiskNode::Instance),
                                               Fill(FieldFill::Guid, RamDiskNode::TypeGuid));
alignas(1) constexpr auto VirtualDiskForm = FormOf(
    DevicePathType::Media, MediaSubType::RamDisk, RamDiskNode::Length,
    NumberStep(RamDiskNode::StartingAddr), NumberStep(RamDiskNode::EndingAddr),
    NumberStep(RamDiskNode::Instance), FixedGuidStep(RamDiskNode::TypeGuid, VirtualDiskGuidRow));
alignas(1) constexpr auto VirtualCDForm = FormOf(
    DevicePathType::Media, MediaSubType::RamDisk, RamDiskNode::Length,
    NumberStep(RamDiskNode::StartingAddr), NumberStep(RamDiskNode::EndingAddr),
    NumberStep(RamDiskNode::Instance), FixedGuidStep(RamDiskNode::TypeGuid, VirtualCdGuidRow));
alignas(1) constexpr auto PersistentVirtualDiskForm =
    FormOf(DevicePathType::Media, MediaSubType::RamDisk, RamDiskNode::Length,
           NumberStep(RamDiskNode::StartingAddr), NumberStep(RamDiskNode::EndingAddr),
           NumberStep(RamDiskNode::Instance),
           FixedGuidStep(RamDiskNode::TypeGuid, PersistentVirtualDiskGuidRow));
alignas(1) constexpr auto PersistentVirtualCDForm =
    FormOf(DevicePathType::Media, MediaSubType::RamDisk, RamDiskNode::Length,
           NumberStep(RamDiskNode::StartingAddr), NumberStep(RamDiskNode::EndingAddr),
           NumberStep(RamDiskNode::Instance),
           FixedGuidStep(RamDiskNode::TypeGuid, PersistentVirtualCdGuidRow));
static_assert(IsWholeForm(RamDiskForm.Steps) && IsWholeForm(VirtualDiskForm.Steps) &&
              IsWholeForm(VirtualCDForm.Steps) && IsWholeForm(PersistentVirtualDiskForm.Steps) &&
              IsWholeForm(PersistentVirtualCDForm.Steps));

// Pairs a keyword of the text form with the number stored in the node's DeviceType field.
struct DeviceTypeKeyword {
  const char16_t* Text;
  uint16_t DeviceType;
};

// BBS 1.01, appendix A: the device types.
constexpr DeviceTypeKeyword BbsDeviceTypes[] = {
    {u"Floppy", 1}, {u"HD", 2}, {u"CDROM", 3}, {u"PCMCIA", 4}, {u"USB", 5}, {u"Network", 6},
};

// Tries the keywords first and then falls back to a number, so types without a keyword can be
// written too: "CDROM" gives 3, "0x80" gives 128, and text that is neither keyword nor number
// gives 0.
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
  return NodeOfForm(Text, Out, CDROMForm.Steps);
}

EFI_DEVICE_PATH_PROTOCOL* ParseMediaNode(char16_t* Text, NodeOutput* Out) {
  return NodeOfForm(Text, Out, MediaForm.Steps);
}

EFI_DEVICE_PATH_PROTOCOL* ParseFvFileNode(char16_t* Text, NodeOutput* Out) {
  return NodeOfForm(Text, Out, FvFileForm.Steps);
}

EFI_DEVICE_PATH_PROTOCOL* ParseFvNode(char16_t* Text, NodeOutput* Out) {
  return NodeOfForm(Text, Out, FvForm.Steps);
}

EFI_DEVICE_PATH_PROTOCOL* ParseOffsetNode(char16_t* Text, NodeOutput* Out) {
  return NodeOfForm(Text, Out, OffsetForm.Steps);
}

EFI_DEVICE_PATH_PROTOCOL* ParseRamDiskNode(char16_t* Text, NodeOutput* Out) {
  return NodeOfForm(Text, Out, RamDiskForm.Steps);
}

EFI_DEVICE_PATH_PROTOCOL* ParseVirtualDiskNode(char16_t* Text, NodeOutput* Out) {
  return NodeOfForm(Text, Out, VirtualDiskForm.Steps);
}

EFI_DEVICE_PATH_PROTOCOL* ParseVirtualCDNode(char16_t* Text, NodeOutput* Out) {
  return NodeOfForm(Text, Out, VirtualCDForm.Steps);
}

EFI_DEVICE_PATH_PROTOCOL* ParsePersistentVirtualDiskNode(char16_t* Text, NodeOutput* Out) {
  return NodeOfForm(Text, Out, PersistentVirtualDiskForm.Steps);
}

EFI_DEVICE_PATH_PROTOCOL* ParsePersistentVirtualCDNode(char16_t* Text, NodeOutput* Out) {
  return NodeOfForm(Text, Out, PersistentVirtualCDForm.Steps);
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
