// The efibootmgr style of devpath text: one row per node kind that efibootmgr writes its own way,
// the canonical renderer for every other kind, each node rendered once.
#include "host/pathtext/efibootmgr_style.h"

#include "base/char_class.h"

#include <cstdio>
#include <iterator>

#include "devicepath/model/device_path_node.h"
#include "host/pathtext/path_text.h"
#include "host/support/byte_reader.h"
#include "host/support/guid.h"

namespace host {
namespace {

std::u16string Widen(const std::string& Text) {
  return std::u16string(Text.begin(), Text.end());
}

std::u16string Canonical(std::span<const uint8_t> Node) {
  return NodeText(Node, false, false);
}

// Every 8-4-4-4-12 run of hexadecimal digits in Text in lower case.
std::u16string LowerGuids(std::u16string Text) {
  for (size_t Start = 0; Start + 36 <= Text.size(); ++Start) {
    bool Guid = true;
    for (size_t Index = 0; Index < 36 && Guid; ++Index) {
      bool Dash = Index == 8 || Index == 13 || Index == 18 || Index == 23;
      Guid = Dash ? Text[Start + Index] == u'-' : IsHexDigit(Text[Start + Index]);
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
    Start += 35;
  }
  return Text;
}

bool AllZero(host::ByteReader& Node, uint64_t Offset, uint64_t Count) {
  for (uint64_t Index = 0; Index < Count; ++Index) {
    if (Node.U8(Offset + Index) != 0) {
      return false;
    }
  }
  return true;
}

std::string Decimal(uint64_t Value) {
  return std::to_string(Value);
}

std::string Ipv4Address(host::ByteReader& Node, uint64_t Offset) {
  return Decimal(Node.U8(Offset)) + "." + Decimal(Node.U8(Offset + 1)) + "." +
         Decimal(Node.U8(Offset + 2)) + "." + Decimal(Node.U8(Offset + 3));
}

std::string Ipv6Address(host::ByteReader& Node, uint64_t Offset) {
  std::string Text;
  for (uint64_t Group = 0; Group < 8; ++Group) {
    char Digits[8];
    std::snprintf(Digits, sizeof Digits, "%x",
                  Node.U8(Offset + 2 * Group) << 8 | Node.U8(Offset + 2 * Group + 1));
    Text += (Group == 0 ? "" : ":") + std::string(Digits);
  }
  return Text;
}

// Kinds whose text has GUIDs and no free text: efibootmgr writes them as the canonical text does,
// its GUIDs in lower case.
std::u16string GuidsInLowerCase(std::span<const uint8_t> Node) {
  return LowerGuids(Canonical(Node));
}

// A name that holds none of the characters that would end File(...) early.
std::u16string FileText(std::span<const uint8_t> Node) {
  std::u16string Name = Canonical(Node);
  if (Name.empty() || Name.find_first_of(u"/,()") != std::u16string::npos) {
    return Name;
  }
  return u"File(" + Name + u")";
}

std::u16string FvVolText(std::span<const uint8_t> Bytes) {
  host::ByteReader Node(Bytes);
  if (Bytes.size() != 20) {
    return Canonical(Bytes);
  }
  return LowerGuids(u"FvVol(" + Widen(host::GuidText(Node.Guid(4))) + u")");
}

std::u16string ScsiText(std::span<const uint8_t> Bytes) {
  host::ByteReader Node(Bytes);
  if (Bytes.size() != 8) {
    return Canonical(Bytes);
  }
  return Widen("SCSI(" + Decimal(Node.U16(4)) + "," + Decimal(Node.U16(6)) + ")");
}

std::u16string SataText(std::span<const uint8_t> Bytes) {
  host::ByteReader Node(Bytes);
  if (Bytes.size() != 10) {
    return Canonical(Bytes);
  }
  return Widen("Sata(" + Decimal(Node.U16(4)) + "," + Decimal(Node.U16(6)) + "," +
               Decimal(Node.U16(8)) + ")");
}

// Local, remote, the two ports, protocol, static; the ports, gateway and mask must be zero, as
// efibootmgr's form does not show them.
std::u16string Ipv4NodeText(std::span<const uint8_t> Bytes) {
  host::ByteReader Node(Bytes);
  if (Bytes.size() != 27 || Node.U16(12) != 0 || Node.U16(14) != 0 || Node.U8(18) > 1 ||
      !AllZero(Node, 19, 8)) {
    return Canonical(Bytes);
  }
  return Widen("IPv4(" + Ipv4Address(Node, 4) + ":0<->" + Ipv4Address(Node, 8) + ":0," +
               Decimal(Node.U16(16)) + "," + Decimal(Node.U8(18)) + ")");
}

std::u16string Ipv6NodeText(std::span<const uint8_t> Bytes) {
  host::ByteReader Node(Bytes);
  if (Bytes.size() != 60 || Node.U16(36) != 0 || Node.U16(38) != 0 || Node.U8(42) > 2 ||
      !AllZero(Node, 43, 17)) {
    return Canonical(Bytes);
  }
  return Widen("IPv6([" + Ipv6Address(Node, 4) + "]:0<->[" + Ipv6Address(Node, 20) + "]:0," +
               Decimal(Node.U16(40)) + "," + Decimal(Node.U8(42)) + ")");
}

struct EfibootmgrRow {
  uint8_t Type;
  uint8_t SubType;
  std::u16string (*Render)(std::span<const uint8_t> Node);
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
  for (size_t First = 0; First < std::size(EfibootmgrRows); ++First) {
    for (size_t Second = First + 1; Second < std::size(EfibootmgrRows); ++Second) {
      if (EfibootmgrRows[First].Type == EfibootmgrRows[Second].Type &&
          EfibootmgrRows[First].SubType == EfibootmgrRows[Second].SubType) {
        return false;
      }
    }
  }
  return true;
}
static_assert(RowKeysDistinct(), "two rows of EfibootmgrRows name one node kind");

std::u16string EfibootmgrNodeText(std::span<const uint8_t> Node) {
  host::ByteReader Header(Node);
  for (const EfibootmgrRow& Row : EfibootmgrRows) {
    if (Header.U8(0) == Row.Type && Header.U8(1) == Row.SubType) {
      return Row.Render(Node);
    }
  }
  return Canonical(Node);
}

} // namespace

std::u16string EfibootmgrPathText(std::span<const uint8_t> Path) {
  std::u16string Text;
  bool NeedSeparator = false;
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
    Text += EfibootmgrNodeText(Node);
    NeedSeparator = true;
  }
  return Text;
}

} // namespace host
