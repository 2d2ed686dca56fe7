// Storage and bus messaging nodes (UEFI 2.10, 10.3.4) other than the USB ones: ATAPI, SCSI,
// Fibre Channel, IEEE 1394, I2O, SAS Ex, NVMe, UFS, SD, eMMC, logical unit and SATA.
#include "base/number_text.h"
#include "devicepath/fromtext/node_parser.h"
#include "devicepath/fromtext/parameter_scan.h"
#include "devicepath/fromtext/parse_support.h"
#include "devicepath/model/storage_layouts.h"

namespace {

EFI_DEVICE_PATH_PROTOCOL* NewMessagingNode(NodeOutput* Out, uint8_t SubType, uint16_t Length) {
  return NewNode(Out, DevicePathType::Messaging, SubType, Length);
}

} // namespace

EFI_DEVICE_PATH_PROTOCOL* ParseAtaNode(char16_t* Text, NodeOutput* Out) {
  char16_t* ControllerText = NextParameter(&Text);
  char16_t* DriveText = NextParameter(&Text);
  char16_t* LunText = NextParameter(&Text);
  EFI_DEVICE_PATH_PROTOCOL* Node = NewMessagingNode(Out, MessagingSubType::Atapi, AtaNode::Length);
  if (Node == nullptr) {
    return nullptr;
  }
  StoreField(Node, AtaNode::PrimarySecondary,
             PairKeywordOrNumber(ControllerText, u"Primary", u"Secondary"));
  StoreField(Node, AtaNode::SlaveMaster, PairKeywordOrNumber(DriveText, u"Master", u"Slave"));
  StoreField(Node, AtaNode::Lun, TextToNumber(LunText));
  return Node;
}

EFI_DEVICE_PATH_PROTOCOL* ParseScsiNode(char16_t* Text, NodeOutput* Out) {
  return NodeOfNumbers<ScsiNode::TargetId, ScsiNode::Lun>(Text, Out, DevicePathType::Messaging,
                                                          MessagingSubType::Scsi, ScsiNode::Length);
}

EFI_DEVICE_PATH_PROTOCOL* ParseFibreNode(char16_t* Text, NodeOutput* Out) {
  return NodeOfNumbers<FibreNode::WorldWideName, FibreNode::Lun>(
      Text, Out, DevicePathType::Messaging, MessagingSubType::FibreChannel, FibreNode::Length);
}

EFI_DEVICE_PATH_PROTOCOL* ParseFibreExNode(char16_t* Text, NodeOutput* Out) {
  char16_t* WwnText = NextParameter(&Text);
  char16_t* LunText = NextParameter(&Text);
  EFI_DEVICE_PATH_PROTOCOL* Node =
      NewMessagingNode(Out, MessagingSubType::FibreChannelEx, FibreExNode::Length);
  if (Node == nullptr) {
    return nullptr;
  }
  StoreBigEndian64(Node, FibreExNode::WorldWideName, Number64(WwnText));
  StoreBigEndian64(Node, FibreExNode::Lun, Number64(LunText));
  return Node;
}

// The GUID is hexadecimal with or without its "0x".
EFI_DEVICE_PATH_PROTOCOL* ParseI1394Node(char16_t* Text, NodeOutput* Out) {
  char16_t* GuidText = NextParameter(&Text);
  EFI_DEVICE_PATH_PROTOCOL* Node =
      NewMessagingNode(Out, MessagingSubType::Ieee1394, I1394Node::Length);
  if (Node == nullptr) {
    return nullptr;
  }
  StoreField(Node, I1394Node::Guid, HexTextToValue(GuidText));
  return Node;
}

EFI_DEVICE_PATH_PROTOCOL* ParseI2ONode(char16_t* Text, NodeOutput* Out) {
  return NodeOfNumbers<I2oNode::Tid>(Text, Out, DevicePathType::Messaging, MessagingSubType::I2o,
                                     I2oNode::Length);
}

EFI_DEVICE_PATH_PROTOCOL* ParseSasExNode(char16_t* Text, NodeOutput* Out) {
  char16_t* AddressText = NextParameter(&Text);
  char16_t* LunText = NextParameter(&Text);
  char16_t* RtpText = NextParameter(&Text);
  char16_t* SasSataText = NextParameter(&Text);
  char16_t* LocationText = NextParameter(&Text);
  char16_t* ConnectText = NextParameter(&Text);
  char16_t* DriveBayText = NextParameter(&Text);
  EFI_DEVICE_PATH_PROTOCOL* Node =
      NewMessagingNode(Out, MessagingSubType::SasEx, SasExNode::Length);
  if (Node == nullptr) {
    return nullptr;
  }
  StoreBigEndian64(Node, SasExNode::SasAddress, Number64(AddressText));
  StoreBigEndian64(Node, SasExNode::Lun, Number64(LunText));
  StoreField(Node, SasExNode::RelativeTargetPort, TextToNumber(RtpText));
  StoreField(Node, SasExNode::DeviceTopology,
             SasTopologyFromText(SasSataText, LocationText, ConnectText, DriveBayText));
  return Node;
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
  return NodeOfNumbers<UfsNode::TargetId, UfsNode::Lun>(Text, Out, DevicePathType::Messaging,
                                                        MessagingSubType::Ufs, UfsNode::Length);
}

EFI_DEVICE_PATH_PROTOCOL* ParseSDNode(char16_t* Text, NodeOutput* Out) {
  return NodeOfNumbers<SdNode::SlotNumber>(Text, Out, DevicePathType::Messaging,
                                           MessagingSubType::Sd, SdNode::Length);
}

EFI_DEVICE_PATH_PROTOCOL* ParseEMMCNode(char16_t* Text, NodeOutput* Out) {
  return NodeOfNumbers<EmmcNode::SlotNumber>(Text, Out, DevicePathType::Messaging,
                                             MessagingSubType::Emmc, EmmcNode::Length);
}

EFI_DEVICE_PATH_PROTOCOL* ParseUnitNode(char16_t* Text, NodeOutput* Out) {
  return NodeOfNumbers<LogicalUnitNode::Lun>(
      Text, Out, DevicePathType::Messaging, MessagingSubType::LogicalUnit, LogicalUnitNode::Length);
}

// An empty port multiplier port means none: 0xFFFF.
EFI_DEVICE_PATH_PROTOCOL* ParseSataNode(char16_t* Text, NodeOutput* Out) {
  char16_t* HbaPortText = NextParameter(&Text);
  char16_t* MultiplierPortText = NextParameter(&Text);
  char16_t* LunText = NextParameter(&Text);
  EFI_DEVICE_PATH_PROTOCOL* Node = NewMessagingNode(Out, MessagingSubType::Sata, SataNode::Length);
  if (Node == nullptr) {
    return nullptr;
  }
  StoreField(Node, SataNode::HbaPortNumber, TextToNumber(HbaPortText));
  StoreField(Node, SataNode::PortMultiplierPortNumber,
             IsEmptyParameter(MultiplierPortText) ? 0xFFFF : TextToNumber(MultiplierPortText));
  StoreField(Node, SataNode::Lun, TextToNumber(LunText));
  return Node;
}
