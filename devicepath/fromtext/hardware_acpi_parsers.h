// Parsers of the hardware (type 0x01) and ACPI (type 0x02) node names, and the two routines that
// other parsers share: the vendor node with a GUID and free data, and the compressed EISA
// identifier of ACPI nodes (ACPI 6.5, 6.1.5).
#pragma once

#include <stdint.h>

#include "devicepath/model/device_path_node.h"

// A vendor node (hardware, messaging or media): parameters Guid and Data, two hexadecimal digits
// a byte. An odd last digit fills the high half of the last byte, as if a "0" followed it. A GUID
// text that does not convert leaves VendorGuid zero; a data text with a character that is not a
// hexadecimal digit leaves all data bytes zero. nullptr when the pool is exhausted or the data
// needs more than 65,515 bytes.
EFI_DEVICE_PATH_PROTOCOL* ParseVendorNode(uint8_t Type, uint8_t SubType, char16_t* Text);

// An ACPI node (type 2, subtype 1) with the identifier PNP followed by PnpNumber as HID and the
// first parameter as UID.
EFI_DEVICE_PATH_PROTOCOL* ParseFixedHidAcpiNode(char16_t* Text, uint32_t PnpNumber);

// Three letters and a hexadecimal number ("PNP0A03") as the 32-bit EISA identifier: 5 bits per
// letter (A and a are 1) in bits 10-14, 5-9 and 0-4, the number's low 16 bits in bits 16-31.
// Characters are not validated. A text shorter than three characters is read up to its
// terminating 0: the missing letters are 0 and the number is 0.
uint32_t EisaIdTextToValue(const char16_t* Text);

EFI_DEVICE_PATH_PROTOCOL* ParsePciNode(char16_t* Text);
EFI_DEVICE_PATH_PROTOCOL* ParsePcCardNode(char16_t* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseMemoryMappedNode(char16_t* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseVenHwNode(char16_t* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseCtrlNode(char16_t* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseBMCNode(char16_t* Text);

EFI_DEVICE_PATH_PROTOCOL* ParseAcpiNode(char16_t* Text);
EFI_DEVICE_PATH_PROTOCOL* ParsePciRootNode(char16_t* Text);
EFI_DEVICE_PATH_PROTOCOL* ParsePcieRootNode(char16_t* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseFloppyNode(char16_t* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseKeyboardNode(char16_t* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseSerialNode(char16_t* Text);
EFI_DEVICE_PATH_PROTOCOL* ParseParallelPortNode(char16_t* Text);
// HID, CID, UID, then the strings HIDSTR, CIDSTR, UIDSTR; the node stores HIDSTR, UIDSTR, CIDSTR.
EFI_DEVICE_PATH_PROTOCOL* ParseAcpiExNode(char16_t* Text);
// HID, CID ("0" or empty for none), UIDSTR; UID 0 and the other two strings empty.
EFI_DEVICE_PATH_PROTOCOL* ParseAcpiExpNode(char16_t* Text);
// One ADR per parameter up to the first empty one. nullptr when the pool is exhausted or the
// addresses do not fit a node of 65,535 bytes (at most 16,382 of them).
EFI_DEVICE_PATH_PROTOCOL* ParseAcpiAdrNode(char16_t* Text);
