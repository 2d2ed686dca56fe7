// Texts and nodes longer than an input holds, around the 16-bit node length: the rest of the
// input repeated up to a length the input gives. First byte, bits 0 and 1: a registered node's
// parameter text (the next byte the row) up to 131,070 characters, a whole path text up to the
// same, or a node of a renderer's kind (the next byte the NodeRendererTable row) up to 65,535
// bytes; then 16 bits of length (twice that in characters for texts). Checks: what the node text
// and path text targets check of a parse, except the round trips, which would spend the run on
// texts of 100,000 characters; a rendered node's text ends inside its block and is read back
// without harm; nothing is left in the pool. The cost is the length: AcpiAdr, which grows its
// node once an address, takes seconds for the longest texts.
#include <cstdint>

#include "devicepath/fromtext/node_parser.h"
#include "devicepath/totext/node_renderer.h"
#include "devicepath_checks.h"

namespace {

// A node larger than 65,535 bytes needs at least this many characters of text.
constexpr size_t ShortestTooLongText = 32000;

std::u16string Repeated(const std::u16string& Unit, size_t Length) {
  std::u16string Text;
  if (Unit.empty()) {
    return Text;
  }
  Text.reserve(Length + Unit.size());
  while (Text.size() < Length) {
    Text += Unit;
  }
  Text.resize(Length);
  return Text;
}

void NodeText(const std::u16string& Name, const std::u16string& Parameters) {
  std::u16string Text = Name + u"(" + Parameters + u")";
  EFI_STATUS Status = 0;
  std::optional<fuzz::Bytes> Node = fuzz::ParseNodeText(Text, &Status);
  const fuzz::ParsedKind* Kind = fuzz::KindOfName(Name);
  if (!Node) {
    FUZZ_REQUIRE(Status == EFI_OUT_OF_RESOURCES &&
                     (Name == u"Dns" || Text.size() >= ShortestTooLongText),
                 "no node for a long " + fuzz::Printable(Name) + " text of " +
                     std::to_string(Text.size()) + " characters, status " + std::to_string(Status));
    return;
  }
  FUZZ_REQUIRE((Kind->Type < 0 || (*Node)[0] == Kind->Type) &&
                   (Kind->SubType < 0 || (*Node)[1] == Kind->SubType),
               "a node of another kind than its name's from a long " + fuzz::Printable(Name) +
                   " text");
}

void PathText(const std::u16string& Text) {
  PathFaultAt Fault = {};
  std::optional<fuzz::Bytes> Path = fuzz::ParsePathText(Text, &Fault);
  if (!Path) {
    FUZZ_REQUIRE(Fault.Fault != PathFault::OutOfResources,
                 "a path text refused for want of resources with room in the pool");
    FUZZ_REQUIRE(Fault.Fault != PathFault::NodeNotBuilt ||
                     Text.compare(Fault.Offset, 4, u"Dns(") == 0 ||
                     Text.size() >= ShortestTooLongText,
                 "a node not built at " + std::to_string(Fault.Offset));
    return;
  }
  uint64_t Consumed = 0;
  std::optional<std::u16string> Rendered =
      fuzz::RenderPath(*Path, {false, true}, false, nullptr, &Consumed);
  FUZZ_REQUIRE(Rendered && Consumed == Path->size(), "a long parsed path does not render whole");
}

void NodeBytes(uint8_t Row, uint16_t Length, std::span<const uint8_t> Body) {
  const NodeRendererKind& Entry = NodeRendererTable[Row % NodeRendererCount];
  fuzz::Bytes Node = {Entry.Type, Entry.SubType, 0, 0};
  for (size_t Index = 0; !Body.empty() && Node.size() < Length; ++Index) {
    Node.push_back(Body[Index % Body.size()]);
  }
  Node[2] = static_cast<uint8_t>(Node.size());
  Node[3] = static_cast<uint8_t>(Node.size() >> 8);
  std::optional<std::u16string> Text = fuzz::RenderNode(Node, {false, true});
  FUZZ_REQUIRE(Text.has_value(), "no text for a long node with room in the pool");
  fuzz::ParseNodeText(*Text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  host::Firmware Firmware;
  fuzz::InputReader Input({Data, Size});
  uint8_t Choice = Input.U8();
  uint8_t Row = (Choice & 3) != 1 ? Input.U8() : 0;
  uint16_t Length = Input.U16();
  std::span<const uint8_t> Rest = Input.Rest();
  switch (Choice & 3) {
  case 0:
  case 3:
    NodeText(registered_kinds::Widened(NodeParserName(Row % NodeParserCount)),
             Repeated(fuzz::CText(fuzz::DecodeText(Rest)), 2 * size_t(Length)));
    break;
  case 1:
    PathText(Repeated(fuzz::CText(fuzz::DecodeText(Rest)), 2 * size_t(Length)));
    break;
  case 2:
    NodeBytes(Row, Length, Rest);
    break;
  }
  fuzz::CheckPool(Firmware);
  return 0;
}
