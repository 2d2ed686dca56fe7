// Texts of any dialect through DialectTextToDevicePath. First byte: the dialect (efibootmgr,
// legacy, shell, by its value modulo 3); the rest is the text, in a pool block of its exact size.
// Checks: a success is a well-formed path whose canonical text, given back beside it, parses to
// the same bytes, and which renders and parses back as any parsed path does; a failure leaves
// nothing, names a fault, and points inside the text; without the canonical text asked for, the
// same path or the same fault; nothing is left in the pool.
#include <cstdint>

#include "devicepath/path/text_to_device_path.h"
#include "devicepath_checks.h"
#include "dialect/dialect_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  host::Firmware Firmware;
  fuzz::InputReader Input({Data, Size});
  const Dialect Which = static_cast<Dialect>(Input.U8() % 3);
  std::u16string Text = fuzz::CText(fuzz::DecodeText(Input.Rest()));
  char16_t* Pooled = fuzz::PoolText(Text);

  EFI_DEVICE_PATH_PROTOCOL* Path = nullptr;
  uint64_t PathSize = 0;
  char16_t* Canonical = nullptr;
  DialectFaultAt Fault = {};
  EFI_STATUS Status = DialectTextToDevicePath(Pooled, Which, &Path, &PathSize, &Canonical, &Fault);
  auto BytesOf = [](const EFI_DEVICE_PATH_PROTOCOL* Read, uint64_t Size) {
    const auto* Start = reinterpret_cast<const uint8_t*>(Read);
    return Read == nullptr ? fuzz::Bytes() : fuzz::Bytes(Start, Start + Size);
  };
  EFI_DEVICE_PATH_PROTOCOL* Alone = nullptr;
  uint64_t AloneSize = 0;
  DialectFaultAt AloneFault = {};
  const EFI_STATUS AloneStatus =
      DialectTextToDevicePath(Pooled, Which, &Alone, &AloneSize, nullptr, &AloneFault);
  FUZZ_REQUIRE(AloneStatus == Status && AloneFault.Fault == Fault.Fault &&
                   AloneFault.Offset == Fault.Offset &&
                   BytesOf(Alone, AloneSize) == BytesOf(Path, PathSize),
               "without the canonical text, another reading of " + fuzz::Printable(Text));
  if (Alone != nullptr) {
    fuzz::FreePool(Alone);
  }
  if (EFI_ERROR(Status)) {
    FUZZ_REQUIRE(Path == nullptr && PathSize == 0 && Canonical == nullptr,
                 "a refused text left an output");
    FUZZ_REQUIRE(Fault.Fault != DialectFault::None && Fault.Fault != DialectFault::OutOfResources,
                 "a refusal without its fault, or for want of resources, of " +
                     fuzz::Printable(Text));
    FUZZ_REQUIRE(Fault.Offset <= Text.size(), "a fault past the text's end");
  } else {
    fuzz::Bytes Bytes = BytesOf(Path, PathSize);
    fuzz::CheckWellFormedPath(Bytes, true);
    std::optional<fuzz::Bytes> Again = fuzz::ParsePathText(fuzz::TextOf(Canonical));
    FUZZ_REQUIRE(Again && *Again == Bytes, "the canonical text " +
                                               fuzz::Printable(fuzz::TextOf(Canonical)) +
                                               " does not parse to the path read");
    fuzz::CheckPathRenderParseSettles(Bytes, fuzz::RenderMode{false, false});
    fuzz::FreePool(Path);
    fuzz::FreePool(Canonical);
  }
  fuzz::FreePool(Pooled);
  fuzz::CheckPool(Firmware);
  return 0;
}
