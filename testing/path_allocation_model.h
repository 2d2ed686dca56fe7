// The pool allocations of a whole-path conversion, in the order it makes them, and what the
// conversion reports when each one is refused: built from the parts (each node's parser or
// renderer, run alone, and a PoolBuffer fed the same appends), so that an allocation-failure
// sweep can expect one exact fault for every call.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/saved_tables.h"
#include "base/text_length.h"
#include "base/uefi/efi_types.h"
#include "devicepath/fromtext/node_parser.h"
#include "devicepath/model/device_path_node.h"
#include "devicepath/path/device_path_to_text.h"
#include "devicepath/path/node_text_scan.h"
#include "devicepath/path/path_builder.h"
#include "devicepath/path/path_fault.h"
#include "devicepath/path/pool_buffer.h"
#include "devicepath/totext/device_node_to_text.h"
#include "devicepath/totext/text_buffer.h"
#include "host/firmware/firmware.h"

namespace model {

// What the conversion returns when one allocation is refused, and whose allocation it was.
struct RefusedAllocation {
  EFI_STATUS Status;
  PathFault Fault;
  uint64_t Offset; // a character of the text, or a byte of the path
  std::string Who;
};

namespace detail {

inline uint64_t AllocationsSoFar() {
  return host::Firmware::Current()->Injector().Calls("AllocatePool");
}

// A PoolBuffer that the conversion's appends are replayed into, to learn which of them grow it.
class ReplayedBuffer {
public:
  ~ReplayedBuffer() { ReleasePoolBuffer(&Buffer); }
  // Reserves Capacity bytes as the conversion does; its allocation, refused, gives Refusal.
  void Reserve(uint64_t Capacity, const RefusedAllocation& Refusal,
               std::vector<RefusedAllocation>* Allocations) {
    uint64_t Before = AllocationsSoFar();
    ReservePoolBuffer(&Buffer, Capacity);
    for (uint64_t Call = Before; Call < AllocationsSoFar(); ++Call) {
      Allocations->push_back(Refusal);
    }
  }
  // Appends Count bytes; each growth it takes is an allocation that, refused, gives Refusal.
  void Append(uint64_t Count, const RefusedAllocation& Refusal,
              std::vector<RefusedAllocation>* Allocations) {
    std::vector<uint8_t> Filler(Count);
    uint64_t Before = AllocationsSoFar();
    AppendBytes(&Buffer, Filler.data(), Count);
    for (uint64_t Call = Before; Call < AllocationsSoFar(); ++Call) {
      Allocations->push_back(Refusal);
    }
  }

  // Builds a named node at the end of the buffer with Parser, as the conversion does; each
  // growth it takes is an allocation that, refused, gives Refusal.
  void Build(NodeParser Parser, char16_t* Parameters, const RefusedAllocation& Refusal,
             std::vector<RefusedAllocation>* Allocations) {
    uint64_t Before = AllocationsSoFar();
    NodeOutput InPath = {&Buffer, false};
    Parser(Parameters, &InPath);
    for (uint64_t Call = Before; Call < AllocationsSoFar(); ++Call) {
      Allocations->push_back(Refusal);
    }
  }

private:
  PoolBuffer Buffer = {};
};

} // namespace detail

// TextToDevicePath(Text) for a Text that it converts: the path's block, sized from the text,
// then for each node: a named node's parameters' block when its parameter text is too long for
// the stack (made for the first such node, grown for a longer one), then the path's growths as
// its parser builds it in place (a parser allocates nothing else); a file path node's growth;
// then the end-of-instance node at each ",", then the end-of-path node. Runs on the
// current host firmware, whose injector must plan no failure; leaves nothing allocated.
inline std::vector<RefusedAllocation> TextToDevicePathAllocations(const std::u16string& Text) {
  std::vector<RefusedAllocation> Allocations;
  auto OutOfPool = [](uint64_t Offset, std::string Who) {
    return RefusedAllocation{EFI_OUT_OF_RESOURCES, PathFault::OutOfResources, Offset,
                             std::move(Who)};
  };
  detail::ReplayedBuffer Path;
  detail::ReplayedBuffer Parameters;
  Path.Reserve(PathCapacityForText(Text.size()), OutOfPool(0, "the path's block"), &Allocations);
  size_t Position = 0;
  while (Position < Text.size()) {
    const NodeTextSpan Span = ScanNodeText(Text.data(), Text.size(), Position);
    const bool Named = Span.Named;
    const size_t End = Span.End;
    const size_t NameLength = Named ? Span.Open - Position : 0;
    std::string At = " of the node at character " + std::to_string(Position);
    if (Named) {
      // The parser on a writable copy of the parameters, as the path hands them over.
      std::u16string Copy = Text.substr(Position + NameLength + 1, End - Position - NameLength - 2);
      if (ParametersNeedBlock(Copy.size())) {
        Parameters.Reserve(2 * (Copy.size() + 1), OutOfPool(Position, "the parameters' block" + At),
                           &Allocations);
      }
      Path.Build(FindNodeParser(Text.data() + Position, NameLength), Copy.data(),
                 OutOfPool(Position, "the path's growth" + At), &Allocations);
    } else {
      // Header, name, 0 character: one append.
      Path.Append(4 + 2 * uint64_t(End - Position) + 2,
                  OutOfPool(Position, "the path's growth" + At), &Allocations);
    }
    if (End < Text.size() && Text[End] == u',') {
      Path.Append(NodeHeaderLength,
                  OutOfPool(End, "the end-of-instance node at character " + std::to_string(End)),
                  &Allocations);
    }
    Position = End + 1;
  }
  Path.Append(NodeHeaderLength, OutOfPool(Text.size(), "the end-of-path node"), &Allocations);
  return Allocations;
}

// DevicePathToText over the Size bytes at Path, a well-formed path, with the same flags: for
// each node before the end-of-path node, the text's block (of TextSizeForPath bytes, made for the
// first node), the growth of the text for the "/", and the node's rendering straight into the
// text (its renderer's own blocks, the copy of a node at an odd address, the text's growths);
// a path of no node but its end makes the block for its 0 character. Every refusal gives
// EFI_OUT_OF_RESOURCES at the offset of the node (of the end of the path, for the 0). Runs on the
// current host firmware, whose injector must plan no failure; leaves nothing allocated.
inline std::vector<RefusedAllocation> DevicePathToTextAllocations(const uint8_t* Path,
                                                                  uint64_t Size,
                                                                  BOOLEAN DisplayOnly,
                                                                  BOOLEAN AllowShortcuts) {
  const uint64_t TextCapacity = TextSizeForPath(Path, Size);
  std::vector<RefusedAllocation> Allocations;
  // The conversion's text, replayed: each step's allocations, refused, give Refusal.
  TextBuffer Text = {};
  auto Replay = [&Allocations](const RefusedAllocation& Refusal, auto Step) {
    uint64_t Before = detail::AllocationsSoFar();
    Step();
    for (uint64_t Call = Before; Call < detail::AllocationsSoFar(); ++Call) {
      Allocations.push_back(Refusal);
    }
  };
  bool NeedSeparator = false;
  uint64_t Offset = 0;
  while (Offset + NodeHeaderLength <= Size) {
    const auto* Node = reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(Path + Offset);
    uint16_t Length = DevicePathNodeLength(Node);
    if (Node->Type == DevicePathType::End && Node->SubType == EndSubType::Entire) {
      Offset += Length;
      break;
    }
    const std::string At = " for the node at byte " + std::to_string(Offset);
    auto Refusal = [Offset, &At](const char* Who) {
      return RefusedAllocation{EFI_OUT_OF_RESOURCES, PathFault::OutOfResources, Offset, Who + At};
    };
    bool EndsInstance = Node->Type == DevicePathType::End && Node->SubType == EndSubType::Instance;
    if (Text.Text == nullptr) {
      Replay(Refusal("the text's block"), [&] { StartText(&Text, TextCapacity); });
    }
    if (NeedSeparator && !EndsInstance) {
      Replay(Refusal("the text's growth for the \"/\""), [&] { AppendRoom(&Text, 1); });
    }
    Replay(Refusal("the renderer or the text's growth"),
           [&] { AppendNodeText(&Text, Node, DisplayOnly, AllowShortcuts); });
    NeedSeparator = !EndsInstance;
    Offset += Length;
  }
  if (Text.Text == nullptr) {
    Replay(RefusedAllocation{EFI_OUT_OF_RESOURCES, PathFault::OutOfResources, Offset,
                             "the text's block, for its 0 character alone"},
           [&] { StartText(&Text, TextCapacity); });
  }
  if (Text.Text != nullptr) {
    SavedBootServices->FreePool(Text.Text);
  }
  return Allocations;
}

} // namespace model
