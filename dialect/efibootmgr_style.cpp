// The efibootmgr style of path text: one row per node kind that efibootmgr writes its own way,
// the canonical renderer for every other kind, each node rendered once.
#include "dialect/efibootmgr_style.h"

#include "base/char_class.h"
#include "base/saved_tables.h"
#include "devicepath/model/device_path_node.h"
#include "devicepath/model/node_field.h"
#include "devicepath/path/node_walker.h"
#include "devicepath/totext/device_node_to_text.h"
#include "dialect/text_out.h"

namespace {

// One node: its bytes, its canonical text (rendered once), and the text being built.
struct NodeStyle {
  const uint8_t* Bytes;
  uint16_t Length;
  TextPiece Canonical;
  TextBuffer* Out;
};

uint16_t U16At(const NodeStyle& Node, uint16_t Offset) {
  return LoadLittleEndian<uint16_t>(Node.Bytes + Offset);
}

bool AllZero(const NodeStyle& Node, uint16_t Offset, uint16_t Count) {
  for (uint16_t Index = 0; Index < Count; ++Index) {
    if (Node.Bytes[Offset + Index] != 0) {
      return false;
    }
  }
  return true;
}

void Canonical(const NodeStyle& Node) {
  AppendPiece(Node.Out, Node.Canonical);
}

// Every 8-4-4-4-12 run of hexadecimal digits of the text appended from Start on in lower case.
void LowerGuidsFrom(TextBuffer* Out, uint64_t Start) {
  char16_t* Text = Out->Text;
  for (uint64_t At = Start; At + 36 <= Out->TextLength; ++At) {
    bool Guid = true;
    for (uint64_t Index = 0; Index < 36 && Guid; ++Index) {
      bool Dash = Index == 8 || Index == 13 || Index == 18 || Index == 23;
      Guid = Dash ? Text[At + Index] == u'-' : IsHexDigit(Text[At + Index]);
    }
    if (!Guid) {
      continue;
    }
    for (uint64_t Index = 0; Index < 36; ++Index) {
      char16_t& Char = Text[At + Index];
      if (Char >= u'A' && Char <= u'F') {
        Char = static_cast<char16_t>(Char + 0x20);
      }
    }
    At += 35;
  }
}

// Kinds whose text has GUIDs and no free text: efibootmgr writes them as the canonical text does,
// its GUIDs in lower case.
void GuidsInLowerCase(const NodeStyle& Node) {
  uint64_t Start = Node.Out->TextLength;
  Canonical(Node);
  if (!Node.Out->Incomplete) {
    LowerGuidsFrom(Node.Out, Start);
  }
}

// A name that holds none of the characters that would end File(...) early.
void FileText(const NodeStyle& Node) {
  bool Plain = Node.Canonical.Length != 0;
  for (uint64_t Index = 0; Index < Node.Canonical.Length && Plain; ++Index) {
    char16_t Char = Node.Canonical.Text[Index];
    Plain = Char != u'/' && Char != u',' && Char != u'(' && Char != u')';
  }
  if (!Plain) {
    Canonical(Node);
    return;
  }
  AppendAscii(Node.Out, "File(");
  Canonical(Node);
  AppendAscii(Node.Out, ")");
}

void FvVolText(const NodeStyle& Node) {
  if (Node.Length != 20) {
    Canonical(Node);
    return;
  }
  const EFI_GUID Guid = LoadGuid(Node.Bytes + 4);
  TextBuffer* Out = Node.Out;
  AppendAscii(Out, "FvVol(");
  AppendHexDigits(Out, Guid.Data1, 8, false);
  AppendAscii(Out, "-");
  AppendHexDigits(Out, Guid.Data2, 4, false);
  AppendAscii(Out, "-");
  AppendHexDigits(Out, Guid.Data3, 4, false);
  AppendAscii(Out, "-");
  for (unsigned Index = 0; Index < 8; ++Index) {
    if (Index == 2) {
      AppendAscii(Out, "-");
    }
    AppendHexDigits(Out, Guid.Data4[Index], 2, false);
  }
  AppendAscii(Out, ")");
}

// Name(a,b,...) of Count decimal 16-bit fields from offset 4 on, for a node of Length bytes.
void DecimalFields(const NodeStyle& Node, uint16_t Length, const char* Name, unsigned Count) {
  if (Node.Length != Length) {
    Canonical(Node);
    return;
  }
  AppendAscii(Node.Out, Name);
  for (unsigned Index = 0; Index < Count; ++Index) {
    AppendAscii(Node.Out, Index == 0 ? "(" : ",");
    AppendDecimal(Node.Out, U16At(Node, static_cast<uint16_t>(4 + 2 * Index)));
  }
  AppendAscii(Node.Out, ")");
}

void ScsiText(const NodeStyle& Node) {
  DecimalFields(Node, 8, "SCSI", 2);
}

void SataText(const NodeStyle& Node) {
  DecimalFields(Node, 10, "Sata", 3);
}

void Ipv4Address(const NodeStyle& Node, uint16_t Offset) {
  for (uint16_t Index = 0; Index < 4; ++Index) {
    if (Index != 0) {
      AppendAscii(Node.Out, ".");
    }
    AppendDecimal(Node.Out, Node.Bytes[Offset + Index]);
  }
}

void Ipv6Address(const NodeStyle& Node, uint16_t Offset) {
  for (uint16_t Group = 0; Group < 8; ++Group) {
    if (Group != 0) {
      AppendAscii(Node.Out, ":");
    }
    uint16_t Value = static_cast<uint16_t>(Node.Bytes[Offset + 2 * Group] << 8 |
                                           Node.Bytes[Offset + 2 * Group + 1]);
    AppendHexDigits(Node.Out, Value, 1, false);
  }
}

// Local, remote, the two ports, protocol, static; the ports, gateway and mask must be zero, as
// efibootmgr's form does not show them.
void Ipv4NodeText(const NodeStyle& Node) {
  if (Node.Length != 27 || U16At(Node, 12) != 0 || U16At(Node, 14) != 0 || Node.Bytes[18] > 1 ||
      !AllZero(Node, 19, 8)) {
    Canonical(Node);
    return;
  }
  AppendAscii(Node.Out, "IPv4(");
  Ipv4Address(Node, 4);
  AppendAscii(Node.Out, ":0<->");
  Ipv4Address(Node, 8);
  AppendAscii(Node.Out, ":0,");
  AppendDecimal(Node.Out, U16At(Node, 16));
  AppendAscii(Node.Out, ",");
  AppendDecimal(Node.Out, Node.Bytes[18]);
  AppendAscii(Node.Out, ")");
}

void Ipv6NodeText(const NodeStyle& Node) {
  if (Node.Length != 60 || U16At(Node, 36) != 0 || U16At(Node, 38) != 0 || Node.Bytes[42] > 2 ||
      !AllZero(Node, 43, 17)) {
    Canonical(Node);
    return;
  }
  AppendAscii(Node.Out, "IPv6([");
  Ipv6Address(Node, 4);
  AppendAscii(Node.Out, "]:0<->[");
  Ipv6Address(Node, 20);
  AppendAscii(Node.Out, "]:0,");
  AppendDecimal(Node.Out, U16At(Node, 40));
  AppendAscii(Node.Out, ",");
  AppendDecimal(Node.Out, Node.Bytes[42]);
  AppendAscii(Node.Out, ")");
}

struct EfibootmgrRow {
  uint8_t Type;
  uint8_t SubType;
  void (*Render)(const NodeStyle& Node);
};

// Each row's form reads back to the node's bytes with the efibootmgr dialect; a node whose form
// would not (a name with "/", a gateway efibootmgr does not show) keeps its canonical text.
constexpr EfibootmgrRow EfibootmgrRows[] = {
    {DevicePathType::Hardware, HardwareSubType::Vendor, &GuidsInLowerCase},
    {DevicePathType::Messaging, MessagingSubType::Scsi, &ScsiText},
    {DevicePathType::Messaging, MessagingSubType::Vendor, &GuidsInLowerCase},
    {DevicePathType::Messaging, MessagingSubType::Ipv4, &Ipv4NodeText},
    {DevicePathType::Messaging, MessagingSubType::Ipv6, &Ipv6NodeText},
    {DevicePathType::Messaging, MessagingSubType::Sata, &SataText},
    {DevicePathType::Media, MediaSubType::HardDrive, &GuidsInLowerCase},
    {DevicePathType::Media, MediaSubType::Vendor, &GuidsInLowerCase},
    {DevicePathType::Media, MediaSubType::FilePath, &FileText},
    {DevicePathType::Media, MediaSubType::MediaProtocol, &GuidsInLowerCase},
    {DevicePathType::Media, MediaSubType::FirmwareFile, &GuidsInLowerCase},
    {DevicePathType::Media, MediaSubType::FirmwareVolume, &FvVolText},
    {DevicePathType::Media, MediaSubType::RamDisk, &GuidsInLowerCase},
};

constexpr bool RowKeysDistinct() {
  constexpr unsigned Count = sizeof EfibootmgrRows / sizeof EfibootmgrRows[0];
  for (unsigned First = 0; First < Count; ++First) {
    for (unsigned Second = First + 1; Second < Count; ++Second) {
      if (EfibootmgrRows[First].Type == EfibootmgrRows[Second].Type &&
          EfibootmgrRows[First].SubType == EfibootmgrRows[Second].SubType) {
        return false;
      }
    }
  }
  return true;
}
static_assert(RowKeysDistinct(), "two rows of EfibootmgrRows name one node kind");

void EfibootmgrNodeText(const NodeStyle& Node) {
  for (const EfibootmgrRow& Row : EfibootmgrRows) {
    if (Node.Bytes[0] == Row.Type && Node.Bytes[1] == Row.SubType) {
      Row.Render(Node);
      return;
    }
  }
  Canonical(Node);
}

} // namespace

char16_t* EfibootmgrPathText(const uint8_t* Path, uint64_t Size) {
  TextBuffer Out = {};
  TextBuffer Scratch = {};
  bool Made = StartText(&Out, 256);
  bool NeedSeparator = false;
  NodeWalker Walker(Path, Size);
  while (Made) {
    WalkedNode Walked = Walker.Next();
    if (!IsWholeNode(Walked.Step) || Walked.Step == NodeStep::EndOfPath) {
      break;
    }
    const uint8_t* Bytes = Path + Walked.Offset;
    if (Bytes[0] == DevicePathType::End) {
      if (Bytes[1] == EndSubType::Instance) {
        AppendAscii(&Out, ",");
        NeedSeparator = false;
      }
      continue;
    }
    if (NeedSeparator) {
      AppendAscii(&Out, "/");
    }
    Made = RenderNodeText(&Scratch, Walked.Node, false, false);
    EfibootmgrNodeText({Bytes, Walked.Length, {Scratch.Text, Scratch.TextLength}, &Out});
    NeedSeparator = true;
    Made = Made && !Out.Incomplete;
  }
  if (Scratch.Text != nullptr) {
    SavedBootServices->FreePool(Scratch.Text);
  }
  if (!Made || Out.Incomplete) {
    if (Out.Text != nullptr) {
      SavedBootServices->FreePool(Out.Text);
    }
    return nullptr;
  }
  return Out.Text;
}
