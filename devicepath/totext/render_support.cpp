// Helpers shared by the node renderers.
#include "devicepath/totext/render_support.h"

#include "base/little_endian.h"
#include "devicepath/model/hardware_acpi_layouts.h"
#include "devicepath/totext/node_renderer.h"

namespace {

const char16_t* TypeName(uint8_t Type) {
  for (const NodeTypeNameEntry* Entry = NodeTypeNameTable; Entry->Name != nullptr; ++Entry) {
    if (Entry->Type == Type) {
      return Entry->Name;
    }
  }
  return nullptr;
}

} // namespace

void AppendGenericNode(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node) {
  const char16_t* Name = TypeName(Node->Type);
  if (Name != nullptr) {
    AppendFormatted(Buffer, u"%s(0x%x", Name, Node->SubType);
  } else {
    AppendFormatted(Buffer, u"Path(0x%x,0x%x", Node->Type, Node->SubType);
  }
  NodeReader Reader(Node);
  uint16_t Count = 0;
  const uint8_t* Data = Reader.Tail(GenericNode::Data, &Count);
  if (Count != 0) {
    AppendFormatted(Buffer, u",");
    AppendHexBytes(Buffer, Data, Count);
  }
  AppendFormatted(Buffer, u")");
}

void AppendHexBytes(TextBuffer* Buffer, const uint8_t* Bytes, uint64_t Count) {
  for (uint64_t Index = 0; Index < Count; ++Index) {
    AppendFormatted(Buffer, u"%02x", Bytes[Index]);
  }
}

void AppendIpv4Text(TextBuffer* Buffer, const uint8_t* Address) {
  AppendFormatted(Buffer, u"%d.%d.%d.%d", Address[0], Address[1], Address[2], Address[3]);
}

void AppendSasTopology(TextBuffer* Buffer, uint16_t Info, bool TrailingComma) {
  // The same four parameters in both forms; the SAS vendor form ends each with a comma.
  const char16_t* const NoTopology[] = {u"NoTopology,0,0,0", u"NoTopology,0,0,0,"};
  const char16_t* const OneDevice[] = {u"0", u"0,"};
  const char16_t* const DriveCount[] = {u"0x%x", u"0x%x,"};
  const char16_t* const Other[] = {u"0x%x,0,0,0", u"0x%x,0,0,0,"};
  const unsigned Form = TrailingComma ? 1 : 0;

  if ((Info & 0x8F) == 0) {
    AppendFormatted(Buffer, NoTopology[Form]);
    return;
  }
  if ((Info & 0x0F) > 2 || (Info & 0x80) != 0) {
    AppendFormatted(Buffer, Other[Form], Info);
    return;
  }
  AppendFormatted(Buffer, u"%s,%s,%s,", (Info & 0x10) != 0 ? u"SATA" : u"SAS",
                  (Info & 0x20) != 0 ? u"External" : u"Internal",
                  (Info & 0x40) != 0 ? u"Expanded" : u"Direct");
  if ((Info & 0x0F) == 1) {
    AppendFormatted(Buffer, OneDevice[Form]);
  } else {
    AppendFormatted(Buffer, DriveCount[Form], (Info >> 8) + 1);
  }
}

BoundedText TextWithin(const uint8_t* Start, uint64_t Limit) {
  uint64_t Length = 0;
  while (Length < Limit && Start[Length] != 0) {
    ++Length;
  }
  if (Length == 0) {
    return {0, ""};
  }
  return {Length, reinterpret_cast<const char*>(Start)};
}

BoundedUcs2Text Ucs2TextWithin(const uint8_t* Start, uint64_t Limit) {
  uint64_t Length = 0;
  while (2 * Length + 2 <= Limit && LoadLittleEndian<uint16_t>(Start + 2 * Length) != 0) {
    ++Length;
  }
  if (Length == 0) {
    return {0, u""};
  }
  return {Length, reinterpret_cast<const char16_t*>(Start)};
}
