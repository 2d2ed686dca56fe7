// Allocation-failure sweeps of the library's entry points that allocate: every registered parser
// through TextToDeviceNode, DeviceNodeToText for every renderer, and whole-path conversion in
// both directions over the corpus of real machines' paths. A failed allocation gives no node, no
// text or no path, with the status the entry point's contract names, and leaves nothing behind.
#include <string>
#include <vector>

#include "base/saved_tables.h"
#include "devicepath/fromtext/node_parser.h"
#include "devicepath/fromtext/text_to_device_node.h"
#include "devicepath/path/device_path_to_text.h"
#include "devicepath/path/text_to_device_path.h"
#include "devicepath/totext/device_node_to_text.h"
#include "devicepath/totext/node_renderer.h"
#include "sweep_support.h"
#include "testing/corpus.h"
#include "testing/parse_samples.h"
#include "testing/path_allocation_model.h"
#include "testing/registered_kinds.h"

namespace {

using Bytes = std::vector<uint8_t>;
using sweep::Outcome;

Outcome ParseNode(const std::u16string& Text) {
  EFI_STATUS Status = EFI_SUCCESS;
  EFI_DEVICE_PATH_PROTOCOL* Node = TextToDeviceNode(Text.c_str(), &Status);
  if (Node != nullptr) {
    SavedBootServices->FreePool(Node);
  }
  return {Node != nullptr, Status};
}

sweep::EntryPoint ParserEntry(const std::u16string& Text) {
  return {std::string(Text.begin(), Text.end()),
          {},
          [Text](host::Firmware&) { return ParseNode(Text); },
          [](const Outcome& Result, uint64_t) {
            return !Result.Made && Result.Status == EFI_OUT_OF_RESOURCES;
          }};
}

// The bytes of the node Text makes, parsed on a firmware of its own.
Bytes NodeOf(const std::u16string& Text) {
  host::Firmware Firmware;
  EFI_DEVICE_PATH_PROTOCOL* Node = TextToDeviceNode(Text.c_str(), nullptr);
  EXPECT_NE(Node, nullptr) << std::string(Text.begin(), Text.end());
  if (Node == nullptr) {
    return {};
  }
  const auto* Start = reinterpret_cast<const uint8_t*>(Node);
  Bytes Result(Start, Start + DevicePathNodeLength(Node));
  SavedBootServices->FreePool(Node);
  return Result;
}

// DeviceNodeToText of Node placed Offset bytes into a buffer: no text when the pool fails.
sweep::EntryPoint RendererEntry(std::string Name, const Bytes& Node, size_t Offset = 0) {
  return {std::move(Name),
          {},
          [Node, Offset](host::Firmware&) {
            Bytes Placed(Offset, 0);
            Placed.insert(Placed.end(), Node.begin(), Node.end());
            char16_t* Text = DeviceNodeToText(
                reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL*>(Placed.data() + Offset), false, true);
            if (Text != nullptr) {
              SavedBootServices->FreePool(Text);
            }
            return Outcome{Text != nullptr, EFI_SUCCESS};
          },
          [](const Outcome& Result, uint64_t) { return !Result.Made; }};
}

std::vector<std::u16string> RealPaths() {
  std::vector<std::u16string> Paths = testing_corpus::DevicePathTexts16();
  EXPECT_GE(Paths.size(), 10u) << "the corpus of real paths";
  return Paths;
}

TEST(LibrarySweep, EveryRegisteredParserThroughTextToDeviceNode) {
  static_assert(sizeof(parsetest::SampleTexts) / sizeof(parsetest::SampleTexts[0]) ==
                NodeParserCount);
  for (unsigned Row = 0; Row < NodeParserCount; ++Row) {
    ASSERT_EQ(std::u16string(parsetest::SampleTexts[Row].Name),
              registered_kinds::Widened(NodeParserName(Row)));
    // The parameter copy and the node, at least.
    EXPECT_GE(sweep::Sweep(ParserEntry(parsetest::SampleTexts[Row].Text), "AllocatePool"), 2u);
  }
}

TEST(LibrarySweep, ParsersThatAllocateMore) {
  struct Case {
    const char* Name;
    std::u16string Text;
    uint64_t Calls;
  } Cases[] = {
      {"AcpiAdr counts its addresses first: the copy and the node", u"AcpiAdr(1,2,3,4,5,6)", 2},
      {"Dns counts its servers in place: the copy and the node", u"Dns(10.0.0.1,10.0.0.2,10.0.0.3)",
       2},
      {"a long vendor node",
       u"VenHw(12345678-9ABC-DEF0-0102-030405060708," + std::u16string(2000, u'A') + u")", 2},
  };
  for (const Case& Row : Cases) {
    SCOPED_TRACE(Row.Name);
    EXPECT_EQ(sweep::Sweep(ParserEntry(Row.Text), "AllocatePool"), Row.Calls);
  }
}

TEST(LibrarySweep, DeviceNodeToTextForEveryRenderer) {
  // One node of each renderer's kind: a sample text's node where one makes it, else built here.
  for (unsigned Row = 0; Row < NodeRendererCount; ++Row) {
    const NodeRendererKind& Entry = NodeRendererTable[Row];
    Bytes Node;
    for (const parsetest::SampleText& Sample : parsetest::SampleTexts) {
      Bytes Parsed = NodeOf(Sample.Text);
      if (Parsed.size() >= 4 && Parsed[0] == Entry.Type && Parsed[1] == Entry.SubType) {
        Node = Parsed;
        break;
      }
    }
    if (Node.empty()) {
      // The kinds no parser makes: a file path and the end of an instance.
      Node = Entry.Type == DevicePathType::Media
                 ? Bytes{4, 4, 14, 0, '\\', 0, 'E', 0, 'F', 0, 'I', 0, 0, 0}
                 : Bytes{Entry.Type, Entry.SubType, 4, 0};
    }
    ASSERT_EQ(Node[0], Entry.Type);
    ASSERT_EQ(Node[1], Entry.SubType);
    EXPECT_GE(
        sweep::Sweep(RendererEntry("renderer row " + std::to_string(Row), Node), "AllocatePool"),
        1u);
  }
}

TEST(LibrarySweep, DeviceNodeToTextThatAllocatesMore) {
  Bytes LongVendor =
      NodeOf(u"VenHw(12345678-9ABC-DEF0-0102-030405060708," + std::u16string(600, u'7') + u")");
  // A serial number that fills the node without a 0 character is copied to be terminated.
  Bytes Serial = {3, 16, 16, 0, 1, 0, 2, 0, 3, 0, 'A', 0, 'B', 0, 'C', 0};
  Bytes Uri = NodeOf(u"Uri(http://example.com/" + std::u16string(300, u'x') + u")");
  Bytes Generic = {0x10, 0x20, 8, 0, 1, 2, 3, 4};
  struct Case {
    const char* Name;
    Bytes Node;
    size_t Offset;
    uint64_t MinimumCalls; // the text and each copy; a long text more as it grows
  } Cases[] = {
      {"a text that outgrows the first allocation", LongVendor, 0, 2},
      {"an unterminated UsbWwid serial number", Serial, 0, 2},
      {"a URI copied to be terminated", Uri, 0, 3},
      {"a node at an odd address, rendered from a copy", Serial, 1, 3},
      {"a kind without a renderer", Generic, 0, 1},
  };
  for (const Case& Row : Cases) {
    EXPECT_GE(sweep::Sweep(RendererEntry(Row.Name, Row.Node, Row.Offset), "AllocatePool"),
              Row.MinimumCalls)
        << Row.Name;
  }
}

TEST(LibrarySweep, TextToDevicePathOverRealPaths) {
  std::vector<std::u16string> Texts = RealPaths();
  // Beside them, texts that stretch the blocks: parameters too long for the stack (the block made,
  // then grown), and nodes longer than their texts, which outgrow the path's first block.
  Texts.push_back(u"VenHw(3E2B1C4D-5A6F-4B8C-9D0E-1F2A3B4C5D6E," + std::u16string(200, u'A') +
                  u")/VenHw(3E2B1C4D-5A6F-4B8C-9D0E-1F2A3B4C5D6E," + std::u16string(300, u'B') +
                  u")");
  Texts.push_back(u"IPv6()/IPv6(),IPv6()/IPv6()/\\EFI");
  for (const std::u16string& Text : Texts) {
    // Every call is the path's own (the parsers build their nodes in the path's block), so each
    // refusal is the pool's, at the node whose bytes or parameters it was for.
    std::vector<model::RefusedAllocation> Allocations;
    {
      host::Firmware Firmware;
      Allocations = model::TextToDevicePathAllocations(Text);
      ASSERT_EQ(Firmware.Leaks(), "") << "the model left pool blocks behind";
    }
    sweep::EntryPoint Entry{
        std::string(Text.begin(), Text.end()),
        {},
        [Text](host::Firmware&) {
          EFI_DEVICE_PATH_PROTOCOL* Path = nullptr;
          uint64_t Size = 0;
          PathFaultAt Fault = {};
          EFI_STATUS Status = TextToDevicePath(Text.c_str(), &Path, &Size, &Fault);
          if (Path != nullptr) {
            SavedBootServices->FreePool(Path);
          }
          return Outcome{Path != nullptr, Status, static_cast<uint64_t>(Fault.Fault), Fault.Offset};
        },
        [&Allocations](const Outcome& Result, uint64_t Nth) {
          if (Nth > Allocations.size()) {
            ADD_FAILURE() << "the model knows " << Allocations.size() << " allocations";
            return false;
          }
          const model::RefusedAllocation& Refused = Allocations[Nth - 1];
          SCOPED_TRACE("refused: " + Refused.Who);
          EXPECT_EQ(Result.Status, Refused.Status);
          EXPECT_EQ(PathFaultName(static_cast<PathFault>(Result.Detail)),
                    std::string(PathFaultName(Refused.Fault)));
          EXPECT_EQ(Result.Offset, Refused.Offset);
          return !Result.Made && Result.Status == Refused.Status &&
                 static_cast<PathFault>(Result.Detail) == Refused.Fault &&
                 Result.Offset == Refused.Offset;
        }};
    EXPECT_EQ(sweep::Sweep(Entry, "AllocatePool"), Allocations.size()) << "the model's count";
  }
}

TEST(LibrarySweep, DevicePathToTextOverRealPaths) {
  for (const std::u16string& Text : RealPaths()) {
    Bytes Binary;
    uint64_t ModelCalls = 0;
    {
      host::Firmware Firmware;
      EFI_DEVICE_PATH_PROTOCOL* Path = nullptr;
      uint64_t Size = 0;
      ASSERT_EQ(TextToDevicePath(Text.c_str(), &Path, &Size, nullptr), EFI_SUCCESS);
      const auto* Start = reinterpret_cast<const uint8_t*>(Path);
      Binary.assign(Start, Start + Size);
      SavedBootServices->FreePool(Path);
      ModelCalls =
          model::DevicePathToTextAllocations(Binary.data(), Binary.size(), false, true).size();
      ASSERT_EQ(Firmware.Leaks(), "") << "the model left pool blocks behind";
    }
    sweep::EntryPoint Entry{
        std::string(Text.begin(), Text.end()),
        {},
        [Binary](host::Firmware&) {
          char16_t* Rendered = nullptr;
          PathFaultAt Fault = {};
          EFI_STATUS Status = DevicePathToText(Binary.data(), Binary.size(), false, true, &Rendered,
                                               nullptr, &Fault);
          if (Rendered != nullptr) {
            SavedBootServices->FreePool(Rendered);
          }
          return Outcome{Rendered != nullptr, Status, static_cast<uint64_t>(Fault.Fault)};
        },
        [](const Outcome& Result, uint64_t) {
          return !Result.Made && Result.Status == EFI_OUT_OF_RESOURCES &&
                 static_cast<PathFault>(Result.Detail) == PathFault::OutOfResources;
        }};
    EXPECT_EQ(sweep::Sweep(Entry, "AllocatePool"), ModelCalls) << "the model's count";
  }
}

} // namespace
