// The parser registry. Parsers of a name are found by a linear scan; the table's order is the
// order in which names are tried.
#include "devicepath/fromtext/node_parser.h"

// Binds each node name of the text form to the function that builds its binary node, in a constant
// table closed by an entry of two null pointers. The functions share one signature: they take the
// writable parameter text and return a device path node. The checks below the table run in the
// compiler, so a missing or repeated name stops the build instead of hiding a parser behind an
// earlier row at run time. A new name needs its row above the closing entry and NodeParserCount
// raised by one.
constexpr NodeParserEntry NodeParserTable[NodeParserCount + 1] = {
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
    {nullptr, nullptr},
};

namespace {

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

// Every row but the last has a name, the last has neither name nor parser, and no name repeats.
// (A row's parser is the address of a function, never absent; GCC's sanitizer builds do not
// fold a function's address compared with nullptr, so it is not tested here.)
constexpr bool TableIsWellFormed() {
  for (unsigned Row = 0; Row < NodeParserCount; ++Row) {
    // Too few rows would leave zero-initialised entries before the end, and their null names are
    // caught here. Too many rows do not compile, because the array's bound is fixed.
    if (NodeParserTable[Row].Name == nullptr) {
      return false;
    }
    // Comparing with earlier rows only tests each pair once, 86 * 85 / 2 = 3655 pairs for 86
    // names. It also means both names are already known to be present when SameName reads them.
    for (unsigned Other = 0; Other < Row; ++Other) {
      if (SameName(NodeParserTable[Row].Name, NodeParserTable[Other].Name)) {
        return false;
      }
    }
  }
  // The closing entry sits at index NodeParserCount, so a scan can stop at a null name without
  // knowing the count.
  return NodeParserTable[NodeParserCount].Name == nullptr &&
         NodeParserTable[NodeParserCount].Parser == nullptr;
}

} // namespace

static_assert(sizeof(NodeParserTable) / sizeof(NodeParserTable[0]) == NodeParserCount + 1,
              "86 names and the terminating entry");
static_assert(TableIsWellFormed(), "names present and distinct, one terminating entry");
