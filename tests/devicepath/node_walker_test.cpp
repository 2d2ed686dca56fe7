// The node walk over binary device paths: every step it gives, where it stops and that it stays
// there, and that it never reads a byte at or past the size it was given.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "devicepath/path/node_walker.h"

namespace {

std::vector<uint8_t> Hex(const std::string& Digits) {
  std::vector<uint8_t> Bytes;
  for (size_t Index = 0; Index + 1 < Digits.size(); Index += 2) {
    Bytes.push_back(static_cast<uint8_t>(std::stoul(Digits.substr(Index, 2), nullptr, 16)));
  }
  return Bytes;
}

const char* StepName(NodeStep Step) {
  switch (Step) {
  case NodeStep::Node:
    return "Node";
  case NodeStep::EndOfPath:
    return "EndOfPath";
  case NodeStep::NoMoreBytes:
    return "NoMoreBytes";
  case NodeStep::HeaderCutShort:
    return "HeaderCutShort";
  case NodeStep::LengthTooShort:
    return "LengthTooShort";
  case NodeStep::LengthPastEnd:
    return "LengthPastEnd";
  }
  return "?";
}

struct Expected {
  NodeStep Step;
  uint64_t Offset;
  uint16_t Length;
};

constexpr uint64_t Whole = UINT64_MAX; // walk every byte of the row

struct Case {
  const char* Name;
  std::string Hex;
  uint64_t Size; // bytes of Hex given to the walk
  uint64_t Start;
  std::vector<Expected> Steps; // up to and including the step where the walk stops
};

const Case Cases[] = {
    {"end node alone",
     "7FFF0400",
     Whole,
     0,
     {{NodeStep::EndOfPath, 0, 4}, {NodeStep::NoMoreBytes, 4, 0}}},
    // A walk over a list of paths goes on after each end-of-path node; the end-of-instance node
    // is a node like any other.
    {"two paths, the second of two instances",
     "010106000001"
     "7FFF0400"
     "7F010400"
     "7FFF0400",
     Whole,
     0,
     {{NodeStep::Node, 0, 6},
      {NodeStep::EndOfPath, 6, 4},
      {NodeStep::Node, 10, 4},
      {NodeStep::EndOfPath, 14, 4},
      {NodeStep::NoMoreBytes, 18, 0}}},
    {"an end node of another subtype is a node",
     "7F020400"
     "7FFF0400",
     Whole,
     0,
     {{NodeStep::Node, 0, 4}, {NodeStep::EndOfPath, 4, 4}, {NodeStep::NoMoreBytes, 8, 0}}},
    {"subtype 0xFF of another type is a node",
     "01FF0400"
     "7FFF0400",
     Whole,
     0,
     {{NodeStep::Node, 0, 4}, {NodeStep::EndOfPath, 4, 4}, {NodeStep::NoMoreBytes, 8, 0}}},
    {"a node longer than its header, Length little-endian",
     "7FFF0601AABB" + std::string(512, 'C'),
     Whole,
     0,
     {{NodeStep::EndOfPath, 0, 0x106}, {NodeStep::NoMoreBytes, 0x106, 0}}},
    {"a walk from within the bytes",
     "010106000001"
     "7FFF0400",
     Whole,
     6,
     {{NodeStep::EndOfPath, 6, 4}, {NodeStep::NoMoreBytes, 10, 0}}},
    // Empty: nothing to read, so no end-of-path node.
    {"empty", "", Whole, 0, {{NodeStep::NoMoreBytes, 0, 0}}},
    // The last node is whole, but no end-of-path node follows it.
    {"no end node",
     "010106000001",
     Whole,
     0,
     {{NodeStep::Node, 0, 6}, {NodeStep::NoMoreBytes, 6, 0}}},
    // A start past the bytes walks from their end.
    {"start past the size", "7FFF0400", Whole, 9, {{NodeStep::NoMoreBytes, 4, 0}}},
    // Three bytes: the header's Length field is cut in two.
    {"header of three bytes", "7FFF04", Whole, 0, {{NodeStep::HeaderCutShort, 0, 0}}},
    {"header cut short after a node",
     "010106000001"
     "7FFF",
     Whole,
     0,
     {{NodeStep::Node, 0, 6}, {NodeStep::HeaderCutShort, 6, 0}}},
    // The data holds a whole end node, but the walk is given one byte less.
    {"the size ends inside a header", "7FFF0400", 3, 0, {{NodeStep::HeaderCutShort, 0, 0}}},
    // Length 0 would never step forward.
    {"length 0", "01010000", Whole, 0, {{NodeStep::LengthTooShort, 0, 0}}},
    // Length 3 ends inside its own header.
    {"length 3 after a node",
     "010106000001"
     "01010300",
     Whole,
     0,
     {{NodeStep::Node, 0, 6}, {NodeStep::LengthTooShort, 6, 3}}},
    // Length 8 over the 7 bytes that are there.
    {"length one past the end", "01010800000000", Whole, 0, {{NodeStep::LengthPastEnd, 0, 8}}},
    {"length 0xFFFF", "0101FFFF", Whole, 0, {{NodeStep::LengthPastEnd, 0, 0xFFFF}}},
    // The node fits the data but not the size the walk is given.
    {"length past the size, not past the data",
     "010106000001"
     "7FFF0400",
     5,
     0,
     {{NodeStep::LengthPastEnd, 0, 6}}},
};

TEST(NodeWalkerTest, StepsAndStops) {
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::vector<uint8_t> Data = Hex(C.Hex);
    uint64_t Size = C.Size == Whole ? Data.size() : C.Size;
    // The walk's bytes in a block of exactly their size, so that AddressSanitizer catches any
    // read past them.
    std::vector<uint8_t> Block(Data.begin(), Data.begin() + Size);
    const uint8_t* Bytes = Block.empty() ? nullptr : Block.data();
    NodeWalker Walker(Bytes, Size, C.Start);
    for (size_t Index = 0; Index < C.Steps.size(); ++Index) {
      const Expected& Want = C.Steps[Index];
      SCOPED_TRACE("step " + std::to_string(Index));
      WalkedNode Walked = Walker.Next();
      EXPECT_STREQ(StepName(Walked.Step), StepName(Want.Step));
      EXPECT_EQ(Walked.Offset, Want.Offset);
      EXPECT_EQ(Walked.Length, Want.Length);
      EXPECT_EQ(IsWholeNode(Walked.Step), Walked.Node != nullptr);
      if (IsWholeNode(Walked.Step)) {
        EXPECT_EQ(reinterpret_cast<const uint8_t*>(Walked.Node), Bytes + Walked.Offset);
        EXPECT_EQ(Walker.Offset(), Walked.Offset + Walked.Length) << "steps past the node";
      } else {
        EXPECT_EQ(Walker.Offset(), Walked.Offset) << "stays at the fault";
      }
    }
    // Once stopped, the walk gives the same step again and does not move.
    const Expected& Last = C.Steps.back();
    WalkedNode Again = Walker.Next();
    EXPECT_STREQ(StepName(Again.Step), StepName(Last.Step));
    EXPECT_EQ(Again.Offset, Last.Offset);
    EXPECT_EQ(Walker.Offset(), Last.Offset);
    EXPECT_EQ(Walker.AtEnd(), Last.Step == NodeStep::NoMoreBytes);
  }
}

} // namespace
