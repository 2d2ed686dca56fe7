#include "tools/publish/status_names.h"

#include <fmt/format.h>

#include <charconv>

namespace publish {
namespace {

struct NamedStatus {
  EFI_STATUS Status;
  const char* Name;
};

constexpr NamedStatus StatusTable[] = {
#define EFI_SUCCESS_CODE(Name, Code, Text) {Name, #Name},
#define EFI_ERROR_CODE(Name, Code, Text) {Name, #Name},
#include "base/uefi/efi_status.def"
};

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
  int Base = 10;
  if (Text.size() > 2 && Text[0] == '0' && (Text[1] == 'x' || Text[1] == 'X')) {
    Text.remove_prefix(2);
    Base = 16;
  }
  EFI_STATUS Value = 0;
  auto [End, Failure] = std::from_chars(Text.data(), Text.data() + Text.size(), Value, Base);
  if (Text.empty() || Failure != std::errc() || End != Text.data() + Text.size()) {
    return std::nullopt;
  }
  return Value;
}

} // namespace publish
