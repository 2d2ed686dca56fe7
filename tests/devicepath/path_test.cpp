// Whole device paths: binary to text and back, with the faults of malformed paths and texts.
#include <string>
#include <vector>

#include "base/saved_tables.h"
#include "devicepath/path/device_path_to_text.h"
#include "devicepath/path/text_to_device_path.h"
#include "devicepath/totext/device_node_to_text.h"
#include "testing/corpus.h"
#include "testing/firmware_test.h"
#include "testing/path_allocation_model.h"

namespace {

// Drives the two whole-path conversions against each other and against bytes spelled out in hex.
// The PathTest helpers call a conversion, copy its result into a standard container and release
// the pool block, so the tests compare plain strings and byte vectors. Texts are narrow in the
// tables and widened only for the call. A failed conversion comes back as an empty result, with
// the fault and status handed out through optional pointers. The last test also makes pool
// allocations fail one at a time, restarting the injector's count before each round.
std::u16string Widen(const std::string& Text) {
  return std::u16string(Text.begin(), Text.end());
}
std::string Narrow(const std::u16string& Text) {
  return std::string(Text.begin(), Text.end());
}

// Takes the digits in pairs: "7FFF0400" gives 7F, FF, 04, 00. The bound Index + 1 < size drops a
// lone last digit and lets "" through as no bytes, since nothing is subtracted from an unsigned
// size.
std::vector<uint8_t> Hex(const std::string& Digits) {
  std::vector<uint8_t> Bytes;
  for (size_t Index = 0; Index + 1 < Digits.size(); Index += 2) {
    Bytes.push_back(static_cast<uint8_t>(std::stoul(Digits.substr(Index, 2), nullptr, 16)));
  }
  return Bytes;
}

// The two helpers differ in what an empty result tells. From ToBytes it means failure, because
// even the empty text gives a four-byte end node. From ToText it can also be success, because a
// path that is only its end node renders as "", so a test of a refused path must look at the fault
// or the status too.
class PathTest : public FirmwareTest {
protected:
  // The text of a binary path, or "" with the fault.
  std::string ToText(const std::vector<uint8_t>& Bytes, PathFaultAt* Fault = nullptr,
                     bool DisplayOnly = false, EFI_STATUS* Returned = nullptr) {
    char16_t* Text = nullptr;
    PathFaultAt Where = {};
    EFI_STATUS Status =
        DevicePathToText(Bytes.data(), Bytes.size(), DisplayOnly, false, &Text, nullptr, &Where);
    if (Fault != nullptr) {
      *Fault = Where;
    }
    if (Returned != nullptr) {
      *Returned = Status;
    }
    if (EFI_ERROR(Status)) {
      EXPECT_EQ(Text, nullptr);
      return "";
    }
    // Narrow makes its own copy, so it has to run before the block is released.
    std::string Result = Narrow(Text);
    SavedBootServices->FreePool(Text);
    return Result;
  }

  // The bytes of a path text, or empty with the fault.
  std::vector<uint8_t> ToBytes(const std::string& Text, PathFaultAt* Fault = nullptr,
                               EFI_STATUS* Returned = nullptr) {
    std::u16string Wide = Widen(Text);
    EFI_DEVICE_PATH_PROTOCOL* Path = nullptr;
    uint64_t Size = 0;
    PathFaultAt Where = {};
    EFI_STATUS Status = TextToDevicePath(Wide.c_str(), &Path, &Size, &Where);
    if (Fault != nullptr) {
      *Fault = Where;
    }
    if (Returned != nullptr) {
      *Returned = Status;
    }
    if (EFI_ERROR(Status)) {
      EXPECT_EQ(Path, nullptr);
      return {};
    }
    // Size covers the end-of-path node as well, so the copy is the complete path and can go
    // straight back into ToText.
    const auto* Bytes = reinterpret_cast<const uint8_t*>(Path);
    std::vector<uint8_t> Result(Bytes, Bytes + Size);
    SavedBootServices->FreePool(Path);
    return Result;
  }
};

TEST_F(PathTest, CorpusTextsSurviveBytesAndBack) {
  std::vector<std::string> Paths = testing_corpus::DevicePathTexts();
  // An empty list would let the loop pass without comparing anything, so the count is checked
  // first.
  ASSERT_GE(Paths.size(), 15u) << "corpus file not found";
  for (const std::string& Text : Paths) {
    SCOPED_TRACE(Text);
    PathFaultAt Fault = {};
    std::vector<uint8_t> Bytes = ToBytes(Text, &Fault);
    ASSERT_FALSE(Bytes.empty()) << PathFaultName(Fault.Fault) << " at " << Fault.Offset;
    // Equality is exact, so a corpus text must be spelled as the renderer writes it; another
    // spelling of the same node would fail here.
    EXPECT_EQ(ToText(Bytes), Text);
  }
}

// Each node's place in the text is its own text there, and a short list is counted past its end.
TEST_F(PathTest, NodeBoundsHoldEachNodesText) {
  std::vector<std::string> Paths = testing_corpus::DevicePathTexts();
  // This path adds an end-of-instance node between the two others. The walk below stops only at 7F
  // FF, so it counts 7F 01 as a node and finds three.
  Paths.push_back("Pci(0x1,0x0),Pci(0x2,0x0)");
  for (const std::string& Text : Paths) {
    SCOPED_TRACE(Text);
    std::vector<uint8_t> Bytes = ToBytes(Text);
    for (uint32_t Capacity : {64u, 1u}) {
      // Two entries per node, its start and its end, so 128 entries hold the larger Capacity of 64
      // nodes.
      uint32_t Bounds[128] = {};
      NodeTextBounds Nodes = {Bounds, Capacity, 0};
      char16_t* Made = nullptr;
      ASSERT_EQ(DevicePathToTextWithBounds(Bytes.data(), Bytes.size(), false, false, &Made, nullptr,
                                           nullptr, &Nodes),
                EFI_SUCCESS);
      const std::u16string Whole = Made;
      SavedBootServices->FreePool(Made);
      size_t Walked = 0;
      // Steps through the bytes by each node's little-endian Length, independently of the
      // converter: 06 00 moves on by 6. The loop has no size check and relies on the path closing
      // with its end-of-path node.
      for (size_t At = 0; !(Bytes[At] == 0x7F && Bytes[At + 1] == 0xFF);
           At += Bytes[At + 2] | Bytes[At + 3] << 8, ++Walked) {
        if (Walked >= Capacity) {
          continue;
        }
        char16_t* Own = DeviceNodeToText(
            reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(&Bytes[At]), false, false);
        // Node n has its start at 2n and its end at 2n + 1. The end is exclusive: a leading
        // Pci(0x1,0x0) has 0 and 12.
        const uint32_t Start = Bounds[2 * Walked];
        EXPECT_EQ(Narrow(Whole.substr(Start, Bounds[2 * Walked + 1] - Start)), Narrow(Own));
        SavedBootServices->FreePool(Own);
      }
      // Count must include the nodes that found no room: with Capacity 1 and three nodes it is 3,
      // though only one pair is compared.
      EXPECT_EQ(Nodes.Count, Walked);
      if (Capacity >= Walked) {
        // The last node's end is at 2 * Walked - 1, index 5 for three nodes. This needs a path
        // with at least one node before its end node.
        EXPECT_EQ(Bounds[2 * Walked - 1], Whole.size()) << "the last node ends the text";
      }
    }
  }
}

TEST_F(PathTest, JoinsNodesAndInstances) {
  // Pci(0x1,0x0), end of instance, Pci(0x2,0x0), end of path.
  std::vector<uint8_t> Bytes = Hex("010106000001"
                                   "7F010400"
                                   "010106000002"
                                   "7FFF0400");
  EXPECT_EQ(ToText(Bytes), "Pci(0x1,0x0),Pci(0x2,0x0)");
  EXPECT_EQ(ToBytes("Pci(0x1,0x0),Pci(0x2,0x0)"), Bytes);
  EXPECT_EQ(ToBytes(""), Hex("7FFF0400")) << "an empty text is the end node alone";
  EXPECT_EQ(ToText(Hex("7FFF0400")), "");
}

TEST_F(PathTest, NodesWithTextsAndOddLengths) {
  // Length is bytes 2 and 3 of a node. The first name has 16 characters, so its node takes 4 + 2 *
  // (16 + 1) = 38 bytes, 0x26. Uri(abc) has no terminator and takes 4 + 3 = 7.
  struct Case {
    const char* Name;
    const char* Text;
    const char* Hex; // the whole path
  } const Cases[] = {
      // A file path node holds its name's characters and a 0 character; parentheses in a name
      // that is not a node kind's do not make it one.
      {"file path node", "\\EFI\\boot(1).efi",
       "040426005C004500460049005C0062006F006F0074002800310029002E006500660069000000"
       "7FFF0400"},
      // The 7-byte URI node puts the file path node, and its UCS-2 name, at an odd offset.
      {"file path after an odd-length node", "Uri(abc)/\\EFI\\x.efi",
       "03180700616263"
       "04041A005C004500460049005C0078002E006500660069000000"
       "7FFF0400"},
      // The URI node keeps the "/" inside its parentheses, and its characters unterminated.
      {"URI with slashes", "Uri(http://host/a/b.efi)",
       "03181700687474703A2F2F686F73742F612F622E656669"
       "7FFF0400"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    PathFaultAt Fault = {};
    std::vector<uint8_t> Bytes = ToBytes(C.Text, &Fault);
    EXPECT_EQ(Bytes, Hex(C.Hex)) << PathFaultName(Fault.Fault) << " at " << Fault.Offset;
    // Renders the table's bytes, not the parsed ones, so a parse failure does not disturb the
    // check of the other direction.
    EXPECT_EQ(ToText(Hex(C.Hex)), C.Text);
  }
}

TEST_F(PathTest, MalformedBinaryPathsStopAtTheirOffset) {
  // Offset is where the faulty node starts, 6 after one whole Pci node, or the path's size when
  // the end node is missing. A header cut to two bytes counts as an overrun, like a Length of 8
  // with 7 bytes left.
  struct Case {
    const char* Name;
    const char* Hex;
    PathFault Fault;
    uint64_t Offset;
  } const Cases[] = {
      {"empty", "", PathFault::MissingEnd, 0},
      {"no end node", "010106000001", PathFault::MissingEnd, 6},
      {"zero length",
       "010106000001"
       "01010000",
       PathFault::NodeTooShort, 6},
      {"length 3", "01010300", PathFault::NodeTooShort, 0},
      {"node runs past the end",
       "010106000001"
       "01010800000000",
       PathFault::NodeOverrunsPath, 6},
      {"header cut short",
       "010106000001"
       "7FFF",
       PathFault::NodeOverrunsPath, 6},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    PathFaultAt Fault = {};
    EXPECT_EQ(ToText(Hex(C.Hex), &Fault), "");
    EXPECT_EQ(Fault.Fault, C.Fault);
    EXPECT_EQ(Fault.Offset, C.Offset);
  }
}

TEST_F(PathTest, MalformedTextsGiveTheirPosition) {
  // Position counts characters. Pci(0x1,0x0) is 12 long, so stray text after it is at 12 and the
  // node after the "/" starts at 13. An unclosed node is reported at its start, not at the text's
  // end, and a trailing separator at the place where a node should follow.
  struct Case {
    const char* Name;
    const char* Text;
    PathFault Fault;
    uint64_t Position;
  } const Cases[] = {
      {"unknown name", "Pci(0x1,0x0)/Foo(1)", PathFault::UnknownNodeName, 13},
      {"names are case-sensitive", "pci(0x1,0x0)", PathFault::UnknownNodeName, 0},
      {"unclosed parenthesis", "Pci(0x1,0x0)/Pci(0x2", PathFault::MalformedText, 13},
      {"text after a node", "Pci(0x1,0x0)x/Pci(0x2,0x0)", PathFault::MalformedText, 12},
      {"empty node between separators", "Pci(0x1,0x0)//Pci(0x2,0x0)", PathFault::MalformedText, 13},
      {"trailing separator", "Pci(0x1,0x0)/", PathFault::MalformedText, 13},
      {"leading comma", ",Pci(0x1,0x0)", PathFault::MalformedText, 0},
      // The conversion adds the end node; one in the text would hide the nodes after it.
      {"end node in the text", "Path(0x7F,0xFF)/Pci(0x1,0x0)", PathFault::MalformedText, 0},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    PathFaultAt Fault = {};
    EXPECT_TRUE(ToBytes(C.Text, &Fault).empty());
    EXPECT_EQ(Fault.Fault, C.Fault);
    EXPECT_EQ(Fault.Offset, C.Position);
  }
}

TEST_F(PathTest, ExhaustedPoolGivesNoResultAndLeaksNothing) {
  const std::string Text = testing_corpus::DevicePathTexts().at(0);
  std::vector<uint8_t> Bytes = ToBytes(Text);
  ASSERT_FALSE(Bytes.empty());
  // Each allocation of a parse of Text and then a rendering of Bytes, and what its refusal gives.
  Firmware.Injector().Reset();
  // The model lists the expected allocations in call order. The parse's come first and the
  // rendering's are appended, matching the order in which each round runs the two, so one number
  // Nth picks from both.
  std::vector<model::RefusedAllocation> Allocations =
      model::TextToDevicePathAllocations(Widen(Text));
  const uint64_t ParseCalls = Allocations.size();
  std::vector<model::RefusedAllocation> RenderAllocations =
      model::DevicePathToTextAllocations(Bytes.data(), Bytes.size(), false, false);
  Allocations.insert(Allocations.end(), RenderAllocations.begin(), RenderAllocations.end());
  ASSERT_GE(ParseCalls, 1u) << "the path's block, which the nodes are built in";
  ASSERT_GE(RenderAllocations.size(), 1u) << "the text's block, which the nodes render into";

  // Goes one past the list: that extra round must succeed with exactly the modelled number of
  // calls, which shows that the model misses none.
  for (uint64_t Nth = 1; Nth <= Allocations.size() + 1; ++Nth) {
    SCOPED_TRACE("allocation " + std::to_string(Nth) + " of " + std::to_string(Allocations.size()));
    Firmware.Injector().Reset();
    Firmware.Injector().Fail("AllocatePool", Nth, EFI_OUT_OF_RESOURCES);
    PathFaultAt ParseFault = {};
    PathFaultAt RenderFault = {};
    EFI_STATUS ParseStatus = EFI_SUCCESS;
    EFI_STATUS RenderStatus = EFI_SUCCESS;
    std::vector<uint8_t> Parsed = ToBytes(Text, &ParseFault, &ParseStatus);
    // Renders the bytes made before the loop, not Parsed, so the rendering has a whole path even
    // in a round whose parse was refused.
    std::string Rendered = ToText(Bytes, &RenderFault, false, &RenderStatus);
    uint64_t Calls = Firmware.Injector().Calls("AllocatePool");
    EXPECT_TRUE(Parsed.empty() || Parsed == Bytes);
    EXPECT_TRUE(Rendered.empty() || Rendered == Text);
    if (Nth > Allocations.size()) {
      // The Nth allocation lies past both conversions: nothing fails.
      EXPECT_EQ(Calls, Allocations.size());
      EXPECT_EQ(Parsed, Bytes);
      EXPECT_EQ(Rendered, Text);
      // Allocations[Nth - 1] below would lie past the list in this round.
      break;
    }
    const model::RefusedAllocation& Refused = Allocations[Nth - 1];
    SCOPED_TRACE("refused: " + Refused.Who);
    // Nth counts from 1 across both conversions. With one parse and two rendering allocations,
    // refusing the 1st gives 1 + 2 = 3 calls, as the rendering still runs whole; refusing the 2nd
    // gives 2, as the rendering stops there.
    bool InParse = Nth <= ParseCalls;
    // The refused allocation was made, and was the failed conversion's last; the other
    // conversion ran whole.
    EXPECT_EQ(Calls, InParse ? Nth + RenderAllocations.size() : Nth);
    EXPECT_EQ(InParse ? ParseStatus : RenderStatus, Refused.Status);
    PathFaultAt Fault = InParse ? ParseFault : RenderFault;
    EXPECT_STREQ(PathFaultName(Fault.Fault), PathFaultName(Refused.Fault));
    EXPECT_EQ(Fault.Offset, Refused.Offset);
    if (InParse) {
      EXPECT_TRUE(Parsed.empty());
      EXPECT_EQ(Rendered, Text);
    } else {
      EXPECT_EQ(Parsed, Bytes);
      EXPECT_TRUE(Rendered.empty());
    }
  }
}

} // namespace
