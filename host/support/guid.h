// EFI_GUID on the host: comparison and the registry text form, for the volume format, the
// substitute's handle database and the tools' messages.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/uefi/efi_types.h"

namespace host {

bool SameGuid(const EFI_GUID& Left, const EFI_GUID& Right);

// "8C8CE578-8A3D-4F1C-9935-896185C32DD3": the registry form of a GUID, upper case.
std::string GuidText(const EFI_GUID& Guid);
// The inverse of GuidText (either case); nothing for a malformed text.
std::optional<EFI_GUID> GuidFromText(std::string_view Text);

} // namespace host
