// DeviceNodeToText: find the node's renderer, render into a TextBuffer, hand over Text.
#include "devicepath/totext/device_node_to_text.h"

#include "base/pool.h"
#include "base/saved_tables.h"
#include "devicepath/totext/node_renderer.h"
#include "devicepath/totext/render_support.h"

namespace {

// Room for the texts of nearly every node, 127 characters and the 0, in the first allocation;
// longer texts grow from there.
constexpr uint64_t InitialTextSize = 256;

// From the first row of the node's type to the first row of another type, at the latest the
// terminating entry (of type 0, which no type with rows has).
NodeRenderer FindRenderer(uint8_t Type, uint8_t SubType) {
  for (unsigned Row = NodeRendererFirstRows[Type & 7]; NodeRendererTable[Row].Type == Type; ++Row) {
    if (NodeRendererTable[Row].SubType == SubType) {
      return NodeRenderers[Row];
    }
  }
  return nullptr;
}

void Render(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, BOOLEAN DisplayOnly,
            BOOLEAN AllowShortcuts) {
  NodeRenderer Renderer = FindRenderer(Node->Type, Node->SubType);
  if (Renderer != nullptr) {
    Renderer(Buffer, Node, DisplayOnly, AllowShortcuts);
  } else {
    AppendGenericNode(Buffer, Node);
  }
}

} // namespace

bool RenderNodeText(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, BOOLEAN DisplayOnly,
                    BOOLEAN AllowShortcuts) {
  if (Buffer->Text == nullptr) {
    if (!StartText(Buffer, InitialTextSize)) {
      return false;
    }
  } else {
    Buffer->TextLength = 0;
    Buffer->Text[0] = 0;
  }
  return AppendNodeText(Buffer, Node, DisplayOnly, AllowShortcuts);
}

bool AppendNodeText(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, BOOLEAN DisplayOnly,
                    BOOLEAN AllowShortcuts) {
  Buffer->Incomplete = false;
  // Renderers hand UCS-2 texts inside the node (USB serial numbers, for one) to the format
  // engine as char16_t pointers, which must be aligned: a node at an odd address, as
  // nodes after an odd-length one in a path are, is rendered from an aligned copy.
  if (reinterpret_cast<uintptr_t>(Node) % alignof(char16_t) != 0) {
    auto* Aligned =
        static_cast<EFI_DEVICE_PATH_PROTOCOL*>(PoolAllocCopy(DevicePathNodeLength(Node), Node));
    if (Aligned == nullptr) {
      return false;
    }
    Render(Buffer, Aligned, DisplayOnly, AllowShortcuts);
    SavedBootServices->FreePool(Aligned);
  } else {
    Render(Buffer, Node, DisplayOnly, AllowShortcuts);
  }
  return !Buffer->Incomplete;
}

char16_t* DeviceNodeToText(const EFI_DEVICE_PATH_PROTOCOL* Node, BOOLEAN DisplayOnly,
                           BOOLEAN AllowShortcuts) {
  if (Node == nullptr || DevicePathNodeLength(Node) < NodeHeaderLength) {
    return nullptr;
  }
  TextBuffer Buffer = {};
  if (!RenderNodeText(&Buffer, Node, DisplayOnly, AllowShortcuts)) {
    if (Buffer.Text != nullptr) {
      SavedBootServices->FreePool(Buffer.Text);
    }
    return nullptr;
  }
  return Buffer.Text; // empty, and still terminated, when the renderer wrote nothing
}
