// The parser registry. Parsers of a name are found by a linear scan; the table's order is the
// order in which names are tried.
#include "devicepath/fromtext/node_parser.h"

namespace {

struct NamedParser {
  const char16_t* Name;
  NodeParser Parser;
};

// Read at compile time only: NodeParsers below is built from it.
constexpr NamedParser Rows[] = {
    {u"Path", ParsePathNode},
    {u"HardwarePath", ParseHardwarePathNode},
    {u"Pci", ParsePciNode},
    {u"PcCard", ParsePcCardNode},
    {u"MemoryMapped", ParseMemoryMappedNode},
    {u"VenHw", ParseVenHwNode},
    {u"Ctrl", ParseCtrlNode},
    {u"BMC", ParseBMCNode},
    {u"AcpiPath", ParseAcpiPathNode},
    {u"Acpi", ParseAcpiNode},
    {u"PciRoot", ParsePciRootNode},
    {u"PcieRoot", ParsePcieRootNode},
    {u"Floppy", ParseFloppyNode},
    {u"Keyboard", ParseKeyboardNode},
    {u"Serial", ParseSerialNode},
    {u"ParallelPort", ParseParallelPortNode},
    {u"AcpiEx", ParseAcpiExNode},
    {u"AcpiExp", ParseAcpiExpNode},
    {u"AcpiAdr", ParseAcpiAdrNode},
    {u"Msg", ParseMsgNode},
    {u"Ata", ParseAtaNode},
    {u"Scsi", ParseScsiNode},
    {u"Fibre", ParseFibreNode},
    {u"FibreEx", ParseFibreExNode},
    {u"I1394", ParseI1394Node},
    {u"USB", ParseUSBNode},
    {u"I2O", ParseI2ONode},
    {u"Infiniband", ParseInfinibandNode},
    {u"VenMsg", ParseVenMsgNode},
    {u"VenPcAnsi", ParseVenPcAnsiNode},
    {u"VenVt100", ParseVenVt100Node},
    {u"VenVt100Plus", ParseVenVt100PlusNode},
    {u"VenUtf8", ParseVenUtf8Node},
    {u"UartFlowCtrl", ParseUartFlowCtrlNode},
    {u"SAS", ParseSASNode},
    {u"SasEx", ParseSasExNode},
    {u"NVMe", ParseNVMeNode},
    {u"UFS", ParseUFSNode},
    {u"SD", ParseSDNode},
    {u"eMMC", ParseEMMCNode},
    {u"DebugPort", ParseDebugPortNode},
    {u"MAC", ParseMACNode},
    {u"IPv4", ParseIPv4Node},
    {u"IPv6", ParseIPv6Node},
    {u"Uart", ParseUartNode},
    {u"UsbClass", ParseUsbClassNode},
    {u"UsbAudio", ParseUsbAudioNode},
    {u"UsbCDCControl", ParseUsbCDCControlNode},
    {u"UsbHID", ParseUsbHIDNode},
    {u"UsbImage", ParseUsbImageNode},
    {u"UsbPrinter", ParseUsbPrinterNode},
    {u"UsbMassStorage", ParseUsbMassStorageNode},
    {u"UsbHub", ParseUsbHubNode},
    {u"UsbCDCData", ParseUsbCDCDataNode},
    {u"UsbSmartCard", ParseUsbSmartCardNode},
    {u"UsbVideo", ParseUsbVideoNode},
    {u"UsbDiagnostic", ParseUsbDiagnosticNode},
    {u"UsbWireless", ParseUsbWirelessNode},
    {u"UsbDeviceFirmwareUpdate", ParseUsbDeviceFirmwareUpdateNode},
    {u"UsbIrdaBridge", ParseUsbIrdaBridgeNode},
    {u"UsbTestAndMeasurement", ParseUsbTestAndMeasurementNode},
    {u"UsbWwid", ParseUsbWwidNode},
    {u"Unit", ParseUnitNode},
    {u"iSCSI", ParseISCSINode},
    {u"Vlan", ParseVlanNode},
    {u"Dns", ParseDnsNode},
    {u"Uri", ParseUriNode},
    {u"Bluetooth", ParseBluetoothNode},
    {u"Wi-Fi", ParseWiFiNode},
    {u"BluetoothLE", ParseBluetoothLENode},
    {u"MediaPath", ParseMediaPathNode},
    {u"HD", ParseHDNode},
    {u"CDROM", ParseCDROMNode},
    {u"VenMedia", ParseVenMediaNode},
    {u"Media", ParseMediaNode},
    {u"Fv", ParseFvNode},
    {u"FvFile", ParseFvFileNode},
    {u"Offset", ParseOffsetNode},
    {u"RamDisk", ParseRamDiskNode},
    {u"VirtualDisk", ParseVirtualDiskNode},
    {u"VirtualCD", ParseVirtualCDNode},
    {u"PersistentVirtualDisk", ParsePersistentVirtualDiskNode},
    {u"PersistentVirtualCD", ParsePersistentVirtualCDNode},
    {u"BbsPath", ParseBbsPathNode},
    {u"BBS", ParseBBSNode},
    {u"Sata", ParseSataNode},
};

// Written out as a constexpr loop so that the compile-time check can call it. Case counts, so
// "SAS" and "Sas" would pass as two names. Neither pointer may be nullptr.
constexpr bool SameName(const char16_t* Left, const char16_t* Right) {
  while (*Left != 0 && *Left == *Right) {
    ++Left;
    ++Right;
  }
  // The loop ends at the first difference or at the end of Left, so equality here means that both
  // texts ended together: "Fv" against "FvFile" compares 0 with "F" and gives false.
  return *Left == *Right;
}

constexpr unsigned LengthOf(const char16_t* Name) {
  unsigned Length = 0;
  while (Name[Length] != 0) {
    ++Length;
  }
  return Length;
}

constexpr unsigned NameTextLength() {
  unsigned Length = 0;
  for (const NamedParser& Row : Rows) {
    Length += LengthOf(Row.Name) + 1;
  }
  return Length;
}

// Every row has a name of 1 to 255 ASCII characters, and no name repeats.
constexpr bool RowsAreWellFormed() {
  for (unsigned Row = 0; Row < NodeParserCount; ++Row) {
    if (Rows[Row].Name == nullptr || LengthOf(Rows[Row].Name) == 0 ||
        LengthOf(Rows[Row].Name) > 255) {
      return false;
    }
    for (const char16_t* Character = Rows[Row].Name; *Character != 0; ++Character) {
      if (*Character >= 0x80) {
        return false;
      }
    }
    for (unsigned Other = 0; Other < Row; ++Other) {
      if (SameName(Rows[Row].Name, Rows[Other].Name)) {
        return false;
      }
    }
  }
  return true;
}

static_assert(sizeof(Rows) / sizeof(Rows[0]) == NodeParserCount, "86 names");
static_assert(NameTextLength() == NodeParserNameTextLength,
              "the names' text, 0 characters included");
static_assert(RowsAreWellFormed(), "names present, distinct, ASCII, each at most 255 characters");

constexpr NodeParserRegistry Pack() {
  NodeParserRegistry Registry{};
  unsigned At = 0;
  for (unsigned Row = 0; Row < NodeParserCount; ++Row) {
    Registry.Parsers[Row] = Rows[Row].Parser;
    Registry.NameLengths[Row] = static_cast<uint8_t>(LengthOf(Rows[Row].Name));
    for (const char16_t* Character = Rows[Row].Name; *Character != 0; ++Character) {
      Registry.NameText[At++] = static_cast<char>(*Character);
    }
    Registry.NameText[At++] = 0;
  }
  return Registry;
}

} // namespace

constexpr NodeParserRegistry NodeParsers = Pack();

const char* NodeParserName(unsigned Row) {
  if (Row >= NodeParserCount) {
    return nullptr;
  }
  const char* Name = NodeParsers.NameText;
  for (unsigned Before = 0; Before < Row; ++Before) {
    Name += NodeParsers.NameLengths[Before] + 1;
  }
  return Name;
}
