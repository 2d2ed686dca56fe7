// Names of the success, warning and error statuses.
#include "print/status_names.h"

namespace {

constexpr uint64_t LastWarning = 5;
constexpr uint64_t LastNamedError = 33;

constexpr bool TextsEqual(const char* Left, const char* Right) {
  while (*Left != 0 && *Left == *Right) {
    ++Left;
    ++Right;
  }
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
    "Success",                  // 0, EFI_SUCCESS
    "Warning Unknown Glyph",    // warning 1
    "Warning Delete Failure",   // warning 2
    "Warning Write Failure",    // warning 3
    "Warning Buffer Too Small", // warning 4
    "Warning Stale Data",       // warning 5
    "Load Error",               // error 1
    "Invalid Parameter",        // error 2
    "Unsupported",              // error 3
    "Bad Buffer Size",          // error 4
    "Buffer Too Small",         // error 5
    "Not Ready",                // error 6
    "Device Error",             // error 7
    "Write Protected",          // error 8
    "Out of Resources",         // error 9
    "Volume Corrupt",           // error 10
    "Volume Full",              // error 11
    "No Media",                 // error 12
    "Media changed",            // error 13
    "Not Found",                // error 14
    "Access Denied",            // error 15
    "No Response",              // error 16
    "No mapping",               // error 17
    "Time out",                 // error 18
    "Not started",              // error 19
    "Already started",          // error 20
    "Aborted",                  // error 21
    "ICMP Error",               // error 22
    "TFTP Error",               // error 23
    "Protocol Error",           // error 24
    "Incompatible Version",     // error 25
    "Security Violation",       // error 26
    "CRC Error",                // error 27
    "End of Media",             // error 28
    "Reserved (29)",            // error 29
    "Reserved (30)",            // error 30
    "End of File",              // error 31
    "Invalid Language",         // error 32
    "Compromised Data",         // error 33
};
static_assert(sizeof(StatusNameTable) / sizeof(StatusNameTable[0]) == StatusNameCount,
              "one name for success, each warning 1-5 and each error 1-33");
static_assert(StatusNameCount == 1 + LastWarning + LastNamedError, "entry = 5 + error code");
static_assert(AllPresentAndDistinct(StatusNameTable), "every status has its own name");

const char* StatusName(EFI_STATUS Status) {
  if (!EFI_ERROR(Status)) {
    return Status <= LastWarning ? StatusNameTable[Status] : nullptr;
  }
  uint64_t Code = Status & ~EfiErrorBit;
  if (Code >= 1 && Code <= LastNamedError) {
    return StatusNameTable[LastWarning + Code];
  }
  return nullptr;
}
