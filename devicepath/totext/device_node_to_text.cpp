// DeviceNodeToText: find the node's renderer, render into a fresh TextBuffer, hand over Text.
#include "devicepath/totext/device_node_to_text.h"

#include "base/saved_tables.h"
#include "devicepath/totext/node_renderer.h"
#include "devicepath/totext/render_support.h"

namespace {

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
  NodeRenderer Renderer = FindRenderer(Node->Type, Node->SubType);
  if (Renderer != nullptr) {
    Renderer(&Buffer, Node, DisplayOnly, AllowShortcuts);
  } else {
    AppendGenericNode(&Buffer, Node);
  }
  if (Buffer.Text == nullptr && !Buffer.Incomplete) {
    AppendFormatted(&Buffer, u""); // a renderer that wrote nothing: an empty text
  }
  if (Buffer.Incomplete || Buffer.Text == nullptr) {
    if (Buffer.Text != nullptr) {
      SavedBootServices->FreePool(Buffer.Text);
    }
    return nullptr;
  }
  return Buffer.Text;
}
