// Parsers of the messaging node names (type 0x03) for storage attachments and buses: ATA, SCSI,
// Fibre Channel, IEEE 1394, USB by port, class and serial number, I2O, InfiniBand, SAS, NVMe,
// UFS, SD, eMMC, logical unit and SATA.
#pragma once

#include <stdint.h>

#include "devicepath/model/device_path_node.h"

// How one USB class form fills DeviceClass and DeviceSubClass: from a parameter of the text, or
// with a value fixed by the form's name.
struct UsbClassForm {
  bool ClassFromText;
  uint8_t Class;
  bool SubClassFromText;
  uint8_t SubClass;
};

// A USB class node (type 3, subtype 15): parameters VID, PID, then Class and SubClass where the
// form takes them from the text, then Protocol. An empty parameter gives all ones.
EFI_DEVICE_PATH_PROTOCOL* UsbClassNodeFromText(char16_t* Text, UsbClassForm Form);

// DeviceTopology of the SAS and SasEx nodes from their SASSATA, Location, Connect and DriveBay
// parameters: "NoTopology" 0; a number for the whole field; or "SAS"/"SATA" with the location
// (bit 5), the connection (bits 6-7) and the drive bay (bits 0-3, and bits 8-15 for bay - 1).
uint16_t SasTopologyFromText(const char16_t* SasSataText, const char16_t* LocationText,
                             const char16_t* ConnectText, const char16_t* DriveBayText);

EFI_DEVICE_PATH_PROTOCOL* ParseAtaNode(char16_t* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseScsiNode(char16_t* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseFibreNode(char16_t* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseFibreExNode(char16_t* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseI1394Node(char16_t* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseUSBNode(char16_t* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseI2ONode(char16_t* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseInfinibandNode(char16_t* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseSASNode(char16_t* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseSasExNode(char16_t* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseNVMeNode(char16_t* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseUFSNode(char16_t* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseSDNode(char16_t* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseEMMCNode(char16_t* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseUnitNode(char16_t* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseSataNode(char16_t* Text);

EFI_DEVICE_PATH_PROTOCOL* ParseUsbClassNode(char16_t* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseUsbAudioNode(char16_t* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseUsbCDCControlNode(char16_t* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseUsbHIDNode(char16_t* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseUsbImageNode(char16_t* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseUsbPrinterNode(char16_t* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseUsbMassStorageNode(char16_t* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseUsbHubNode(char16_t* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseUsbCDCDataNode(char16_t* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseUsbSmartCardNode(char16_t* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseUsbVideoNode(char16_t* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseUsbDiagnosticNode(char16_t* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseUsbWirelessNode(char16_t* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseUsbDeviceFirmwareUpdateNode(char16_t* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseUsbIrdaBridgeNode(char16_t* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseUsbTestAndMeasurementNode(char16_t* Text);
// VID, PID, InterfaceNumber and the serial number, whose enclosing double quotes are dropped.
// nullptr when the pool is exhausted or the serial number has more than 32,762 characters.
EFI_DEVICE_PATH_PROTOCOL* ParseUsbWwidNode(char16_t* Text);
