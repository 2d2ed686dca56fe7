// The generic form of any node, which every renderer falls back to, and the text of the
// end-of-instance node.
#include "devicepath/model/generic_layouts.h"
#include "devicepath/totext/node_renderer.h"
#include "devicepath/totext/render_support.h"

namespace {

// Walks the table up to the entry whose Name is null, which must therefore stay last. A type
// without an entry gives nullptr, and the caller then writes the number instead.
const char16_t* TypeName(uint8_t Type) {
  for (const NodeTypeNameEntry* Entry = NodeTypeNameTable; Entry->Name != nullptr; ++Entry) {
    if (Entry->Type == Type) {
      return Entry->Name;
    }
  }
  return nullptr;
}

} // namespace

// Reads Type and SubType straight from the header, since this is itself the fallback for failed
// reads. A type 0x9 without a name and subtype 0x2 begins "Path(0x9,0x2".
void AppendGenericNode(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node) {
  const char16_t* Name = TypeName(Node->Type);
  if (Name != nullptr) {
    AppendFormatted(Buffer, "%s(0x%x", Name, Node->SubType);
  } else {
    AppendFormatted(Buffer, "Path(0x%x,0x%x", Node->Type, Node->SubType);
  }
  NodeReader Reader(Node);
  uint16_t Count = 0;
  const uint8_t* Data = Reader.Tail(GenericNode::Data, &Count);
  // With no data bytes the comma is left out too.
  if (Count != 0) {
    AppendFormatted(Buffer, ",");
    AppendHexBytes(Buffer, Data, Count);
  }
  AppendFormatted(Buffer, ")");
}

void RenderEndInstanceNode(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL*, BOOLEAN, BOOLEAN) {
  AppendFormatted(Buffer, ",");
}
