// Whole device path texts through TextToDevicePath. First byte: bit 0 DisplayOnly and bit 1
// AllowShortcuts for the settle check; the rest is the text (texts of nodes near and past 65,535
// bytes are long_texts_fuzzer.cpp's). Checks: a path is well formed and renders back to a text;
// a failure leaves nothing and points inside the text; a node that is not built for want of
// resources is a "Dns" node or one of a huge text; rendering and parsing settle; nothing is
// left in the pool.
#include <cstdint>

#include "devicepath_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  host::Firmware Firmware;
  fuzz::InputReader Input({Data, Size});
  uint8_t Choice = Input.U8();
  fuzz::RenderMode Mode{(Choice & 1) != 0, (Choice & 2) != 0};
  std::u16string Text = fuzz::CText(fuzz::DecodeText(Input.Rest()));

  PathFaultAt Fault = {};
  std::optional<fuzz::Bytes> Path = fuzz::ParsePathText(Text, &Fault);
  if (!Path) {
    FUZZ_REQUIRE(Fault.Fault != PathFault::OutOfResources,
                 "a path text refused for want of resources with room in the pool");
    if (Fault.Fault == PathFault::NodeNotBuilt) {
      FUZZ_REQUIRE(Text.compare(Fault.Offset, 4, u"Dns(") == 0 || Text.size() >= 32000,
                   "a node not built at " + std::to_string(Fault.Offset) + " of " +
                       fuzz::Printable(Text));
    }
  } else {
    PathFaultAt RenderFault = {};
    uint64_t Consumed = 0;
    std::optional<std::u16string> Rendered =
        fuzz::RenderPath(*Path, Mode, false, &RenderFault, &Consumed);
    FUZZ_REQUIRE(Rendered && Consumed == Path->size(),
                 "a parsed path does not render whole: " + fuzz::Hex(*Path));
    fuzz::CheckPathRenderParseSettles(*Path, Mode);
  }
  fuzz::CheckPool(Firmware);
  return 0;
}
