// The firmware volume protocol (PI 1.8, volume 3, 3.4.1), EFI_FIRMWARE_VOLUME2_PROTOCOL.
#pragma once

#include "base/uefi/efi_types.h"

// 220E73B6-6BDB-4413-8405-B974B108619A
constexpr EFI_GUID EfiFirmwareVolume2ProtocolGuid = {
    0x220E73B6, 0x6BDB, 0x4413, {0x84, 0x05, 0xB9, 0x74, 0xB1, 0x08, 0x61, 0x9A}};

typedef uint8_t EFI_FV_FILETYPE;
typedef uint32_t EFI_FV_FILE_ATTRIBUTES;
typedef uint8_t EFI_SECTION_TYPE;
typedef uint64_t EFI_FV_ATTRIBUTES;

// PI 1.8, volume 3, 2.1.5: section types.
constexpr EFI_SECTION_TYPE EFI_SECTION_COMPRESSION = 0x01;
constexpr EFI_SECTION_TYPE EFI_SECTION_GUID_DEFINED = 0x02;
constexpr EFI_SECTION_TYPE EFI_SECTION_DISPOSABLE = 0x03;
// Values from 0x10 up are leaf sections, which hold data directly; the three above are
// encapsulation sections, whose content is itself a stream of sections.
constexpr EFI_SECTION_TYPE EFI_SECTION_PE32 = 0x10;
constexpr EFI_SECTION_TYPE EFI_SECTION_PIC = 0x11;
constexpr EFI_SECTION_TYPE EFI_SECTION_TE = 0x12;
constexpr EFI_SECTION_TYPE EFI_SECTION_DXE_DEPEX = 0x13;
constexpr EFI_SECTION_TYPE EFI_SECTION_VERSION = 0x14;
constexpr EFI_SECTION_TYPE EFI_SECTION_USER_INTERFACE = 0x15;
constexpr EFI_SECTION_TYPE EFI_SECTION_COMPATIBILITY16 = 0x16;
constexpr EFI_SECTION_TYPE EFI_SECTION_FIRMWARE_VOLUME_IMAGE = 0x17;
constexpr EFI_SECTION_TYPE EFI_SECTION_FREEFORM_SUBTYPE_GUID = 0x18;
constexpr EFI_SECTION_TYPE EFI_SECTION_RAW = 0x19;
// The numbering skips 0x1A, so these values can't be treated as one continuous range.
constexpr EFI_SECTION_TYPE EFI_SECTION_PEI_DEPEX = 0x1B;
constexpr EFI_SECTION_TYPE EFI_SECTION_MM_DEPEX = 0x1C;

struct EFI_FIRMWARE_VOLUME2_PROTOCOL;

typedef EFI_STATUS(EFIAPI* EFI_FV_READ_FILE)(const EFI_FIRMWARE_VOLUME2_PROTOCOL* This,
                                             const EFI_GUID* NameGuid, void** Buffer,
                                             UINTN* BufferSize, EFI_FV_FILETYPE* FoundType,
                                             EFI_FV_FILE_ATTRIBUTES* FileAttributes,
                                             uint32_t* AuthenticationStatus);
// Buffer is read as well as written. With *Buffer null on entry the firmware allocates from pool
// and the caller releases the result with FreePool; otherwise *BufferSize must give the size of
// the caller's own buffer. SectionInstance counts from zero among the sections of the requested
// type.
typedef EFI_STATUS(EFIAPI* EFI_FV_READ_SECTION)(const EFI_FIRMWARE_VOLUME2_PROTOCOL* This,
                                                const EFI_GUID* NameGuid,
                                                EFI_SECTION_TYPE SectionType, UINTN SectionInstance,
                                                void** Buffer, UINTN* BufferSize,
                                                uint32_t* AuthenticationStatus);
// A member this system does not call.
typedef EFI_STATUS(EFIAPI* EFI_FV_UNUSED_MEMBER)();

// The firmware fills this table, so members can't be reordered or dropped. An unused member still
// takes its 8 bytes; give it its real signature before calling it.
struct EFI_FIRMWARE_VOLUME2_PROTOCOL {
  EFI_FV_UNUSED_MEMBER GetVolumeAttributes;
  EFI_FV_UNUSED_MEMBER SetVolumeAttributes;
  EFI_FV_READ_FILE ReadFile;
  EFI_FV_READ_SECTION ReadSection;
  EFI_FV_UNUSED_MEMBER WriteFile;
  EFI_FV_UNUSED_MEMBER GetNextFile;
  // Four bytes at 0x30, followed by four bytes of padding that align ParentHandle to 0x38.
  uint32_t KeySize;
  EFI_HANDLE ParentHandle;
  EFI_FV_UNUSED_MEMBER GetInfo;
  EFI_FV_UNUSED_MEMBER SetInfo;
};
// Three 8-byte pointers come before ReadSection: 3 * 8 = 0x18.
static_assert(offsetof(EFI_FIRMWARE_VOLUME2_PROTOCOL, ReadSection) == 0x18, "ReadSection slot");
static_assert(offsetof(EFI_FIRMWARE_VOLUME2_PROTOCOL, ParentHandle) == 0x38, "ParentHandle");
// Ten 8-byte slots, with KeySize and its padding counted as one: 10 * 8 = 0x50.
static_assert(sizeof(EFI_FIRMWARE_VOLUME2_PROTOCOL) == 0x50, "FV2 protocol size");
