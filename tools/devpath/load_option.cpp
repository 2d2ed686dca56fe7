/*
 * Turns the bytes of one load option into a LoadOption and back. DecodeLoadOption reads the fixed
 * fields, then the description, whose end places the path list, and hands that list to
 * SplitPathList. CheckDevicePath runs the same splitter over a single path, and EncodeLoadOption
 * puts each path through that check before it writes a byte. Decoding keeps a fault beside what
 * could be read, while encoding gives either the whole bytes or an error.
 */
#include "tools/devpath/load_option.h"

#include <fmt/format.h>

#include "devicepath/model/device_path_node.h"
#include "devicepath/path/node_walker.h"
#include "host/support/byte_reader.h"

namespace devpath {
namespace {

// Each offset is also the end of the field before it, so comparing the data size with the next
// offset tells whether a field is whole: 5 bytes hold Attributes but not FilePathListLength.
constexpr uint64_t AttributesOffset = 0;
constexpr uint64_t FilePathListLengthOffset = 4;
constexpr uint64_t DescriptionOffset = 6;
constexpr uint64_t MaxFilePathListLength = 0xFFFF;

host::Error Fault(uint64_t Offset, std::string Message) {
  return host::Error(Offset, std::move(Message));
}

// Splits the bytes [Start, End) of Data into device paths, appending them to Paths. Data is the
// whole input, so that a node that runs past End but not past the data can be named as such.
std::optional<host::Error> SplitPathList(std::span<const uint8_t> Data, uint64_t Start,
                                         uint64_t End, const char* EndName,
                                         std::vector<LoadOptionPath>* Paths) {
  std::string Where = fmt::format("{} (offset 0x{:X})", EndName, End);
  // The walker starts at Start but counts from the beginning of Data, so the offsets it reports
  // fit Path.Offset, the faults and Data.begin() without adjustment.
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
        // Subtracting avoids a sum that could wrap. With 0x20 bytes of data and End at 0x18, a
        // node of length 8 at 0x14 passes End, yet 8 <= 0xC, so it fits the data.
        bool FitsData = Length <= Data.size() - Offset;
        return CutShort(fmt::format("node of length 0x{:X} runs past {}{}", Length, Where,
                                    FitsData ? ", though not past the data" : ""));
      }
      case NodeStep::Node:
      case NodeStep::EndOfPath:
        break;
      }
      Path.Bytes.insert(Path.Bytes.end(), Data.begin() + Offset, Data.begin() + Offset + Length);
      // Tested outside the switch, where a break leaves the loop over nodes and so closes this
      // path.
      if (Walked.Step == NodeStep::EndOfPath) {
        break;
      }
    }
    Paths->push_back(std::move(Path));
  }
  return std::nullopt;
}

// Writes the lowest byte first and drops what lies above Width bytes: 0x1234 in width 2 gives 34
// 12.
void PutLe(std::vector<uint8_t>* Bytes, uint64_t Value, unsigned Width) {
  for (unsigned Index = 0; Index < Width; ++Index) {
    Bytes->push_back(static_cast<uint8_t>(Value >> (8 * Index)));
  }
}

} // namespace

LoadOption DecodeLoadOption(std::span<const uint8_t> Data) {
  LoadOption Option;
  Option.HasAttributes = Data.size() >= FilePathListLengthOffset;
  Option.HasDescription = false;
  if (Data.size() < FilePathListLengthOffset) {
    Option.Error = Fault(AttributesOffset, "the data ends inside the 4-byte Attributes (" +
                                               std::to_string(Data.size()) + " bytes)");
    return Option;
  }
  Option.Attributes = host::ByteReader(Data).U32(AttributesOffset);
  if (Data.size() < DescriptionOffset) {
    Option.Error = Fault(FilePathListLengthOffset, "the data ends inside FilePathListLength");
    return Option;
  }
  Option.FilePathListLength = host::ByteReader(Data).U16(FilePathListLengthOffset);

  uint64_t Offset = DescriptionOffset;
  std::u16string Description;
  for (;; Offset += 2) {
    // Cannot wrap: Offset starts at 6 with at least 6 bytes present and advances only past two
    // bytes that were there. A lone last byte counts as no terminator: with 9 bytes, Offset 8
    // leaves 1.
    if (Data.size() - Offset < 2) {
      Option.Error = Fault(DescriptionOffset, "Description has no terminating 0 character");
      return Option;
    }
    char16_t Char = host::ByteReader(Data).U16(Offset);
    if (Char == 0) {
      break;
    }
    Description.push_back(Char);
  }
  Option.Description = std::move(Description);
  Option.HasDescription = true;

  uint64_t ListStart = Offset + 2;
  uint64_t Following = Data.size() - ListStart;
  bool ListFits = Option.FilePathListLength <= Following;
  // A length past the data is cut to what is there, so its paths can still be shown: 0x20 claimed
  // with 0x10 bytes following splits those 0x10.
  uint64_t ListEnd = ListStart + (ListFits ? Option.FilePathListLength : Following);
  std::optional<host::Error> ListFault = SplitPathList(
      Data, ListStart, ListEnd, ListFits ? "the end of the file-path list" : "the end of the data",
      &Option.FilePaths);
  if (ListFits) {
    Option.OptionalDataOffset = ListEnd;
    Option.OptionalData.assign(Data.begin() + ListEnd, Data.end());
  }
  // An overlong length outranks ListFault, which may be only its consequence. A length of 0 needs
  // its own test, because an empty list yields neither a path nor a fault.
  if (!ListFits) {
    Option.Error =
        Fault(FilePathListLengthOffset,
              fmt::format("FilePathListLength 0x{:X} runs past the data: 0x{:X} bytes follow the "
                          "description",
                          Option.FilePathListLength, Following));
  } else if (Option.FilePathListLength == 0) {
    Option.Error = Fault(FilePathListLengthOffset, "FilePathListLength is 0: no device path");
  } else {
    Option.Error = std::move(ListFault);
  }
  return Option;
}

host::Outcome CheckDevicePath(std::span<const uint8_t> Path) {
  std::vector<LoadOptionPath> Paths;
  std::optional<host::Error> Error =
      SplitPathList(Path, 0, Path.size(), "the end of the path", &Paths);
  // Comes before the Error test, so whole nodes after the first path are reported where they
  // start, even if that second path is faulty itself. Trailing bytes that hold no whole node add
  // no path and surface as Error.
  if (Paths.size() > 1) {
    return Fault(Paths[1].Offset, "bytes follow the end-of-path node");
  }
  if (Error) {
    return *Error;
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
      // The offset can be dereferenced because CheckDevicePath builds its failures through Fault,
      // which sets one.
      const host::Error& Error = Checked.Failure();
      return host::Error(fmt::format("device path {}: offset 0x{:X}: {}", Index + 1, *Error.Offset,
                                     Error.Message));
    }
    ListLength += Option.FilePaths[Index].Bytes.size();
  }
  // Without this limit PutLe would drop the high bits: a list of 0x10004 bytes would be stored as
  // length 4.
  if (ListLength > MaxFilePathListLength) {
    return host::Error(fmt::format(
        "the device paths take 0x{:X} bytes, more than FilePathListLength can hold (0xFFFF)",
        ListLength));
  }
  for (size_t Index = 0; Index < Option.Description.size(); ++Index) {
    // A decoder would take this character for the terminator and start the path list too early.
    if (Option.Description[Index] == 0) {
      return host::Error("the description holds a 0 character at character " +
                         std::to_string(Index));
    }
  }
  std::vector<uint8_t> Bytes;
  PutLe(&Bytes, Option.Attributes, 4);
  PutLe(&Bytes, ListLength, 2);
  for (char16_t Char : Option.Description) {
    PutLe(&Bytes, Char, 2);
  }
  PutLe(&Bytes, 0, 2);
  for (const LoadOptionPath& Path : Option.FilePaths) {
    Bytes.insert(Bytes.end(), Path.Bytes.begin(), Path.Bytes.end());
  }
  Bytes.insert(Bytes.end(), Option.OptionalData.begin(), Option.OptionalData.end());
  return Bytes;
}

} // namespace devpath
