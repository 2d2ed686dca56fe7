// Text of the storage and bus messaging nodes (UEFI 2.10, 10.3.4) other than the USB ones:
// ATAPI, SCSI, Fibre Channel, SAS, NVMe, UFS, SD, eMMC, IEEE 1394, logical unit, SATA, I2O.
#include "devicepath/model/storage_layouts.h"
#include "devicepath/totext/node_renderer.h"
#include "devicepath/totext/render_support.h"

// Appends the text of storage and bus nodes, mostly as a keyword with hexadecimal values in
// parentheses. Each renderer reads all its fields first and checks Failed() once, so a node that
// cannot be read goes to AppendGenericNode with no partial text before it. Integer fields go
// through Read and are printed as numbers, while fields taken with Bytes are dumped in their
// stored order. Only the ATAPI renderer looks at DisplayOnly; the others give the same text
// whatever the flags are.
void RenderAtaNode(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, BOOLEAN DisplayOnly,
                   BOOLEAN) {
  NodeReader Reader(Node);
  uint8_t PrimarySecondary = Reader.Read(AtaNode::PrimarySecondary);
  uint8_t SlaveMaster = Reader.Read(AtaNode::SlaveMaster);
  uint16_t Lun = Reader.Read(AtaNode::Lun);
  if (Reader.Failed()) {
    AppendGenericNode(Buffer, Node);
    return;
  }
  // The display form keeps just the logical unit, so channel and drive position cannot be
  // recovered from it: the secondary slave with LUN 0 gives "Ata(0x0)".
  if (FlagSet(DisplayOnly)) {
    AppendFormatted(Buffer, "Ata(0x%x)", Lun);
    return;
  }
  // Only the value 1 selects "Secondary" or "Slave"; 0 and any other value fall to "Primary" and
  // "Master".
  AppendFormatted(Buffer, "Ata(%a,%a,0x%x)", PrimarySecondary == 1 ? "Secondary" : "Primary",
                  SlaveMaster == 1 ? "Slave" : "Master", Lun);
}

void RenderScsiNode(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, BOOLEAN, BOOLEAN) {
  NodeReader Reader(Node);
  uint16_t TargetId = Reader.Read(ScsiNode::TargetId);
  uint16_t Lun = Reader.Read(ScsiNode::Lun);
  if (Reader.Failed()) {
    AppendGenericNode(Buffer, Node);
    return;
  }
  AppendFormatted(Buffer, "Scsi(0x%x,0x%x)", TargetId, Lun);
}

void RenderFibreNode(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, BOOLEAN, BOOLEAN) {
  NodeReader Reader(Node);
  uint64_t WorldWideName = Reader.Read(FibreNode::WorldWideName);
  uint64_t Lun = Reader.Read(FibreNode::Lun);
  if (Reader.Failed()) {
    AppendGenericNode(Buffer, Node);
    return;
  }
  // Both values are read as 64-bit integers and printed without padding, so leading zeros
  // disappear. RenderFibreExNode instead takes the same two fields as byte arrays, and the two
  // texts are not interchangeable.
  AppendFormatted(Buffer, "Fibre(0x%lx,0x%lx)", WorldWideName, Lun);
}

// WorldWideName and Lun are written as stored, first byte first.
void RenderFibreExNode(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, BOOLEAN, BOOLEAN) {
  NodeReader Reader(Node);
  const uint8_t* WorldWideName = Reader.Bytes(FibreExNode::WorldWideName);
  const uint8_t* Lun = Reader.Bytes(FibreExNode::Lun);
  if (Reader.Failed()) {
    AppendGenericNode(Buffer, Node);
    return;
  }
  AppendFormatted(Buffer, "FibreEx(0x");
  // The length comes from the field's own Width, so the dump follows the layout if that changes.
  AppendHexBytes(Buffer, WorldWideName, FibreExNode::WorldWideName.Width);
  AppendFormatted(Buffer, ",0x");
  AppendHexBytes(Buffer, Lun, FibreExNode::Lun.Width);
  AppendFormatted(Buffer, ")");
}

void RenderSasExNode(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, BOOLEAN, BOOLEAN) {
  NodeReader Reader(Node);
  const uint8_t* SasAddress = Reader.Bytes(SasExNode::SasAddress);
  const uint8_t* Lun = Reader.Bytes(SasExNode::Lun);
  uint16_t Topology = Reader.Read(SasExNode::DeviceTopology);
  uint16_t TargetPort = Reader.Read(SasExNode::RelativeTargetPort);
  if (Reader.Failed()) {
    AppendGenericNode(Buffer, Node);
    return;
  }
  AppendFormatted(Buffer, "SasEx(0x");
  AppendHexBytes(Buffer, SasAddress, SasExNode::SasAddress.Width);
  AppendFormatted(Buffer, ",0x");
  AppendHexBytes(Buffer, Lun, SasExNode::Lun.Width);
  // The target port is written before the topology, although it is read after it.
  AppendFormatted(Buffer, ",0x%x,", TargetPort);
  // The topology text goes inside the parentheses that are still open: the comma before it and the
  // closing parenthesis after it are written here.
  AppendSasTopology(Buffer, Topology, false);
  AppendFormatted(Buffer, ")");
}

// The EUI-64 from its last stored byte to its first: the 64-bit value's bytes, high to low.
void RenderNvmeNode(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, BOOLEAN, BOOLEAN) {
  NodeReader Reader(Node);
  uint32_t NamespaceId = Reader.Read(NvmeNode::NamespaceId);
  uint64_t Eui = Reader.Read(NvmeNode::Eui64);
  if (Reader.Failed()) {
    AppendGenericNode(Buffer, Node);
    return;
  }
  // Index 0 is the lowest byte of the value and 7 the highest, so the shift stays at 56 or less.
  // The result is narrowed to unsigned because %02x has no length modifier for a 64-bit argument.
  // Stored bytes 01 02 03 04 05 06 07 08 are read as 0x0807060504030201 and print as
  // 08-07-06-05-04-03-02-01.
  auto Byte = [Eui](unsigned Index) { return static_cast<unsigned>((Eui >> (8 * Index)) & 0xFF); };
  AppendFormatted(Buffer, "NVMe(0x%x,%02x-%02x-%02x-%02x-%02x-%02x-%02x-%02x)", NamespaceId,
                  Byte(7), Byte(6), Byte(5), Byte(4), Byte(3), Byte(2), Byte(1), Byte(0));
}

void RenderUfsNode(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, BOOLEAN, BOOLEAN) {
  NodeReader Reader(Node);
  uint8_t TargetId = Reader.Read(UfsNode::TargetId);
  uint8_t Lun = Reader.Read(UfsNode::Lun);
  if (Reader.Failed()) {
    AppendGenericNode(Buffer, Node);
    return;
  }
  AppendFormatted(Buffer, "UFS(0x%x,0x%x)", TargetId, Lun);
}

void RenderSdNode(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, BOOLEAN, BOOLEAN) {
  NodeReader Reader(Node);
  uint8_t SlotNumber = Reader.Read(SdNode::SlotNumber);
  if (Reader.Failed()) {
    AppendGenericNode(Buffer, Node);
    return;
  }
  AppendFormatted(Buffer, "SD(0x%x)", SlotNumber);
}

void RenderEmmcNode(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, BOOLEAN, BOOLEAN) {
  NodeReader Reader(Node);
  uint8_t SlotNumber = Reader.Read(EmmcNode::SlotNumber);
  if (Reader.Failed()) {
    AppendGenericNode(Buffer, Node);
    return;
  }
  // Same shape as the SD text; only the keyword tells the two kinds of slot apart.
  AppendFormatted(Buffer, "eMMC(0x%x)", SlotNumber);
}

void Render1394Node(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, BOOLEAN, BOOLEAN) {
  NodeReader Reader(Node);
  uint64_t Guid = Reader.Read(I1394Node::Guid);
  if (Reader.Failed()) {
    AppendGenericNode(Buffer, Node);
    return;
  }
  // Padded to 16 digits and written without a "0x" prefix, unlike the other numbers here: 0x1234
  // gives "I1394(0000000000001234)".
  AppendFormatted(Buffer, "I1394(%016lx)", Guid);
}

void RenderLogicalUnitNode(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, BOOLEAN,
                           BOOLEAN) {
  NodeReader Reader(Node);
  uint8_t Lun = Reader.Read(LogicalUnitNode::Lun);
  if (Reader.Failed()) {
    AppendGenericNode(Buffer, Node);
    return;
  }
  AppendFormatted(Buffer, "Unit(0x%x)", Lun);
}

void RenderSataNode(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, BOOLEAN, BOOLEAN) {
  NodeReader Reader(Node);
  uint16_t HbaPort = Reader.Read(SataNode::HbaPortNumber);
  uint16_t MultiplierPort = Reader.Read(SataNode::PortMultiplierPortNumber);
  uint16_t Lun = Reader.Read(SataNode::Lun);
  if (Reader.Failed()) {
    AppendGenericNode(Buffer, Node);
    return;
  }
  // The multiplier port is printed as stored, with no special form for a directly attached device,
  // so the text keeps its three numbers in every case.
  AppendFormatted(Buffer, "Sata(0x%x,0x%x,0x%x)", HbaPort, MultiplierPort, Lun);
}

void RenderI2oNode(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, BOOLEAN, BOOLEAN) {
  NodeReader Reader(Node);
  uint32_t Tid = Reader.Read(I2oNode::Tid);
  if (Reader.Failed()) {
    AppendGenericNode(Buffer, Node);
    return;
  }
  AppendFormatted(Buffer, "I2O(0x%x)", Tid);
}
