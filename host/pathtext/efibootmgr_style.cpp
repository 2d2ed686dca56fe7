// The efibootmgr style over standard strings: dialect/efibootmgr_style.h prints it.
#include "host/pathtext/efibootmgr_style.h"

#include "base/saved_tables.h"
#include "base/text_length.h"
#include "dialect/efibootmgr_style.h"

namespace host {

std::u16string EfibootmgrPathText(std::span<const uint8_t> Path) {
  char16_t* Text = ::EfibootmgrPathText(Path.data(), Path.size());
  if (Text == nullptr) {
    return {};
  }
  std::u16string Result(Text, Ucs2LengthBounded(Text, UINT64_MAX));
  SavedBootServices->FreePool(Text);
  return Result;
}

} // namespace host
