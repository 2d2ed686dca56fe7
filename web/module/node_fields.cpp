// The field table of the page, built from the model's layout constants so that the offsets are
// the ones the renderers and parsers use.
#include "web/module/node_fields.h"

#include "devicepath/model/acpi_layouts.h"
#include "devicepath/model/device_path_node.h"
#include "devicepath/model/hardware_layouts.h"
#include "devicepath/model/media_bbs_layouts.h"
#include "devicepath/model/network_layouts.h"
#include "devicepath/model/serial_layouts.h"
#include "devicepath/model/storage_layouts.h"
#include "devicepath/model/usb_layouts.h"
#include "devicepath/model/vendor_layouts.h"
#include "devicepath/model/wireless_layouts.h"

namespace {

using namespace DevicePathType;

// The type of the layout constant picks the Field overload, and the overload sets the row's shape,
// so a table entry can't state a shape that disagrees with its layout. T is deduced only so that
// an IntField of whatever integer type matches; it leaves no trace in the row, where F.Width alone
// tells a reader how many bytes to take. A layout constant of a type with no overload here fails
// to compile instead of yielding a wrong row.
template <typename T>
constexpr NodeFieldRow Field(uint8_t Type, uint8_t SubType, const char* Name, IntField<T> F) {
  // The values follow the member order of NodeFieldRow, the 0 being its Reserved byte; reordering
  // the struct means changing each of these initializers. Braces also forbid narrowing, so an
  // offset or width held in a type wider than 16 bits is an error here and isn't silently cut to
  // fit.
  return {Type, SubType, FieldShape::Integer, 0, F.Offset, F.Width, Name};
}
// Chosen for constants of type GuidField. The shape has to be kept apart from Bytes because a
// GUID's text form doesn't follow plain byte order: its first three parts are little-endian
// integers, so a reader that printed the bytes in sequence would show another GUID.
constexpr NodeFieldRow Field(uint8_t Type, uint8_t SubType, const char* Name, GuidField F) {
  // The width still comes from the layout, though a GUID has a fixed size, so a reader can mark
  // the bytes a field covers from Offset and Width alone, without a special case for this shape.
  return {Type, SubType, FieldShape::Guid, 0, F.Offset, F.Width, Name};
}
// Chosen for constants of type BytesField, a run of fixed length. One whose length depends on the
// node belongs to the TailField overload instead.
constexpr NodeFieldRow Field(uint8_t Type, uint8_t SubType, const char* Name, BytesField F) {
  // Offset and Width are filled just as for an integer, so Shape is the only thing that tells a
  // reader not to reverse the bytes as it would for a little-endian number.
  return {Type, SubType, FieldShape::Bytes, 0, F.Offset, F.Width, Name};
}
// A tail's layout constant doesn't say whether its bytes are text, so the table entry may add a
// shape: PathName passes FieldShape::TailUcs2, while VendorData passes none and stays Tail. FIELD
// forwards that extra argument, and its ## drops the comma when there is none. No other overload
// takes a fifth argument, so giving a shape to a fixed-width field doesn't compile. The shape
// itself isn't checked: Integer passed here would make an integer row of width 0.
constexpr NodeFieldRow Field(uint8_t Type, uint8_t SubType, const char* Name, TailField F,
                             FieldShape Shape = FieldShape::Tail) {
  // Width is 0 because the end depends on the node at hand: a reader subtracts Offset from the
  // node's length. With an offset of 20, a node of 30 bytes has a tail of 10, and a node of 20
  // bytes has an empty one.
  return {Type, SubType, Shape, 0, F.Offset, 0, Name};
}
// The name is passed as a string, not taken from an identifier as FIELD does, since names such as
// "Wi-Fi" and "File path" can't be identifiers, and one layout can serve several kinds: VendorNode
// appears under "VenHw", "VenMsg" and "VenMedia".
constexpr NodeFieldRow Kind(uint8_t Type, uint8_t SubType, const char* Name) {
  // Offset 0 here doesn't point at the node's first byte, and width 0 occurs in tail rows too, so
  // a reader must test Shape to recognize this row.
  return {Type, SubType, FieldShape::Kind, 0, 0, 0, Name};
}

// One field of the layout namespace Layout, named as the layout names it.
#define FIELD(Type, SubType, Layout, Name, ...)                                                    \
  Field(Type, SubType, #Name, Layout::Name, ##__VA_ARGS__)

namespace H = HardwareSubType;
namespace A = AcpiSubType;
namespace M = MessagingSubType;
namespace D = MediaSubType;

} // namespace

// Kind rows hold no field count: a group runs until the next Kind row or the table's end, so a
// field placed above its Kind row falls into the preceding group. Type and SubType identify a kind
// only together, as subtype numbers are reused between types. A tail comes last in its group
// because nothing can follow it in the node. The two End kinds have no fields. The extern
// declaration in the header gives this const array external linkage; without it the array would be
// private to this source.
const NodeFieldRow NodeFieldRows[] = {
    Kind(Hardware, H::Pci, "Pci"),
    FIELD(Hardware, H::Pci, PciNode, Function),
    FIELD(Hardware, H::Pci, PciNode, Device),
    Kind(Hardware, H::PcCard, "PcCard"),
    FIELD(Hardware, H::PcCard, PcCardNode, FunctionNumber),
    Kind(Hardware, H::MemoryMapped, "MemoryMapped"),
    FIELD(Hardware, H::MemoryMapped, MemoryMappedNode, MemoryType),
    FIELD(Hardware, H::MemoryMapped, MemoryMappedNode, StartAddress),
    FIELD(Hardware, H::MemoryMapped, MemoryMappedNode, EndAddress),
    Kind(Hardware, H::Vendor, "VenHw"),
    FIELD(Hardware, H::Vendor, VendorNode, VendorGuid),
    FIELD(Hardware, H::Vendor, VendorNode, VendorData),
    Kind(Hardware, H::Controller, "Ctrl"),
    FIELD(Hardware, H::Controller, ControllerNode, ControllerNumber),
    Kind(Hardware, H::Bmc, "BMC"),
    FIELD(Hardware, H::Bmc, BmcNode, InterfaceType),
    FIELD(Hardware, H::Bmc, BmcNode, BaseAddress),

    Kind(Acpi, A::Acpi, "Acpi"),
    FIELD(Acpi, A::Acpi, AcpiNode, HID),
    FIELD(Acpi, A::Acpi, AcpiNode, UID),
    Kind(Acpi, A::AcpiEx, "AcpiEx"),
    FIELD(Acpi, A::AcpiEx, AcpiExNode, HID),
    FIELD(Acpi, A::AcpiEx, AcpiExNode, UID),
    FIELD(Acpi, A::AcpiEx, AcpiExNode, CID),
    FIELD(Acpi, A::AcpiEx, AcpiExNode, Strings, FieldShape::TailAscii),
    Kind(Acpi, A::AcpiAdr, "AcpiAdr"),
    FIELD(Acpi, A::AcpiAdr, AcpiAdrNode, ADR),
    FIELD(Acpi, A::AcpiAdr, AcpiAdrNode, FurtherAdr),

    Kind(Messaging, M::Atapi, "Ata"),
    FIELD(Messaging, M::Atapi, AtaNode, PrimarySecondary),
    FIELD(Messaging, M::Atapi, AtaNode, SlaveMaster),
    FIELD(Messaging, M::Atapi, AtaNode, Lun),
    Kind(Messaging, M::Scsi, "Scsi"),
    FIELD(Messaging, M::Scsi, ScsiNode, TargetId),
    FIELD(Messaging, M::Scsi, ScsiNode, Lun),
    Kind(Messaging, M::FibreChannel, "Fibre"),
    FIELD(Messaging, M::FibreChannel, FibreNode, Reserved),
    FIELD(Messaging, M::FibreChannel, FibreNode, WorldWideName),
    FIELD(Messaging, M::FibreChannel, FibreNode, Lun),
    Kind(Messaging, M::Ieee1394, "I1394"),
    FIELD(Messaging, M::Ieee1394, I1394Node, Reserved),
    FIELD(Messaging, M::Ieee1394, I1394Node, Guid),
    Kind(Messaging, M::Usb, "USB"),
    FIELD(Messaging, M::Usb, UsbNode, ParentPortNumber),
    FIELD(Messaging, M::Usb, UsbNode, InterfaceNumber),
    Kind(Messaging, M::I2o, "I2O"),
    FIELD(Messaging, M::I2o, I2oNode, Tid),
    Kind(Messaging, M::Infiniband, "Infiniband"),
    FIELD(Messaging, M::Infiniband, InfinibandNode, ResourceFlags),
    FIELD(Messaging, M::Infiniband, InfinibandNode, PortGid),
    FIELD(Messaging, M::Infiniband, InfinibandNode, ServiceId),
    FIELD(Messaging, M::Infiniband, InfinibandNode, TargetPortId),
    FIELD(Messaging, M::Infiniband, InfinibandNode, DeviceId),
    Kind(Messaging, M::Vendor, "VenMsg"),
    FIELD(Messaging, M::Vendor, VendorNode, VendorGuid),
    FIELD(Messaging, M::Vendor, VendorNode, VendorData),
    Kind(Messaging, M::MacAddress, "MAC"),
    FIELD(Messaging, M::MacAddress, MacNode, MacAddress),
    FIELD(Messaging, M::MacAddress, MacNode, IfType),
    Kind(Messaging, M::Ipv4, "IPv4"),
    FIELD(Messaging, M::Ipv4, Ipv4Node, LocalIpAddress),
    FIELD(Messaging, M::Ipv4, Ipv4Node, RemoteIpAddress),
    FIELD(Messaging, M::Ipv4, Ipv4Node, LocalPort),
    FIELD(Messaging, M::Ipv4, Ipv4Node, RemotePort),
    FIELD(Messaging, M::Ipv4, Ipv4Node, Protocol),
    FIELD(Messaging, M::Ipv4, Ipv4Node, StaticIpAddress),
    FIELD(Messaging, M::Ipv4, Ipv4Node, GatewayIpAddress),
    FIELD(Messaging, M::Ipv4, Ipv4Node, SubnetMask),
    Kind(Messaging, M::Ipv6, "IPv6"),
    FIELD(Messaging, M::Ipv6, Ipv6Node, LocalIpAddress),
    FIELD(Messaging, M::Ipv6, Ipv6Node, RemoteIpAddress),
    FIELD(Messaging, M::Ipv6, Ipv6Node, LocalPort),
    FIELD(Messaging, M::Ipv6, Ipv6Node, RemotePort),
    FIELD(Messaging, M::Ipv6, Ipv6Node, Protocol),
    FIELD(Messaging, M::Ipv6, Ipv6Node, IpAddressOrigin),
    FIELD(Messaging, M::Ipv6, Ipv6Node, PrefixLength),
    FIELD(Messaging, M::Ipv6, Ipv6Node, GatewayIpAddress),
    Kind(Messaging, M::Uart, "Uart"),
    FIELD(Messaging, M::Uart, UartNode, Reserved),
    FIELD(Messaging, M::Uart, UartNode, BaudRate),
    FIELD(Messaging, M::Uart, UartNode, DataBits),
    FIELD(Messaging, M::Uart, UartNode, Parity),
    FIELD(Messaging, M::Uart, UartNode, StopBits),
    Kind(Messaging, M::UsbClass, "UsbClass"),
    FIELD(Messaging, M::UsbClass, UsbClassNode, VendorId),
    FIELD(Messaging, M::UsbClass, UsbClassNode, ProductId),
    FIELD(Messaging, M::UsbClass, UsbClassNode, DeviceClass),
    FIELD(Messaging, M::UsbClass, UsbClassNode, DeviceSubClass),
    FIELD(Messaging, M::UsbClass, UsbClassNode, DeviceProtocol),
    Kind(Messaging, M::UsbWwid, "UsbWwid"),
    FIELD(Messaging, M::UsbWwid, UsbWwidNode, InterfaceNumber),
    FIELD(Messaging, M::UsbWwid, UsbWwidNode, VendorId),
    FIELD(Messaging, M::UsbWwid, UsbWwidNode, ProductId),
    FIELD(Messaging, M::UsbWwid, UsbWwidNode, SerialNumber, FieldShape::TailUcs2),
    Kind(Messaging, M::LogicalUnit, "Unit"),
    FIELD(Messaging, M::LogicalUnit, LogicalUnitNode, Lun),
    Kind(Messaging, M::Sata, "Sata"),
    FIELD(Messaging, M::Sata, SataNode, HbaPortNumber),
    FIELD(Messaging, M::Sata, SataNode, PortMultiplierPortNumber),
    FIELD(Messaging, M::Sata, SataNode, Lun),
    Kind(Messaging, M::Iscsi, "iSCSI"),
    FIELD(Messaging, M::Iscsi, IscsiNode, NetworkProtocol),
    FIELD(Messaging, M::Iscsi, IscsiNode, LoginOption),
    FIELD(Messaging, M::Iscsi, IscsiNode, Lun),
    FIELD(Messaging, M::Iscsi, IscsiNode, TargetPortalGroupTag),
    FIELD(Messaging, M::Iscsi, IscsiNode, TargetName, FieldShape::TailAscii),
    Kind(Messaging, M::Vlan, "Vlan"),
    FIELD(Messaging, M::Vlan, VlanNode, VlanId),
    Kind(Messaging, M::FibreChannelEx, "FibreEx"),
    FIELD(Messaging, M::FibreChannelEx, FibreExNode, Reserved),
    FIELD(Messaging, M::FibreChannelEx, FibreExNode, WorldWideName),
    FIELD(Messaging, M::FibreChannelEx, FibreExNode, Lun),
    Kind(Messaging, M::SasEx, "SasEx"),
    FIELD(Messaging, M::SasEx, SasExNode, SasAddress),
    FIELD(Messaging, M::SasEx, SasExNode, Lun),
    FIELD(Messaging, M::SasEx, SasExNode, DeviceTopology),
    FIELD(Messaging, M::SasEx, SasExNode, RelativeTargetPort),
    Kind(Messaging, M::Nvme, "NVMe"),
    FIELD(Messaging, M::Nvme, NvmeNode, NamespaceId),
    FIELD(Messaging, M::Nvme, NvmeNode, Eui64),
    Kind(Messaging, M::Uri, "Uri"),
    FIELD(Messaging, M::Uri, UriNode, Uri, FieldShape::TailAscii),
    Kind(Messaging, M::Ufs, "UFS"),
    FIELD(Messaging, M::Ufs, UfsNode, TargetId),
    FIELD(Messaging, M::Ufs, UfsNode, Lun),
    Kind(Messaging, M::Sd, "SD"),
    FIELD(Messaging, M::Sd, SdNode, SlotNumber),
    Kind(Messaging, M::Bluetooth, "Bluetooth"),
    FIELD(Messaging, M::Bluetooth, BluetoothNode, BdAddr),
    Kind(Messaging, M::WiFi, "Wi-Fi"),
    FIELD(Messaging, M::WiFi, WifiNode, SSId),
    Kind(Messaging, M::Emmc, "eMMC"),
    FIELD(Messaging, M::Emmc, EmmcNode, SlotNumber),
    Kind(Messaging, M::BluetoothLe, "BluetoothLE"),
    FIELD(Messaging, M::BluetoothLe, BluetoothLeNode, Address),
    FIELD(Messaging, M::BluetoothLe, BluetoothLeNode, AddressType),
    Kind(Messaging, M::Dns, "Dns"),
    FIELD(Messaging, M::Dns, DnsNode, IsIPv6),
    FIELD(Messaging, M::Dns, DnsNode, DnsServerIp),

    Kind(Media, D::HardDrive, "HD"),
    FIELD(Media, D::HardDrive, HardDriveNode, PartitionNumber),
    FIELD(Media, D::HardDrive, HardDriveNode, PartitionStart),
    FIELD(Media, D::HardDrive, HardDriveNode, PartitionSize),
    FIELD(Media, D::HardDrive, HardDriveNode, Signature),
    FIELD(Media, D::HardDrive, HardDriveNode, PartitionFormat),
    FIELD(Media, D::HardDrive, HardDriveNode, SignatureType),
    Kind(Media, D::CdRom, "CDROM"),
    FIELD(Media, D::CdRom, CdromNode, BootEntry),
    FIELD(Media, D::CdRom, CdromNode, PartitionStart),
    FIELD(Media, D::CdRom, CdromNode, PartitionSize),
    Kind(Media, D::Vendor, "VenMedia"),
    FIELD(Media, D::Vendor, VendorNode, VendorGuid),
    FIELD(Media, D::Vendor, VendorNode, VendorData),
    Kind(Media, D::FilePath, "File path"),
    FIELD(Media, D::FilePath, FilePathNode, PathName, FieldShape::TailUcs2),
    Kind(Media, D::MediaProtocol, "Media"),
    FIELD(Media, D::MediaProtocol, MediaProtocolNode, ProtocolGuid),
    Kind(Media, D::FirmwareFile, "FvFile"),
    FIELD(Media, D::FirmwareFile, FvFileNode, FvFileName),
    Kind(Media, D::FirmwareVolume, "Fv"),
    FIELD(Media, D::FirmwareVolume, FvNode, FvName),
    Kind(Media, D::RelativeOffset, "Offset"),
    FIELD(Media, D::RelativeOffset, OffsetNode, Reserved),
    FIELD(Media, D::RelativeOffset, OffsetNode, StartingOffset),
    FIELD(Media, D::RelativeOffset, OffsetNode, EndingOffset),
    Kind(Media, D::RamDisk, "RamDisk"),
    FIELD(Media, D::RamDisk, RamDiskNode, StartingAddr),
    FIELD(Media, D::RamDisk, RamDiskNode, EndingAddr),
    FIELD(Media, D::RamDisk, RamDiskNode, TypeGuid),
    FIELD(Media, D::RamDisk, RamDiskNode, Instance),

    Kind(Bbs, BbsSubType::BootDevice, "BBS"),
    FIELD(Bbs, BbsSubType::BootDevice, BbsNode, DeviceType),
    FIELD(Bbs, BbsSubType::BootDevice, BbsNode, StatusFlag),
    FIELD(Bbs, BbsSubType::BootDevice, BbsNode, Description, FieldShape::TailAscii),

    Kind(End, EndSubType::Instance, "End of instance"),
    Kind(End, EndSubType::Entire, "End of path"),
};

// Computed here because the header declares the array without a bound, so sizeof can't be applied
// to it elsewhere. It counts rows, not kinds: the "Pci" group alone adds 3. With 4-byte pointers a
// row takes 12 bytes, so those three take 36, and 36 / 12 gives 3. The table has no closing row,
// so a loop over it must stop at this count.
const uint32_t NodeFieldRowCount = sizeof(NodeFieldRows) / sizeof(NodeFieldRows[0]);
