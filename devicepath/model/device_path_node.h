// The device path node header (UEFI 2.10, 10.2) and the node type and subtype codes of every
// kind that the renderers and parsers know (UEFI 2.10, 10.3).
#pragma once

#include <stdint.h>

#include "base/little_endian.h"

// The 4-byte header at the start of every node. All its members are bytes, so it may sit at any
// address; the fields of a node's kind follow it, byte-packed, and are read through NodeReader.
struct EFI_DEVICE_PATH_PROTOCOL {
  uint8_t Type;
  uint8_t SubType;
  uint8_t Length[2];
};
static_assert(sizeof(EFI_DEVICE_PATH_PROTOCOL) == 4 && alignof(EFI_DEVICE_PATH_PROTOCOL) == 1,
              "the node header is four bytes at any address");

constexpr uint16_t NodeHeaderLength = 4;

inline uint16_t DevicePathNodeLength(const EFI_DEVICE_PATH_PROTOCOL* Node) {
  return LoadLittleEndian<uint16_t>(Node->Length);
}

inline void SetDevicePathNodeLength(EFI_DEVICE_PATH_PROTOCOL* Node, uint16_t Length) {
  StoreLittleEndian<uint16_t>(Node->Length, Length);
}

namespace DevicePathType {
constexpr uint8_t Hardware = 0x01;
constexpr uint8_t Acpi = 0x02;
constexpr uint8_t Messaging = 0x03;
constexpr uint8_t Media = 0x04;
constexpr uint8_t Bbs = 0x05;
constexpr uint8_t End = 0x7F;
} // namespace DevicePathType

namespace HardwareSubType {
constexpr uint8_t Pci = 0x01;
constexpr uint8_t PcCard = 0x02;
constexpr uint8_t MemoryMapped = 0x03;
constexpr uint8_t Vendor = 0x04;
constexpr uint8_t Controller = 0x05;
constexpr uint8_t Bmc = 0x06;
} // namespace HardwareSubType

namespace AcpiSubType {
constexpr uint8_t Acpi = 0x01;
constexpr uint8_t AcpiEx = 0x02;
constexpr uint8_t AcpiAdr = 0x03;
} // namespace AcpiSubType

namespace MessagingSubType {
constexpr uint8_t Atapi = 0x01;
constexpr uint8_t Scsi = 0x02;
constexpr uint8_t FibreChannel = 0x03;
constexpr uint8_t Ieee1394 = 0x04;
constexpr uint8_t Usb = 0x05;
constexpr uint8_t I2o = 0x06;
constexpr uint8_t Infiniband = 0x09;
constexpr uint8_t Vendor = 0x0A;
constexpr uint8_t MacAddress = 0x0B;
constexpr uint8_t Ipv4 = 0x0C;
constexpr uint8_t Ipv6 = 0x0D;
constexpr uint8_t Uart = 0x0E;
constexpr uint8_t UsbClass = 0x0F;
constexpr uint8_t UsbWwid = 0x10;
constexpr uint8_t LogicalUnit = 0x11;
constexpr uint8_t Sata = 0x12;
constexpr uint8_t Iscsi = 0x13;
constexpr uint8_t Vlan = 0x14;
constexpr uint8_t FibreChannelEx = 0x15;
constexpr uint8_t SasEx = 0x16;
constexpr uint8_t Nvme = 0x17;
constexpr uint8_t Uri = 0x18;
constexpr uint8_t Ufs = 0x19;
constexpr uint8_t Sd = 0x1A;
constexpr uint8_t Bluetooth = 0x1B;
constexpr uint8_t WiFi = 0x1C;
constexpr uint8_t Emmc = 0x1D;
constexpr uint8_t BluetoothLe = 0x1E;
constexpr uint8_t Dns = 0x1F;
} // namespace MessagingSubType

namespace MediaSubType {
constexpr uint8_t HardDrive = 0x01;
constexpr uint8_t CdRom = 0x02;
constexpr uint8_t Vendor = 0x03;
constexpr uint8_t FilePath = 0x04;
constexpr uint8_t MediaProtocol = 0x05;
constexpr uint8_t FirmwareFile = 0x06;
constexpr uint8_t FirmwareVolume = 0x07;
constexpr uint8_t RelativeOffset = 0x08;
constexpr uint8_t RamDisk = 0x09;
} // namespace MediaSubType

namespace BbsSubType {
constexpr uint8_t BootDevice = 0x01;
} // namespace BbsSubType

namespace EndSubType {
constexpr uint8_t Instance = 0x01;
constexpr uint8_t Entire = 0xFF;
} // namespace EndSubType
