// Nodes built byte by byte from the core's layouts, and their texts from the path-text library.
#include "host/machine/path_nodes.h"

#include "devicepath/model/acpi_layouts.h"
#include "devicepath/model/device_path_node.h"
#include "devicepath/model/hardware_layouts.h"
#include "devicepath/model/media_bbs_layouts.h"
#include "devicepath/model/network_layouts.h"
#include "devicepath/model/storage_layouts.h"
#include "devicepath/model/usb_layouts.h"
#include "host/pathtext/path_text.h"
#include "host/support/byte_reader.h"
#include "host/support/text_encoding.h"

namespace machine {
namespace {

// EISA id "PNP0A03", compressed as ACPI device paths hold it.
constexpr uint32_t PciRootHid = 0x0A0341D0;

// Length counts the whole node, its four header bytes included: type, subtype and a 16-bit length.
// Callers with variable data must add its size before they call.
PathNode NewNode(uint8_t Type, uint8_t SubType, uint16_t Length, std::vector<ValueSource> Values) {
  PathNode Node;
  // The zero fill is relied on: fields that a Make function does not set stay zero, and
  // MakeFilePath gets its terminator from it.
  Node.Bytes.assign(Length, 0);
  host::ByteWriter Writer(Node.Bytes);
  Writer.PutU8(0, Type);
  Writer.PutU8(1, SubType);
  Writer.PutU16(2, Length);
  Node.Values = std::move(Values);
  return Node;
}

// Place and width come from the layout's field, so a caller cannot write at the wrong size. The
// lowest byte goes first: 2 in a two-byte field is stored as 02 00.
template <typename T>
void Put(PathNode& Node, IntField<T> Field, uint64_t Value) {
  host::ByteWriter(Node.Bytes).PutLe(Field.Offset, Field.Width, Value);
}

} // namespace

host::Result<MachinePath> JoinNodes(std::vector<PathNode> Nodes) {
  MachinePath Path;
  for (const PathNode& Node : Nodes) {
    Path.Bytes.insert(Path.Bytes.end(), Node.Bytes.begin(), Node.Bytes.end());
    // One text for each node in order, so NodeTexts and Nodes share their indexes. The end node
    // added below has no entry in either.
    Path.NodeTexts.push_back(host::Ucs2ToUtf8(host::NodeText(Node.Bytes, false, false)));
  }
  // The 4 and 0 are the end node's length, low byte first. It must be there before the conversion
  // below, which reads Bytes as a whole path. An empty Nodes gives a path of this node alone.
  Path.Bytes.insert(Path.Bytes.end(), {DevicePathType::End, EndSubType::Entire, 4, 0});
  host::Result<host::PathText> Text = host::BytesToPathText(Path.Bytes, false, false);
  if (!Text) {
    return Text.Failure();
  }
  Path.Text = host::Ucs2ToUtf8(Text->Text);
  // Moved last, as the loop above still reads Nodes.
  Path.Nodes = std::move(Nodes);
  return Path;
}

PathNode MakePciRoot(uint32_t Uid, std::vector<ValueSource> Values) {
  PathNode Node =
      NewNode(DevicePathType::Acpi, AcpiSubType::Acpi, AcpiNode::Length, std::move(Values));
  // The constant is laid down low byte first, as D0 41 03 0A.
  Put(Node, AcpiNode::HID, PciRootHid);
  Put(Node, AcpiNode::UID, Uid);
  return Node;
}

PathNode MakePci(uint8_t Device, uint8_t Function, std::vector<ValueSource> Values) {
  PathNode Node =
      NewNode(DevicePathType::Hardware, HardwareSubType::Pci, PciNode::Length, std::move(Values));
  // Each value lands at its field's own offset, so the order of these two calls has no bearing on
  // the layout. A function written 1f.2 is Device 0x1f and Function 2.
  Put(Node, PciNode::Device, Device);
  Put(Node, PciNode::Function, Function);
  return Node;
}

PathNode MakeNvme(uint32_t NamespaceId, uint64_t Eui64, std::vector<ValueSource> Values) {
  PathNode Node = NewNode(DevicePathType::Messaging, MessagingSubType::Nvme, NvmeNode::Length,
                          std::move(Values));
  Put(Node, NvmeNode::NamespaceId, NamespaceId);
  // The identifier is treated as a number and stored low byte first: 0x0102030405060708 puts 08 in
  // front. A caller that reads it as bytes has to assemble it to suit.
  Put(Node, NvmeNode::Eui64, Eui64);
  return Node;
}

// The numbers are stored as given, so the caller also picks the multiplier value for a drive that
// is attached directly.
PathNode MakeSata(uint16_t HbaPort, uint16_t MultiplierPort, uint16_t Lun,
                  std::vector<ValueSource> Values) {
  PathNode Node = NewNode(DevicePathType::Messaging, MessagingSubType::Sata, SataNode::Length,
                          std::move(Values));
  Put(Node, SataNode::HbaPortNumber, HbaPort);
  Put(Node, SataNode::PortMultiplierPortNumber, MultiplierPort);
  Put(Node, SataNode::Lun, Lun);
  return Node;
}

PathNode MakeScsi(uint16_t Target, uint16_t Lun, std::vector<ValueSource> Values) {
  PathNode Node = NewNode(DevicePathType::Messaging, MessagingSubType::Scsi, ScsiNode::Length,
                          std::move(Values));
  Put(Node, ScsiNode::TargetId, Target);
  Put(Node, ScsiNode::Lun, Lun);
  return Node;
}

// Stands for one step on the bus; a device behind a hub takes one such node for each port on the
// way. ParentPort is not converted, so its counting base is up to the caller.
PathNode MakeUsb(uint8_t ParentPort, uint8_t Interface, std::vector<ValueSource> Values) {
  PathNode Node =
      NewNode(DevicePathType::Messaging, MessagingSubType::Usb, UsbNode::Length, std::move(Values));
  Put(Node, UsbNode::ParentPortNumber, ParentPort);
  Put(Node, UsbNode::InterfaceNumber, Interface);
  return Node;
}

PathNode MakeLogicalUnit(uint8_t Lun, std::vector<ValueSource> Values) {
  PathNode Node = NewNode(DevicePathType::Messaging, MessagingSubType::LogicalUnit,
                          LogicalUnitNode::Length, std::move(Values));
  Put(Node, LogicalUnitNode::Lun, Lun);
  return Node;
}

PathNode MakeCardSlot(bool Emmc, uint8_t Slot, std::vector<ValueSource> Values) {
  // Both kinds of card use the SD layout for length and slot; the subtype alone tells them apart.
  PathNode Node =
      NewNode(DevicePathType::Messaging, Emmc ? MessagingSubType::Emmc : MessagingSubType::Sd,
              SdNode::Length, std::move(Values));
  Put(Node, SdNode::SlotNumber, Slot);
  return Node;
}

PathNode MakeController(uint32_t Number, std::vector<ValueSource> Values) {
  PathNode Node = NewNode(DevicePathType::Hardware, HardwareSubType::Controller,
                          ControllerNode::Length, std::move(Values));
  Put(Node, ControllerNode::ControllerNumber, Number);
  return Node;
}

PathNode MakeHardDrive(const host::DiskPartition& Partition, std::vector<ValueSource> Values) {
  PathNode Node = NewNode(DevicePathType::Media, MediaSubType::HardDrive, HardDriveNode::Length,
                          std::move(Values));
  Put(Node, HardDriveNode::PartitionNumber, Partition.Number);
  Put(Node, HardDriveNode::PartitionStart, Partition.StartLba);
  Put(Node, HardDriveNode::PartitionSize, Partition.SizeLba);
  host::ByteWriter Writer(Node.Bytes);
  // The signature field has room for a GUID. An MBR signature fills its first four bytes and
  // leaves the others zero: 0x12345678 is stored as 78 56 34 12. ReadWanted takes it back from the
  // same offset.
  if (Partition.Gpt) {
    Writer.PutGuid(HardDriveNode::Signature.Offset, Partition.PartitionGuid);
  } else {
    Writer.PutU32(HardDriveNode::Signature.Offset, Partition.MbrSignature);
  }
  // Partition format and signature type alike: 1 for an MBR, 2 for a GPT.
  const uint8_t Kind = Partition.Gpt ? 2 : 1;
  Put(Node, HardDriveNode::PartitionFormat, Kind);
  Put(Node, HardDriveNode::SignatureType, Kind);
  return Node;
}

host::Result<PathNode> MakeFilePath(const std::string& Path, std::vector<ValueSource> Values) {
  host::Result<std::u16string> Name = host::Utf8ToUcs2(Path);
  if (!Name) {
    return host::Error("the file path " + Path + " is not UTF-8 text: " + Name.Message());
  }
  // Each character takes two bytes, and one more is counted for the terminator: "\EFI" adds (4 +
  // 1) * 2 = 10 bytes to the fixed part. The sum is 64 bits wide so that it can be checked before
  // it is cut to the 16-bit length.
  const uint64_t Length = FilePathNode::Length + (Name->size() + 1) * 2;
  if (Length > UINT16_MAX) {
    return host::Error("the file path " + Path + " is too long for a file path node");
  }
  PathNode Node = NewNode(DevicePathType::Media, MediaSubType::FilePath,
                          static_cast<uint16_t>(Length), std::move(Values));
  host::ByteWriter Writer(Node.Bytes);
  // Writes the characters without the terminator, whose two bytes are already zero.
  for (size_t Index = 0; Index < Name->size(); ++Index) {
    Writer.PutU16(FilePathNode::PathName.Offset + 2 * Index, (*Name)[Index]);
  }
  return Node;
}

PathNode MakeMac(const std::vector<uint8_t>& Address, uint8_t InterfaceType,
                 std::vector<ValueSource> Values) {
  PathNode Node = NewNode(DevicePathType::Messaging, MessagingSubType::MacAddress, MacNode::Length,
                          std::move(Values));
  // Stops at the shorter of address and field, so a six-byte address leaves the rest of the field
  // zero and a longer one than the field is cut. InterfaceType is what tells a reader how to take
  // the bytes.
  for (size_t Index = 0; Index < Address.size() && Index < MacNode::MacAddress.Width; ++Index) {
    Node.Bytes[MacNode::MacAddress.Offset + Index] = Address[Index];
  }
  Put(Node, MacNode::IfType, InterfaceType);
  return Node;
}

PathNode MakeIpv4Dhcp(std::vector<ValueSource> Values) {
  // Nothing is set beyond the header: addresses, ports and the remaining fields are zero.
  return NewNode(DevicePathType::Messaging, MessagingSubType::Ipv4, Ipv4Node::Length,
                 std::move(Values));
}

PathNode MakeIpv6Auto(std::vector<ValueSource> Values) {
  PathNode Node = NewNode(DevicePathType::Messaging, MessagingSubType::Ipv6, Ipv6Node::Length,
                          std::move(Values));
  // The prefix length is the one field given a value; addresses stay zero as in the IPv4 node.
  Put(Node, Ipv6Node::PrefixLength, 64);
  return Node;
}

host::Result<PathNode> MakeUri(const std::string& Uri, std::vector<ValueSource> Values) {
  // Unlike a file path, the URI gets no terminator: its end follows from the node's length, and an
  // empty one gives just the fixed part.
  const uint64_t Length = UriNode::Length + Uri.size();
  if (Length > UINT16_MAX) {
    return host::Error("the URI is too long for a Uri node (" + std::to_string(Uri.size()) +
                       " bytes)");
  }
  PathNode Node = NewNode(DevicePathType::Messaging, MessagingSubType::Uri,
                          static_cast<uint16_t>(Length), std::move(Values));
  // Fits because the node was made longer by exactly Uri.size() bytes. The characters are copied
  // as they are, with no check of the URI's form.
  std::copy(Uri.begin(), Uri.end(), Node.Bytes.begin() + UriNode::Uri.Offset);
  return Node;
}

} // namespace machine
