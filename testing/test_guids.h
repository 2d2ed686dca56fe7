// The GUIDs the tests name, from one place: the global-variable GUID of the boot variables is
// the library's own.
#pragma once

#include <string>

#include "host/bootvar/efi_variable.h"

namespace testing_guids {

// "8be4df61-93ca-11d2-aa0d-00e098032b8c", as efivarfs file names end.
inline const std::string GlobalVariable(host::GlobalVariableGuidText);

} // namespace testing_guids
