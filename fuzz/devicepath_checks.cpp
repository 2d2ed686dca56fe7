#include "devicepath_checks.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/saved_tables.h"
#include "devicepath/fromtext/node_parser.h"
#include "devicepath/fromtext/text_to_device_node.h"
#include "devicepath/path/device_path_to_text.h"
#include "devicepath/path/text_to_device_path.h"
#include "devicepath/totext/device_node_to_text.h"
#include "devicepath/totext/node_renderer.h"
#include "testing/registered_kinds.h"

namespace fuzz {
namespace {

using registered_kinds::Kinds;
// CheckKindTable indexes Kinds and NodeParserTable with the same row number, so equal counts keep
// both reads in range.
static_assert(registered_kinds::KindCount == NodeParserCount, "one kind per registered name");

// Rounds of rendering and parsing after which a node must have settled. A parsed node can lose
// values that its text cannot carry in the first round (a display form, a keyword that stands
// for several values) and settle in the next; a field that one round reads from another's text
// (the IPv6 gateway and prefix length) takes one round more.
constexpr int SettleRounds = 4;

// "bytes -> text -> bytes -> ..." for the message of a finding.
std::string Trail(const std::vector<Bytes>& Steps, const std::vector<std::u16string>& Texts) {
  // Steps may be one longer than Texts: a settle check that gives up has stored the bytes of its
  // last parse but has not rendered them, so the trail ends in bytes.
  std::string Result;
  for (size_t Index = 0; Index < Steps.size(); ++Index) {
    Result += (Index > 0 ? " -> " : "") + Hex(Steps[Index]);
    if (Index < Texts.size()) {
      Result += " -> " + Printable(Texts[Index]);
    }
  }
  return Result;
}

} // namespace

// The match is exact, case included. The result points into the shared Kinds table, so the caller
// does not free it.
const ParsedKind* KindOfName(std::u16string_view Name) {
  for (const ParsedKind& Kind : Kinds) {
    if (Name == Kind.Name) {
      return &Kind;
    }
  }
  return nullptr;
}

void CheckKindTable() {
  for (unsigned Row = 0; Row < NodeParserCount; ++Row) {
    FUZZ_REQUIRE(std::u16string_view(Kinds[Row].Name) ==
                     registered_kinds::Widened(NodeParserName(Row)),
                 "kind table row " + std::to_string(Row) + " is not the registry's " +
                     Printable(registered_kinds::Widened(NodeParserName(Row))));
  }
}

std::optional<Bytes> ParseNodeText(std::u16string_view Text, EFI_STATUS* Status) {
  char16_t* Input = PoolText(Text);
  // This preset is neither EFI_SUCCESS nor one of the failure codes accepted below, so a call that
  // never writes its status is a finding whether or not it returns a node.
  EFI_STATUS Result = 0x5A5A5A5A;
  EFI_DEVICE_PATH_PROTOCOL* Node = TextToDeviceNode(Input, &Result);
  FUZZ_REQUIRE(std::u16string_view(Input, Text.size()) == Text && Input[Text.size()] == 0,
               "TextToDeviceNode changed its input text");
  FreePool(Input);
  if (Status != nullptr) {
    *Status = Result;
  }
  if (Node == nullptr) {
    FUZZ_REQUIRE(Result == EFI_INVALID_PARAMETER || Result == EFI_NOT_FOUND ||
                     Result == EFI_OUT_OF_RESOURCES,
                 "no node with status " + std::to_string(Result) + " for " + Printable(Text));
    return std::nullopt;
  }
  FUZZ_REQUIRE(Result == EFI_SUCCESS, "a node with a failure status for " + Printable(Text));
  uint16_t Length = DevicePathNodeLength(Node);
  FUZZ_REQUIRE(Length >= NodeHeaderLength,
               "a node shorter than its header from " + Printable(Text));
  // The lookup and the copy of the bytes both come before FreePool, after which the node can no
  // longer be read.
  const host::PoolBlock* Block = host::Firmware::Current()->Pool().Find(Node);
  FUZZ_REQUIRE(Block != nullptr && Block->Size == Length,
               "a node whose block is not its Length from " + Printable(Text));
  Bytes Result8 = NodeBytes(Node);
  FreePool(Node);
  return Result8;
}

std::optional<std::u16string> RenderNode(const Bytes& Node, RenderMode Mode) {
  uint8_t* Copy = PoolBytes(Node);
  char16_t* Text = DeviceNodeToText(reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL*>(Copy),
                                    Mode.DisplayOnly, Mode.AllowShortcuts);
  FUZZ_REQUIRE(std::memcmp(Copy, Node.data(), Node.size()) == 0,
               "DeviceNodeToText changed its node");
  FreePool(Copy);
  // No text is an ordinary result here, not a finding; the settle check ends its walk on it.
  if (Text == nullptr) {
    return std::nullopt;
  }
  const host::PoolBlock* Block = host::Firmware::Current()->Pool().Find(Text);
  FUZZ_REQUIRE(Block != nullptr, "DeviceNodeToText returned no pool block");
  size_t Length = 0;
  // The bound is tested before the character is read. In a 6-byte block indexes 0 to 2 are
  // readable; if none holds 0, Length reaches 3, 8 exceeds 6, and the loop stops with the
  // requirement below unmet.
  while (2 * (Length + 1) <= Block->Size && Text[Length] != 0) {
    ++Length;
  }
  FUZZ_REQUIRE(2 * (Length + 1) <= Block->Size,
               "a node text without its 0 inside its block, node " + Hex(Node));
  std::u16string Result(Text, Length);
  FreePool(Text);
  return Result;
}

bool HasRenderer(const Bytes& Node) {
  for (const NodeRendererKind* Entry = NodeRendererTable; Entry->Type != 0; ++Entry) {
    if (Entry->Type == Node[0] && Entry->SubType == Node[1]) {
      return true;
    }
  }
  return false;
}

std::u16string GenericNodeText(const Bytes& Node) {
  // Node must hold a whole header, or subspan would start past its end. The Length in bytes 2 and
  // 3 is left out of the text: 01 02 06 00 12 34 gives type 1, subtype 2 and the hex of 12 34
  // alone.
  std::string Text = "Path(" + std::to_string(Node[0]) + "," + std::to_string(Node[1]) + "," +
                     Hex(std::span<const uint8_t>(Node).subspan(NodeHeaderLength)) + ")";
  return std::u16string(Text.begin(), Text.end());
}

// Since the text carries no Length, the parser has to work it out from the data; Node can only
// come back equal if its own Length field agrees with its size.
void CheckGenericRoundTrip(const Bytes& Node) {
  std::u16string Text = GenericNodeText(Node);
  std::optional<Bytes> Parsed = ParseNodeText(Text);
  FUZZ_REQUIRE(Parsed && *Parsed == Node,
               "the generic text does not give the node back: " + Hex(Node) + " -> " +
                   (Parsed ? Hex(*Parsed) : std::string("no node")));
}

void CheckRenderParseSettles(const Bytes& Node, RenderMode Mode) {
  // The nodes and texts of the rounds, for the message of a finding.
  std::vector<Bytes> Nodes = {Node};
  std::vector<std::u16string> Texts;
  // The bound is inclusive: four rounds may change the node, and the fifth must give back what it
  // was given.
  for (int Round = 0; Round <= SettleRounds; ++Round) {
    std::optional<std::u16string> Text = RenderNode(Nodes.back(), Mode);
    if (!Text) {
      return;
    }
    Texts.push_back(*Text);
    std::optional<Bytes> Next = ParseNodeText(*Text);
    // Only the latest node is compared, so two nodes that keep turning into each other never count
    // as settled and end in the finding.
    if (!Next || *Next == Nodes.back()) {
      return;
    }
    Nodes.push_back(std::move(*Next));
  }
  Finding("rendering and parsing do not settle (display only " + std::to_string(Mode.DisplayOnly) +
          ", shortcuts " + std::to_string(Mode.AllowShortcuts) + "): " + Trail(Nodes, Texts));
}

void CheckWellFormedPath(const Bytes& Path, bool Built) {
  size_t Offset = 0;
  for (;;) {
    // The subtraction cannot wrap, because each accepted Length is at most what remains and Offset
    // never passes the size. An empty path fails here at once.
    FUZZ_REQUIRE(Path.size() - Offset >= NodeHeaderLength,
                 "a path that runs out inside a node header");
    // Length is little-endian: bytes 0C 01 give 0x010C, 268.
    uint16_t Length = static_cast<uint16_t>(Path[Offset + 2] | Path[Offset + 3] << 8);
    FUZZ_REQUIRE(Length >= NodeHeaderLength && Length <= Path.size() - Offset,
                 "a path node of a bad Length at offset " + std::to_string(Offset));
    // An End node of another subtype does not close the path; it is stepped over like any other
    // node.
    if (Path[Offset] == DevicePathType::End && Path[Offset + 1] == EndSubType::Entire) {
      FUZZ_REQUIRE(Offset + Length == Path.size() && (!Built || Length == NodeHeaderLength),
                   "a path whose end node is not its last node, of 4 bytes when built");
      return;
    }
    Offset += Length;
  }
}

std::optional<Bytes> ParsePathText(std::u16string_view Text, PathFaultAt* Fault) {
  char16_t* Input = PoolText(Text);
  // The presets fit neither outcome: a failure must clear the pointer and size and bring the
  // offset inside the text, and a success must replace the pointer and set the fault to None.
  EFI_DEVICE_PATH_PROTOCOL* Path = reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL*>(1);
  uint64_t Size = 7;
  PathFaultAt Where = {PathFault::OutOfResources, ~0ull};
  EFI_STATUS Status = TextToDevicePath(Input, &Path, &Size, &Where);
  FUZZ_REQUIRE(std::u16string_view(Input, Text.size()) == Text && Input[Text.size()] == 0,
               "TextToDevicePath changed its input text");
  FreePool(Input);
  if (Fault != nullptr) {
    *Fault = Where;
  }
  if (Status != EFI_SUCCESS) {
    FUZZ_REQUIRE(Path == nullptr && Size == 0, "a failed TextToDevicePath left a path");
    // An offset equal to the text's size is accepted: it points at the terminating 0.
    FUZZ_REQUIRE(Where.Fault != PathFault::None && Where.Offset <= Text.size(),
                 "a path text fault without a kind or outside the text: " + Printable(Text));
    FUZZ_REQUIRE(Status == (Where.Fault == PathFault::OutOfResources ? EFI_OUT_OF_RESOURCES
                                                                     : EFI_INVALID_PARAMETER),
                 "a path text fault with another status");
    return std::nullopt;
  }
  FUZZ_REQUIRE(Path != nullptr && Where.Fault == PathFault::None, "a path without its outputs");
  const host::PoolBlock* Block = host::Firmware::Current()->Pool().Find(Path);
  FUZZ_REQUIRE(Block != nullptr && Block->Size >= Size, "a path larger than its block");
  const auto* Start = reinterpret_cast<const uint8_t*>(Path);
  Bytes Result(Start, Start + Size);
  FreePool(Path);
  CheckWellFormedPath(Result, true);
  return Result;
}

std::optional<std::u16string> RenderPath(const Bytes& Path, RenderMode Mode, bool Odd,
                                         PathFaultAt* Fault, uint64_t* Consumed) {
  // When Odd, a single 0 byte goes in front. The path then starts one byte into the block but
  // still ends at the block's last byte, so Block + Odd is its start in both cases.
  Bytes Placed(Odd ? 1 : 0, 0);
  Placed.insert(Placed.end(), Path.begin(), Path.end());
  uint8_t* Block = PoolBytes(Placed);
  char16_t* Text = reinterpret_cast<char16_t*>(1);
  // Larger than any path, so a success that does not report the bytes it used fails the range
  // check below.
  uint64_t Used = ~0ull;
  PathFaultAt Where = {PathFault::OutOfResources, ~0ull};
  EFI_STATUS Status = DevicePathToText(Block + Odd, Path.size(), Mode.DisplayOnly,
                                       Mode.AllowShortcuts, &Text, &Used, &Where);
  FUZZ_REQUIRE(std::equal(Path.begin(), Path.end(), Block + Odd),
               "DevicePathToText changed its path");
  FreePool(Block);
  if (Fault != nullptr) {
    *Fault = Where;
  }
  if (Status != EFI_SUCCESS) {
    FUZZ_REQUIRE(Text == nullptr, "a failed DevicePathToText left a text");
    FUZZ_REQUIRE(Where.Fault != PathFault::None && Where.Offset <= Path.size(),
                 "a binary path fault without a kind or outside the path: " + Hex(Path));
    return std::nullopt;
  }
  FUZZ_REQUIRE(Text != nullptr && Where.Fault == PathFault::None && Used >= NodeHeaderLength &&
                   Used <= Path.size(),
               "a path text without its outputs, or consuming bytes the path does not have");
  // Bytes may follow the end node in Path, so only the consumed part is checked, and its end node
  // may be longer than 4 bytes. The range check above must come first, as it keeps Used inside
  // Path.
  CheckWellFormedPath(Bytes(Path.begin(), Path.begin() + static_cast<ptrdiff_t>(Used)), false);
  if (Consumed != nullptr) {
    *Consumed = Used;
  }
  const host::PoolBlock* TextBlock = host::Firmware::Current()->Pool().Find(Text);
  FUZZ_REQUIRE(TextBlock != nullptr, "DevicePathToText returned no pool block");
  size_t Length = 0;
  // Bounded as in RenderNode: a character is read only if both its bytes lie in the block.
  while (2 * (Length + 1) <= TextBlock->Size && Text[Length] != 0) {
    ++Length;
  }
  FUZZ_REQUIRE(2 * (Length + 1) <= TextBlock->Size, "a path text without its 0 inside its block");
  std::u16string Result(Text, Length);
  FreePool(Text);
  return Result;
}

void CheckPathRenderParseSettles(const Bytes& Path, RenderMode Mode) {
  // A node whose text holds a separator or an unbalanced parenthesis (a Wi-Fi name "a(b", a
  // file name "a,b") changes how the rest of the path's text splits: such a path can lose or
  // gain a node in each round before it settles, so each node may take a round.
  int Rounds = SettleRounds;
  // Adds one round for each node. A 12-byte node and a 4-byte end node put Offset at 12, then 16,
  // and raise Rounds from 4 to 6. A Length under 4 counts as 4, so Offset moves on even over a
  // malformed path, and one that overshoots the end just stops the count.
  for (size_t Offset = 0; Offset + NodeHeaderLength <= Path.size(); ++Rounds) {
    uint16_t Length = static_cast<uint16_t>(Path[Offset + 2] | Path[Offset + 3] << 8);
    Offset += Length < NodeHeaderLength ? NodeHeaderLength : Length;
  }
  std::vector<Bytes> Paths = {Path};
  std::vector<std::u16string> Texts;
  for (int Round = 0; Round <= Rounds; ++Round) {
    std::optional<std::u16string> Text = RenderPath(Paths.back(), Mode);
    if (!Text) {
      return;
    }
    Texts.push_back(*Text);
    std::optional<Bytes> Next = ParsePathText(*Text);
    // A text that does not parse ends the walk without a finding, as does a path that gives no
    // text; only a walk that keeps changing through every round is reported.
    if (!Next || *Next == Paths.back()) {
      return;
    }
    Paths.push_back(std::move(*Next));
  }
  Finding("path rendering and parsing do not settle (display only " +
          std::to_string(Mode.DisplayOnly) + ", shortcuts " + std::to_string(Mode.AllowShortcuts) +
          "): " + Trail(Paths, Texts));
}

} // namespace fuzz
