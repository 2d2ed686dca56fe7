// The page's decode of an input: the texts of all its paths, in every form it shows, made in one
// call and handed over as one UTF-8 text, so that the page turns the module's output into a
// JavaScript string once per input rather than once per text or per node.
#include <stdint.h>

#include "base/pool.h"
#include "base/saved_tables.h"
#include "devicepath/model/device_path_node.h"
#include "devicepath/path/device_path_to_text.h"
#include "devicepath/path/node_walker.h"
#include "devicepath/path/pool_buffer.h"
#include "dialect/efibootmgr_style.h"
#include "web/module/module_call.h"
#include "web/module/utf8_boundary.h"

namespace {

constexpr uint32_t DisplayOnlyFlag = 1;
constexpr uint32_t ShortcutsFlag = 2;
constexpr uint32_t EfibootmgrFlag = 4; // the efibootmgr style, without node places

// One text asked for: the path's bytes in the input and the form.
struct TextJob {
  uint32_t PathOffset;
  uint32_t PathSize;
  uint32_t Flags;
};

// What the page reads of each: whether it was made, the fault or the bytes consumed, and where
// its text and its nodes' places lie (UTF-16 code units of the joined text, which is what the
// page's string counts; node bounds from the text's start, two a node, counted in pairs after
// the records).
struct TextRecord {
  uint32_t Status;
  uint32_t Fault;
  uint32_t Offset;
  uint32_t Consumed;
  uint32_t TextStart;
  uint32_t TextLength;
  uint32_t NodeStart;
  uint32_t NodeCount;
};

// The nodes of a path before its end-of-path node, as far as the walk goes; *Consumed is the
// bytes up to and including that node, 0 when the walk stops before one.
uint32_t NodesOf(const uint8_t* Path, uint32_t Size, uint64_t* Consumed) {
  uint32_t Count = 0;
  NodeWalker Walker(Path, Size);
  WalkedNode Walked = Walker.Next();
  for (; Walked.Step == NodeStep::Node; Walked = Walker.Next()) {
    ++Count;
  }
  *Consumed = Walked.Step == NodeStep::EndOfPath ? Walker.Offset() : 0;
  return Count;
}

} // namespace

// The texts of Count jobs, whose table (TextJob's three words each) starts the input of
// InputSize bytes. Output is the UTF-8 of all the texts one after the other; Extra holds a
// TextRecord for each job, then the node bounds.
MODULE_EXPORT(paths_to_text) ModuleResult* PathsToText(uint32_t Count, uint32_t InputSize) {
  BeginCall();
  const auto* Jobs = reinterpret_cast<const TextJob*>(CallInput);
  if (static_cast<uint64_t>(Count) * sizeof(TextJob) > InputSize) {
    CallResult.Status = CallRefused;
    return &CallResult;
  }
  // Room for the bounds of as many nodes as the paths could hold (a node is at least 4 bytes),
  // so that no path is walked to count them first.
  uint64_t Nodes = 0;
  for (uint32_t Index = 0; Index < Count; ++Index) {
    const TextJob& Job = Jobs[Index];
    if (static_cast<uint64_t>(Job.PathOffset) + Job.PathSize > InputSize) {
      CallResult.Status = CallRefused;
      return &CallResult;
    }
    Nodes += Job.PathSize / NodeHeaderLength;
  }
  auto* Records = static_cast<TextRecord*>(PoolAlloc(Count * sizeof(TextRecord) + Nodes * 8 + 8));
  if (Records == nullptr) {
    CallResult.Status = CallNoMemory;
    return &CallResult;
  }
  CallResult.Extra = Address(Records);
  auto* Bounds = reinterpret_cast<uint32_t*>(Records + Count);
  uint32_t BoundsUsed = 0;
  // The texts' UTF-8, one after the other, and the code units written so far.
  PoolBuffer Joined = {};
  uint32_t Units = 0;
  // Texts run to about 1.5 characters a byte of path, mostly ASCII: one block for them all as a
  // rule (it grows when not).
  ReservePoolBuffer(&Joined, 2 * static_cast<uint64_t>(InputSize) + 256);
  for (uint32_t Index = 0; Index < Count; ++Index) {
    const TextJob& Job = Jobs[Index];
    const uint8_t* Path = CallInput + Job.PathOffset;
    TextRecord& Record = Records[Index];
    Record = {CallDone, 0, 0, 0, Units, 0, BoundsUsed, 0};
    char16_t* Text = nullptr;
    uint64_t Length = 0;
    if ((Job.Flags & EfibootmgrFlag) != 0) {
      uint64_t Consumed = 0;
      NodesOf(Path, Job.PathSize, &Consumed);
      if (Consumed == 0) {
        Record.Status = CallRefused;
        continue;
      }
      Record.Consumed = static_cast<uint32_t>(Consumed);
      Text = EfibootmgrPathText(Path, Record.Consumed);
      while (Text != nullptr && Text[Length] != 0) {
        ++Length;
      }
    } else {
      NodeTextBounds Places = {Bounds + 2 * BoundsUsed, Job.PathSize / NodeHeaderLength, 0};
      uint64_t Consumed = 0;
      PathFaultAt Fault = {};
      EFI_STATUS Status = DevicePathToTextWithBounds(
          Path, Job.PathSize, (Job.Flags & DisplayOnlyFlag) != 0, (Job.Flags & ShortcutsFlag) != 0,
          &Text, &Consumed, &Fault, &Places);
      if (Status == EFI_INVALID_PARAMETER) {
        Record.Status = CallRefused;
        Record.Fault = static_cast<uint32_t>(Fault.Fault);
        Record.Offset = static_cast<uint32_t>(Fault.Offset);
        continue;
      }
      Record.Consumed = static_cast<uint32_t>(Consumed);
      Record.NodeCount = Places.Count;
      BoundsUsed += Places.Count;
      // The text ends where its last node's does: the end-of-path node adds nothing.
      Length = Places.Count == 0 ? 0 : Places.Bounds[2 * Places.Count - 1];
    }
    uint8_t* Room = Text == nullptr ? nullptr : AppendRoom(&Joined, 3 * Length + 1);
    if (Room == nullptr) {
      Record.Status = CallNoMemory;
    } else {
      Joined.Size = static_cast<uint64_t>(WriteUtf8(Room, Text, Length) - Joined.Bytes);
      Record.TextLength = static_cast<uint32_t>(Length);
      Units += static_cast<uint32_t>(Length);
    }
    if (Text != nullptr) {
      SavedBootServices->FreePool(Text);
    }
  }
  CallResult.ExtraSize = static_cast<uint32_t>(Count * sizeof(TextRecord) + BoundsUsed * 8);
  CallResult.Output = Address(Joined.Bytes);
  CallResult.OutputSize = static_cast<uint32_t>(Joined.Size);
  return &CallResult;
}
