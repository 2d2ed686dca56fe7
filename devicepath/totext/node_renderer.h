// The renderer registry: the NodeRenderer signature, NodeRendererTable and NodeRenderers, which
// map a node's (Type, SubType) to its renderer, and NodeTypeNameTable, the generic names of the
// node types.
#pragma once

#include <stdint.h>

#include "base/uefi/efi_types.h"
#include "devicepath/model/device_path_node.h"
#include "devicepath/totext/text_buffer.h"

// Appends the text of Node to Buffer. DisplayOnly asks for the shorter display forms,
// AllowShortcuts for the keywords of well-known messaging vendor GUIDs; a flag is true when its
// byte is non-zero. A renderer reads only the node's first Length bytes (Length >= 4); a node
// too short for the fields of its kind is written in its type's generic form.
using NodeRenderer = void (*)(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node,
                              BOOLEAN DisplayOnly, BOOLEAN AllowShortcuts);

// A kind of node with a renderer. The kinds and the renderers are two arrays, not one of pairs:
// a pair would be padded to 16 bytes.
struct NodeRendererKind {
  uint8_t Type;
  uint8_t SubType;
};

struct NodeTypeNameEntry {
  uint8_t Type;
  const char16_t* Name;
};

constexpr unsigned NodeRendererCount = 49;
constexpr unsigned NodeTypeNameCount = 5;

// NodeRendererCount kinds, then one whose Type and SubType are 0.
extern const NodeRendererKind NodeRendererTable[NodeRendererCount + 1];
// The renderer of each kind of NodeRendererTable, row for row.
extern const NodeRenderer NodeRenderers[NodeRendererCount];
// Where the rows of each type begin in NodeRendererTable, whose rows of one type are kept
// together, by the type's low three bits (types 1 to 5 and End, 0x7F, are distinct there): a
// lookup scans from there while the rows are of the node's type. A type without rows starts at
// a row of another type (row 0 when no type with rows shares its slot), so its scan ends at once.
extern const uint8_t NodeRendererFirstRows[8];
// Types 1 to 5 ("HardwarePath", "AcpiPath", "Msg", "MediaPath", "BbsPath"), then one whose Type
// is 0 and whose Name is absent.
extern const NodeTypeNameEntry NodeTypeNameTable[NodeTypeNameCount + 1];

// The renderers, one group per family of node kinds: render_<family>.cpp defines a group, over
// the layouts of devicepath/model/<family>_layouts.h.

// hardware: hardware nodes other than the vendor node (UEFI 2.10, 10.3.2).
void RenderPciNode(TextBuffer*, const EFI_DEVICE_PATH_PROTOCOL*, BOOLEAN, BOOLEAN);
void RenderPcCardNode(TextBuffer*, const EFI_DEVICE_PATH_PROTOCOL*, BOOLEAN, BOOLEAN);
void RenderMemoryMappedNode(TextBuffer*, const EFI_DEVICE_PATH_PROTOCOL*, BOOLEAN, BOOLEAN);
void RenderControllerNode(TextBuffer*, const EFI_DEVICE_PATH_PROTOCOL*, BOOLEAN, BOOLEAN);
void RenderBmcNode(TextBuffer*, const EFI_DEVICE_PATH_PROTOCOL*, BOOLEAN, BOOLEAN);

// acpi: ACPI nodes (10.3.3).
void RenderAcpiNode(TextBuffer*, const EFI_DEVICE_PATH_PROTOCOL*, BOOLEAN, BOOLEAN);
void RenderAcpiExNode(TextBuffer*, const EFI_DEVICE_PATH_PROTOCOL*, BOOLEAN, BOOLEAN);
void RenderAcpiAdrNode(TextBuffer*, const EFI_DEVICE_PATH_PROTOCOL*, BOOLEAN, BOOLEAN);

// vendor: the vendor nodes of all three types, with the messaging vendor GUID forms (10.3.2.4,
// 10.3.4.10, 10.3.5.4).
void RenderVendorNode(TextBuffer*, const EFI_DEVICE_PATH_PROTOCOL*, BOOLEAN, BOOLEAN);

// storage: storage and bus messaging nodes other than the USB ones (10.3.4).
void RenderAtaNode(TextBuffer*, const EFI_DEVICE_PATH_PROTOCOL*, BOOLEAN, BOOLEAN);
void RenderScsiNode(TextBuffer*, const EFI_DEVICE_PATH_PROTOCOL*, BOOLEAN, BOOLEAN);
void RenderFibreNode(TextBuffer*, const EFI_DEVICE_PATH_PROTOCOL*, BOOLEAN, BOOLEAN);
void RenderFibreExNode(TextBuffer*, const EFI_DEVICE_PATH_PROTOCOL*, BOOLEAN, BOOLEAN);
void RenderSasExNode(TextBuffer*, const EFI_DEVICE_PATH_PROTOCOL*, BOOLEAN, BOOLEAN);
void RenderNvmeNode(TextBuffer*, const EFI_DEVICE_PATH_PROTOCOL*, BOOLEAN, BOOLEAN);
void RenderUfsNode(TextBuffer*, const EFI_DEVICE_PATH_PROTOCOL*, BOOLEAN, BOOLEAN);
void RenderSdNode(TextBuffer*, const EFI_DEVICE_PATH_PROTOCOL*, BOOLEAN, BOOLEAN);
void RenderEmmcNode(TextBuffer*, const EFI_DEVICE_PATH_PROTOCOL*, BOOLEAN, BOOLEAN);
void Render1394Node(TextBuffer*, const EFI_DEVICE_PATH_PROTOCOL*, BOOLEAN, BOOLEAN);
void RenderLogicalUnitNode(TextBuffer*, const EFI_DEVICE_PATH_PROTOCOL*, BOOLEAN, BOOLEAN);
void RenderSataNode(TextBuffer*, const EFI_DEVICE_PATH_PROTOCOL*, BOOLEAN, BOOLEAN);
void RenderI2oNode(TextBuffer*, const EFI_DEVICE_PATH_PROTOCOL*, BOOLEAN, BOOLEAN);

// usb: USB messaging nodes (10.3.4).
void RenderUsbNode(TextBuffer*, const EFI_DEVICE_PATH_PROTOCOL*, BOOLEAN, BOOLEAN);
void RenderUsbWwidNode(TextBuffer*, const EFI_DEVICE_PATH_PROTOCOL*, BOOLEAN, BOOLEAN);
void RenderUsbClassNode(TextBuffer*, const EFI_DEVICE_PATH_PROTOCOL*, BOOLEAN, BOOLEAN);

// network: network messaging nodes (10.3.4).
void RenderMacNode(TextBuffer*, const EFI_DEVICE_PATH_PROTOCOL*, BOOLEAN, BOOLEAN);
void RenderIpv4Node(TextBuffer*, const EFI_DEVICE_PATH_PROTOCOL*, BOOLEAN, BOOLEAN);
void RenderIpv6Node(TextBuffer*, const EFI_DEVICE_PATH_PROTOCOL*, BOOLEAN, BOOLEAN);
void RenderInfinibandNode(TextBuffer*, const EFI_DEVICE_PATH_PROTOCOL*, BOOLEAN, BOOLEAN);
void RenderIscsiNode(TextBuffer*, const EFI_DEVICE_PATH_PROTOCOL*, BOOLEAN, BOOLEAN);
void RenderVlanNode(TextBuffer*, const EFI_DEVICE_PATH_PROTOCOL*, BOOLEAN, BOOLEAN);
void RenderDnsNode(TextBuffer*, const EFI_DEVICE_PATH_PROTOCOL*, BOOLEAN, BOOLEAN);
void RenderUriNode(TextBuffer*, const EFI_DEVICE_PATH_PROTOCOL*, BOOLEAN, BOOLEAN);

// serial: the UART messaging node (10.3.4).
void RenderUartNode(TextBuffer*, const EFI_DEVICE_PATH_PROTOCOL*, BOOLEAN, BOOLEAN);

// wireless: wireless messaging nodes (10.3.4).
void RenderBluetoothNode(TextBuffer*, const EFI_DEVICE_PATH_PROTOCOL*, BOOLEAN, BOOLEAN);
void RenderWifiNode(TextBuffer*, const EFI_DEVICE_PATH_PROTOCOL*, BOOLEAN, BOOLEAN);
void RenderBluetoothLeNode(TextBuffer*, const EFI_DEVICE_PATH_PROTOCOL*, BOOLEAN, BOOLEAN);

// media_bbs: media nodes other than the vendor node (10.3.5) and the BBS node (10.3.6).
void RenderHardDriveNode(TextBuffer*, const EFI_DEVICE_PATH_PROTOCOL*, BOOLEAN, BOOLEAN);
void RenderCdromNode(TextBuffer*, const EFI_DEVICE_PATH_PROTOCOL*, BOOLEAN, BOOLEAN);
void RenderMediaProtocolNode(TextBuffer*, const EFI_DEVICE_PATH_PROTOCOL*, BOOLEAN, BOOLEAN);
void RenderFilePathNode(TextBuffer*, const EFI_DEVICE_PATH_PROTOCOL*, BOOLEAN, BOOLEAN);
void RenderFvNode(TextBuffer*, const EFI_DEVICE_PATH_PROTOCOL*, BOOLEAN, BOOLEAN);
void RenderFvFileNode(TextBuffer*, const EFI_DEVICE_PATH_PROTOCOL*, BOOLEAN, BOOLEAN);
void RenderOffsetNode(TextBuffer*, const EFI_DEVICE_PATH_PROTOCOL*, BOOLEAN, BOOLEAN);
void RenderRamDiskNode(TextBuffer*, const EFI_DEVICE_PATH_PROTOCOL*, BOOLEAN, BOOLEAN);
void RenderBbsNode(TextBuffer*, const EFI_DEVICE_PATH_PROTOCOL*, BOOLEAN, BOOLEAN);

// generic: the end-of-instance node; the generic form of the rest is AppendGenericNode.
void RenderEndInstanceNode(TextBuffer*, const EFI_DEVICE_PATH_PROTOCOL*, BOOLEAN, BOOLEAN);
