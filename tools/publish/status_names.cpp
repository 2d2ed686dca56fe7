#include "tools/publish/status_names.h"

#include <fmt/format.h>

#include "host/support/number_text.h"

namespace publish {
namespace {

struct NamedStatus {
  EFI_STATUS Status;
  const char* Name;
};

// Each row of the .def file becomes the constant and its own spelling; code and text are dropped.
constexpr NamedStatus StatusTable[] = {
#define EFI_SUCCESS_CODE(Name, Code, Text) {Name, #Name},
#define EFI_ERROR_CODE(Name, Code, Text) {Name, #Name},
#include "base/uefi/efi_status.def"
};

// A repeated value would hide the later name, because StatusName stops at the first match.
constexpr bool DistinctStatuses() {
  for (size_t First = 0; First < std::size(StatusTable); ++First) {
    for (size_t Second = First + 1; Second < std::size(StatusTable); ++Second) {
      if (StatusTable[First].Status == StatusTable[Second].Status) {
        return false;
      }
    }
  }
  return true;
}
static_assert(std::size(StatusTable) == 37, "six successes and warnings, 31 errors");
static_assert(DistinctStatuses(), "each status once");

} // namespace

std::string StatusSymbol(EFI_STATUS Status) {
  for (const NamedStatus& Row : StatusTable) {
    if (Row.Status == Status) {
      return Row.Name;
    }
  }
  return fmt::format("0x{:016X}", Status);
}

std::optional<EFI_STATUS> StatusFromText(std::string_view Text) {
  for (const NamedStatus& Row : StatusTable) {
    if (Text == Row.Name) {
      return Row.Status;
    }
  }
  host::NumberReading Read = host::ReadNumber(Text, host::NumberBase::DecimalOrHex);
  if (!Read) {
    return std::nullopt;
  }
  return Read.Value;
}

} // namespace publish
