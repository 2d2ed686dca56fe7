// The parser registry: the NodeParser signature, NodeParsers, which maps a node name to its
// parser, and the parsers of every name. A parser receives the parameter text of one node, the
// text between the parentheses of "Name(...)", and builds the node.
#pragma once

#include <stdint.h>

#include "devicepath/model/device_path_node.h"
#include "devicepath/model/new_device_node.h"

// Builds one node from its parameter text: a writable UCS-2 text ending in a 0 character, which
// the parser may cut into pieces (each "," between parameters becomes a 0 character). Builds the
// node where Out says (NewNode) and returns it, or nullptr when the pool is exhausted
// (Out->PoolRefused then set), when the text needs a node longer than 65,535 bytes, or ("Dns")
// when the text names no server. A parser allocates nothing but through Out. Malformed
// parameters are never refused: they read as 0.
using NodeParser = EFI_DEVICE_PATH_PROTOCOL* (*)(char16_t* Text, NodeOutput* Out);

constexpr unsigned NodeParserCount = 86;
// The characters of all names, each name followed by a 0 character. Names are ASCII, kept as
// 8-bit characters: a name compares with a UCS-2 text character by character.
constexpr unsigned NodeParserNameTextLength = 715;

// The registry's rows: a name and its parser each. The names are one text, the rows' names in
// order, each followed by a 0 character, so that the registry holds no pointer to a name (an image
// relocates every pointer it stores when it is loaded, and lists each one). A walk over the rows
// finds each name at the sum of the lengths before it plus one per row. Names are distinct.
struct NodeParserRegistry {
  NodeParser Parsers[NodeParserCount];
  uint8_t NameLengths[NodeParserCount];
  char NameText[NodeParserNameTextLength];
};

extern const NodeParserRegistry NodeParsers;

// The name of Row, ending in a 0 character, or nullptr for a row past the last. (Walks the rows
// before it: a loop over all rows keeps its own place in NameText instead.)
const char* NodeParserName(unsigned Row);

// The parser of Row, or nullptr for a row past the last.
inline NodeParser NodeParserOf(unsigned Row) {
  return Row < NodeParserCount ? NodeParsers.Parsers[Row] : nullptr;
}

// The parser whose name is the NameLength characters at Name (case-sensitive), or nullptr.
NodeParser FindNodeParser(const char16_t* Name, uint64_t NameLength);

// The parsers, one group per family of node kinds: parse_<family>.cpp defines a group, over the
// layouts of devicepath/model/<family>_layouts.h. Each is a NodeParser.

// hardware: hardware nodes other than the vendor node (UEFI 2.10, 10.3.2).
EFI_DEVICE_PATH_PROTOCOL* ParsePciNode(char16_t* Text, NodeOutput* Out);
EFI_DEVICE_PATH_PROTOCOL* ParsePcCardNode(char16_t* Text, NodeOutput* Out);
EFI_DEVICE_PATH_PROTOCOL* ParseMemoryMappedNode(char16_t* Text, NodeOutput* Out);
EFI_DEVICE_PATH_PROTOCOL* ParseCtrlNode(char16_t* Text, NodeOutput* Out);
EFI_DEVICE_PATH_PROTOCOL* ParseBMCNode(char16_t* Text, NodeOutput* Out);

// acpi: ACPI nodes (10.3.3). The fixed-HID forms take the UID only.
EFI_DEVICE_PATH_PROTOCOL* ParseAcpiNode(char16_t* Text, NodeOutput* Out);
EFI_DEVICE_PATH_PROTOCOL* ParsePciRootNode(char16_t* Text, NodeOutput* Out);
EFI_DEVICE_PATH_PROTOCOL* ParsePcieRootNode(char16_t* Text, NodeOutput* Out);
EFI_DEVICE_PATH_PROTOCOL* ParseFloppyNode(char16_t* Text, NodeOutput* Out);
EFI_DEVICE_PATH_PROTOCOL* ParseKeyboardNode(char16_t* Text, NodeOutput* Out);
EFI_DEVICE_PATH_PROTOCOL* ParseSerialNode(char16_t* Text, NodeOutput* Out);
EFI_DEVICE_PATH_PROTOCOL* ParseParallelPortNode(char16_t* Text, NodeOutput* Out);
// HID, CID, UID, then the strings HIDSTR, CIDSTR, UIDSTR; the node stores HIDSTR, UIDSTR, CIDSTR.
EFI_DEVICE_PATH_PROTOCOL* ParseAcpiExNode(char16_t* Text, NodeOutput* Out);
// HID, CID ("0" or empty for none), UIDSTR; UID 0 and the other two strings empty.
EFI_DEVICE_PATH_PROTOCOL* ParseAcpiExpNode(char16_t* Text, NodeOutput* Out);
// One ADR per parameter up to the first empty one. nullptr when the pool is exhausted or the
// addresses do not fit a node of 65,535 bytes (at most 16,382 of them).
EFI_DEVICE_PATH_PROTOCOL* ParseAcpiAdrNode(char16_t* Text, NodeOutput* Out);

// vendor: the vendor nodes of the three types (10.3.2.4, 10.3.4.10, 10.3.5.4) and the messaging
// vendor nodes with a fixed GUID. VenHw, VenMsg and VenMedia: Guid, then Data as two hexadecimal
// digits a byte, an odd last digit as the high half of the last byte; a GUID text that does not
// convert leaves the GUID zero, a data text with a character that is not a hexadecimal digit
// leaves all data zero; nullptr when the pool is exhausted or the data needs more than 65,515
// bytes.
EFI_DEVICE_PATH_PROTOCOL* ParseVenHwNode(char16_t* Text, NodeOutput* Out);
EFI_DEVICE_PATH_PROTOCOL* ParseVenMsgNode(char16_t* Text, NodeOutput* Out);
EFI_DEVICE_PATH_PROTOCOL* ParseVenMediaNode(char16_t* Text, NodeOutput* Out);
// The terminal and debug port forms: a vendor node with a fixed GUID; the text is not read.
EFI_DEVICE_PATH_PROTOCOL* ParseVenPcAnsiNode(char16_t* Text, NodeOutput* Out);
EFI_DEVICE_PATH_PROTOCOL* ParseVenVt100Node(char16_t* Text, NodeOutput* Out);
EFI_DEVICE_PATH_PROTOCOL* ParseVenVt100PlusNode(char16_t* Text, NodeOutput* Out);
EFI_DEVICE_PATH_PROTOCOL* ParseVenUtf8Node(char16_t* Text, NodeOutput* Out);
EFI_DEVICE_PATH_PROTOCOL* ParseDebugPortNode(char16_t* Text, NodeOutput* Out);
EFI_DEVICE_PATH_PROTOCOL* ParseUartFlowCtrlNode(char16_t* Text, NodeOutput* Out);
EFI_DEVICE_PATH_PROTOCOL* ParseSASNode(char16_t* Text, NodeOutput* Out);

// storage: storage and bus messaging nodes other than the USB ones (10.3.4).
EFI_DEVICE_PATH_PROTOCOL* ParseAtaNode(char16_t* Text, NodeOutput* Out);
EFI_DEVICE_PATH_PROTOCOL* ParseScsiNode(char16_t* Text, NodeOutput* Out);
EFI_DEVICE_PATH_PROTOCOL* ParseFibreNode(char16_t* Text, NodeOutput* Out);
EFI_DEVICE_PATH_PROTOCOL* ParseFibreExNode(char16_t* Text, NodeOutput* Out);
EFI_DEVICE_PATH_PROTOCOL* ParseI1394Node(char16_t* Text, NodeOutput* Out);
EFI_DEVICE_PATH_PROTOCOL* ParseI2ONode(char16_t* Text, NodeOutput* Out);
EFI_DEVICE_PATH_PROTOCOL* ParseSasExNode(char16_t* Text, NodeOutput* Out);
EFI_DEVICE_PATH_PROTOCOL* ParseNVMeNode(char16_t* Text, NodeOutput* Out);
EFI_DEVICE_PATH_PROTOCOL* ParseUFSNode(char16_t* Text, NodeOutput* Out);
EFI_DEVICE_PATH_PROTOCOL* ParseSDNode(char16_t* Text, NodeOutput* Out);
EFI_DEVICE_PATH_PROTOCOL* ParseEMMCNode(char16_t* Text, NodeOutput* Out);
EFI_DEVICE_PATH_PROTOCOL* ParseUnitNode(char16_t* Text, NodeOutput* Out);
EFI_DEVICE_PATH_PROTOCOL* ParseSataNode(char16_t* Text, NodeOutput* Out);

// usb: USB messaging nodes (10.3.4). The class forms take VID, PID, then the class and the
// subclass where the form's name does not fix them, then the protocol; an empty parameter gives
// all ones.
EFI_DEVICE_PATH_PROTOCOL* ParseUSBNode(char16_t* Text, NodeOutput* Out);
EFI_DEVICE_PATH_PROTOCOL* ParseUsbClassNode(char16_t* Text, NodeOutput* Out);
EFI_DEVICE_PATH_PROTOCOL* ParseUsbAudioNode(char16_t* Text, NodeOutput* Out);
EFI_DEVICE_PATH_PROTOCOL* ParseUsbCDCControlNode(char16_t* Text, NodeOutput* Out);
EFI_DEVICE_PATH_PROTOCOL* ParseUsbHIDNode(char16_t* Text, NodeOutput* Out);
EFI_DEVICE_PATH_PROTOCOL* ParseUsbImageNode(char16_t* Text, NodeOutput* Out);
EFI_DEVICE_PATH_PROTOCOL* ParseUsbPrinterNode(char16_t* Text, NodeOutput* Out);
EFI_DEVICE_PATH_PROTOCOL* ParseUsbMassStorageNode(char16_t* Text, NodeOutput* Out);
EFI_DEVICE_PATH_PROTOCOL* ParseUsbHubNode(char16_t* Text, NodeOutput* Out);
EFI_DEVICE_PATH_PROTOCOL* ParseUsbCDCDataNode(char16_t* Text, NodeOutput* Out);
EFI_DEVICE_PATH_PROTOCOL* ParseUsbSmartCardNode(char16_t* Text, NodeOutput* Out);
EFI_DEVICE_PATH_PROTOCOL* ParseUsbVideoNode(char16_t* Text, NodeOutput* Out);
EFI_DEVICE_PATH_PROTOCOL* ParseUsbDiagnosticNode(char16_t* Text, NodeOutput* Out);
EFI_DEVICE_PATH_PROTOCOL* ParseUsbWirelessNode(char16_t* Text, NodeOutput* Out);
EFI_DEVICE_PATH_PROTOCOL* ParseUsbDeviceFirmwareUpdateNode(char16_t* Text, NodeOutput* Out);
EFI_DEVICE_PATH_PROTOCOL* ParseUsbIrdaBridgeNode(char16_t* Text, NodeOutput* Out);
EFI_DEVICE_PATH_PROTOCOL* ParseUsbTestAndMeasurementNode(char16_t* Text, NodeOutput* Out);
// VID, PID, InterfaceNumber and the serial number, whose enclosing double quotes are dropped.
// nullptr when the pool is exhausted or the serial number has more than 32,762 characters.
EFI_DEVICE_PATH_PROTOCOL* ParseUsbWwidNode(char16_t* Text, NodeOutput* Out);

// network: network messaging nodes (10.3.4). IPv4 and IPv6 take "UDP" (17), "TCP" (6) or a
// number as the protocol.
EFI_DEVICE_PATH_PROTOCOL* ParseMACNode(char16_t* Text, NodeOutput* Out);
EFI_DEVICE_PATH_PROTOCOL* ParseIPv4Node(char16_t* Text, NodeOutput* Out);
EFI_DEVICE_PATH_PROTOCOL* ParseIPv6Node(char16_t* Text, NodeOutput* Out);
EFI_DEVICE_PATH_PROTOCOL* ParseInfinibandNode(char16_t* Text, NodeOutput* Out);
// nullptr when the pool is exhausted or the target name has more than 65,516 characters.
EFI_DEVICE_PATH_PROTOCOL* ParseISCSINode(char16_t* Text, NodeOutput* Out);
EFI_DEVICE_PATH_PROTOCOL* ParseVlanNode(char16_t* Text, NodeOutput* Out);
// One server address per parameter, all IPv4 or all IPv6 after the first "." or ":" of the
// text. nullptr when the pool is exhausted, when the text names no server, or when it names more
// than 4,095.
EFI_DEVICE_PATH_PROTOCOL* ParseDnsNode(char16_t* Text, NodeOutput* Out);
// The first parameter as 8-bit characters, cut at 65,531 characters.
EFI_DEVICE_PATH_PROTOCOL* ParseUriNode(char16_t* Text, NodeOutput* Out);

// serial: the UART messaging node (10.3.4).
EFI_DEVICE_PATH_PROTOCOL* ParseUartNode(char16_t* Text, NodeOutput* Out);

// wireless: wireless messaging nodes (10.3.4).
EFI_DEVICE_PATH_PROTOCOL* ParseBluetoothNode(char16_t* Text, NodeOutput* Out);
EFI_DEVICE_PATH_PROTOCOL* ParseWiFiNode(char16_t* Text, NodeOutput* Out);
EFI_DEVICE_PATH_PROTOCOL* ParseBluetoothLENode(char16_t* Text, NodeOutput* Out);

// media_bbs: media nodes other than the vendor node (10.3.5) and the BBS node (10.3.6).
// Partition, Type ("MBR", "GPT" or a signature type number), Signature, Start, Size.
EFI_DEVICE_PATH_PROTOCOL* ParseHDNode(char16_t* Text, NodeOutput* Out);
EFI_DEVICE_PATH_PROTOCOL* ParseCDROMNode(char16_t* Text, NodeOutput* Out);
EFI_DEVICE_PATH_PROTOCOL* ParseMediaNode(char16_t* Text, NodeOutput* Out);
EFI_DEVICE_PATH_PROTOCOL* ParseFvFileNode(char16_t* Text, NodeOutput* Out);
EFI_DEVICE_PATH_PROTOCOL* ParseFvNode(char16_t* Text, NodeOutput* Out);
EFI_DEVICE_PATH_PROTOCOL* ParseOffsetNode(char16_t* Text, NodeOutput* Out);
// StartingAddr, EndingAddr, Instance, then TypeGuid ("RamDisk" only; the others fix it).
EFI_DEVICE_PATH_PROTOCOL* ParseRamDiskNode(char16_t* Text, NodeOutput* Out);
EFI_DEVICE_PATH_PROTOCOL* ParseVirtualDiskNode(char16_t* Text, NodeOutput* Out);
EFI_DEVICE_PATH_PROTOCOL* ParseVirtualCDNode(char16_t* Text, NodeOutput* Out);
EFI_DEVICE_PATH_PROTOCOL* ParsePersistentVirtualDiskNode(char16_t* Text, NodeOutput* Out);
EFI_DEVICE_PATH_PROTOCOL* ParsePersistentVirtualCDNode(char16_t* Text, NodeOutput* Out);
// Type (a keyword or a number), Id, Flags. nullptr when the pool is exhausted or the
// description has more than 65,526 characters.
EFI_DEVICE_PATH_PROTOCOL* ParseBBSNode(char16_t* Text, NodeOutput* Out);

// generic: the generic forms of any node, "Path(Type,SubType,Data)" and the per-type
// "HardwarePath(SubType,Data)" and the like. SubType is a number (low 8 bits kept), Data two
// hexadecimal digits a byte (a lone last digit ignored); a Data text with a character that is not
// a hexadecimal digit leaves all data bytes zero. nullptr when the pool is exhausted or the data
// needs more than 65,531 bytes.
EFI_DEVICE_PATH_PROTOCOL* ParsePathNode(char16_t* Text, NodeOutput* Out);
EFI_DEVICE_PATH_PROTOCOL* ParseHardwarePathNode(char16_t* Text, NodeOutput* Out);
EFI_DEVICE_PATH_PROTOCOL* ParseAcpiPathNode(char16_t* Text, NodeOutput* Out);
EFI_DEVICE_PATH_PROTOCOL* ParseMsgNode(char16_t* Text, NodeOutput* Out);
EFI_DEVICE_PATH_PROTOCOL* ParseMediaPathNode(char16_t* Text, NodeOutput* Out);
EFI_DEVICE_PATH_PROTOCOL* ParseBbsPathNode(char16_t* Text, NodeOutput* Out);
