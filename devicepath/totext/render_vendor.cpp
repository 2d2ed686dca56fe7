// RenderVendorNode: the hardware, messaging and media vendor nodes (UEFI 2.10, 10.3.2.4,
// 10.3.4.10 and 10.3.5.4), with the keywords of the well-known messaging vendor GUIDs.
#include "devicepath/model/vendor_layouts.h"
#include "devicepath/model/well_known_guids.h"
#include "devicepath/totext/node_renderer.h"
#include "devicepath/totext/render_support.h"

namespace {

// "UartFlowCtrl(...)"; a map with both low bits set has no word and appends nothing. False when
// the node is too short for the form.
bool AppendUartFlowControl(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node) {
  NodeReader Reader(Node);
  uint32_t Map = Reader.Read(UartFlowControlNode::FlowControlMap);
  if (Reader.Failed()) {
    return false;
  }
  const char* const Words[] = {"None", "Hardware", "XonXoff"};
  if ((Map & 3) != 3) {
    AppendFormatted(Buffer, "UartFlowCtrl(%a)", Words[Map & 3]);
  }
  return true;
}

// "SAS(...)". False when the node is too short for the form.
bool AppendSas(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node) {
  NodeReader Reader(Node);
  uint32_t Reserved = Reader.Read(SasNode::Reserved);
  uint64_t SasAddress = Reader.Read(SasNode::SasAddress);
  uint64_t Lun = Reader.Read(SasNode::Lun);
  uint16_t Topology = Reader.Read(SasNode::DeviceTopology);
  uint16_t TargetPort = Reader.Read(SasNode::RelativeTargetPort);
  if (Reader.Failed()) {
    return false;
  }
  AppendFormatted(Buffer, "SAS(0x%lx,0x%lx,0x%x,", SasAddress, Lun, TargetPort);
  AppendSasTopology(Buffer, Topology, true);
  AppendFormatted(Buffer, "0x%x)", Reserved);
  return true;
}

// A well-known GUID whose text is fixed.
struct FixedShortcut {
  const EFI_GUID* Guid;
  const char* Text;
};
constexpr FixedShortcut FixedShortcuts[] = {
    {&PcAnsiGuid, "VenPcAnsi()"},       {&Vt100Guid, "VenVt100()"},
    {&Vt100PlusGuid, "VenVt100Plus()"}, {&VtUtf8Guid, "VenUtf8()"},
    {&DebugPortGuid, "DebugPort()"},
};

// Each GUID with a keyword once: the fixed ones and the two forms that read further fields.
constexpr bool ShortcutsAreDistinct() {
  for (const FixedShortcut& First : FixedShortcuts) {
    unsigned Matches = SameGuid(*First.Guid, UartFlowControlGuid) ? 1 : 0;
    Matches += SameGuid(*First.Guid, SasDeviceGuid) ? 1 : 0;
    for (const FixedShortcut& Second : FixedShortcuts) {
      Matches += SameGuid(*First.Guid, *Second.Guid) ? 1 : 0;
    }
    if (Matches != 1) {
      return false;
    }
  }
  return !SameGuid(UartFlowControlGuid, SasDeviceGuid);
}
static_assert(sizeof(FixedShortcuts) / sizeof(FixedShortcuts[0]) == 5);
static_assert(ShortcutsAreDistinct(), "one text per GUID, each fixed or a form");

// Appends the keyword form of a well-known GUID and returns true; false when the GUID has none
// or the node is too short for its form.
bool AppendShortcut(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node,
                    const EFI_GUID& Guid) {
  if (SameGuid(Guid, UartFlowControlGuid)) {
    return AppendUartFlowControl(Buffer, Node);
  }
  if (SameGuid(Guid, SasDeviceGuid)) {
    return AppendSas(Buffer, Node);
  }
  for (const FixedShortcut& Shortcut : FixedShortcuts) {
    if (SameGuid(Guid, *Shortcut.Guid)) {
      AppendFormatted(Buffer, Shortcut.Text);
      return true;
    }
  }
  return false;
}

const char* VendorTypeWord(uint8_t Type) {
  switch (Type) {
  case DevicePathType::Hardware:
    return "Hw";
  case DevicePathType::Messaging:
    return "Msg";
  case DevicePathType::Media:
    return "Media";
  default:
    return "?";
  }
}

} // namespace

// A special form too short for its fields falls back to the generic "VenMsg(...)" form, which
// the "VenMsg" parser reads back to the same bytes; a node shorter than its GUID takes the
// type's generic form.
void RenderVendorNode(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, BOOLEAN,
                      BOOLEAN AllowShortcuts) {
  NodeReader Reader(Node);
  EFI_GUID Guid = Reader.Read(VendorNode::VendorGuid);
  uint16_t DataCount = 0;
  const uint8_t* Data = Reader.Tail(VendorNode::VendorData, &DataCount);
  if (Reader.Failed()) {
    AppendGenericNode(Buffer, Node);
    return;
  }
  if (Node->Type == DevicePathType::Messaging && FlagSet(AllowShortcuts) &&
      AppendShortcut(Buffer, Node, Guid)) {
    return;
  }
  AppendFormatted(Buffer, "Ven%a(%g", VendorTypeWord(Node->Type), &Guid);
  if (DataCount != 0) {
    AppendFormatted(Buffer, ",");
    AppendHexBytes(Buffer, Data, DataCount);
  }
  AppendFormatted(Buffer, ")");
}
