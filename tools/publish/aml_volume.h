// AML files for the driver: the check that a file is an SSDT the driver can take, and the
// firmware volume that carries it as the driver expects (the raw section of the freeform file
// SsdtFileGuid).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "host/support/result.h"

namespace publish {

// Done when Aml begins with an ACPI header whose signature is "SSDT" and whose Length lies
// between 36 and the size of Aml; otherwise "<DisplayName>: offset 0x<n>: <what is wrong>".
host::Outcome CheckSsdtFile(std::span<const uint8_t> Aml, std::string_view DisplayName);

// A volume image holding one file, SsdtFileGuid, of a raw section with Aml and a user
// interface section with UiName.
host::Result<std::vector<uint8_t>> WrapAmlInVolume(std::span<const uint8_t> Aml,
                                                   std::u16string_view UiName);

} // namespace publish
