// Whole-path conversions at the edges of their contracts: absent arguments, the longest text and
// node, end nodes written in a text, and the pool failing on the terminators.
#include <string>
#include <vector>

#include "base/saved_tables.h"
#include "base/text_length.h"
#include "devicepath/path/device_path_to_text.h"
#include "devicepath/path/text_to_device_path.h"
#include "testing/firmware_test.h"

namespace {

using Bytes = std::vector<uint8_t>;

// What a whole-path conversion left in its outputs. Every output starts as a sentinel that no
// conversion writes, so that a test sees which ones were written.
constexpr uint64_t Unwritten = 0x5A5A5A5A5A5A5A5A;
constexpr PathFaultAt UnwrittenFault = {PathFault::MalformedText, Unwritten};
char16_t UnwrittenText[] = u"unwritten";
EFI_DEVICE_PATH_PROTOCOL UnwrittenPath = {0x5A, 0x5A, {0x5A, 0x5A}};

struct Parsed {
  EFI_STATUS Status;
  EFI_DEVICE_PATH_PROTOCOL* Path; // as left in the output; released by Parse
  uint64_t Size;
  PathFaultAt Fault;
  Bytes Made; // the path's bytes, when it made one
};

// TextToDevicePath with each output present or absent; the path made is copied and released.
Parsed Parse(const char16_t* Text, bool WithPath = true, bool WithSize = true,
             bool WithFault = true) {
  Parsed Result = {EFI_SUCCESS, &UnwrittenPath, Unwritten, UnwrittenFault, {}};
  Result.Status =
      TextToDevicePath(Text, WithPath ? &Result.Path : nullptr, WithSize ? &Result.Size : nullptr,
                       WithFault ? &Result.Fault : nullptr);
  if (Result.Status == EFI_SUCCESS && WithPath && WithSize) {
    const auto* Start = reinterpret_cast<const uint8_t*>(Result.Path);
    Result.Made.assign(Start, Start + Result.Size);
    SavedBootServices->FreePool(Result.Path);
  }
  return Result;
}

struct Rendered {
  EFI_STATUS Status;
  char16_t* Text; // as left in the output; released by Render
  uint64_t Consumed;
  PathFaultAt Fault;
  std::u16string Made; // the text, when it made one
};

Rendered Render(const Bytes& Path, bool WithText = true, bool WithFault = true) {
  Rendered Result = {EFI_SUCCESS, UnwrittenText, Unwritten, UnwrittenFault, {}};
  Result.Status =
      DevicePathToText(Path.data(), Path.size(), false, false, WithText ? &Result.Text : nullptr,
                       &Result.Consumed, WithFault ? &Result.Fault : nullptr);
  if (Result.Status == EFI_SUCCESS && WithText) {
    Result.Made = Result.Text;
    SavedBootServices->FreePool(Result.Text);
  }
  return Result;
}

std::u16string Repeat(char16_t Char, size_t Count) {
  return std::u16string(Count, Char);
}

// A file path node of Name, as TextToDevicePath makes it: header, the characters, a 0.
Bytes FilePathNode(const std::u16string& Name) {
  size_t Length = 4 + 2 * (Name.size() + 1);
  Bytes Node = {0x04, 0x04, static_cast<uint8_t>(Length), static_cast<uint8_t>(Length >> 8)};
  for (char16_t Char : Name) {
    Node.push_back(static_cast<uint8_t>(Char));
    Node.push_back(static_cast<uint8_t>(Char >> 8));
  }
  Node.insert(Node.end(), {0, 0});
  return Node;
}

const Bytes EndOfPath = {0x7F, 0xFF, 0x04, 0x00};

class PathEdgesTest : public FirmwareTest {
protected:
  uint64_t Allocations() { return Firmware.Injector().Calls("AllocatePool"); }
};

TEST_F(PathEdgesTest, DevicePathToTextWithAbsentArguments) {
  // No text to give it back in: refused before anything is read or allocated, and *Fault (a
  // fault of the walk) stays as it was.
  Rendered NoText = Render(EndOfPath, false);
  EXPECT_EQ(NoText.Status, EFI_INVALID_PARAMETER);
  EXPECT_EQ(NoText.Consumed, Unwritten);
  EXPECT_EQ(NoText.Fault.Offset, Unwritten);
  EXPECT_EQ(Allocations(), 0u);

  // No path, but a size: refused the same way, with *Text emptied as on every failure.
  char16_t* Text = UnwrittenText;
  PathFaultAt Fault = UnwrittenFault;
  EXPECT_EQ(DevicePathToText(nullptr, 4, false, false, &Text, nullptr, &Fault),
            EFI_INVALID_PARAMETER);
  EXPECT_EQ(Text, nullptr);
  EXPECT_EQ(Fault.Offset, Unwritten);
  EXPECT_EQ(Allocations(), 0u);

  // No path and no size: a path without its end node.
  Text = UnwrittenText;
  EXPECT_EQ(DevicePathToText(nullptr, 0, false, false, &Text, nullptr, &Fault),
            EFI_INVALID_PARAMETER);
  EXPECT_EQ(Text, nullptr);
  EXPECT_EQ(Fault.Fault, PathFault::MissingEnd);
  EXPECT_EQ(Fault.Offset, 0u);

  // No fault wanted: the conversion itself is unchanged, in success and in failure.
  Rendered Made = Render({0x01, 0x01, 0x06, 0x00, 0x00, 0x01, 0x7F, 0xFF, 0x04, 0x00}, true, false);
  EXPECT_EQ(Made.Status, EFI_SUCCESS);
  EXPECT_EQ(Made.Made, u"Pci(0x1,0x0)");
  EXPECT_EQ(Made.Consumed, 10u);
  // Length 3: below the header.
  Rendered Refused = Render({0x01, 0x01, 0x03, 0x00}, true, false);
  EXPECT_EQ(Refused.Status, EFI_INVALID_PARAMETER);
  EXPECT_EQ(Refused.Text, nullptr);
}

TEST_F(PathEdgesTest, DevicePathToTextOutOfPoolOnTheTerminator) {
  // A path that is only its end node allocates once: for the text's terminating 0 character.
  Rendered Whole = Render(EndOfPath);
  ASSERT_EQ(Whole.Status, EFI_SUCCESS);
  EXPECT_EQ(Whole.Made, u"");
  ASSERT_EQ(Allocations(), 1u);

  Firmware.Injector().Reset();
  Firmware.Injector().Fail("AllocatePool", 1, EFI_OUT_OF_RESOURCES);
  Rendered Failed = Render(EndOfPath);
  EXPECT_EQ(Allocations(), 1u) << "the failed allocation was made";
  EXPECT_EQ(Failed.Status, EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(Failed.Text, nullptr);
  EXPECT_EQ(Failed.Fault.Fault, PathFault::OutOfResources);
  EXPECT_EQ(Failed.Fault.Offset, 4u) << "past the end node, where the terminator goes";
}

TEST_F(PathEdgesTest, TextToDevicePathWithAbsentArguments) {
  struct Case {
    const char* Name;
    const char16_t* Text;
    bool WithPath;
    bool WithSize;
  } const Cases[] = {
      // Nothing to parse.
      {"no text", nullptr, true, true},
      // Nowhere to give the path back.
      {"no path", u"Pci(0x1,0x0)", false, true},
      // Nowhere to give its size back.
      {"no size", u"Pci(0x1,0x0)", true, false},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    Firmware.Injector().Reset();
    Parsed Result = Parse(C.Text, C.WithPath, C.WithSize);
    EXPECT_EQ(Result.Status, EFI_INVALID_PARAMETER);
    // The outputs that are there are emptied, as on every failure; *Fault, a fault of the text,
    // stays as it was.
    if (C.WithPath) {
      EXPECT_EQ(Result.Path, nullptr);
    }
    if (C.WithSize) {
      EXPECT_EQ(Result.Size, 0u);
    }
    EXPECT_EQ(Result.Fault.Offset, Unwritten);
    EXPECT_EQ(Allocations(), 0u) << "refused before anything is allocated";
  }

  // No fault wanted: the conversion itself is unchanged, in success and in failure.
  Parsed Made = Parse(u"Pci(0x1,0x0)", true, true, false);
  EXPECT_EQ(Made.Status, EFI_SUCCESS);
  EXPECT_EQ(Made.Made, (Bytes{0x01, 0x01, 0x06, 0x00, 0x00, 0x01, 0x7F, 0xFF, 0x04, 0x00}));
  // An unknown node name.
  Parsed Refused = Parse(u"Foo(1)", true, true, false);
  EXPECT_EQ(Refused.Status, EFI_INVALID_PARAMETER);
  EXPECT_EQ(Refused.Path, nullptr);
  EXPECT_EQ(Refused.Size, 0u);
}

TEST_F(PathEdgesTest, TextsUpToTheLongestAccepted) {
  // A text of exactly MaxTextLength characters: file path nodes of 25,000 characters, joined by
  // "/", the last one shorter so that the text ends at the bound.
  static_assert(MaxTextLength == 1000000);
  std::u16string Text;
  Bytes Expected;
  for (char16_t Letter = u'a'; Text.size() + 25001 < MaxTextLength; ++Letter) {
    Text += Repeat(Letter, 25000) + u"/";
    Bytes Node = FilePathNode(Repeat(Letter, 25000));
    Expected.insert(Expected.end(), Node.begin(), Node.end());
  }
  std::u16string Last = Repeat(u'z', MaxTextLength - Text.size());
  Text += Last;
  Bytes LastNode = FilePathNode(Last);
  Expected.insert(Expected.end(), LastNode.begin(), LastNode.end());
  Expected.insert(Expected.end(), EndOfPath.begin(), EndOfPath.end());
  ASSERT_EQ(Text.size(), MaxTextLength);

  Parsed Longest = Parse(Text.c_str());
  ASSERT_EQ(Longest.Status, EFI_SUCCESS);
  EXPECT_EQ(Longest.Fault.Fault, PathFault::None);
  EXPECT_EQ(Longest.Size, 2000166u); // 40 nodes of 6 bytes, 999,961 characters, the end node
  EXPECT_TRUE(Longest.Made == Expected) << "the nodes of the longest text";
  Rendered Back = Render(Longest.Made);
  ASSERT_EQ(Back.Status, EFI_SUCCESS);
  EXPECT_TRUE(Back.Made == Text) << "the longest text back from its path";

  // One character more is refused at the bound, before a copy of the text is made.
  Firmware.Injector().Reset();
  std::u16string Longer = Text + u"z";
  Parsed TooLong = Parse(Longer.c_str());
  EXPECT_EQ(TooLong.Status, EFI_INVALID_PARAMETER);
  EXPECT_EQ(TooLong.Path, nullptr);
  EXPECT_EQ(TooLong.Size, 0u);
  EXPECT_EQ(TooLong.Fault.Fault, PathFault::MalformedText);
  EXPECT_EQ(TooLong.Fault.Offset, MaxTextLength);
  EXPECT_EQ(Allocations(), 0u);

  // A text of MaxTextLength + 1 characters and no 0 after them: the scan for its end stops at
  // the bound and reads nothing past it (the block holds no terminator).
  std::vector<char16_t> Unterminated(MaxTextLength + 1, u'a');
  Parsed Unending = Parse(Unterminated.data());
  EXPECT_EQ(Unending.Status, EFI_INVALID_PARAMETER);
  EXPECT_EQ(Unending.Fault.Fault, PathFault::MalformedText);
  EXPECT_EQ(Unending.Fault.Offset, MaxTextLength);
}

TEST_F(PathEdgesTest, FilePathNodesUpToTheLongestLength) {
  struct Case {
    const char* Name;
    std::u16string Text;
    PathFault Fault;
    uint64_t Position;
  } const Cases[] = {
      {"the longest name: a node of 65,534 bytes", Repeat(u'n', 32764), PathFault::None, 0},
      // 4 + 2 * 32,766 = 65,536 bytes: one past what Length can hold.
      {"one character more", Repeat(u'n', 32765), PathFault::NodeNotBuilt, 0},
      // The same after a node: the fault is at the file path's first character.
      {"after a node", u"Pci(0x1,0x0)/" + Repeat(u'n', 32765), PathFault::NodeNotBuilt, 13},
      // 65,540 bytes: taken as 16 bits, the length would be 4.
      {"a name whose length wraps in 16 bits", Repeat(u'n', 32767), PathFault::NodeNotBuilt, 0},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    Parsed Result = Parse(C.Text.c_str());
    EXPECT_EQ(Result.Fault.Fault, C.Fault);
    if (C.Fault == PathFault::None) {
      ASSERT_EQ(Result.Status, EFI_SUCCESS);
      Bytes Expected = FilePathNode(C.Text);
      Expected.insert(Expected.end(), EndOfPath.begin(), EndOfPath.end());
      EXPECT_EQ(Result.Made[2] | Result.Made[3] << 8, 65534);
      EXPECT_TRUE(Result.Made == Expected);
    } else {
      EXPECT_EQ(Result.Status, EFI_INVALID_PARAMETER);
      EXPECT_EQ(Result.Path, nullptr);
      EXPECT_EQ(Result.Fault.Offset, C.Position);
    }
  }
}

TEST_F(PathEdgesTest, EndNodesOfOtherSubtypesInATextAreNodes) {
  // Only the end-of-path node is the conversion's own to write; an end node of another subtype
  // written in the text is kept where it stands.
  struct Case {
    const char* Name;
    const char16_t* Text;
    Bytes Expected;
  } const Cases[] = {
      {"end of instance",
       u"Pci(0x1,0x0)/Path(0x7F,0x1)/Pci(0x2,0x0)",
       {0x01, 0x01, 0x06, 0x00, 0x00, 0x01, 0x7F, 0x01, 0x04, 0x00,
        0x01, 0x01, 0x06, 0x00, 0x00, 0x02, 0x7F, 0xFF, 0x04, 0x00}},
      {"subtype 2",
       u"Path(0x7F,0x2)/Pci(0x2,0x0)",
       {0x7F, 0x02, 0x04, 0x00, 0x01, 0x01, 0x06, 0x00, 0x00, 0x02, 0x7F, 0xFF, 0x04, 0x00}},
      {"subtype 0xFE, with data",
       u"Path(0x7F,0xFE,0A0B)",
       {0x7F, 0xFE, 0x06, 0x00, 0x0A, 0x0B, 0x7F, 0xFF, 0x04, 0x00}},
      {"end-of-path type with subtype 0",
       u"Path(127,0)",
       {0x7F, 0x00, 0x04, 0x00, 0x7F, 0xFF, 0x04, 0x00}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    Parsed Result = Parse(C.Text);
    ASSERT_EQ(Result.Status, EFI_SUCCESS)
        << PathFaultName(Result.Fault.Fault) << " at " << Result.Fault.Offset;
    EXPECT_EQ(Result.Made, C.Expected);
  }
}

TEST_F(PathEdgesTest, OutOfPoolOnTheEndNodes) {
  // The path's block holds twice the text's characters and 16 bytes, and grows from there by
  // doubling (from 64 bytes at least); each row's last allocation is the one that makes room for
  // an end node, and the row fails it.
  struct Case {
    const char* Name;
    std::u16string Text;
    uint64_t Size;        // of the whole path
    uint64_t Allocations; // the path's block and each growth of it (the nodes are built in it)
    uint64_t Position;    // where the failed append stands in the text
  } const Cases[] = {
      // 16 bytes, for the end node alone.
      {"the empty text's end-of-path node", u"", 4, 1, 0},
      // Two file path nodes of 8 bytes and an end-of-instance node fill 20 of the 22 bytes.
      {"end-of-path node past a full first block", u"a,a", 24, 2, 3},
      // 66 bytes, which the IPv6 and Pci nodes fill.
      {"end-of-instance node past a full first block", u"IPv6()/Pci(0,0),aaaaaaaaa", 98, 2, 15},
      // 46 bytes, grown to 128 by the first IPv6 node, which the second fills.
      {"end-of-path node past a block grown twice", u"a/IPv6()/IPv6()", 132, 3, 15},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    Firmware.Injector().Reset();
    Parsed Whole = Parse(C.Text.c_str());
    ASSERT_EQ(Whole.Status, EFI_SUCCESS);
    EXPECT_EQ(Whole.Size, C.Size);
    ASSERT_EQ(Allocations(), C.Allocations);

    Firmware.Injector().Reset();
    Firmware.Injector().Fail("AllocatePool", C.Allocations, EFI_OUT_OF_RESOURCES);
    Parsed Failed = Parse(C.Text.c_str());
    EXPECT_EQ(Allocations(), C.Allocations) << "the failed allocation was made";
    EXPECT_EQ(Failed.Status, EFI_OUT_OF_RESOURCES);
    EXPECT_EQ(Failed.Path, nullptr);
    EXPECT_EQ(Failed.Size, 0u);
    EXPECT_EQ(Failed.Fault.Fault, PathFault::OutOfResources);
    EXPECT_EQ(Failed.Fault.Offset, C.Position);
  }
}

} // namespace
