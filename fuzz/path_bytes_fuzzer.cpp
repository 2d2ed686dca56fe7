// Whole binary device paths through DevicePathToText, in a pool block that ends exactly at the
// path's last byte. First byte: bit 0 DisplayOnly, bit 1 AllowShortcuts, bit 2 the path starts
// at an odd address; the rest is the path. Checks against a walk of the node headers: the fault
// and its offset, or the bytes consumed and the text, which is the node texts joined by "/"
// (an end-of-instance node's "," without one); rendering and parsing settle; nothing is left in
// the pool.
#include <cstdint>

#include "devicepath_checks.h"

namespace {

// What a walk of the headers finds: the fault and its offset, or the nodes before the end node
// and the offset after it.
struct Walk {
  PathFault Fault = PathFault::None;
  uint64_t Offset = 0;
  std::vector<fuzz::Bytes> Nodes;
};

Walk WalkPath(const fuzz::Bytes& Path) {
  Walk Result;
  for (;;) {
    uint64_t Left = Path.size() - Result.Offset;
    if (Left == 0) {
      Result.Fault = PathFault::MissingEnd;
      return Result;
    }
    if (Left < NodeHeaderLength) {
      Result.Fault = PathFault::NodeOverrunsPath;
      return Result;
    }
    const uint8_t* Node = Path.data() + Result.Offset;
    uint16_t Length = static_cast<uint16_t>(Node[2] | Node[3] << 8);
    if (Length < NodeHeaderLength) {
      Result.Fault = PathFault::NodeTooShort;
      return Result;
    }
    if (Length > Left) {
      Result.Fault = PathFault::NodeOverrunsPath;
      return Result;
    }
    Result.Offset += Length;
    if (Node[0] == DevicePathType::End && Node[1] == EndSubType::Entire) {
      return Result;
    }
    Result.Nodes.emplace_back(Node, Node + Length);
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  host::Firmware Firmware;
  fuzz::InputReader Input({Data, Size});
  uint8_t Choice = Input.U8();
  fuzz::RenderMode Mode{(Choice & 1) != 0, (Choice & 2) != 0};
  std::span<const uint8_t> Rest = Input.Rest();
  fuzz::Bytes Path(Rest.begin(), Rest.end());

  Walk Expected = WalkPath(Path);
  PathFaultAt Fault = {};
  uint64_t Consumed = 0;
  std::optional<std::u16string> Text =
      fuzz::RenderPath(Path, Mode, (Choice & 4) != 0, &Fault, &Consumed);
  if (Expected.Fault != PathFault::None) {
    FUZZ_REQUIRE(!Text && Fault.Fault == Expected.Fault && Fault.Offset == Expected.Offset,
                 "DevicePathToText does not report the fault its headers hold: " + fuzz::Hex(Path));
  } else {
    FUZZ_REQUIRE(Text.has_value() && Consumed == Expected.Offset,
                 "DevicePathToText does not take the path its headers hold: " + fuzz::Hex(Path));
    std::u16string Joined;
    bool NeedSeparator = false;
    for (const fuzz::Bytes& Node : Expected.Nodes) {
      std::optional<std::u16string> NodeText = fuzz::RenderNode(Node, Mode);
      FUZZ_REQUIRE(NodeText.has_value(), "a node without a text");
      bool EndsInstance = Node[0] == DevicePathType::End && Node[1] == EndSubType::Instance;
      if (NeedSeparator && !EndsInstance) {
        Joined += u"/";
      }
      Joined += *NodeText;
      NeedSeparator = !EndsInstance;
    }
    FUZZ_REQUIRE(*Text == Joined,
                 "the path text is not its node texts joined: " + fuzz::Printable(*Text) +
                     " against " + fuzz::Printable(Joined));
    fuzz::CheckPathRenderParseSettles(
        fuzz::Bytes(Path.begin(), Path.begin() + static_cast<ptrdiff_t>(Consumed)), Mode);
  }
  fuzz::CheckPool(Firmware);
  return 0;
}
