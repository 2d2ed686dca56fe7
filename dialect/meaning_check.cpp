// The meaning check: each written parameter of a node against the node's canonical text, by
// spelling and, where spelling cannot tell, by parsing the node again with the parameter put in.
#include "dialect/meaning_check.h"

#include "base/pool.h"
#include "base/saved_tables.h"
#include "devicepath/fromtext/acpi_id_text.h"
#include "devicepath/fromtext/text_to_device_node.h"
#include "devicepath/model/acpi_layouts.h"
#include "devicepath/model/device_path_node.h"
#include "devicepath/model/media_bbs_layouts.h"
#include "devicepath/model/node_field.h"
#include "devicepath/model/usb_layouts.h"
#include "devicepath/path/node_text_scan.h"
#include "devicepath/totext/device_node_to_text.h"
#include "devicepath/totext/node_renderer.h"
#include "devicepath/totext/render_support.h"
#include "dialect/text_out.h"

namespace {

// Parameters of a node past which they are compared by spelling only.
constexpr uint64_t MostParsedParameters = 64;

void Release(void* Block) {
  if (Block != nullptr) {
    SavedBootServices->FreePool(Block);
  }
}

bool SamePiece(TextPiece Left, TextPiece Right) {
  if (Left.Length != Right.Length) {
    return false;
  }
  for (uint64_t Index = 0; Index < Left.Length; ++Index) {
    if (Left.Text[Index] != Right.Text[Index]) {
      return false;
    }
  }
  return true;
}

bool PieceIs(TextPiece Piece, const char16_t* Word) {
  uint64_t Length = 0;
  while (Word[Length] != 0) {
    ++Length;
  }
  return SamePiece(Piece, {Word, Length});
}

// "Name(A,B)" as its name and its parameters, cut at every comma as the parsers cut them. "Name()"
// has no parameter. Owned, when present, is the pool text the pieces lie in.
struct NodeParts {
  TextPiece Name;
  TextPiece* Parameters; // pool
  uint64_t Count;
  char16_t* Owned;
};

void ReleaseParts(NodeParts* Parts) {
  Release(Parts->Parameters);
  Release(Parts->Owned);
  *Parts = {};
}

// False when Text is no node text, or when the pool refused (*OutOfPool set).
bool SplitNode(TextPiece Text, NodeParts* Parts, bool* OutOfPool) {
  *Parts = {};
  const NodeTextSpan Node = ScanNodeText(Text.Text, Text.Length, 0);
  const uint64_t Open = Node.Open;
  if (!Node.Named || Open + 2 > Text.Length || Text.Text[Text.Length - 1] != u')') {
    return false;
  }
  Parts->Name = {Text.Text, Open};
  const uint64_t End = Text.Length - 1;
  if (Open + 1 == End) {
    return true;
  }
  uint64_t Count = 1;
  for (uint64_t Index = Open + 1; Index < End; ++Index) {
    Count += Text.Text[Index] == u',' ? 1 : 0;
  }
  Parts->Parameters = static_cast<TextPiece*>(PoolAlloc(Count * sizeof(TextPiece)));
  if (Parts->Parameters == nullptr) {
    *OutOfPool = true;
    return false;
  }
  Parts->Count = Count;
  uint64_t Start = Open + 1;
  uint64_t Item = 0;
  for (uint64_t Index = Open + 1; Index <= End; ++Index) {
    if (Index == End || Text.Text[Index] == u',') {
      Parts->Parameters[Item++] = {Text.Text + Start, Index - Start};
      Start = Index + 1;
    }
  }
  return true;
}

// The node text Name(Parameters...), Parameters[Index] replaced by Replacement when present.
char16_t* JoinNode(const NodeParts& Parts, uint64_t Index, const TextPiece* Replacement) {
  TextBuffer Buffer = {};
  AppendPiece(&Buffer, Parts.Name);
  AppendAscii(&Buffer, "(");
  for (uint64_t Item = 0; Item < Parts.Count; ++Item) {
    if (Item != 0) {
      AppendAscii(&Buffer, ",");
    }
    AppendPiece(&Buffer,
                Item == Index && Replacement != nullptr ? *Replacement : Parts.Parameters[Item]);
  }
  AppendAscii(&Buffer, ")");
  if (Buffer.Incomplete) {
    Release(Buffer.Text);
    return nullptr;
  }
  return Buffer.Text;
}

// The node the library's parser makes of a 0-terminated node text, or nullptr. The texts parsed
// here are node texts the parser took, or their like with one parameter in another spelling, so
// that its EFI_OUT_OF_RESOURCES is the pool's refusal (*OutOfPool).
EFI_DEVICE_PATH_PROTOCOL* ParseNode(const char16_t* Text, bool* OutOfPool) {
  if (Text == nullptr) {
    return nullptr;
  }
  EFI_STATUS Status = EFI_SUCCESS;
  EFI_DEVICE_PATH_PROTOCOL* Node = TextToDeviceNode(Text, &Status);
  *OutOfPool = *OutOfPool || Status == EFI_OUT_OF_RESOURCES;
  return Node;
}

EFI_DEVICE_PATH_PROTOCOL* ParseJoined(const NodeParts& Parts, uint64_t Index,
                                      const TextPiece* Replacement, bool* OutOfPool) {
  char16_t* Text = JoinNode(Parts, Index, Replacement);
  if (Text == nullptr) {
    *OutOfPool = true;
    return nullptr;
  }
  EFI_DEVICE_PATH_PROTOCOL* Node = ParseNode(Text, OutOfPool);
  Release(Text);
  return Node;
}

bool SameNode(const EFI_DEVICE_PATH_PROTOCOL* Left, const EFI_DEVICE_PATH_PROTOCOL* Right) {
  if (Left == nullptr || Right == nullptr) {
    return false;
  }
  uint16_t Length = DevicePathNodeLength(Left);
  if (Length != DevicePathNodeLength(Right)) {
    return false;
  }
  const auto* LeftBytes = reinterpret_cast<const uint8_t*>(Left);
  const auto* RightBytes = reinterpret_cast<const uint8_t*>(Right);
  for (uint16_t Index = 0; Index < Length; ++Index) {
    if (LeftBytes[Index] != RightBytes[Index]) {
      return false;
    }
  }
  return true;
}

// Zeros, in groups or not: "0000:0000", "00-00".
bool IsZeros(TextPiece Text) {
  bool Zero = false;
  for (uint64_t Index = 0; Index < Text.Length; ++Index) {
    char16_t Char = Text.Text[Index];
    if (Char != u'0' && Char != u':' && Char != u'-' && Char != u'.') {
      return false;
    }
    Zero = Zero || Char == u'0';
  }
  return Zero;
}

// The text of Node from its renderer, as parts that own it.
bool RenderedParts(const EFI_DEVICE_PATH_PROTOCOL* Node, bool Shortcuts, NodeParts* Parts,
                   bool* OutOfPool) {
  char16_t* Text = DeviceNodeToText(Node, false, Shortcuts);
  if (Text == nullptr) {
    *OutOfPool = true;
    *Parts = {};
    return false;
  }
  uint64_t Length = 0;
  while (Text[Length] != 0) {
    ++Length;
  }
  if (!SplitNode({Text, Length}, Parts, OutOfPool)) {
    Release(Text);
    return false;
  }
  Parts->Owned = Text;
  return true;
}

// The IPv6 parser reads its last two parameters in either order, the gateway first when the
// fifth holds a ":"; the renderer writes the prefix length first. Canonical's two follow the
// order of Written, so that each written parameter meets its own field.
void OrderLikeWritten(NodeParts* Canonical, const NodeParts& Written) {
  constexpr uint64_t Fifth = 4;
  if (!PieceIs(Canonical->Name, u"IPv6") || Canonical->Count <= Fifth + 1 ||
      Written.Count <= Fifth) {
    return;
  }
  const TextPiece Parameter = Written.Parameters[Fifth];
  for (uint64_t Index = 0; Index < Parameter.Length; ++Index) {
    if (Parameter.Text[Index] == u':') {
      TextPiece Swapped = Canonical->Parameters[Fifth];
      Canonical->Parameters[Fifth] = Canonical->Parameters[Fifth + 1];
      Canonical->Parameters[Fifth + 1] = Swapped;
      return;
    }
  }
}

// The forms the renderers never give a parsed node but the parsers take: the generic ones by
// type, "Acpi" for the root bridges and the other fixed identifiers, "UsbClass" for the classes
// that have names of their own, "RamDisk" for the disk types that have names of their own.
// Nothing when Name is none of them for this node.
char16_t* ParserOnlyForm(TextPiece Name, const EFI_DEVICE_PATH_PROTOCOL* Node, bool* OutOfPool) {
  NodeReader Reader(Node);
  const uint8_t Type = Node->Type;
  const uint8_t SubType = Node->SubType;
  const auto* Bytes = reinterpret_cast<const uint8_t*>(Node);
  const uint16_t Length = Reader.Length();
  TextBuffer Text = {};
  auto Data = [&] {
    if (Length > NodeHeaderLength) {
      AppendAscii(&Text, ",");
      AppendHexBytes(&Text, Bytes + NodeHeaderLength, Length - NodeHeaderLength);
    }
    AppendAscii(&Text, ")");
  };
  auto Hex = [&](uint64_t Value, unsigned Digits = 1) {
    AppendAscii(&Text, "0x");
    AppendHexDigits(&Text, Value, Digits, true);
  };
  bool Made = false;
  if (PieceIs(Name, u"Path")) {
    AppendAscii(&Text, "Path(");
    Hex(Type);
    AppendAscii(&Text, ",");
    Hex(SubType);
    Data();
    Made = true;
  }
  for (const NodeTypeNameEntry* Entry = NodeTypeNameTable; !Made && Entry->Name != nullptr;
       ++Entry) {
    if (PieceIs(Name, Entry->Name) && Type == Entry->Type) {
      AppendPiece(&Text, Name);
      AppendAscii(&Text, "(");
      Hex(SubType);
      Data();
      Made = true;
    }
  }
  if (!Made && PieceIs(Name, u"Acpi") && Type == DevicePathType::Acpi &&
      SubType == AcpiSubType::Acpi) {
    uint32_t Hid = Reader.Read(AcpiNode::HID);
    uint32_t Uid = Reader.Read(AcpiNode::UID);
    constexpr uint32_t PnpVendor = 0x41D0; // "PNP" as an EISA identifier's low half
    if ((Hid & 0xFFFF) == PnpVendor) {
      AppendAscii(&Text, "Acpi(PNP");
      AppendHexDigits(&Text, Hid >> 16, 4, true);
    } else {
      AppendAscii(&Text, "Acpi(");
      Hex(Hid, 8);
    }
    AppendAscii(&Text, ",");
    Hex(Uid);
    AppendAscii(&Text, ")");
    Made = true;
  }
  if (!Made && PieceIs(Name, u"RamDisk") && Type == DevicePathType::Media &&
      SubType == MediaSubType::RamDisk) {
    AppendAscii(&Text, "RamDisk(");
    Hex(Reader.Read(RamDiskNode::StartingAddr));
    AppendAscii(&Text, ",");
    Hex(Reader.Read(RamDiskNode::EndingAddr));
    AppendAscii(&Text, ",");
    AppendDecimal(&Text, Reader.Read(RamDiskNode::Instance));
    AppendAscii(&Text, ",");
    const EFI_GUID Guid = Reader.Read(RamDiskNode::TypeGuid);
    AppendHexDigits(&Text, Guid.Data1, 8, true);
    AppendAscii(&Text, "-");
    AppendHexDigits(&Text, Guid.Data2, 4, true);
    AppendAscii(&Text, "-");
    AppendHexDigits(&Text, Guid.Data3, 4, true);
    AppendAscii(&Text, "-");
    AppendHexBytes(&Text, Guid.Data4, 2);
    AppendAscii(&Text, "-");
    AppendHexBytes(&Text, Guid.Data4 + 2, 6);
    AppendAscii(&Text, ")");
    Made = true;
  }
  if (!Made && PieceIs(Name, u"UsbClass") && Type == DevicePathType::Messaging &&
      SubType == MessagingSubType::UsbClass) {
    AppendAscii(&Text, "UsbClass(");
    Hex(Reader.Read(UsbClassNode::VendorId));
    AppendAscii(&Text, ",");
    Hex(Reader.Read(UsbClassNode::ProductId));
    AppendAscii(&Text, ",");
    Hex(Reader.Read(UsbClassNode::DeviceClass));
    AppendAscii(&Text, ",");
    Hex(Reader.Read(UsbClassNode::DeviceSubClass));
    AppendAscii(&Text, ",");
    Hex(Reader.Read(UsbClassNode::DeviceProtocol));
    AppendAscii(&Text, ")");
    Made = true;
  }
  *OutOfPool = *OutOfPool || Text.Incomplete;
  if (!Made || Text.Incomplete) {
    Release(Text.Text);
    return nullptr;
  }
  return Text.Text;
}

// The canonical text of a node under its written name, and how it was made: by a renderer
// (full or shortcut form), or by ParserOnlyForm.
struct CanonicalText {
  NodeParts Parts;
  bool Rendered;
  bool Shortcuts;
};

// The full form, else the shortcut form, else a parser-only form that reads back to Node; the
// full form when none has the written Name (no parts when even that fails).
CanonicalText CanonicalFor(TextPiece Name, const EFI_DEVICE_PATH_PROTOCOL* Node, bool* OutOfPool) {
  CanonicalText Full = {{}, true, false};
  bool HasFull = RenderedParts(Node, false, &Full.Parts, OutOfPool);
  if (HasFull && SamePiece(Full.Parts.Name, Name)) {
    return Full;
  }
  CanonicalText Shortcut = {{}, true, true};
  if (RenderedParts(Node, true, &Shortcut.Parts, OutOfPool) &&
      SamePiece(Shortcut.Parts.Name, Name)) {
    ReleaseParts(&Full.Parts);
    return Shortcut;
  }
  ReleaseParts(&Shortcut.Parts);
  char16_t* Own = ParserOnlyForm(Name, Node, OutOfPool);
  EFI_DEVICE_PATH_PROTOCOL* Back = ParseNode(Own, OutOfPool);
  bool ReadsBack = SameNode(Back, Node);
  Release(Back);
  if (ReadsBack) {
    CanonicalText Parsed = {{}, false, false};
    uint64_t Length = 0;
    while (Own[Length] != 0) {
      ++Length;
    }
    if (SplitNode({Own, Length}, &Parsed.Parts, OutOfPool)) {
      Parsed.Parts.Owned = Own;
      ReleaseParts(&Full.Parts);
      return Parsed;
    }
  }
  Release(Own);
  return Full;
}

// Whether the node Canonical's parts make with Replacement at Index names what the canonical
// parameter there names: the same node as Base, or, for a rendered text (which need not read back
// to its node), a node whose text holds the canonical parameter there.
bool SameAsCanonical(const CanonicalText& Canonical, const EFI_DEVICE_PATH_PROTOCOL* Base,
                     uint64_t Index, TextPiece Replacement, bool* OutOfPool) {
  EFI_DEVICE_PATH_PROTOCOL* Node = ParseJoined(Canonical.Parts, Index, &Replacement, OutOfPool);
  if (Node == nullptr) {
    return false;
  }
  bool Same = SameNode(Node, Base);
  if (!Same && Canonical.Rendered) {
    NodeParts Again = {};
    Same = RenderedParts(Node, Canonical.Shortcuts, &Again, OutOfPool) &&
           SamePiece(Again.Name, Canonical.Parts.Name) && Index < Again.Count &&
           SamePiece(Again.Parameters[Index], Canonical.Parts.Parameters[Index]);
    ReleaseParts(&Again);
  }
  Release(Node);
  return Same;
}

// Whether Written, at Index of the canonical parameters, names the value that Canonical's own
// parameter there names, by a parse: the same node with it in place, and a different one with a
// number that lacks its highest set bit (else the field did not hold the written number) or with
// the word "0" (else the parser did not know the word); a written 0 or text of zeros needs no
// more.
bool SameByParse(const CanonicalText& Canonical, const EFI_DEVICE_PATH_PROTOCOL* Base,
                 uint64_t Index, TextPiece Written, bool* OutOfPool) {
  if (!SameAsCanonical(Canonical, Base, Index, Written, OutOfPool)) {
    return false;
  }
  // Zero is zero in whatever form the field takes (a number 0 for an address of zeros).
  uint64_t Number = 0;
  bool IsNumber = ReadWrittenNumber(Written, &Number);
  if ((IsNumber && Number == 0) || IsZeros(Written)) {
    return true;
  }
  if (IsNumber && !IsRenderedNumber(Canonical.Parts.Parameters[Index])) {
    uint64_t Highest = uint64_t{1} << (63 - __builtin_clzll(Number));
    TextBuffer Lower = {};
    AppendAscii(&Lower, "0x");
    AppendHexDigits(&Lower, Number & ~Highest, 1, true);
    if (Lower.Incomplete) {
      *OutOfPool = true;
      Release(Lower.Text);
      return false;
    }
    bool Also = SameAsCanonical(Canonical, Base, Index, {Lower.Text, Lower.TextLength}, OutOfPool);
    Release(Lower.Text);
    return !Also;
  }
  return IsKeywordWord(Written) && !SameAsCanonical(Canonical, Base, Index, {u"0", 1}, OutOfPool);
}

// HID and CID: a number or an EISA identifier, whose other spellings lose characters.
bool IsAcpiIdParameter(TextPiece Name, uint64_t Index) {
  return (PieceIs(Name, u"Acpi") && Index == 0) ||
         ((PieceIs(Name, u"AcpiEx") || PieceIs(Name, u"AcpiExp")) && Index < 2);
}

char16_t* TerminatedCopy(TextPiece Text) {
  auto* Copy = static_cast<char16_t*>(PoolAlloc(2 * (Text.Length + 1)));
  if (Copy != nullptr) {
    for (uint64_t Index = 0; Index < Text.Length; ++Index) {
      Copy[Index] = Text.Text[Index];
    }
    Copy[Text.Length] = 0;
  }
  return Copy;
}

bool IsMalformedAcpiId(TextPiece Written, bool* OutOfPool) {
  char16_t* Copy = TerminatedCopy(Written);
  if (Copy == nullptr) {
    *OutOfPool = true;
    return false;
  }
  bool Malformed = !IsAcpiIdText(Copy);
  Release(Copy);
  return Malformed;
}

// Adds a loss of Text's parameter Index; false once the list is full.
bool AddLoss(ParameterLossList* List, const char16_t* Text, const NodeParts& Written,
             uint64_t Index, const TextPiece* Became) {
  ParameterLossAt& Loss = List->Losses[List->Count];
  const TextPiece Parameter = Written.Parameters[Index];
  Loss = {0,
          static_cast<uint64_t>(Written.Name.Text - Text),
          Written.Name.Length,
          Index,
          static_cast<uint64_t>(Parameter.Text - Text),
          Parameter.Length,
          nullptr,
          0};
  if (Became != nullptr) {
    Loss.Became = TerminatedCopy(*Became);
    Loss.BecameLength = Became->Length;
    if (Loss.Became == nullptr) {
      List->Incomplete = true;
      return false;
    }
  }
  return ++List->Count < MostParameterLosses;
}

} // namespace

void FindNodeParameterLosses(const char16_t* Text, uint64_t Length, ParameterLossList* List) {
  if (List->Count >= MostParameterLosses) {
    return;
  }
  bool OutOfPool = false;
  NodeParts Written = {};
  char16_t* Copy = nullptr;
  EFI_DEVICE_PATH_PROTOCOL* Node = nullptr;
  if (SplitNode({Text, Length}, &Written, &OutOfPool)) {
    Copy = TerminatedCopy({Text, Length});
    OutOfPool = OutOfPool || Copy == nullptr;
    Node = ParseNode(Copy, &OutOfPool);
  }
  if (Node != nullptr) {
    CanonicalText Canonical = CanonicalFor(Written.Name, Node, &OutOfPool);
    OrderLikeWritten(&Canonical.Parts, Written);
    const uint64_t Canonicals = Canonical.Parts.Count;
    EFI_DEVICE_PATH_PROTOCOL* Base = ParseJoined(Canonical.Parts, 0, nullptr, &OutOfPool);
    for (uint64_t Index = 0; Index < Written.Count; ++Index) {
      const TextPiece Parameter = Written.Parameters[Index];
      if (Index >= Canonicals) {
        // A parameter past the node's last one says nothing only when it is empty.
        if (Parameter.Length != 0 && !AddLoss(List, Text, Written, Index, nullptr)) {
          break;
        }
        continue;
      }
      const TextPiece Was = Canonical.Parts.Parameters[Index];
      // Each parse costs the whole node; the nodes with keywords have a few parameters only.
      bool Parsed = Base != nullptr && Canonicals <= MostParsedParameters;
      bool Malformed = Parameter.Length != 0 && IsAcpiIdParameter(Written.Name, Index) &&
                       IsMalformedAcpiId(Parameter, &OutOfPool);
      if (!Malformed && (Parameter.Length == 0 || SameSpelling(Parameter, Was) ||
                         (Parsed && SameByParse(Canonical, Base, Index, Parameter, &OutOfPool)))) {
        continue;
      }
      if (!AddLoss(List, Text, Written, Index, &Was)) {
        break;
      }
    }
    Release(Base);
    ReleaseParts(&Canonical.Parts);
    Release(Node);
  }
  Release(Copy);
  ReleaseParts(&Written);
  List->Incomplete = List->Incomplete || OutOfPool;
}

void FindPathParameterLosses(const char16_t* Text, uint64_t Length, ParameterLossList* List) {
  uint64_t NodeIndex = 0;
  for (uint64_t Position = 0; Position < Length && List->Count < MostParameterLosses; ++NodeIndex) {
    // A node text ends where TextToDevicePath ends it: at the ")" that closes a name's "(", or,
    // for a file path name, at the next separator.
    const NodeTextSpan Node = ScanNodeText(Text, Length, Position);
    if (Node.Named) {
      const uint32_t First = List->Count;
      FindNodeParameterLosses(Text + Position, Node.End - Position, List);
      for (uint32_t Index = First; Index < List->Count; ++Index) {
        ParameterLossAt& Loss = List->Losses[Index];
        Loss.Node = NodeIndex;
        Loss.NameOffset += Position;
        Loss.Offset += Position;
      }
    }
    Position = Node.End + 1;
  }
}

void ReleaseParameterLosses(ParameterLossList* List) {
  for (uint32_t Index = 0; Index < List->Count; ++Index) {
    Release(List->Losses[Index].Became);
  }
  *List = {};
}

bool AppendLossDescription(TextBuffer* Buffer, uint64_t Node, TextPiece NodeName,
                           uint64_t Parameter, TextPiece Written, const TextPiece* Became) {
  AppendAscii(Buffer, "node ");
  AppendDecimal(Buffer, Node + 1);
  AppendAscii(Buffer, " ");
  AppendPiece(Buffer, NodeName);
  AppendAscii(Buffer, ", parameter ");
  AppendDecimal(Buffer, Parameter + 1);
  AppendAscii(Buffer, " \"");
  AppendPiece(Buffer, Written);
  if (Became != nullptr) {
    AppendAscii(Buffer, "\" is read as \"");
    AppendPiece(Buffer, *Became);
    AppendAscii(Buffer, "\"");
  } else {
    AppendAscii(Buffer, "\" is dropped: the node takes no more parameters");
  }
  return !Buffer->Incomplete;
}
