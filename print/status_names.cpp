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

// Every name followed by its 0, in the rows' order: one block of text reached through 16-bit
// offsets, so that the image holds no address per name to relocate.
constexpr char StatusNameTexts[] =
#define EFI_SUCCESS_CODE(Name, Code, Text) Text "\0"
#define EFI_ERROR_CODE(Name, Code, Text) Text "\0"
#define EFI_RESERVED_ERROR_CODE(Code, Text) Text "\0"
#include "base/uefi/efi_status.def"
    ;
static_assert(sizeof(StatusNameTexts) <= UINT16_MAX, "every offset fits 16 bits");

struct NameOffsets {
  uint16_t At[StatusNameCount];
  uint64_t Names; // the names found
};

constexpr NameOffsets FindNameOffsets() {
  NameOffsets Offsets{};
  uint64_t Start = 0;
  // The block ends with the 0 of its last name and the literal's own 0.
  for (uint64_t Index = 0; Index + 1 < sizeof(StatusNameTexts); ++Index) {
    if (StatusNameTexts[Index] == 0) {
      if (Offsets.Names < StatusNameCount) {
        Offsets.At[Offsets.Names] = static_cast<uint16_t>(Start);
      }
      ++Offsets.Names;
      Start = Index + 1;
    }
  }
  return Offsets;
}
constexpr NameOffsets StatusNameOffsets = FindNameOffsets();

constexpr bool TextsEqual(const char* Left, const char* Right) {
  while (*Left != 0 && *Left == *Right) {
    ++Left;
    ++Right;
  }
  // A text that is only the start of the other differs here, its 0 against a character.
  return *Left == *Right;
}

constexpr bool AllPresentAndDistinct() {
  for (uint64_t Entry = 0; Entry < StatusNameCount; ++Entry) {
    const char* Text = StatusNameTexts + StatusNameOffsets.At[Entry];
    if (Text[0] == 0) {
      return false;
    }
    for (uint64_t Other = Entry + 1; Other < StatusNameCount; ++Other) {
      if (TextsEqual(Text, StatusNameTexts + StatusNameOffsets.At[Other])) {
        return false;
      }
    }
  }
  return true;
}

// The name of entry Entry of the block. Built for size, the image keeps no offsets: the name is
// found by stepping over the ones before it (a status is named once in a while, in a message).
const char* NameAt(uint64_t Entry) {
#if defined(__OPTIMIZE_SIZE__)
  const char* Text = StatusNameTexts;
  for (; Entry > 0; --Entry) {
    while (*Text++ != 0) {
    }
  }
  return Text;
#else
  return StatusNameTexts + StatusNameOffsets.At[Entry];
#endif
}

} // namespace

static_assert(StatusNameOffsets.Names == StatusNameCount,
              "one name for success, each warning 1-5 and each error 1-33");
static_assert(StatusNameCount == 1 + LastWarning + LastNamedError, "entry = 5 + error code");
static_assert(AllPresentAndDistinct(), "every status has its own name");

const char* StatusName(EFI_STATUS Status) {
  if (!EFI_ERROR(Status)) {
    return Status <= LastWarning ? NameAt(Status) : nullptr;
  }
  uint64_t Code = Status & ~EfiErrorBit;
  if (Code >= 1 && Code <= LastNamedError) {
    return NameAt(LastWarning + Code);
  }
  return nullptr;
}
