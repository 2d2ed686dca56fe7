#include "tools/devpath/path_text.h"

#include <algorithm>

#include "base/saved_tables.h"
#include "base/text_length.h"
#include "devicepath/model/device_path_node.h"
#include "devicepath/path/device_path_to_text.h"
#include "devicepath/path/node_walker.h"
#include "devicepath/path/text_to_device_path.h"
#include "devicepath/totext/device_node_to_text.h"
#include "host/support/byte_reader.h"
#include "tools/devpath/text_encoding.h"

namespace devpath {
namespace {

// Takes a UCS-2 text of the library's pool and releases it.
std::u16string TakeText(char16_t* Text) {
  if (Text == nullptr) {
    return {};
  }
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

// Where each node's text starts in the path's text, joined as DevicePathToText joins them: "/"
// between nodes, the end-of-instance node's "," in place of one.
std::vector<uint64_t> NodeTextOffsets(const std::vector<std::span<const uint8_t>>& Nodes) {
  std::vector<uint64_t> Offsets;
  uint64_t Position = 0;
  bool NeedSeparator = false;
  for (std::span<const uint8_t> Node : Nodes) {
    bool EndsInstance = IsEndOfInstance(Node);
    // Two nodes with texts of 8 and 5 characters start at 0 and 9. With an end-of-instance node
    // between them, its "," sits at 8 and the second node still starts at 9.
    if (NeedSeparator && !EndsInstance && !IsEndOfPath(Node)) {
      ++Position;
    }
    Offsets.push_back(Position);
    // The two flags must match those the measured text was rendered with, or the lengths would not
    // add up to its positions.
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
  constexpr host::OffsetUnit Character = host::OffsetUnit::Character;
  if (size_t Zero = Text.find(u'\0'); Zero != std::u16string_view::npos) {
    return host::Error(Zero, "a 0 character cannot stand in a path text", Character);
  }
  std::u16string Terminated(Text);
  EFI_DEVICE_PATH_PROTOCOL* Path = nullptr;
  uint64_t Size = 0;
  PathFaultAt Fault = {};
  EFI_STATUS Status = TextToDevicePath(Terminated.c_str(), &Path, &Size, &Fault);
  if (EFI_ERROR(Status)) {
    return host::Error(Fault.Offset, PathFaultName(Fault.Fault), Character);
  }
  const auto* Bytes = reinterpret_cast<const uint8_t*>(Path);
  std::vector<uint8_t> Result(Bytes, Bytes + Size);
  SavedBootServices->FreePool(Path);
  return Result;
}

std::u16string NodeText(std::span<const uint8_t> Node, bool DisplayOnly, bool AllowShortcuts) {
  // The size is tested first because the length field is read from the header. A node that claims
  // more bytes than the span holds yields an empty text, so the renderer is not sent past the
  // span.
  if (Node.size() < NodeHeaderLength || host::ByteReader(Node).U16(2) > Node.size()) {
    return {};
  }
  return TakeText(DeviceNodeToText(reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(Node.data()),
                                   DisplayOnly, AllowShortcuts));
}

// The result holds views into Path, so Path must outlive them. The end-of-path node is included,
// and the walk stops without a fault at the first node that is not whole, so a short list can also
// mean malformed bytes.
std::vector<std::span<const uint8_t>> PathNodes(std::span<const uint8_t> Path) {
  std::vector<std::span<const uint8_t>> Nodes;
  NodeWalker Walker(Path.data(), Path.size());
  for (;;) {
    WalkedNode Walked = Walker.Next();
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
  RoundTrip Trip;
  host::Result<std::vector<uint8_t>> First = PathTextToBytes(Text);
  if (!First) {
    return First.Failure();
  }
  Trip.Bytes = std::move(*First);
  host::Result<PathText> Rendered = BytesToPathText(Trip.Bytes, false, false);
  if (!Rendered) {
    Trip.Why = "the parsed path could not be rendered: " + Rendered.Message();
    return Trip;
  }
  Trip.Canonical = std::move(Rendered->Text);
  host::Result<std::vector<uint8_t>> Second = PathTextToBytes(Trip.Canonical);
  if (Second) {
    Trip.Reparsed = std::move(*Second);
  }
  Trip.Survived = Second && Trip.Reparsed == Trip.Bytes;
  if (Trip.Survived) {
    return Trip;
  }
  std::vector<std::span<const uint8_t>> Before = PathNodes(Trip.Bytes);
  std::vector<std::span<const uint8_t>> After = PathNodes(Trip.Reparsed);
  std::vector<uint64_t> Offsets = NodeTextOffsets(Before);
  size_t Lost = 0;
  if (!Second) {
    // The node whose text holds the position where the second parse stopped.
    const uint64_t Stop = *Second.Failure().Offset;
    while (Lost + 1 < Offsets.size() && Offsets[Lost + 1] <= Stop) {
      ++Lost;
    }
    Trip.Why = "its text does not parse back: " + Second.Message() + " at character " +
               std::to_string(Stop) + " of the canonical text";
  } else {
    while (Lost < Before.size() && Lost < After.size() &&
           std::equal(Before[Lost].begin(), Before[Lost].end(), After[Lost].begin(),
                      After[Lost].end())) {
      ++Lost;
    }
    Trip.Why = "its text parses back to different bytes";
  }
  if (Lost < Before.size()) {
    Trip.LostNode = Lost;
    Trip.LostNodeText = NodeText(Before[Lost], false, false);
    Trip.CanonicalOffset = Offsets[Lost];
    Trip.LostNodeBytes.assign(Before[Lost].begin(), Before[Lost].end());
  }
  if (Second && Lost < After.size()) {
    Trip.ReturnedNodeBytes.assign(After[Lost].begin(), After[Lost].end());
  }
  return Trip;
}

} // namespace devpath
