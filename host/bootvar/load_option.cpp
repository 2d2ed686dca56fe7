// Load options split into their fields and paths, and put together again.
#include "host/bootvar/load_option.h"

#include "devicepath/model/device_path_node.h"
#include "dialect/load_option_reading.h"
#include "host/support/byte_builder.h"
#include "host/support/hex_text.h"

namespace host {
namespace {

constexpr uint64_t DescriptionOffset = 6;
constexpr uint64_t MaxFilePathListLength = 0xFFFF;

// The reader's fault as a host error, with the message it writes.
Error FaultError(const OptionFaultAt& Fault, uint64_t DataSize) {
  char Message[160];
  size_t Length = WriteOptionFaultMessage(Fault, DataSize, Message, sizeof(Message));
  return Error(Fault.Offset, std::string(Message, Length));
}

// The paths of the bytes [Start, End) of Data, appended to Paths; the walk's fault, if any.
OptionFaultAt CollectPaths(std::span<const uint8_t> Data, uint64_t Start, uint64_t End,
                           ListBound Bound, std::vector<LoadOptionPath>* Paths) {
  PathListReader Reader(Data.data(), Data.size(), Start, End, Bound);
  ListPath Path;
  while (Reader.Next(&Path)) {
    Paths->push_back(LoadOptionPath{
        Path.Start, std::vector<uint8_t>(Data.begin() + Path.Start, Data.begin() + Path.End),
        Path.Closed});
  }
  return Reader.Fault();
}

} // namespace

LoadOption DecodeLoadOption(std::span<const uint8_t> Data) {
  LoadOptionReading Read = ReadLoadOption(Data.data(), Data.size());
  LoadOption Option;
  Option.Attributes = Read.Attributes;
  Option.HasAttributes = Read.HasAttributes;
  Option.FilePathListLength = Read.FilePathListLength;
  Option.HasDescription = Read.HasDescription;
  if (Read.HasDescription) {
    for (uint64_t At = DescriptionOffset; At < Read.DescriptionEnd; At += 2) {
      Option.Description.push_back(static_cast<char16_t>(Data[At] | (Data[At + 1] << 8)));
    }
    CollectPaths(Data, Read.ListStart, Read.ListEnd, Read.ListBoundName, &Option.FilePaths);
  }
  if (Read.OptionalDataLocated) {
    Option.OptionalDataOffset = Read.ListEnd;
    Option.OptionalData.assign(Data.begin() + Read.ListEnd, Data.end());
  }
  if (Read.Fault.Kind != OptionFault::None) {
    Option.Error = FaultError(Read.Fault, Data.size());
  }
  return Option;
}

host::Outcome CheckDevicePath(std::span<const uint8_t> Path) {
  OptionFaultAt Fault = CheckOnePath(Path.data(), Path.size());
  if (Fault.Kind != OptionFault::None) {
    return FaultError(Fault, Path.size());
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
