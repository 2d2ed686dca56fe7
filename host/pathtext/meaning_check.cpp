#include "host/pathtext/meaning_check.h"

#include <cstdio>
#include <span>

#include "base/saved_tables.h"
#include "devicepath/fromtext/acpi_id_text.h"
#include "devicepath/fromtext/text_to_device_node.h"
#include "devicepath/model/acpi_layouts.h"
#include "devicepath/model/device_path_node.h"
#include "devicepath/model/media_bbs_layouts.h"
#include "devicepath/model/usb_layouts.h"
#include "devicepath/path/node_text_scan.h"
#include "devicepath/totext/node_renderer.h"
#include "host/pathtext/parameter_spelling.h"
#include "host/pathtext/path_text.h"
#include "host/support/byte_reader.h"
#include "host/support/guid.h"
#include "host/support/text_encoding.h"

namespace host {
namespace {

using Bytes = std::vector<uint8_t>;

// Parameters of a node past which they are compared by spelling only.
constexpr size_t MostParsedParameters = 64;

// "Name(A,B)" as its name and its parameters, cut at every comma as the parsers cut them, each
// with the offset of its first character. "Name()" has no parameter.
struct NodeParts {
  std::u16string Name;
  std::vector<std::u16string> Parameters;
  std::vector<uint64_t> Offsets;
};

std::optional<NodeParts> SplitNode(std::u16string_view Text) {
  const NodeTextSpan Node = ScanNodeText(Text.data(), Text.size(), 0);
  const size_t Open = Node.Open;
  if (!Node.Named || Open + 2 > Text.size() || Text.back() != u')') {
    return std::nullopt;
  }
  NodeParts Parts{std::u16string(Text.substr(0, Open)), {}, {}};
  const size_t End = Text.size() - 1;
  if (Open + 1 == End) {
    return Parts;
  }
  for (size_t Start = Open + 1;;) {
    size_t Comma = Text.find(u',', Start);
    size_t Stop = Comma == std::u16string_view::npos || Comma > End ? End : Comma;
    Parts.Parameters.emplace_back(Text.substr(Start, Stop - Start));
    Parts.Offsets.push_back(Start);
    if (Stop == End) {
      return Parts;
    }
    Start = Stop + 1;
  }
}

std::u16string JoinNode(const std::u16string& Name, const std::vector<std::u16string>& Parameters) {
  std::u16string Text = Name + u"(";
  for (size_t Index = 0; Index < Parameters.size(); ++Index) {
    Text += (Index == 0 ? u"" : u",") + Parameters[Index];
  }
  return Text + u")";
}

// The node the library's parser makes of one node text, or nothing when it makes none.
std::optional<Bytes> ParseNode(std::u16string_view Text) {
  std::u16string Terminated(Text);
  EFI_STATUS Status = EFI_SUCCESS;
  EFI_DEVICE_PATH_PROTOCOL* Node = TextToDeviceNode(Terminated.c_str(), &Status);
  if (Node == nullptr) {
    return std::nullopt;
  }
  const auto* Start = reinterpret_cast<const uint8_t*>(Node);
  Bytes Result(Start, Start + DevicePathNodeLength(Node));
  SavedBootServices->FreePool(Node);
  return Result;
}

std::u16string Widened(const std::string& Ascii) {
  return std::u16string(Ascii.begin(), Ascii.end());
}

// Upper-case hexadecimal digits of Value, at least Width of them, without "0x".
std::string Hex(uint64_t Value, int Width = 1) {
  char Digits[24];
  std::snprintf(Digits, sizeof Digits, "%0*llX", Width, static_cast<unsigned long long>(Value));
  return Digits;
}

// Zeros, in groups or not: "0000:0000", "00-00".
bool IsZeros(std::u16string_view Text) {
  bool Zero = false;
  for (char16_t Char : Text) {
    if (Char != u'0' && Char != u':' && Char != u'-' && Char != u'.') {
      return false;
    }
    Zero = Zero || Char == u'0';
  }
  return Zero;
}

// The text of Node from its renderer, as parts.
std::optional<NodeParts> RenderedParts(std::span<const uint8_t> Node, bool Shortcuts) {
  return SplitNode(NodeText(Node, false, Shortcuts));
}

// The IPv6 parser reads its last two parameters in either order, the gateway first when the
// fifth holds a ":"; the renderer writes the prefix length first. Canonical's two follow the
// order of Written, so that each written parameter meets its own field.
void OrderLikeWritten(NodeParts* Canonical, const NodeParts& Written) {
  constexpr size_t Fifth = 4;
  if (Canonical->Name == u"IPv6" && Canonical->Parameters.size() > Fifth + 1 &&
      Written.Parameters.size() > Fifth &&
      Written.Parameters[Fifth].find(u':') != std::u16string::npos) {
    std::swap(Canonical->Parameters[Fifth], Canonical->Parameters[Fifth + 1]);
  }
}

// The forms the renderers never give a parsed node but the parsers take: the generic ones by
// type, "Acpi" for the root bridges and the other fixed identifiers, "UsbClass" for the classes
// that have names of their own, "RamDisk" for the disk types that have names of their own. Empty
// when Name is none of them for this node.
std::u16string ParserOnlyForm(const std::u16string& Name, std::span<const uint8_t> Node) {
  host::ByteReader Reader(Node);
  const uint8_t Type = Reader.U8(0);
  const uint8_t SubType = Reader.U8(1);
  std::string Data = Node.size() > NodeHeaderLength
                         ? "," + host::HexBytes(Node.subspan(NodeHeaderLength))
                         : std::string();
  if (Name == u"Path") {
    return Widened("Path(0x" + Hex(Type) + ",0x" + Hex(SubType) + Data + ")");
  }
  for (const NodeTypeNameEntry* Entry = NodeTypeNameTable; Entry->Name != nullptr; ++Entry) {
    if (Name == Entry->Name && Type == Entry->Type) {
      return Name + Widened("(0x" + Hex(SubType) + Data + ")");
    }
  }
  if (Name == u"Acpi" && Type == DevicePathType::Acpi && SubType == AcpiSubType::Acpi) {
    uint32_t Hid = Reader.U32(AcpiNode::HID.Offset);
    uint32_t Uid = Reader.U32(AcpiNode::UID.Offset);
    constexpr uint32_t PnpVendor = 0x41D0; // "PNP" as an EISA identifier's low half
    return Widened(
        ((Hid & 0xFFFF) == PnpVendor ? "Acpi(PNP" + Hex(Hid >> 16, 4) : "Acpi(0x" + Hex(Hid, 8)) +
        ",0x" + Hex(Uid) + ")");
  }
  if (Name == u"RamDisk" && Type == DevicePathType::Media && SubType == MediaSubType::RamDisk) {
    return Widened("RamDisk(0x" + Hex(Reader.U64(RamDiskNode::StartingAddr.Offset)) + ",0x" +
                   Hex(Reader.U64(RamDiskNode::EndingAddr.Offset)) + "," +
                   std::to_string(Reader.U16(RamDiskNode::Instance.Offset)) + "," +
                   host::GuidText(Reader.Guid(RamDiskNode::TypeGuid.Offset)) + ")");
  }
  if (Name == u"UsbClass" && Type == DevicePathType::Messaging &&
      SubType == MessagingSubType::UsbClass) {
    return Widened("UsbClass(0x" + Hex(Reader.U16(UsbClassNode::VendorId.Offset)) + ",0x" +
                   Hex(Reader.U16(UsbClassNode::ProductId.Offset)) + ",0x" +
                   Hex(Reader.U8(UsbClassNode::DeviceClass.Offset)) + ",0x" +
                   Hex(Reader.U8(UsbClassNode::DeviceSubClass.Offset)) + ",0x" +
                   Hex(Reader.U8(UsbClassNode::DeviceProtocol.Offset)) + ")");
  }
  return {};
}

// The canonical text of a node under its written name, and how it was made: by a renderer
// (full or shortcut form), or by ParserOnlyForm.
struct CanonicalText {
  NodeParts Parts;
  bool Rendered = true;
  bool Shortcuts = false;
};

// The full form, else the shortcut form, else a parser-only form that reads back to Node; the
// full form when none has the written Name.
CanonicalText CanonicalFor(const std::u16string& Name, std::span<const uint8_t> Node) {
  std::optional<NodeParts> Full = RenderedParts(Node, false);
  if (Full && Full->Name == Name) {
    return {*Full};
  }
  std::optional<NodeParts> Shortcut = RenderedParts(Node, true);
  if (Shortcut && Shortcut->Name == Name) {
    return {*Shortcut, true, true};
  }
  std::u16string Own = ParserOnlyForm(Name, Node);
  std::optional<Bytes> Back = ParseNode(Own);
  if (!Own.empty() && Back && std::equal(Back->begin(), Back->end(), Node.begin(), Node.end())) {
    return {*SplitNode(Own), false};
  }
  return {Full ? *Full : NodeParts{}};
}

// Whether Written, at Index of the canonical parameters, names the value that Canonical's own
// parameter there names, by a parse: the same node with it in place (or a node whose text holds
// the canonical parameter there, as a canonical text that does not read back to its node
// needs), and a different one with a number that lacks its highest set bit (else the field did
// not hold the written number) or with the word "0" (else the parser did not know the word); a
// written 0 or text of zeros needs no more.
bool SameByParse(const CanonicalText& Canonical, const Bytes& Base, size_t Index,
                 const std::u16string& Written) {
  const std::u16string& Was = Canonical.Parts.Parameters[Index];
  auto SameAsCanonical = [&](const std::u16string& Parameter) {
    std::vector<std::u16string> Parameters = Canonical.Parts.Parameters;
    Parameters[Index] = Parameter;
    std::optional<Bytes> Node = ParseNode(JoinNode(Canonical.Parts.Name, Parameters));
    if (!Node) {
      return false;
    }
    if (*Node == Base) {
      return true;
    }
    if (!Canonical.Rendered) {
      return false;
    }
    std::optional<NodeParts> Again = RenderedParts(*Node, Canonical.Shortcuts);
    return Again && Again->Name == Canonical.Parts.Name && Index < Again->Parameters.size() &&
           Again->Parameters[Index] == Was;
  };
  if (!SameAsCanonical(Written)) {
    return false;
  }
  // Zero is zero in whatever form the field takes (a number 0 for an address of zeros).
  std::optional<uint64_t> Number = WrittenNumber(Written);
  if ((Number && *Number == 0) || IsZeros(Written)) {
    return true;
  }
  if (Number && !IsRenderedNumber(Was)) {
    uint64_t Highest = uint64_t{1} << (63 - __builtin_clzll(*Number));
    return !SameAsCanonical(Widened("0x" + Hex(*Number & ~Highest)));
  }
  return IsWord(Written) && !SameAsCanonical(u"0");
}

// HID and CID: a number or an EISA identifier, whose other spellings lose characters.
bool IsAcpiIdParameter(const std::u16string& Name, size_t Index) {
  return (Name == u"Acpi" && Index == 0) ||
         ((Name == u"AcpiEx" || Name == u"AcpiExp") && Index < 2);
}

} // namespace

std::vector<ParameterLoss> NodeParameterLosses(std::u16string_view NodeText) {
  std::vector<ParameterLoss> Losses;
  std::optional<NodeParts> Written = SplitNode(NodeText);
  std::optional<Bytes> Node = Written ? ParseNode(NodeText) : std::nullopt;
  if (!Node) {
    return Losses;
  }
  CanonicalText Canonical = CanonicalFor(Written->Name, *Node);
  OrderLikeWritten(&Canonical.Parts, *Written);
  const std::vector<std::u16string>& Canonicals = Canonical.Parts.Parameters;
  std::optional<Bytes> Base = ParseNode(JoinNode(Canonical.Parts.Name, Canonicals));
  for (size_t Index = 0; Index < Written->Parameters.size(); ++Index) {
    const std::u16string& Text = Written->Parameters[Index];
    ParameterLoss Loss{0,
                       host::Ucs2ToUtf8(Written->Name),
                       Index,
                       Written->Offsets[Index],
                       host::Ucs2ToUtf8(Text),
                       std::nullopt};
    if (Index >= Canonicals.size()) {
      // A parameter past the node's last one says nothing only when it is empty.
      if (!Text.empty()) {
        Losses.push_back(Loss);
      }
      if (Losses.size() == MostLosses) {
        break;
      }
      continue;
    }
    const std::u16string& Was = Canonicals[Index];
    // Each parse costs the whole node; the nodes with keywords have a few parameters only.
    bool Parsed = Base && Canonicals.size() <= MostParsedParameters;
    bool Malformed =
        !Text.empty() && IsAcpiIdParameter(Written->Name, Index) && !IsAcpiIdText(Text.c_str());
    if (!Malformed && (Text.empty() || SameSpelling(Text, Was) ||
                       (Parsed && SameByParse(Canonical, *Base, Index, Text)))) {
      continue;
    }
    Loss.Became = host::Ucs2ToUtf8(Was);
    Losses.push_back(Loss);
    if (Losses.size() == MostLosses) {
      break;
    }
  }
  return Losses;
}

std::vector<ParameterLoss> PathParameterLosses(std::u16string_view Text) {
  std::vector<ParameterLoss> Losses;
  size_t NodeIndex = 0;
  for (size_t Position = 0; Position < Text.size() && Losses.size() < MostLosses; ++NodeIndex) {
    // A node text ends where TextToDevicePath ends it: at the ")" that closes a name's "(", or,
    // for a file path name, at the next separator.
    const NodeTextSpan Node = ScanNodeText(Text.data(), Text.size(), Position);
    if (Node.Named) {
      for (ParameterLoss& Loss : NodeParameterLosses(Text.substr(Position, Node.End - Position))) {
        Loss.Node = NodeIndex;
        Loss.Offset += Position;
        if (Losses.size() < MostLosses) {
          Losses.push_back(std::move(Loss));
        }
      }
    }
    Position = Node.End + 1;
  }
  return Losses;
}

std::string DescribeLoss(const ParameterLoss& Loss) {
  std::string Where = "node " + std::to_string(Loss.Node + 1) + " " + Loss.NodeName +
                      ", parameter " + std::to_string(Loss.Parameter + 1) + " \"" + Loss.Written +
                      "\"";
  return Loss.Became ? Where + " is read as \"" + *Loss.Became + "\""
                     : Where + " is dropped: the node takes no more parameters";
}

} // namespace host
