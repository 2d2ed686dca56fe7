// Arbitrary node bytes through every renderer. The node lies in a pool block that ends exactly
// at its Length, so a read past the node is a heap overflow. First byte: bit 0 DisplayOnly,
// bit 1 AllowShortcuts, bit 2 the next byte picks a NodeRendererTable row whose Type and SubType
// the node takes, bit 3 the node's own Length field stands (else Length is the node's size),
// bit 4 the node starts at an odd address. The rest is the node, header first (nodes longer
// than an input are long_texts_fuzzer.cpp's).
// Checks: DeviceNodeToText makes a text for every node of 4 bytes or more and none for a
// shorter Length; the renderer called directly writes the same text into a sound TextBuffer; a
// node without a renderer gets the generic text, which parses back to it; every node's "Path"
// text parses back to it; rendering and parsing settle; nothing is left in the pool.
#include <cstdint>
#include <cstring>

#include "base/saved_tables.h"
#include "devicepath/totext/device_node_to_text.h"
#include "devicepath/totext/node_renderer.h"
#include "devicepath_checks.h"

namespace {

NodeRenderer FindRenderer(uint8_t Type, uint8_t SubType) {
  for (unsigned Row = 0; Row < NodeRendererCount; ++Row) {
    if (NodeRendererTable[Row].Type == Type && NodeRendererTable[Row].SubType == SubType) {
      return NodeRenderers[Row];
    }
  }
  return nullptr;
}

// The text the node's renderer appends to a fresh TextBuffer, the buffer's invariants checked.
std::u16string RenderDirectly(const fuzz::Bytes& Node, fuzz::RenderMode Mode) {
  uint8_t* Copy = fuzz::PoolBytes(Node);
  const auto* Header = reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(Copy);
  TextBuffer Buffer = {};
  FindRenderer(Node[0], Node[1])(&Buffer, Header, Mode.DisplayOnly, Mode.AllowShortcuts);
  fuzz::FreePool(Copy);
  FUZZ_REQUIRE(!Buffer.Incomplete, "a renderer's text is incomplete with room in the pool");
  if (Buffer.Text == nullptr) {
    FUZZ_REQUIRE(Buffer.TextLength == 0 && Buffer.AllocatedSize == 0,
                 "a TextBuffer with a length but no text");
    return u"";
  }
  const host::PoolBlock* Block = host::Firmware::Current()->Pool().Find(Buffer.Text);
  FUZZ_REQUIRE(Block != nullptr && Block->Size == Buffer.AllocatedSize,
               "AllocatedSize is not the size of the text's block");
  FUZZ_REQUIRE(Buffer.AllocatedSize >= 2 * (Buffer.TextLength + 1) &&
                   Buffer.Text[Buffer.TextLength] == 0,
               "a TextBuffer without room for its terminating 0");
  std::u16string Text(Buffer.Text, Buffer.TextLength);
  FUZZ_REQUIRE(Text.find(u'\0') == std::u16string::npos,
               "a 0 character inside a rendered text, node " + fuzz::Hex(Node));
  fuzz::FreePool(Buffer.Text);
  return Text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  host::Firmware Firmware;
  fuzz::InputReader Input({Data, Size});
  uint8_t Choice = Input.U8();
  fuzz::RenderMode Mode{(Choice & 1) != 0, (Choice & 2) != 0};
  uint8_t Row = Input.U8();
  std::span<const uint8_t> Rest = Input.Take(0xFFFF);
  fuzz::Bytes Node(Rest.begin(), Rest.end());
  if (Node.size() < NodeHeaderLength) {
    Node.resize(NodeHeaderLength);
  }
  if ((Choice & 4) != 0) {
    const NodeRendererKind& Entry = NodeRendererTable[Row % NodeRendererCount];
    Node[0] = Entry.Type;
    Node[1] = Entry.SubType;
  }
  uint16_t Length = static_cast<uint16_t>(Node.size());
  if ((Choice & 8) != 0) {
    Length = static_cast<uint16_t>(Node[2] | Node[3] << 8);
    if (Length > Node.size()) {
      Length = static_cast<uint16_t>(Node.size());
    }
    // The block ends at the node's end; a Length below the header keeps the header readable.
    Node.resize(Length < NodeHeaderLength ? NodeHeaderLength : Length);
  }
  Node[2] = static_cast<uint8_t>(Length);
  Node[3] = static_cast<uint8_t>(Length >> 8);

  // Through DeviceNodeToText, at an aligned or an odd address.
  bool Odd = (Choice & 0x10) != 0;
  fuzz::Bytes Placed(Odd ? 1 : 0, 0);
  Placed.insert(Placed.end(), Node.begin(), Node.end());
  uint8_t* Block = fuzz::PoolBytes(Placed);
  char16_t* Text = DeviceNodeToText(reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL*>(Block + Odd),
                                    Mode.DisplayOnly, Mode.AllowShortcuts);
  FUZZ_REQUIRE(std::memcmp(Block + Odd, Node.data(), Node.size()) == 0,
               "DeviceNodeToText changed its node");
  fuzz::FreePool(Block);
  if (Length < NodeHeaderLength) {
    FUZZ_REQUIRE(Text == nullptr, "a text for a node shorter than its header");
    fuzz::CheckPool(Firmware);
    return 0;
  }
  FUZZ_REQUIRE(Text != nullptr, "no text for a node with room in the pool: " + fuzz::Hex(Node));
  std::u16string Rendered = fuzz::TextOf(Text);
  fuzz::FreePool(Text);

  if (FindRenderer(Node[0], Node[1]) != nullptr) {
    std::u16string Direct = RenderDirectly(Node, Mode);
    FUZZ_REQUIRE(Direct == Rendered,
                 "the renderer and DeviceNodeToText disagree: " + fuzz::Printable(Direct) +
                     " against " + fuzz::Printable(Rendered));
    fuzz::CheckRenderParseSettles(Node, Mode);
  } else {
    std::optional<fuzz::Bytes> Parsed = fuzz::ParseNodeText(Rendered);
    FUZZ_REQUIRE(Parsed && *Parsed == Node, "the generic text of a node without a renderer, " +
                                                fuzz::Printable(Rendered) +
                                                ", does not give it back: " + fuzz::Hex(Node));
  }
  fuzz::CheckGenericRoundTrip(Node);
  fuzz::CheckPool(Firmware);
  return 0;
}
