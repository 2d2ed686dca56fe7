// Load options split into their fields and paths, and put together again.
#include "host/bootvar/load_option.h"

#include "devicepath/model/device_path_node.h"
#include "devicepath/path/node_walker.h"
#include "host/support/byte_builder.h"
#include "host/support/byte_reader.h"
#include "host/support/hex_text.h"

namespace host {
namespace {

constexpr uint64_t AttributesOffset = 0;
constexpr uint64_t FilePathListLengthOffset = 4;
constexpr uint64_t DescriptionOffset = 6;
constexpr uint64_t MaxFilePathListLength = 0xFFFF;

Error Fault(uint64_t Offset, std::string Message) {
  return Error(Offset, std::move(Message));
}

// Splits the bytes [Start, End) of Data into device paths, appending them to Paths. Data is the
// whole input, so that a node that runs past End but not past the data can be named as such.
Outcome SplitPathList(std::span<const uint8_t> Data, uint64_t Start, uint64_t End,
                      const char* EndName, std::vector<LoadOptionPath>* Paths) {
  std::string Where = std::string(EndName) + " (offset " + HexText(End) + ")";
  NodeWalker Walker(Data.data(), End, Start);
  while (!Walker.AtEnd()) {
    LoadOptionPath Path;
    Path.Offset = Walker.Offset();
    // A path cut short is kept when it holds a whole node; the walk stays at the fault.
    auto CutShort = [&](std::string Message) {
      Path.Closed = false;
      if (!Path.Bytes.empty()) {
        Paths->push_back(std::move(Path));
      }
      return Fault(Walker.Offset(), std::move(Message));
    };
    for (;;) {
      WalkedNode Walked = Walker.Next();
      uint64_t Offset = Walked.Offset;
      uint64_t Length = Walked.Length;
      switch (Walked.Step) {
      case NodeStep::NoMoreBytes:
        return CutShort("device path has no end-of-path node before " + Where);
      case NodeStep::HeaderCutShort:
        return CutShort("node header runs past " + Where);
      case NodeStep::LengthTooShort:
        return CutShort("node length " + std::to_string(Length) + " is below 4");
      case NodeStep::LengthPastEnd: {
        bool FitsData = Length <= Data.size() - Offset;
        return CutShort("node of length " + HexText(Length) + " runs past " + Where +
                        (FitsData ? ", though not past the data" : ""));
      }
      case NodeStep::Node:
      case NodeStep::EndOfPath:
        break;
      }
      Path.Bytes.insert(Path.Bytes.end(), Data.begin() + Offset, Data.begin() + Offset + Length);
      if (Walked.Step == NodeStep::EndOfPath) {
        break;
      }
    }
    Paths->push_back(std::move(Path));
  }
  return Done{};
}

} // namespace

LoadOption DecodeLoadOption(std::span<const uint8_t> Data) {
  LoadOption Option;
  ByteReader Reader(Data);
  Option.Attributes = Reader.U32(AttributesOffset);
  Option.HasAttributes = !Reader.Failed();
  Option.FilePathListLength = Reader.U16(FilePathListLengthOffset);
  Option.HasDescription = false;
  if (Reader.Failed()) {
    Option.Error = Option.HasAttributes
                       ? Fault(FilePathListLengthOffset, "the data ends inside FilePathListLength")
                       : Fault(AttributesOffset, "the data ends inside the 4-byte Attributes (" +
                                                     std::to_string(Data.size()) + " bytes)");
    return Option;
  }

  uint64_t Offset = DescriptionOffset;
  std::u16string Description;
  for (char16_t Char = Reader.U16(Offset); !Reader.Failed() && Char != 0;
       Char = Reader.U16(Offset)) {
    Description.push_back(Char);
    Offset += 2;
  }
  if (Reader.Failed()) {
    Option.Error = Fault(DescriptionOffset, "Description has no terminating 0 character");
    return Option;
  }
  Option.Description = std::move(Description);
  Option.HasDescription = true;

  uint64_t ListStart = Offset + 2;
  uint64_t Following = Data.size() - ListStart;
  bool ListFits = Option.FilePathListLength <= Following;
  uint64_t ListEnd = ListStart + (ListFits ? Option.FilePathListLength : Following);
  Outcome ListFault = SplitPathList(
      Data, ListStart, ListEnd, ListFits ? "the end of the file-path list" : "the end of the data",
      &Option.FilePaths);
  if (ListFits) {
    std::span<const uint8_t> Optional = Reader.Bytes(ListEnd, Data.size() - ListEnd);
    Option.OptionalDataOffset = ListEnd;
    Option.OptionalData.assign(Optional.begin(), Optional.end());
  }
  if (!ListFits) {
    Option.Error =
        Fault(FilePathListLengthOffset, "FilePathListLength " + HexText(Option.FilePathListLength) +
                                            " runs past the data: " + HexText(Following) +
                                            " bytes follow the description");
  } else if (Option.FilePathListLength == 0) {
    Option.Error = Fault(FilePathListLengthOffset, "FilePathListLength is 0: no device path");
  } else if (!ListFault) {
    Option.Error = ListFault.Failure();
  }
  return Option;
}

host::Outcome CheckDevicePath(std::span<const uint8_t> Path) {
  std::vector<LoadOptionPath> Paths;
  Outcome Split = SplitPathList(Path, 0, Path.size(), "the end of the path", &Paths);
  if (Paths.size() > 1) {
    return Fault(Paths[1].Offset, "bytes follow the end-of-path node");
  }
  if (!Split) {
    return Split;
  }
  if (Paths.empty()) {
    return Fault(0, "the path is empty: no end-of-path node");
  }
  return host::Done{};
}

host::Result<std::vector<uint8_t>> EncodeLoadOption(const LoadOption& Option) {
  if (Option.FilePaths.empty()) {
    return host::Error("a load option needs at least one device path");
  }
  uint64_t ListLength = 0;
  for (size_t Index = 0; Index < Option.FilePaths.size(); ++Index) {
    if (host::Outcome Checked = CheckDevicePath(Option.FilePaths[Index].Bytes); !Checked) {
      const host::Error& Error = Checked.Failure();
      return host::Error("device path " + std::to_string(Index + 1) + ": offset " +
                         HexText(Error.Offset.value_or(0)) + ": " + Error.Message);
    }
    ListLength += Option.FilePaths[Index].Bytes.size();
  }
  if (ListLength > MaxFilePathListLength) {
    return host::Error("the device paths take " + HexText(ListLength) +
                       " bytes, more than FilePathListLength can hold (0xFFFF)");
  }
  for (size_t Index = 0; Index < Option.Description.size(); ++Index) {
    if (Option.Description[Index] == 0) {
      return host::Error("the description holds a 0 character at character " +
                         std::to_string(Index));
    }
  }
  ByteBuilder Bytes;
  Bytes.U32(Option.Attributes).U16(static_cast<uint16_t>(ListLength));
  for (char16_t Char : Option.Description) {
    Bytes.U16(Char);
  }
  Bytes.U16(0);
  for (const LoadOptionPath& Path : Option.FilePaths) {
    Bytes.Bytes(Path.Bytes);
  }
  return Bytes.Bytes(Option.OptionalData).Take();
}

host::Result<std::vector<uint8_t>> AppendFilePathNode(std::span<const uint8_t> Path,
                                                      std::u16string_view FileName) {
  if (host::Outcome Checked = CheckDevicePath(Path); !Checked) {
    return Checked.Failure();
  }
  if (FileName.empty()) {
    return host::Error("an empty file name names no file");
  }
  if (size_t Zero = FileName.find(u'\0'); Zero != std::u16string_view::npos) {
    return host::Error(Zero, "a file name holds no 0 character", OffsetUnit::Character);
  }
  // The header, each character's two bytes and the terminating 0 character.
  const uint64_t NodeLength = NodeHeaderLength + 2 * (static_cast<uint64_t>(FileName.size()) + 1);
  if (NodeLength > 0xFFFF) {
    return host::Error("a file-path node holds at most 65,535 bytes; this name of " +
                       std::to_string(FileName.size()) + " characters takes " +
                       std::to_string(NodeLength));
  }
  ByteBuilder Node(Path.size() + NodeLength);
  Node.Bytes(Path.first(Path.size() - NodeHeaderLength));
  Node.U8(DevicePathType::Media).U8(MediaSubType::FilePath).U16(static_cast<uint16_t>(NodeLength));
  for (char16_t Char : FileName) {
    Node.U16(Char);
  }
  Node.U16(0);
  Node.Bytes(Path.last(NodeHeaderLength));
  return Node.Take();
}

} // namespace host
