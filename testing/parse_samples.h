// One representative text per registered node name, in registry order, with every parameter
// given: the inputs of the pool exhaustion and round-trip tests.
#pragma once

#include <string>

namespace parsetest {

// Pairs each node name with a complete node text, so that a test can walk the table and feed every
// text to the parser. The rows hold the same names in the same order as registered_kinds::Kinds,
// which lets a row's index find the expected type and subtype there. A new name therefore needs
// its row at the same place in both tables.
struct SampleText {
  // The name alone, without the parenthesis. It points to a string literal, so it stays valid for
  // the whole run and nobody frees it.
  const char16_t* Name;
  // Starts with Name and "(" and ends with the matching ")", even for a node without parameters,
  // as in "DebugPort()". Being a std::u16string, it gives its length without a scan, and c_str()
  // gives the terminated form that a C-style parser needs.
  std::u16string Text;
};

// A macro rather than a constant, because only adjacent literals are joined by the compiler into
// one text. Its 16 bytes all differ, so a swapped or shifted byte shows up in a comparison: in an
// EFI_GUID the first field is stored as 78 56 34 12, while the last eight bytes keep their written
// order.
#define SAMPLE_GUID u"12345678-9ABC-DEF0-0102-030405060708"

// The strings are built at run time, before main, so initializers of globals in other source files
// must not rely on this table. Some values are wide enough to expose a lost upper half: the
// RamDisk start 0x100001000 cut to 32 bits would become 0x1000. Fields that sit side by side often
// hold different numbers, as in "UsbHID(0x1,0x2,0x3,0x4)", so that two exchanged fields do not
// compare equal.
inline const SampleText SampleTexts[] = {
    {u"Path", u"Path(0x3,0x5,0A0B)"},
    {u"HardwarePath", u"HardwarePath(0x1,0001)"},
    {u"Pci", u"Pci(0x1F,0x2)"},
    {u"PcCard", u"PcCard(0x3)"},
    {u"MemoryMapped", u"MemoryMapped(0xB,0x1000,0x1FFF)"},
    {u"VenHw", u"VenHw(" SAMPLE_GUID u",0102030405)"},
    {u"Ctrl", u"Ctrl(0x4)"},
    {u"BMC", u"BMC(0x1,0x3F8)"},
    {u"AcpiPath", u"AcpiPath(0x1,D041030A00000000)"},
    {u"Acpi", u"Acpi(PNP0303,0x1)"},
    {u"PciRoot", u"PciRoot(0x0)"},
    {u"PcieRoot", u"PcieRoot(0x1)"},
    {u"Floppy", u"Floppy(0x0)"},
    {u"Keyboard", u"Keyboard(0x0)"},
    {u"Serial", u"Serial(0x1)"},
    {u"ParallelPort", u"ParallelPort(0x0)"},
    {u"AcpiEx", u"AcpiEx(PNP0A05,PNP0A08,0x3,HID1,CID1,UID1)"},
    {u"AcpiExp", u"AcpiExp(PNP0A05,PNP0A08,UID7)"},
    {u"AcpiAdr", u"AcpiAdr(0x80010100,0x80010200,0x80010300)"},
    {u"Msg", u"Msg(0x7,00112233)"},
    {u"Ata", u"Ata(Secondary,Slave,0x1)"},
    {u"Scsi", u"Scsi(0x2,0x3)"},
    {u"Fibre", u"Fibre(0x1122334455667788,0x1)"},
    {u"FibreEx", u"FibreEx(0x0102030405060708,0x0000000000000001)"},
    {u"I1394", u"I1394(0123456789ABCDEF)"},
    {u"USB", u"USB(0x1,0x0)"},
    {u"I2O", u"I2O(0x7)"},
    {u"Infiniband", u"Infiniband(0x1," SAMPLE_GUID u",0x2,0x3,0x4)"},
    {u"VenMsg", u"VenMsg(" SAMPLE_GUID u",AB)"},
    {u"VenPcAnsi", u"VenPcAnsi()"},
    {u"VenVt100", u"VenVt100()"},
    {u"VenVt100Plus", u"VenVt100Plus()"},
    {u"VenUtf8", u"VenUtf8()"},
    {u"UartFlowCtrl", u"UartFlowCtrl(XonXoff)"},
    {u"SAS", u"SAS(0x5000C500A1B2C3D4,0x1,0x2,SATA,External,Expanded,0x3,0x0)"},
    {u"SasEx", u"SasEx(0x5000C500A1B2C3D4,0x0000000000000001,0x2,SAS,Internal,Direct,0x4)"},
    {u"NVMe", u"NVMe(0x1,00-11-22-33-44-55-66-77)"},
    {u"UFS", u"UFS(0x1,0x2)"},
    {u"SD", u"SD(0x1)"},
    {u"eMMC", u"eMMC(0x2)"},
    {u"DebugPort", u"DebugPort()"},
    {u"MAC", u"MAC(001122334455,0x1)"},
    {u"IPv4", u"IPv4(192.168.0.1,TCP,Static,192.168.0.2,192.168.0.254,255.255.255.0)"},
    {u"IPv6",
     u"IPv6(2001:0db8:0000:0000:0008:0800:200c:417a,UDP,StatelessAutoConfigure,"
     u"fe80:0000:0000:0000:0000:0000:0000:0001,fe80:0000:0000:0000:0000:0000:0000:00fe,64)"},
    {u"Uart", u"Uart(115200,8,N,1)"},
    {u"UsbClass", u"UsbClass(0x1234,0x5678,0x5,0x1,0x2)"},
    {u"UsbAudio", u"UsbAudio(0x1,0x2,0x3,0x4)"},
    {u"UsbCDCControl", u"UsbCDCControl(0x1,0x2,0x3,0x4)"},
    {u"UsbHID", u"UsbHID(0x1,0x2,0x3,0x4)"},
    {u"UsbImage", u"UsbImage(0x1,0x2,0x3,0x4)"},
    {u"UsbPrinter", u"UsbPrinter(0x1,0x2,0x3,0x4)"},
    {u"UsbMassStorage", u"UsbMassStorage(0x1,0x2,0x6,0x50)"},
    {u"UsbHub", u"UsbHub(0x1,0x2,0x3,0x4)"},
    {u"UsbCDCData", u"UsbCDCData(0x1,0x2,0x3,0x4)"},
    {u"UsbSmartCard", u"UsbSmartCard(0x1,0x2,0x3,0x4)"},
    {u"UsbVideo", u"UsbVideo(0x1,0x2,0x3,0x4)"},
    {u"UsbDiagnostic", u"UsbDiagnostic(0x1,0x2,0x3,0x4)"},
    {u"UsbWireless", u"UsbWireless(0x1,0x2,0x3,0x4)"},
    {u"UsbDeviceFirmwareUpdate", u"UsbDeviceFirmwareUpdate(0x1,0x2,0x3)"},
    {u"UsbIrdaBridge", u"UsbIrdaBridge(0x1,0x2,0x3)"},
    {u"UsbTestAndMeasurement", u"UsbTestAndMeasurement(0x1,0x2,0x3)"},
    {u"UsbWwid", u"UsbWwid(0x1234,0x5678,0x1,\"SN0001\")"},
    {u"Unit", u"Unit(0x3)"},
    {u"iSCSI", u"iSCSI(iqn.2026-01.example:disk,0x1,0x0000000000000002,CRC32C,None,CHAP_UNI,TCP)"},
    {u"Vlan", u"Vlan(100)"},
    {u"Dns", u"Dns(10.0.0.1,10.0.0.2)"},
    {u"Uri", u"Uri(http://example.com/boot.efi)"},
    {u"Bluetooth", u"Bluetooth(0A1B2C3D4E5F)"},
    {u"Wi-Fi", u"Wi-Fi(HomeNet)"},
    {u"BluetoothLE", u"BluetoothLE(0A1B2C3D4E5F,0x01)"},
    {u"MediaPath", u"MediaPath(0xA,5C00)"},
    {u"HD", u"HD(1,GPT," SAMPLE_GUID u",0x800,0x100000)"},
    {u"CDROM", u"CDROM(0x1,0x10,0x20)"},
    {u"VenMedia", u"VenMedia(" SAMPLE_GUID u",00FF)"},
    {u"Media", u"Media(" SAMPLE_GUID u")"},
    {u"Fv", u"Fv(" SAMPLE_GUID u")"},
    {u"FvFile", u"FvFile(" SAMPLE_GUID u")"},
    {u"Offset", u"Offset(0x200,0x3FF)"},
    {u"RamDisk", u"RamDisk(0x100001000,0x100002000,1," SAMPLE_GUID u")"},
    {u"VirtualDisk", u"VirtualDisk(0x1000,0x1FFF,0)"},
    {u"VirtualCD", u"VirtualCD(0x1000,0x1FFF,1)"},
    {u"PersistentVirtualDisk", u"PersistentVirtualDisk(0x1000,0x1FFF,2)"},
    {u"PersistentVirtualCD", u"PersistentVirtualCD(0x1000,0x1FFF,3)"},
    {u"BbsPath", u"BbsPath(0x1,0200)"},
    {u"BBS", u"BBS(HD,Disk 0,0x1)"},
    {u"Sata", u"Sata(0x1,0xFFFF,0x0)"},
};

#undef SAMPLE_GUID

} // namespace parsetest
