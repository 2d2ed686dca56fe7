// EFI_STATUS values as their UEFI names, both ways, for messages and the --fail option.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/uefi/efi_types.h"

namespace publish {

// The status's symbol, "EFI_NOT_FOUND" (print/status_names.h's StatusName is its text, "Not
// Found"); a value without a name as "0x800000000000002A".
std::string StatusSymbol(EFI_STATUS Status);
// A name (EFI_DEVICE_ERROR) or a number (0x8000000000000007, 7); nothing otherwise.
std::optional<EFI_STATUS> StatusFromText(std::string_view Text);

} // namespace publish
