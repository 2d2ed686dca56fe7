// The load-option decoder (DecodeLoadOption) on arbitrary files, as raw EFI_LOAD_OPTION bytes or
// as an efivarfs file (attribute word first). Input: a flag byte (bit 0: an efivarfs file;
// bits 1 and 2 the rendering mode of the paths), then the file, in a buffer that ends at its
// last byte. Checks: a fault lies inside the data; every path lies inside the data at its
// offset, closed paths are well formed and only the last may be cut short; the optional data is
// the bytes after the list; a cleanly decoded option encodes back to exactly its bytes; each
// closed path renders to text whole through DevicePathToText and settles through text and back;
// option orders and optional-data texts encode back to their bytes; nothing is left in the pool.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "devicepath_checks.h"
#include "host/bootvar/efi_variable.h"
#include "host/bootvar/load_option.h"

namespace {

void CheckOption(std::span<const uint8_t> Data, fuzz::RenderMode Mode) {
  host::LoadOption Option = host::DecodeLoadOption(Data);
  if (Option.Error) {
    FUZZ_REQUIRE(Option.Error->Offset && *Option.Error->Offset <= Data.size(),
                 "a decode fault past the data: " + Option.Error->Message);
  }
  for (size_t Index = 0; Index < Option.FilePaths.size(); ++Index) {
    const host::LoadOptionPath& Path = Option.FilePaths[Index];
    FUZZ_REQUIRE(Path.Offset <= Data.size() && Path.Bytes.size() <= Data.size() - Path.Offset &&
                     std::memcmp(Data.data() + Path.Offset, Path.Bytes.data(), Path.Bytes.size()) ==
                         0,
                 "a path that is not the data's bytes at its offset");
    if (!Path.Closed) {
      FUZZ_REQUIRE(Index + 1 == Option.FilePaths.size() && Option.Error.has_value(),
                   "a path cut short that is not the last, or without a fault");
      continue;
    }
    FUZZ_REQUIRE(host::CheckDevicePath(Path.Bytes).Ok(), "a closed path that is not well formed");
    fuzz::Bytes Bytes(Path.Bytes.begin(), Path.Bytes.end());
    uint64_t Consumed = 0;
    std::optional<std::u16string> Text = fuzz::RenderPath(Bytes, Mode, false, nullptr, &Consumed);
    FUZZ_REQUIRE(Text && Consumed == Bytes.size(), "a closed path that does not render whole");
    fuzz::CheckPathRenderParseSettles(Bytes, Mode);
  }
  if (!Option.OptionalData.empty() || Option.OptionalDataOffset != 0) {
    FUZZ_REQUIRE(Option.OptionalDataOffset <= Data.size() &&
                     Option.OptionalData.size() == Data.size() - Option.OptionalDataOffset &&
                     std::equal(Option.OptionalData.begin(), Option.OptionalData.end(),
                                Data.begin() + static_cast<ptrdiff_t>(Option.OptionalDataOffset)),
                 "optional data that is not the bytes after the list");
  }
  if (!Option.Error) {
    host::Result<std::vector<uint8_t>> Encoded = host::EncodeLoadOption(Option);
    FUZZ_REQUIRE(Encoded.Ok() && Encoded->size() == Data.size() &&
                     std::equal(Encoded->begin(), Encoded->end(), Data.begin()),
                 "a cleanly decoded option does not encode back to its bytes" +
                     (Encoded.Ok() ? std::string() : ": " + Encoded.Message()));
  }
  if (std::optional<std::u16string> Text = host::OptionalDataAsUcs2(Option.OptionalData)) {
    std::u16string Stored(Option.OptionalData.size() / 2, u'\0');
    std::memcpy(Stored.data(), Option.OptionalData.data(), 2 * Stored.size());
    FUZZ_REQUIRE(Stored == *Text || Stored == *Text + u'\0',
                 "an optional-data text that is not its bytes");
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  host::Firmware Firmware;
  fuzz::InputReader Input({Data, Size});
  uint8_t Choice = Input.U8();
  fuzz::RenderMode Mode{(Choice & 2) != 0, (Choice & 4) != 0};
  std::span<const uint8_t> Rest = Input.Rest();
  auto File = std::make_unique<uint8_t[]>(Rest.size() + (Rest.empty() ? 1 : 0));
  std::memcpy(File.get(), Rest.data(), Rest.size());
  std::span<const uint8_t> Bytes(File.get(), Rest.size());

  if ((Choice & 1) != 0) {
    host::Result<host::VariableFile> Variable = host::SplitVariableFile(Bytes);
    if (!Variable.Ok()) {
      FUZZ_REQUIRE(Bytes.size() < 4, "an attribute word refused");
    } else {
      FUZZ_REQUIRE(host::MakeVariableFile(Variable->Attributes, Variable->Data) ==
                       std::vector<uint8_t>(Bytes.begin(), Bytes.end()),
                   "an efivarfs file that does not make back its bytes");
      CheckOption(Variable->Data, Mode);
    }
  } else {
    CheckOption(Bytes, Mode);
  }

  host::OptionOrder Order = host::DecodeOptionOrder(Bytes);
  std::vector<uint8_t> Encoded = host::EncodeOptionOrder(Order.Numbers);
  FUZZ_REQUIRE(Encoded.size() == Bytes.size() / 2 * 2 &&
                   std::equal(Encoded.begin(), Encoded.end(), Bytes.begin()) &&
                   Order.Error.has_value() == (Bytes.size() % 2 != 0),
               "an option order that does not encode back to its bytes");
  fuzz::CheckPool(Firmware);
  return 0;
}
