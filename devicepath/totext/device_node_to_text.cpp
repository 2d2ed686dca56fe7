// DeviceNodeToText: find the node's renderer, render into a fresh TextBuffer, hand over Text.
#include "devicepath/totext/device_node_to_text.h"

#include "base/saved_tables.h"
#include "devicepath/totext/node_renderer.h"
#include "devicepath/totext/render_support.h"

namespace {

// Room for the texts of nearly every node, 127 characters and the 0, in the first allocation;
// longer texts grow from there.
constexpr uint64_t InitialTextSize = 256;

NodeRenderer FindRenderer(uint8_t Type, uint8_t SubType) {
  for (const NodeRendererEntry* Entry = NodeRendererTable; Entry->Renderer != nullptr; ++Entry) {
    if (Entry->Type == Type && Entry->SubType == SubType) {
      return Entry->Renderer;
    }
  }
  return nullptr;
}

} // namespace

char16_t* DeviceNodeToText(const EFI_DEVICE_PATH_PROTOCOL* Node, BOOLEAN DisplayOnly,
                           BOOLEAN AllowShortcuts) {
  if (Node == nullptr || DevicePathNodeLength(Node) < NodeHeaderLength) {
    return nullptr;
  }
  TextBuffer Buffer = {};
  if (!ReserveText(&Buffer, InitialTextSize)) {
    return nullptr;
  }
  NodeRenderer Renderer = FindRenderer(Node->Type, Node->SubType);
  if (Renderer != nullptr) {
    Renderer(&Buffer, Node, DisplayOnly, AllowShortcuts);
  } else {
    AppendGenericNode(&Buffer, Node);
  }
  if (Buffer.Incomplete) {
    SavedBootServices->FreePool(Buffer.Text);
    return nullptr;
  }
  return Buffer.Text; // empty, and still terminated, when the renderer wrote nothing
}
