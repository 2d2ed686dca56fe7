// The one list of status codes (base/uefi/efi_status.def) as the tool reads and writes status
// names, and its values against the published table.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/uefi/efi_types.h"
#include "print/status_names.h"
#include "tools/publish/status_names.h"

namespace {

struct Row {
  const char* Name; // nullptr for a reserved code
  EFI_STATUS Constant;
  bool Error;
  uint64_t Code;
  const char* Text;
};

constexpr Row Rows[] = {
#define EFI_SUCCESS_CODE(Name, Code, Text) {#Name, Name, false, Code, Text},
#define EFI_ERROR_CODE(Name, Code, Text) {#Name, Name, true, Code, Text},
#define EFI_RESERVED_ERROR_CODE(Code, Text) {nullptr, EfiError(Code), true, Code, Text},
#include "base/uefi/efi_status.def"
};

EFI_STATUS ValueOf(const Row& R) {
  return R.Error ? EfiError(R.Code) : R.Code;
}

std::string Hex16(EFI_STATUS Status) {
  char Text[24];
  std::snprintf(Text, sizeof Text, "0x%016llX", static_cast<unsigned long long>(Status));
  return Text;
}

// What the tool adds to the list: a name read back to its value, and a reserved code, which has
// a "%r" text but no name, shown as its value. (That the tables agree with the list and hold
// each code once, the static_asserts beside them say.)
TEST(StatusList, NamesReadBackAndReservedCodesShowTheirValue) {
  for (const Row& R : Rows) {
    SCOPED_TRACE(R.Text);
    const EFI_STATUS Value = ValueOf(R);
    if (R.Name == nullptr) {
      EXPECT_EQ(publish::StatusSymbol(Value), Hex16(Value));
      continue;
    }
    EXPECT_EQ(publish::StatusFromText(R.Name), Value);
  }
}

// Values typed from the published table of status codes, not from the list under test.
TEST(StatusList, KnownValues) {
  struct Case {
    const char* Name;
    EFI_STATUS Constant;
    EFI_STATUS Value;
    const char* Text;
  } Cases[] = {
      {"EFI_SUCCESS", EFI_SUCCESS, 0, "Success"},
      {"EFI_WARN_STALE_DATA", EFI_WARN_STALE_DATA, 5, "Warning Stale Data"},
      {"EFI_LOAD_ERROR", EFI_LOAD_ERROR, 0x8000000000000001, "Load Error"},
      {"EFI_NOT_FOUND", EFI_NOT_FOUND, 0x800000000000000E, "Not Found"},
      {"EFI_END_OF_MEDIA", EFI_END_OF_MEDIA, 0x800000000000001C, "End of Media"},
      {"EFI_END_OF_FILE", EFI_END_OF_FILE, 0x800000000000001F, "End of File"},
      {"EFI_COMPROMISED_DATA", EFI_COMPROMISED_DATA, 0x8000000000000021, "Compromised Data"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(C.Constant, C.Value);
    EXPECT_STREQ(StatusName(C.Value), C.Text);
    EXPECT_EQ(publish::StatusSymbol(C.Value), C.Name);
  }
}

} // namespace
