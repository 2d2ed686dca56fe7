// The efibootmgr style of devpath text: each node's efibootmgr form where it has one that reads
// back exactly, its canonical text otherwise.
#include "tools/devpath/efibootmgr_style.h"

#include <fmt/format.h>

#include <optional>

#include "devicepath/model/device_path_node.h"
#include "host/support/byte_reader.h"
#include "tools/devpath/path_text.h"

namespace devpath {
namespace {

// Copies char by char, which is right for ASCII only; the callers pass nothing but formatted
// numbers, addresses and punctuation.
std::u16string Widen(const std::string& Text) {
  return std::u16string(Text.begin(), Text.end());
}

bool IsHex(char16_t Char) {
  return (Char >= u'0' && Char <= u'9') || (Char >= u'A' && Char <= u'F') ||
         (Char >= u'a' && Char <= u'f');
}

// Every 8-4-4-4-12 run of hexadecimal digits in Text in lower case.
std::u16string LowerGuids(std::u16string Text) {
  // Slides a 36-character window over Text one position at a time, so a GUID is found wherever it
  // starts, for instance after an opening parenthesis.
  for (size_t Start = 0; Start + 36 <= Text.size(); ++Start) {
    bool Guid = true;
    for (size_t Index = 0; Index < 36 && Guid; ++Index) {
      bool Dash = Index == 8 || Index == 13 || Index == 18 || Index == 23;
      Guid = Dash ? Text[Start + Index] == u'-' : IsHex(Text[Start + Index]);
    }
    if (!Guid) {
      continue;
    }
    for (size_t Index = 0; Index < 36; ++Index) {
      char16_t& Char = Text[Start + Index];
      if (Char >= u'A' && Char <= u'F') {
        Char = static_cast<char16_t>(Char + 0x20);
      }
    }
    // Together with the loop's own increment this skips the 36 characters just handled.
    Start += 35;
  }
  return Text;
}

// Kinds whose text has GUIDs and no free text, in which a GUID-like run would be the writer's.
bool HoldsOnlyGuids(std::span<const uint8_t> Bytes) {
  host::ByteReader Node(Bytes);
  const uint8_t Type = Node.U8(0);
  const uint8_t SubType = Node.U8(1);
  // File path nodes are left out on purpose: a file name may look like a GUID, and changing its
  // case would change the bytes the text reads back to.
  return (Type == DevicePathType::Hardware && SubType == 0x04) ||
         (Type == DevicePathType::Messaging && SubType == 0x0A) ||
         (Type == DevicePathType::Media && (SubType == 0x01 || SubType == 0x03 || SubType == 0x05 ||
                                            SubType == 0x06 || SubType == 0x09));
}

bool AllZero(host::ByteReader& Node, uint64_t Offset, uint64_t Count) {
  for (uint64_t Index = 0; Index < Count; ++Index) {
    if (Node.U8(Offset + Index) != 0) {
      return false;
    }
  }
  return true;
}

std::string Ipv4Text(host::ByteReader& Node, uint64_t Offset) {
  return fmt::format("{}.{}.{}.{}", Node.U8(Offset), Node.U8(Offset + 1), Node.U8(Offset + 2),
                     Node.U8(Offset + 3));
}

std::string Ipv6Text(host::ByteReader& Node, uint64_t Offset) {
  std::string Text;
  for (uint64_t Group = 0; Group < 8; ++Group) {
    // Writes all eight groups and never shortens a run of zeros to "::". Leading zeros within a
    // group are dropped, so the bytes 00 01 give "1".
    Text += fmt::format("{}{:x}", Group == 0 ? "" : ":",
                        Node.U8(Offset + 2 * Group) << 8 | Node.U8(Offset + 2 * Group + 1));
  }
  return Text;
}

// The efibootmgr form of Node, when it has one that reads back to the same bytes.
std::optional<std::u16string> EfibootmgrNodeText(std::span<const uint8_t> Bytes) {
  host::ByteReader Node(Bytes);
  const uint8_t Type = Node.U8(0);
  const uint8_t SubType = Node.U8(1);
  const uint64_t Length = Bytes.size();
  if (Type == DevicePathType::Media && SubType == MediaSubType::FilePath) {
    std::u16string Text = NodeText(Bytes, false, false);
    // These characters have a meaning in path text: "/" parts nodes, "," parts instances, and
    // parentheses enclose a node's arguments. A name holding one, or an empty name, keeps its
    // canonical text.
    if (Text.find_first_of(u"/,()") != std::u16string::npos || Text.empty()) {
      return std::nullopt;
    }
    return u"File(" + Text + u")";
  }
  if (Type == DevicePathType::Media && SubType == 0x07 && Length == 20) {
    // Swaps the three characters that open the canonical text, "Fv(", for "FvVol("; the closing
    // parenthesis is kept from the canonical text.
    return u"FvVol(" + LowerGuids(NodeText(Bytes, false, false)).substr(3);
  }
  if (Type == DevicePathType::Messaging && SubType == 0x02 && Length == 8) {
    // The fields start at offset 4, after the type, subtype and 2-byte length that open every
    // node.
    return Widen(fmt::format("SCSI({},{})", Node.U16(4), Node.U16(6)));
  }
  if (Type == DevicePathType::Messaging && SubType == 0x12 && Length == 10) {
    return Widen(fmt::format("Sata({},{},{})", Node.U16(4), Node.U16(6), Node.U16(8)));
  }
  // Local, remote, the two ports, protocol, static; the gateway and mask must be zero, as
  // efibootmgr's form does not show them.
  if (Type == DevicePathType::Messaging && SubType == 0x0C && Length == 27 && Node.U16(12) == 0 &&
      Node.U16(14) == 0 && Node.U8(18) <= 1 && AllZero(Node, 19, 8)) {
    return Widen(fmt::format("IPv4({}:0<->{}:0,{},{})", Ipv4Text(Node, 4), Ipv4Text(Node, 8),
                             Node.U16(16), Node.U8(18)));
  }
  // The same rule as for IPv4: the 17 bytes from offset 43, prefix length and gateway, do not
  // appear in the text, so a node where one of them is set keeps its canonical form.
  if (Type == DevicePathType::Messaging && SubType == 0x0D && Length == 60 && Node.U16(36) == 0 &&
      Node.U16(38) == 0 && Node.U8(42) <= 2 && AllZero(Node, 43, 17)) {
    return Widen(fmt::format("IPv6([{}]:0<->[{}]:0,{},{})", Ipv6Text(Node, 4), Ipv6Text(Node, 20),
                             Node.U16(40), Node.U8(42)));
  }
  return std::nullopt;
}

} // namespace

std::u16string EfibootmgrPathText(std::span<const uint8_t> Path) {
  std::u16string Text;
  bool NeedSeparator = false;
  // A slash goes before a node unless it is the first of its instance, so two nodes, an
  // end-of-instance node and a third node give "A/B,C". The final end node adds nothing.
  for (std::span<const uint8_t> Node : PathNodes(Path)) {
    host::ByteReader Header(Node);
    if (Header.U8(0) == DevicePathType::End) {
      if (Header.U8(1) == EndSubType::Instance) {
        Text += u",";
        NeedSeparator = false;
      }
      continue;
    }
    if (NeedSeparator) {
      Text += u"/";
    }
    std::optional<std::u16string> Own = EfibootmgrNodeText(Node);
    // Without a form of its own, a node gets canonical text, with GUIDs in lower case only where
    // no free text could be caught up in it.
    Text += Own                    ? *Own
            : HoldsOnlyGuids(Node) ? LowerGuids(NodeText(Node, false, false))
                                   : NodeText(Node, false, false);
    NeedSeparator = true;
  }
  return Text;
}

} // namespace devpath
