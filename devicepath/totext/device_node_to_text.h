// One device path node to its text.
#pragma once

#include "base/uefi/efi_types.h"
#include "devicepath/model/device_path_node.h"

// The UCS-2 text of Node: its renderer's from NodeRendererTable, or, for a (Type, SubType)
// without one, the generic form ("HardwarePath(0x7,0A0B)", "Path(0x10,0x1,0A0B)") that the
// generic parser forms read back to the same bytes. DisplayOnly and AllowShortcuts are handed to
// the renderer. Node's first Length bytes must be readable; nothing past them is read.
// Returns boot-services pool that the caller releases with FreePool, or nullptr when Node is
// absent or shorter than its header, or when the pool could not hold the whole text (nothing is
// then left allocated). A node whose renderer writes nothing gives an empty text.
char16_t* DeviceNodeToText(const EFI_DEVICE_PATH_PROTOCOL* Node, BOOLEAN DisplayOnly,
                           BOOLEAN AllowShortcuts);

struct TextBuffer; // devicepath/totext/text_buffer.h, which the library's own callers include

// The same text in Buffer, which is unused (all zero) or holds the text of an earlier call: its
// block is reused, so that a whole path's nodes are rendered one after another in one block.
// Node must be at least its header long. False when the pool refused a block, and Buffer's text
// is then not the whole text; either way the caller releases Buffer->Text, when there is one.
bool RenderNodeText(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, BOOLEAN DisplayOnly,
                    BOOLEAN AllowShortcuts);

// The same text appended to Buffer's, which holds a text (Text present): a whole path's nodes are
// rendered one after another into the path's text. False when the pool refused a block, and
// Buffer's text then lacks some of the node's.
bool AppendNodeText(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, BOOLEAN DisplayOnly,
                    BOOLEAN AllowShortcuts);
