// Storage and bus messaging nodes (UEFI 2.10, 10.3.4) other than the USB ones.
#include "devicepath/fromtext/storage_bus_parsers.h"

#include "base/byte_text.h"
#include "base/number_text.h"
#include "devicepath/fromtext/parameter_scan.h"
#include "devicepath/fromtext/parse_support.h"
#include "devicepath/model/messaging_layouts.h"
#include "devicepath/model/well_known_guids.h"

namespace {

// Builds Messaging nodes for storage and bus devices, InfiniBand and SAS among them, from their
// parameter texts. A parser with special readings first splits Text into parameters, then creates
// the node, and stores values once creation has succeeded; otherwise it returns nullptr. Nodes
// that hold numbers alone go through NodeOfNumbers instead. The two SAS parsers share
// SasTopologyFromText, which packs four parameters into one field, and keyword pairs are read by
// PairKeywordOrNumber there and in the ATA parser.
EFI_DEVICE_PATH_PROTOCOL* NewMessagingNode(uint8_t SubType, uint16_t Length) {
  return NewDeviceNode(DevicePathType::Messaging, SubType, Length);
}

// Keyword First gives 0, Second gives 1, any other text its number.
uint64_t PairKeywordOrNumber(const char16_t* Text, const char16_t* First, const char16_t* Second) {
  // Both keywords are tried before the number, so a keyword in another case is handed to
  // TextToNumber rather than rejected.
  if (IsKeyword(Text, First)) {
    return 0;
  }
  if (IsKeyword(Text, Second)) {
    return 1;
  }
  return TextToNumber(Text);
}

} // namespace

// Packs the topology bits from four texts. "SATA", "External", "Expanded" and "5" run as follows:
// bay 5 gives 0x0402, SATA adds 0x0010, External adds 0x0020 and Expanded adds 0x0040, for 0x0472.
uint16_t SasTopologyFromText(const char16_t* SasSataText, const char16_t* LocationText,
                             const char16_t* ConnectText, const char16_t* DriveBayText) {
  // With "NoTopology" the other three texts are not looked at.
  if (IsKeyword(SasSataText, u"NoTopology")) {
    return 0;
  }
  bool Sata = IsKeyword(SasSataText, u"SATA");
  // A text that is neither "SAS" nor "SATA" is the number of the whole field, cut to 16 bits;
  // location, connection and bay are then ignored.
  if (!Sata && !IsKeyword(SasSataText, u"SAS")) {
    return static_cast<uint16_t>(TextToNumber(SasSataText));
  }
  uint16_t DriveBay = static_cast<uint16_t>(TextToNumber(DriveBayText));
  // The bay is stored less one, so bay 1 gives 0x0002 with an upper byte of 0. Bay 0 must take the
  // other branch, as subtracting one from it would put 0xFF there.
  uint16_t Topology = DriveBay == 0 ? 0x0001 : (0x0002 | ((DriveBay - 1) & 0xFF) << 8);
  if (Sata) {
    Topology |= 0x0010;
  }
  // A number is accepted in place of either keyword. Masking to one and two bits before the shifts
  // keeps a large number out of the bits next to it: a connection of 5 is stored as 1.
  uint64_t External = PairKeywordOrNumber(LocationText, u"Internal", u"External") & 1;
  uint64_t Expanded = PairKeywordOrNumber(ConnectText, u"Direct", u"Expanded") & 3;
  return static_cast<uint16_t>(Topology | External << 5 | Expanded << 6);
}

// The parameters are positional: controller, drive, LUN. The first two accept a keyword or a
// number, the LUN a number.
EFI_DEVICE_PATH_PROTOCOL* ParseAtaNode(char16_t* Text) {
  char16_t* ControllerText = NextParameter(&Text);
  char16_t* DriveText = NextParameter(&Text);
  char16_t* LunText = NextParameter(&Text);
  EFI_DEVICE_PATH_PROTOCOL* Node = NewMessagingNode(MessagingSubType::Atapi, AtaNode::Length);
  if (Node == nullptr) {
    return nullptr;
  }
  StoreField(Node, AtaNode::PrimarySecondary,
             PairKeywordOrNumber(ControllerText, u"Primary", u"Secondary"));
  StoreField(Node, AtaNode::SlaveMaster, PairKeywordOrNumber(DriveText, u"Master", u"Slave"));
  StoreField(Node, AtaNode::Lun, TextToNumber(LunText));
  return Node;
}

// NodeOfNumbers reads one parameter for each field passed, left to right, so the argument order
// here is the text's order.
EFI_DEVICE_PATH_PROTOCOL* ParseScsiNode(char16_t* Text) {
  return NodeOfNumbers(Text, DevicePathType::Messaging, MessagingSubType::Scsi, ScsiNode::Length,
                       ScsiNode::TargetId, ScsiNode::Lun);
}

// The world wide name comes before the LUN, and each is read at the width of its field type.
EFI_DEVICE_PATH_PROTOCOL* ParseFibreNode(char16_t* Text) {
  return NodeOfNumbers(Text, DevicePathType::Messaging, MessagingSubType::FibreChannel,
                       FibreNode::Length, FibreNode::WorldWideName, FibreNode::Lun);
}

EFI_DEVICE_PATH_PROTOCOL* ParseFibreExNode(char16_t* Text) {
  char16_t* WwnText = NextParameter(&Text);
  char16_t* LunText = NextParameter(&Text);
  EFI_DEVICE_PATH_PROTOCOL* Node =
      NewMessagingNode(MessagingSubType::FibreChannelEx, FibreExNode::Length);
  if (Node == nullptr) {
    return nullptr;
  }
  // StoreBigEndian64 puts the top byte at the lowest offset: 0x0102030405060708 is laid out as 01
  // 02 and so on to 08. Plain StoreField serves the same two values in ParseFibreNode.
  StoreBigEndian64(Node, FibreExNode::WorldWideName, Number64(WwnText));
  StoreBigEndian64(Node, FibreExNode::Lun, Number64(LunText));
  return Node;
}

// The GUID is hexadecimal with or without its "0x".
EFI_DEVICE_PATH_PROTOCOL* ParseI1394Node(char16_t* Text) {
  char16_t* GuidText = NextParameter(&Text);
  EFI_DEVICE_PATH_PROTOCOL* Node = NewMessagingNode(MessagingSubType::Ieee1394, I1394Node::Length);
  if (Node == nullptr) {
    return nullptr;
  }
  StoreField(Node, I1394Node::Guid, HexTextToValue(GuidText));
  return Node;
}

EFI_DEVICE_PATH_PROTOCOL* ParseI2ONode(char16_t* Text) {
  return NodeOfNumbers(Text, DevicePathType::Messaging, MessagingSubType::I2o, I2oNode::Length,
                       I2oNode::Tid);
}

// Five parameters in fixed order: flags, port GUID, service, target port and device. The last
// three are read with Number64 so that their upper 32 bits survive.
EFI_DEVICE_PATH_PROTOCOL* ParseInfinibandNode(char16_t* Text) {
  char16_t* FlagsText = NextParameter(&Text);
  char16_t* GuidText = NextParameter(&Text);
  char16_t* ServiceIdText = NextParameter(&Text);
  char16_t* TargetPortIdText = NextParameter(&Text);
  char16_t* DeviceIdText = NextParameter(&Text);
  EFI_DEVICE_PATH_PROTOCOL* Node =
      NewMessagingNode(MessagingSubType::Infiniband, InfinibandNode::Length);
  if (Node == nullptr) {
    return nullptr;
  }
  StoreField(Node, InfinibandNode::ResourceFlags, TextToNumber(FlagsText));
  // Zero-filled first, so that a text that does not convert leaves zeros in the node.
  EFI_GUID PortGid = {};
  GuidTextToGuid(GuidText, &PortGid);
  // The port identifier is a byte field, so the GUID is written through StoreGuid, and skipped
  // when FieldBytes returns null.
  if (uint8_t* PortGidBytes = FieldBytes(Node, InfinibandNode::PortGid)) {
    StoreGuid(PortGidBytes, PortGid);
  }
  StoreField(Node, InfinibandNode::ServiceId, Number64(ServiceIdText));
  StoreField(Node, InfinibandNode::TargetPortId, Number64(TargetPortIdText));
  StoreField(Node, InfinibandNode::DeviceId, Number64(DeviceIdText));
  return Node;
}

// Takes the seven parameters of ParseSasExNode in the same order, plus a final one for the
// reserved field.
EFI_DEVICE_PATH_PROTOCOL* ParseSASNode(char16_t* Text) {
  char16_t* AddressText = NextParameter(&Text);
  char16_t* LunText = NextParameter(&Text);
  char16_t* RtpText = NextParameter(&Text);
  char16_t* SasSataText = NextParameter(&Text);
  char16_t* LocationText = NextParameter(&Text);
  char16_t* ConnectText = NextParameter(&Text);
  char16_t* DriveBayText = NextParameter(&Text);
  char16_t* ReservedText = NextParameter(&Text);
  EFI_DEVICE_PATH_PROTOCOL* Node = NewMessagingNode(MessagingSubType::Vendor, SasNode::Length);
  if (Node == nullptr) {
    return nullptr;
  }
  // The node has the general vendor subtype, so this GUID is what marks it as a SAS node.
  StoreField(Node, SasNode::VendorGuid, SasDeviceGuid);
  // Address and LUN go through StoreField here, while ParseSasExNode stores them most significant
  // byte first; the two layouts must not be interchanged.
  StoreField(Node, SasNode::SasAddress, Number64(AddressText));
  StoreField(Node, SasNode::Lun, Number64(LunText));
  StoreField(Node, SasNode::RelativeTargetPort, TextToNumber(RtpText));
  StoreField(Node, SasNode::DeviceTopology,
             SasTopologyFromText(SasSataText, LocationText, ConnectText, DriveBayText));
  StoreField(Node, SasNode::Reserved, TextToNumber(ReservedText));
  return Node;
}

EFI_DEVICE_PATH_PROTOCOL* ParseSasExNode(char16_t* Text) {
  char16_t* AddressText = NextParameter(&Text);
  char16_t* LunText = NextParameter(&Text);
  char16_t* RtpText = NextParameter(&Text);
  char16_t* SasSataText = NextParameter(&Text);
  char16_t* LocationText = NextParameter(&Text);
  char16_t* ConnectText = NextParameter(&Text);
  char16_t* DriveBayText = NextParameter(&Text);
  EFI_DEVICE_PATH_PROTOCOL* Node = NewMessagingNode(MessagingSubType::SasEx, SasExNode::Length);
  if (Node == nullptr) {
    return nullptr;
  }
  // Number64 yields an ordinary integer, and the byte order is applied at the store.
  StoreBigEndian64(Node, SasExNode::SasAddress, Number64(AddressText));
  StoreBigEndian64(Node, SasExNode::Lun, Number64(LunText));
  StoreField(Node, SasExNode::RelativeTargetPort, TextToNumber(RtpText));
  StoreField(Node, SasExNode::DeviceTopology,
             SasTopologyFromText(SasSataText, LocationText, ConnectText, DriveBayText));
  return Node;
}

// The EUI-64 is eight "-"-separated hexadecimal groups, most significant first.
EFI_DEVICE_PATH_PROTOCOL* ParseNVMeNode(char16_t* Text) {
  char16_t* NamespaceText = NextParameter(&Text);
  char16_t* Eui64Text = NextParameter(&Text);
  EFI_DEVICE_PATH_PROTOCOL* Node = NewMessagingNode(MessagingSubType::Nvme, NvmeNode::Length);
  if (Node == nullptr) {
    return nullptr;
  }
  // The identifier is gathered in an integer, starting from 0, and stored once after the eighth
  // group.
  uint64_t Eui64 = 0;
  for (unsigned Group = 0; Group < 8; ++Group) {
    uint64_t Value = 0;
    HexTextToU64(NextPiece(&Eui64Text, u'-'), nullptr, &Value);
    // The shift makes room for one byte and the mask lets no more than that in: after groups 00,
    // 25 and 38 the value is 0x002538, and a group of 138 would also add just 38.
    Eui64 = Eui64 << 8 | (Value & 0xFF);
  }
  StoreField(Node, NvmeNode::NamespaceId, TextToNumber(NamespaceText));
  StoreField(Node, NvmeNode::Eui64, Eui64);
  return Node;
}

EFI_DEVICE_PATH_PROTOCOL* ParseUFSNode(char16_t* Text) {
  return NodeOfNumbers(Text, DevicePathType::Messaging, MessagingSubType::Ufs, UfsNode::Length,
                       UfsNode::TargetId, UfsNode::Lun);
}

EFI_DEVICE_PATH_PROTOCOL* ParseSDNode(char16_t* Text) {
  return NodeOfNumbers(Text, DevicePathType::Messaging, MessagingSubType::Sd, SdNode::Length,
                       SdNode::SlotNumber);
}

EFI_DEVICE_PATH_PROTOCOL* ParseEMMCNode(char16_t* Text) {
  return NodeOfNumbers(Text, DevicePathType::Messaging, MessagingSubType::Emmc, EmmcNode::Length,
                       EmmcNode::SlotNumber);
}

// The single parameter is the LUN, read and stored by NodeOfNumbers.
EFI_DEVICE_PATH_PROTOCOL* ParseUnitNode(char16_t* Text) {
  return NodeOfNumbers(Text, DevicePathType::Messaging, MessagingSubType::LogicalUnit,
                       LogicalUnitNode::Length, LogicalUnitNode::Lun);
}

// An empty port multiplier port means none: 0xFFFF.
EFI_DEVICE_PATH_PROTOCOL* ParseSataNode(char16_t* Text) {
  char16_t* HbaPortText = NextParameter(&Text);
  char16_t* MultiplierPortText = NextParameter(&Text);
  char16_t* LunText = NextParameter(&Text);
  EFI_DEVICE_PATH_PROTOCOL* Node = NewMessagingNode(MessagingSubType::Sata, SataNode::Length);
  if (Node == nullptr) {
    return nullptr;
  }
  StoreField(Node, SataNode::HbaPortNumber, TextToNumber(HbaPortText));
  // The empty text is caught before TextToNumber, so that leaving the parameter out and writing
  // "0" stay different: the first stores 0xFFFF, the second port 0.
  StoreField(Node, SataNode::PortMultiplierPortNumber,
             IsEmptyParameter(MultiplierPortText) ? 0xFFFF : TextToNumber(MultiplierPortText));
  StoreField(Node, SataNode::Lun, TextToNumber(LunText));
  return Node;
}
