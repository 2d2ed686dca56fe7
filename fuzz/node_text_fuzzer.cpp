// One node text through the parser registry (TextToDeviceNode). Bit 0 of the first byte chooses
// between a raw text and a registered name (the next byte its row) with the rest as its
// parameter text; bits 1 and 2 choose the rendering mode of the settle check (texts that need
// nodes near and past 65,535 bytes are long_texts_fuzzer.cpp's). Checks: the status matches the
// result, a node has the kind its name makes and a block of exactly its Length, its generic
// text gives it back byte for byte, rendering and parsing it settle, and nothing is left in the
// pool.
#include <cstdint>

#include "devicepath/fromtext/node_parser.h"
#include "devicepath_checks.h"

namespace {

// A node larger than 65,535 bytes needs at least this many characters of text (a UsbWwid serial
// number takes two bytes a character); only such a text, or a "Dns" text without a server, may
// be refused for want of resources when the pool has room.
constexpr size_t ShortestTooLongText = 32000;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::CheckKindTable();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  host::Firmware Firmware;
  fuzz::InputReader Input({Data, Size});
  uint8_t Choice = Input.U8();
  std::u16string Text;
  std::u16string Name;
  if ((Choice & 1) != 0) {
    Name = registered_kinds::Widened(NodeParserName(Input.U8() % NodeParserCount));
    Text = Name + u"(" + fuzz::CText(fuzz::DecodeText(Input.Rest())) + u")";
  } else {
    Text = fuzz::CText(fuzz::DecodeText(Input.Rest()));
    Name = Text.substr(0, Text.find(u'('));
  }
  fuzz::RenderMode Mode{(Choice & 2) != 0, (Choice & 4) != 0};

  EFI_STATUS Status = 0;
  std::optional<fuzz::Bytes> Node = fuzz::ParseNodeText(Text, &Status);
  const fuzz::ParsedKind* Kind = fuzz::KindOfName(Name);
  if (!Node) {
    FUZZ_REQUIRE(Status != EFI_OUT_OF_RESOURCES || Name == u"Dns" ||
                     Text.size() >= ShortestTooLongText,
                 "no node for want of resources from " + fuzz::Printable(Text));
    FUZZ_REQUIRE(Status != EFI_NOT_FOUND || Kind == nullptr,
                 "a registered name not found in " + fuzz::Printable(Text));
  } else {
    FUZZ_REQUIRE(Kind != nullptr, "a node from an unregistered name: " + fuzz::Printable(Text));
    FUZZ_REQUIRE((Kind->Type < 0 || (*Node)[0] == Kind->Type) &&
                     (Kind->SubType < 0 || (*Node)[1] == Kind->SubType),
                 "a node of another kind than its name's: " + fuzz::Printable(Text) + " -> " +
                     fuzz::Hex(*Node));
    fuzz::CheckGenericRoundTrip(*Node);
    fuzz::CheckRenderParseSettles(*Node, Mode);
  }
  fuzz::CheckPool(Firmware);
  return 0;
}
