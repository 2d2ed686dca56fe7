// The node kind that each name of the text parser registry makes, in registry order: one
// expectation shared by the registry tests and the device path fuzz targets.
#pragma once

#include <cstring>
#include <string>

namespace registered_kinds {

// A registry name (ASCII, 8-bit) as the UCS-2 text it matches.
inline std::u16string Widened(const char* Name) {
  return std::u16string(Name, Name + std::strlen(Name));
}

// A field that the parameter text chooses (0 when the text leaves it empty).
constexpr int Any = -1;

// Lists the type and subtype numbers expected in the header of the node that each name produces. A
// check finds the row by name or index, then compares both numbers with the node, skipping a field
// that holds Any. The numbers alone do not identify a row, since several names share a kind: Acpi,
// PciRoot and Floppy are all 2, 1.
struct Kind {
  const char16_t* Name;
  // An int, because a node header stores the type in one byte, 0 to 255, and Any must lie outside
  // that range.
  int Type;
  int SubType;
};

// Keep the order when adding rows; it does not follow the numbers, as Sata (3, 18) comes last. For
// the general names the text decides: "Path(0x3,0x5,0A0B)" gives 3, 5, while Msg fixes type 3 and
// leaves just the subtype open.
inline constexpr Kind Kinds[] = {
    {u"Path", Any, Any},
    {u"HardwarePath", 1, Any},
    {u"Pci", 1, 1},
    {u"PcCard", 1, 2},
    {u"MemoryMapped", 1, 3},
    {u"VenHw", 1, 4},
    {u"Ctrl", 1, 5},
    {u"BMC", 1, 6},
    {u"AcpiPath", 2, Any},
    {u"Acpi", 2, 1},
    {u"PciRoot", 2, 1},
    {u"PcieRoot", 2, 1},
    {u"Floppy", 2, 1},
    {u"Keyboard", 2, 1},
    {u"Serial", 2, 1},
    {u"ParallelPort", 2, 1},
    {u"AcpiEx", 2, 2},
    {u"AcpiExp", 2, 2},
    {u"AcpiAdr", 2, 3},
    {u"Msg", 3, Any},
    {u"Ata", 3, 1},
    {u"Scsi", 3, 2},
    {u"Fibre", 3, 3},
    {u"FibreEx", 3, 21},
    {u"I1394", 3, 4},
    {u"USB", 3, 5},
    {u"I2O", 3, 6},
    {u"Infiniband", 3, 9},
    {u"VenMsg", 3, 10},
    {u"VenPcAnsi", 3, 10},
    {u"VenVt100", 3, 10},
    {u"VenVt100Plus", 3, 10},
    {u"VenUtf8", 3, 10},
    {u"UartFlowCtrl", 3, 10},
    {u"SAS", 3, 10},
    {u"SasEx", 3, 22},
    {u"NVMe", 3, 23},
    {u"UFS", 3, 25},
    {u"SD", 3, 26},
    {u"eMMC", 3, 29},
    {u"DebugPort", 3, 10},
    {u"MAC", 3, 11},
    {u"IPv4", 3, 12},
    {u"IPv6", 3, 13},
    {u"Uart", 3, 14},
    {u"UsbClass", 3, 15},
    {u"UsbAudio", 3, 15},
    {u"UsbCDCControl", 3, 15},
    {u"UsbHID", 3, 15},
    {u"UsbImage", 3, 15},
    {u"UsbPrinter", 3, 15},
    {u"UsbMassStorage", 3, 15},
    {u"UsbHub", 3, 15},
    {u"UsbCDCData", 3, 15},
    {u"UsbSmartCard", 3, 15},
    {u"UsbVideo", 3, 15},
    {u"UsbDiagnostic", 3, 15},
    {u"UsbWireless", 3, 15},
    {u"UsbDeviceFirmwareUpdate", 3, 15},
    {u"UsbIrdaBridge", 3, 15},
    {u"UsbTestAndMeasurement", 3, 15},
    {u"UsbWwid", 3, 16},
    {u"Unit", 3, 17},
    {u"iSCSI", 3, 19},
    {u"Vlan", 3, 20},
    {u"Dns", 3, 31},
    {u"Uri", 3, 24},
    {u"Bluetooth", 3, 27},
    {u"Wi-Fi", 3, 28},
    {u"BluetoothLE", 3, 30},
    {u"MediaPath", 4, Any},
    {u"HD", 4, 1},
    {u"CDROM", 4, 2},
    {u"VenMedia", 4, 3},
    {u"Media", 4, 5},
    {u"Fv", 4, 7},
    {u"FvFile", 4, 6},
    {u"Offset", 4, 8},
    {u"RamDisk", 4, 9},
    {u"VirtualDisk", 4, 9},
    {u"VirtualCD", 4, 9},
    {u"PersistentVirtualDisk", 4, 9},
    {u"PersistentVirtualCD", 4, 9},
    {u"BbsPath", 5, Any},
    {u"BBS", 5, 1},
    {u"Sata", 3, 18},
};

// Taken from the array at compile time, so it follows added or removed rows by itself.
inline constexpr unsigned KindCount = sizeof(Kinds) / sizeof(Kinds[0]);

} // namespace registered_kinds
