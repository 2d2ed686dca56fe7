/*
 * Converts whole device paths between bytes and text, and checks whether a path survives the trip.
 * CheckRoundTrip parses a text with PathTextToBytes, renders it with BytesToPathText and hands
 * both results to CheckTextParsesBack, which parses a second time and compares the bytes. On a
 * mismatch PathNodes cuts both byte strings into nodes, and NodeTextOffsets places the first lost
 * node in the canonical text. The spans from PathNodes own nothing, so the bytes they were cut
 * from must outlive them.
 */
#include "host/pathtext/path_text.h"

#include <algorithm>

#include "base/saved_tables.h"
#include "base/text_length.h"
#include "devicepath/model/device_path_node.h"
#include "devicepath/path/device_path_to_text.h"
#include "devicepath/path/node_walker.h"
#include "devicepath/path/text_to_device_path.h"
#include "devicepath/totext/device_node_to_text.h"
#include "dialect/path_reading.h"
#include "host/support/byte_reader.h"
#include "host/support/text_encoding.h"

namespace host {
namespace {

// Takes a UCS-2 text of the library's pool and releases it.
std::u16string TakeText(char16_t* Text) {
  if (Text == nullptr) {
    return {};
  }
  // The bound is as high as it can be, so the length rests on the text's terminating 0.
  std::u16string Result(Text, Ucs2LengthBounded(Text, UINT64_MAX));
  SavedBootServices->FreePool(Text);
  return Result;
}

bool IsEndOfPath(std::span<const uint8_t> Node) {
  return host::ByteReader(Node).U8(0) == DevicePathType::End &&
         host::ByteReader(Node).U8(1) == EndSubType::Entire;
}

bool IsEndOfInstance(std::span<const uint8_t> Node) {
  return host::ByteReader(Node).U8(0) == DevicePathType::End &&
         host::ByteReader(Node).U8(1) == EndSubType::Instance;
}

bool IsFilePath(std::span<const uint8_t> Node) {
  return host::ByteReader(Node).U8(0) == DevicePathType::Media &&
         host::ByteReader(Node).U8(1) == MediaSubType::FilePath;
}

// Where each node's text starts in the path's text, joined as DevicePathToText joins them: "/"
// between nodes, the end-of-instance node's "," in place of one.
std::vector<uint64_t> NodeTextOffsets(const std::vector<std::span<const uint8_t>>& Nodes) {
  std::vector<uint64_t> Offsets;
  uint64_t Position = 0;
  bool NeedSeparator = false;
  for (std::span<const uint8_t> Node : Nodes) {
    bool EndsInstance = IsEndOfInstance(Node);
    // Node texts of 5 and 3 characters, an end-of-instance "," and a text of 4 start at 0, 6, 9
    // and 10: the "/" adds one before the second, while the "," takes the place of a separator on
    // both its sides. The end-of-path node gets no "/" and is placed at 14, the end of the text.
    if (NeedSeparator && !EndsInstance && !IsEndOfPath(Node)) {
      ++Position;
    }
    Offsets.push_back(Position);
    Position += NodeText(Node, false, false).size();
    NeedSeparator = !EndsInstance;
  }
  return Offsets;
}

} // namespace

host::Result<PathText> BytesToPathText(std::span<const uint8_t> Path, bool DisplayOnly,
                                       bool AllowShortcuts) {
  PathText Result;
  char16_t* Text = nullptr;
  PathFaultAt Fault = {};
  EFI_STATUS Status = DevicePathToText(Path.data(), Path.size(), DisplayOnly, AllowShortcuts, &Text,
                                       &Result.Consumed, &Fault);
  if (EFI_ERROR(Status)) {
    return host::Error(Fault.Offset, PathFaultName(Fault.Fault));
  }
  Result.Text = TakeText(Text);
  return Result;
}

host::Result<std::vector<uint8_t>> PathTextToBytes(std::u16string_view Text) {
  PathTextReading Reading = {};
  EFI_STATUS Status = ReadCanonicalPathText(Text.data(), Text.size(), &Reading);
  if (Status == EFI_OUT_OF_RESOURCES && Reading.Message[0] == 0) {
    return host::Error(0, "out of memory while reading the path text", host::OffsetUnit::Character);
  }
  if (EFI_ERROR(Status)) {
    return host::Error(Reading.FaultOffset, Reading.Message, host::OffsetUnit::Character);
  }
  const auto* Bytes = reinterpret_cast<const uint8_t*>(Reading.Path);
  std::vector<uint8_t> Result(Bytes, Bytes + Reading.PathSize);
  ReleasePathTextReading(&Reading);
  return Result;
}

std::u16string NodeText(std::span<const uint8_t> Node, bool DisplayOnly, bool AllowShortcuts) {
  // The node's own length field, at byte 2, must fit in the span, because the renderer is given
  // only a pointer and no size. A short or cut-off node gives an empty text.
  if (Node.size() < NodeHeaderLength || host::ByteReader(Node).U16(2) > Node.size()) {
    return {};
  }
  return TakeText(DeviceNodeToText(reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(Node.data()),
                                   DisplayOnly, AllowShortcuts));
}

std::vector<std::span<const uint8_t>> PathNodes(std::span<const uint8_t> Path) {
  std::vector<std::span<const uint8_t>> Nodes;
  NodeWalker Walker(Path.data(), Path.size());
  for (;;) {
    WalkedNode Walked = Walker.Next();
    // A step that is not a whole node ends the walk, so for a malformed path the list holds just
    // the nodes before the fault.
    if (!IsWholeNode(Walked.Step)) {
      break;
    }
    Nodes.push_back(Path.subspan(Walked.Offset, Walked.Length));
    if (Walked.Step == NodeStep::EndOfPath) {
      break;
    }
  }
  return Nodes;
}

host::Result<RoundTrip> CheckRoundTrip(std::u16string_view Text) {
  host::Result<std::vector<uint8_t>> First = PathTextToBytes(Text);
  if (!First) {
    return First.Failure();
  }
  host::Result<PathText> Rendered = BytesToPathText(*First, false, false);
  // Failing to render is a result, not an error: the trip comes back with Survived false, an empty
  // Canonical and the reason in Why. Only an input that does not parse makes this function fail.
  if (!Rendered) {
    RoundTrip Trip;
    Trip.Bytes = std::move(*First);
    Trip.Why = "the parsed path could not be rendered: " + Rendered.Message();
    return Trip;
  }
  return CheckTextParsesBack(*First, Rendered->Text);
}

RoundTrip CheckTextParsesBack(std::span<const uint8_t> Path, std::u16string_view Text) {
  RoundTrip Trip;
  Trip.Bytes.assign(Path.begin(), Path.end());
  Trip.Canonical = Text;
  host::Result<std::vector<uint8_t>> Second = PathTextToBytes(Trip.Canonical);
  if (Second) {
    Trip.Reparsed = std::move(*Second);
  }
  // A failed second parse leaves Reparsed empty, so Second is tested as well as the bytes.
  Trip.Survived = Second && Trip.Reparsed == Trip.Bytes;
  if (Trip.Survived) {
    return Trip;
  }
  // Cut from Trip.Bytes and not from Path, since LostNodeOffset below is a pointer difference
  // within Trip.Bytes.
  std::vector<std::span<const uint8_t>> Before = PathNodes(Trip.Bytes);
  std::vector<std::span<const uint8_t>> After = PathNodes(Trip.Reparsed);
  std::vector<uint64_t> Offsets = NodeTextOffsets(Before);
  size_t Lost = 0;
  if (!Second) {
    // The node whose text holds the position where the second parse stopped.
    const uint64_t Stop = *Second.Failure().Offset;
    // Moves on while the next node starts at or before Stop. With offsets 0, 6 and 9, a stop at 7
    // gives node 1, and so does a stop at 6; a stop on the "/" at 5 still counts as node 0. The
    // last node takes everything after its start.
    while (Lost + 1 < Offsets.size() && Offsets[Lost + 1] <= Stop) {
      ++Lost;
    }
    Trip.Why = "its text does not parse back: " + Second.Message() + " at character " +
               std::to_string(Stop) + " of the canonical text";
  } else {
    // Counts the leading nodes that came back byte for byte. Both sizes are tested because the
    // second parse may give fewer or more nodes than the first.
    while (Lost < Before.size() && Lost < After.size() &&
           std::equal(Before[Lost].begin(), Before[Lost].end(), After[Lost].begin(),
                      After[Lost].end())) {
      ++Lost;
    }
    Trip.Why = "its text parses back to different bytes";
  }
  // If every node of Before was matched, there is no lost node to describe and these fields keep
  // their defaults.
  if (Lost < Before.size()) {
    Trip.LostNode = Lost;
    Trip.LostNodeText = NodeText(Before[Lost], false, false);
    Trip.CanonicalOffset = Offsets[Lost];
    Trip.LostNodeBytes.assign(Before[Lost].begin(), Before[Lost].end());
    Trip.LostNodeOffset = static_cast<uint64_t>(Before[Lost].data() - Trip.Bytes.data());
    // A name that parses back, but as more than one node, was split at its "," or "/".
    if (Second && IsFilePath(Before[Lost])) {
      // The "," is looked for first, so a name that holds both characters is explained by its ",".
      if (Trip.LostNodeText.find(u',') != std::u16string::npos) {
        Trip.Why = "its file name holds \",\", which a path text reads as the start of another "
                   "instance";
      } else if (Trip.LostNodeText.find(u'/') != std::u16string::npos) {
        Trip.Why = "its file name holds \"/\", which a path text reads as the start of another "
                   "node";
      }
    }
  }
  // An end node with bytes past its header has no text of its own: the text shows only where
  // the path (or its instance) ends, so the node is named by what it is, not by a generic form
  // that the text does not hold.
  if (Lost < Before.size() && Before[Lost].size() > 4 && Before[Lost][0] == 0x7F) {
    Trip.LostNodeText.clear();
    Trip.Why = "the end-of-path node is " + std::to_string(Before[Lost].size()) +
               " bytes long, not 4, and no text carries the bytes past its header";
  }
  // Stays empty when the second parse failed, or when it gave too few nodes to have one at this
  // place.
  if (Second && Lost < After.size()) {
    Trip.ReturnedNodeBytes.assign(After[Lost].begin(), After[Lost].end());
  }
  return Trip;
}

std::optional<SplitFileName> FindSplitFileName(std::span<const uint8_t> Path) {
  std::vector<std::span<const uint8_t>> Nodes = PathNodes(Path);
  for (size_t Index = 0; Index + 1 < Nodes.size(); ++Index) {
    if (!IsFilePath(Nodes[Index])) {
      continue;
    }
    bool EndsInstance = IsEndOfInstance(Nodes[Index + 1]);
    // Steps over one end-of-instance node. For a file path, an end of instance and another file
    // path, Index is 0 and Next is 2, and the pair is reported with ","; two adjacent file paths
    // give Next 1 and "/".
    size_t Next = EndsInstance ? Index + 2 : Index + 1;
    // Next may lie past the last node when the path stops right after an end of instance, hence
    // the bound.
    if (Next < Nodes.size() && IsFilePath(Nodes[Next])) {
      return SplitFileName{Index, NodeText(Nodes[Index], false, false),
                           NodeTextOffsets(Nodes)[Index], EndsInstance ? u',' : u'/'};
    }
  }
  return std::nullopt;
}

} // namespace host
