// The "%r" texts of the success, warning and error statuses, from base/uefi/efi_status.def.
#include "print/status_names.h"

namespace {

// Keeps each status's kind and code beside the texts, both expanded from the same list, so that
// compile-time checks can prove the order that StatusName's plain indexing relies on.
struct StatusCode {
  bool Error;
  uint64_t Code;
};
constexpr StatusCode StatusCodes[] = {
#define EFI_SUCCESS_CODE(Name, Code, Text) {false, Code},
#define EFI_ERROR_CODE(Name, Code, Text) {true, Code},
#define EFI_RESERVED_ERROR_CODE(Code, Text) {true, Code},
#include "base/uefi/efi_status.def"
};
constexpr uint64_t CodeCount = sizeof(StatusCodes) / sizeof(StatusCodes[0]);

// Counts the entries before the first error and takes off the one for success: with five warnings
// the count is 6 and the result 5. The list must start with a non-error entry, or the subtraction
// wraps.
constexpr uint64_t LastWarningCode() {
  uint64_t Count = 0;
  while (Count < CodeCount && !StatusCodes[Count].Error) {
    ++Count;
  }
  return Count - 1;
}
constexpr uint64_t LastWarning = LastWarningCode();
// The last entry holds the highest error code only because CodesInTableOrder proves the order.
constexpr uint64_t LastNamedError = StatusCodes[CodeCount - 1].Code;

// StatusName indexes the table by code: success and the warnings from 0, then the errors from
// 1, each code in its place.
constexpr bool CodesInTableOrder() {
  for (uint64_t Entry = 0; Entry < CodeCount; ++Entry) {
    bool Error = Entry > LastWarning;
    // With LastWarning 5, entry 5 must be warning 5 and entry 6 error 1.
    uint64_t Code = Error ? Entry - LastWarning : Entry;
    if (StatusCodes[Entry].Error != Error || StatusCodes[Entry].Code != Code) {
      return false;
    }
  }
  return true;
}
static_assert(CodesInTableOrder(), "efi_status.def lists each code once, in order of value");

constexpr bool TextsEqual(const char* Left, const char* Right) {
  while (*Left != 0 && *Left == *Right) {
    ++Left;
    ++Right;
  }
  // A text that is only the start of the other differs here, its 0 against a character.
  return *Left == *Right;
}

template <uint64_t Count>
constexpr bool AllPresentAndDistinct(const char* const (&Texts)[Count]) {
  for (uint64_t Index = 0; Index < Count; ++Index) {
    if (Texts[Index] == nullptr || Texts[Index][0] == 0) {
      return false;
    }
    for (uint64_t Other = Index + 1; Other < Count; ++Other) {
      if (TextsEqual(Texts[Index], Texts[Other])) {
        return false;
      }
    }
  }
  return true;
}

} // namespace

constexpr const char* const StatusNameTable[] = {
#define EFI_SUCCESS_CODE(Name, Code, Text) Text,
#define EFI_ERROR_CODE(Name, Code, Text) Text,
#define EFI_RESERVED_ERROR_CODE(Code, Text) Text,
#include "base/uefi/efi_status.def"
};
static_assert(sizeof(StatusNameTable) / sizeof(StatusNameTable[0]) == StatusNameCount,
              "one name for success, each warning 1-5 and each error 1-33");
static_assert(StatusNameCount == 1 + LastWarning + LastNamedError, "entry = 5 + error code");
static_assert(AllPresentAndDistinct(StatusNameTable), "every status has its own name");

// Returns null for a code outside the table, which makes StatusText print the number instead.
const char* StatusName(EFI_STATUS Status) {
  if (!EFI_ERROR(Status)) {
    return Status <= LastWarning ? StatusNameTable[Status] : nullptr;
  }
  uint64_t Code = Status & ~EfiErrorBit;
  // Code 0 with the error bit set has to be kept out: it would index the last warning's text.
  // Error 1 gives entry 6, right after the warnings.
  if (Code >= 1 && Code <= LastNamedError) {
    return StatusNameTable[LastWarning + Code];
  }
  return nullptr;
}
