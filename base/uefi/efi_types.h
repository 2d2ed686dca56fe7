// Basic UEFI data types and status codes (UEFI 2.10, 2.3.1 and Appendix D), shared by the
// driver, the device-path library and the host substitute.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Every firmware interface uses the UEFI x86-64 calling convention (UEFI 2.10, 2.3.4.2), also
// when the code is built for the host, so that the same tables work in both builds. WebAssembly
// has one calling convention, and the module's boot services are its own.
#if defined(__wasm__)
#define EFIAPI
#else
#define EFIAPI __attribute__((ms_abi))
#endif

typedef uint8_t BOOLEAN;
typedef char16_t CHAR16;
typedef uint64_t UINTN;
typedef uint64_t EFI_STATUS;
typedef void* EFI_HANDLE;
typedef uint64_t EFI_PHYSICAL_ADDRESS;

struct EFI_GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};
static_assert(sizeof(EFI_GUID) == 16, "EFI_GUID is 16 bytes");

// UEFI 2.10, 8.3: the time record that "%t" prints.
struct EFI_TIME {
  uint16_t Year;
  uint8_t Month;
  uint8_t Day;
  uint8_t Hour;
  uint8_t Minute;
  uint8_t Second;
  uint8_t Pad1;
  uint32_t Nanosecond;
  int16_t TimeZone;
  uint8_t Daylight;
  uint8_t Pad2;
};
static_assert(sizeof(EFI_TIME) == 16, "EFI_TIME is 16 bytes");

constexpr EFI_STATUS EfiErrorBit = 0x8000000000000000ULL;
constexpr EFI_STATUS EfiError(uint64_t Code) {
  return EfiErrorBit | Code;
}
constexpr bool EFI_ERROR(EFI_STATUS Status) {
  return (Status & EfiErrorBit) != 0;
}

// Appendix D, status codes: EFI_SUCCESS, EFI_WARN_... and the errors, from efi_status.def.
#define EFI_SUCCESS_CODE(Name, Code, Text) constexpr EFI_STATUS Name = Code;
#define EFI_ERROR_CODE(Name, Code, Text) constexpr EFI_STATUS Name = EfiError(Code);
#include "base/uefi/efi_status.def"
