// Text of the media nodes other than the vendor node (UEFI 2.10, 10.3.5) and of the BBS (BIOS
// boot) node (10.3.6).
#include "base/little_endian.h"
#include "devicepath/model/media_bbs_layouts.h"
#include "devicepath/model/well_known_guids.h"
#include "devicepath/totext/node_renderer.h"
#include "devicepath/totext/render_support.h"

namespace {

// Signature types of the hard drive node.
constexpr uint8_t MbrSignature = 1;
constexpr uint8_t GuidSignature = 2;

// The RAM disk types with keywords of their own, compared in this order.
struct RamDiskForm {
  const EFI_GUID* Type;
  const char* Format;
};
constexpr RamDiskForm RamDiskForms[] = {
    {&VirtualDiskGuid, "VirtualDisk(0x%lx,0x%lx,%d)"},
    {&VirtualCdGuid, "VirtualCD(0x%lx,0x%lx,%d)"},
    {&PersistentVirtualDiskGuid, "PersistentVirtualDisk(0x%lx,0x%lx,%d)"},
    {&PersistentVirtualCdGuid, "PersistentVirtualCD(0x%lx,0x%lx,%d)"},
};

// Counts, for each row, the rows with the same GUID. A row matches itself, so a count of 1 means
// it is unique; two equal rows would both count 2. A duplicate matters because RenderRamDiskNode
// stops at the first match and would never reach the second row.
constexpr bool RamDiskTypesAreDistinct() {
  for (const RamDiskForm& First : RamDiskForms) {
    unsigned Matches = 0;
    for (const RamDiskForm& Second : RamDiskForms) {
      Matches += SameGuid(*First.Type, *Second.Type) ? 1 : 0;
    }
    if (Matches != 1) {
      return false;
    }
  }
  return true;
}
// Adding or dropping a row without changing the 4 stops the build, and so does a repeated GUID.
static_assert(sizeof(RamDiskForms) / sizeof(RamDiskForms[0]) == 4 && RamDiskTypesAreDistinct());

// BBS device types 1 to 6, in order (BBS 1.01, Appendix A).
constexpr const char* BbsDeviceTypes[] = {"Floppy", "HD", "CDROM", "PCMCIA", "USB", "Network"};
static_assert(sizeof(BbsDeviceTypes) / sizeof(BbsDeviceTypes[0]) == 6);

// The nodes that hold one GUID and nothing else.
void AppendGuidNode(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, GuidField Field,
                    const char* Format) {
  NodeReader Reader(Node);
  EFI_GUID Guid = Reader.Read(Field);
  if (Reader.Failed()) {
    AppendGenericNode(Buffer, Node);
    return;
  }
  AppendFormatted(Buffer, Format, &Guid);
}

// Copies the characters Ucs2LengthWithin counts to To, as they lie in the node, and returns
// their number: four a step while none of them is 0, then one at a time.
uint64_t CopyUcs2Within(char16_t* To, const uint8_t* Start, uint64_t Limit) {
  uint64_t Length = 0;
  for (; 2 * Length + 8 <= Limit; Length += 4) {
    uint64_t Four;
    __builtin_memcpy(&Four, Start + 2 * Length, 8);
    if (((Four - 0x0001000100010001ULL) & ~Four & 0x8000800080008000ULL) != 0) {
      break;
    }
    __builtin_memcpy(To + Length, &Four, 8);
  }
  for (; 2 * Length + 2 <= Limit; ++Length) {
    char16_t Char;
    __builtin_memcpy(&Char, Start + 2 * Length, 2);
    if (Char == 0) {
      break;
    }
    To[Length] = Char;
  }
  return Length;
}

} // namespace

void RenderHardDriveNode(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, BOOLEAN,
                         BOOLEAN) {
  NodeReader Reader(Node);
  uint32_t PartitionNumber = Reader.Read(HardDriveNode::PartitionNumber);
  uint64_t PartitionStart = Reader.Read(HardDriveNode::PartitionStart);
  uint64_t PartitionSize = Reader.Read(HardDriveNode::PartitionSize);
  const uint8_t* Signature = Reader.Bytes(HardDriveNode::Signature);
  uint8_t SignatureType = Reader.Read(HardDriveNode::SignatureType);
  if (Reader.Failed()) {
    AppendGenericNode(Buffer, Node);
    return;
  }
  if (SignatureType == MbrSignature) {
    AppendFormatted(Buffer, "HD(%d,MBR,0x%08x,", PartitionNumber,
                    LoadLittleEndian<uint32_t>(Signature));
  } else if (SignatureType == GuidSignature) {
    const EFI_GUID Guid = LoadGuid(Signature);
    AppendFormatted(Buffer, "HD(%d,GPT,%g,", PartitionNumber, &Guid);
  } else {
    AppendFormatted(Buffer, "HD(%d,%d,0,", PartitionNumber, SignatureType);
  }
  AppendFormatted(Buffer, "0x%lx,0x%lx)", PartitionStart, PartitionSize);
}

void RenderCdromNode(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, BOOLEAN DisplayOnly,
                     BOOLEAN) {
  NodeReader Reader(Node);
  uint32_t BootEntry = Reader.Read(CdromNode::BootEntry);
  uint64_t PartitionStart = Reader.Read(CdromNode::PartitionStart);
  uint64_t PartitionSize = Reader.Read(CdromNode::PartitionSize);
  if (Reader.Failed()) {
    AppendGenericNode(Buffer, Node);
    return;
  }
  if (FlagSet(DisplayOnly)) {
    AppendFormatted(Buffer, "CDROM(0x%x)", BootEntry);
    return;
  }
  AppendFormatted(Buffer, "CDROM(0x%x,0x%lx,0x%lx)", BootEntry, PartitionStart, PartitionSize);
}

// The path name is copied as one run of characters, never read as a format, so a "%" in it is
// written unchanged. It stops at the node's end when it has no terminating 0 character inside
// the node.
void RenderFilePathNode(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, BOOLEAN,
                        BOOLEAN) {
  NodeReader Reader(Node);
  uint16_t Size = 0;
  const uint8_t* PathName = Reader.Tail(FilePathNode::PathName, &Size);
  if (Reader.Failed()) {
    AppendGenericNode(Buffer, Node);
    return;
  }
  // Nearly always the room left holds every character the node could: then the name is copied
  // straight into it as it is read. Otherwise the text is first grown for the name's length.
  if ((Buffer->TextLength + Size / 2) * 2 + 2 > Buffer->AllocatedSize) {
    const uint64_t Length = Ucs2LengthWithin(PathName, Size);
    if (AppendRoom(Buffer, Length) == nullptr) {
      return;
    }
    Buffer->TextLength -= Length; // counted below, as the name is copied
  }
  char16_t* To = Buffer->Text + Buffer->TextLength;
  const uint64_t Length = CopyUcs2Within(To, PathName, Size);
  To[Length] = 0;
  Buffer->TextLength += Length;
}

void RenderMediaProtocolNode(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, BOOLEAN,
                             BOOLEAN) {
  AppendGuidNode(Buffer, Node, MediaProtocolNode::ProtocolGuid, "Media(%g)");
}

void RenderFvFileNode(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, BOOLEAN, BOOLEAN) {
  AppendGuidNode(Buffer, Node, FvFileNode::FvFileName, "FvFile(%g)");
}

void RenderFvNode(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, BOOLEAN, BOOLEAN) {
  AppendGuidNode(Buffer, Node, FvNode::FvName, "Fv(%g)");
}

void RenderOffsetNode(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, BOOLEAN, BOOLEAN) {
  NodeReader Reader(Node);
  uint64_t StartingOffset = Reader.Read(OffsetNode::StartingOffset);
  uint64_t EndingOffset = Reader.Read(OffsetNode::EndingOffset);
  if (Reader.Failed()) {
    AppendGenericNode(Buffer, Node);
    return;
  }
  AppendFormatted(Buffer, "Offset(0x%lx,0x%lx)", StartingOffset, EndingOffset);
}

// Each address is two 32-bit words, low word first: one little-endian 64-bit value.
void RenderRamDiskNode(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, BOOLEAN, BOOLEAN) {
  NodeReader Reader(Node);
  uint64_t Start = Reader.Read(RamDiskNode::StartingAddr);
  uint64_t End = Reader.Read(RamDiskNode::EndingAddr);
  EFI_GUID Type = Reader.Read(RamDiskNode::TypeGuid);
  uint16_t Instance = Reader.Read(RamDiskNode::Instance);
  if (Reader.Failed()) {
    AppendGenericNode(Buffer, Node);
    return;
  }
  for (const RamDiskForm& Form : RamDiskForms) {
    if (SameGuid(Type, *Form.Type)) {
      AppendFormatted(Buffer, Form.Format, Start, End, Instance);
      return;
    }
  }
  AppendFormatted(Buffer, "RamDisk(0x%lx,0x%lx,%d,%g)", Start, End, Instance, &Type);
}

// The description stops at the node's end when it has no terminating 0 byte inside the node.
void RenderBbsNode(TextBuffer* Buffer, const EFI_DEVICE_PATH_PROTOCOL* Node, BOOLEAN DisplayOnly,
                   BOOLEAN) {
  NodeReader Reader(Node);
  uint16_t DeviceType = Reader.Read(BbsNode::DeviceType);
  uint16_t StatusFlag = Reader.Read(BbsNode::StatusFlag);
  uint16_t Size = 0;
  const uint8_t* DescriptionBytes = Reader.Tail(BbsNode::Description, &Size);
  if (Reader.Failed()) {
    AppendGenericNode(Buffer, Node);
    return;
  }
  const BoundedText Description = TextWithin(DescriptionBytes, Size);
  if (DeviceType - 1u < 6u) {
    AppendFormatted(Buffer, "BBS(%a,%.*a", BbsDeviceTypes[DeviceType - 1], Description.Length,
                    Description.Text);
  } else {
    AppendFormatted(Buffer, "BBS(0x%x,%.*a", DeviceType, Description.Length, Description.Text);
  }
  if (FlagSet(DisplayOnly)) {
    AppendFormatted(Buffer, ")");
  } else {
    AppendFormatted(Buffer, ",0x%x)", StatusFlag);
  }
}
