// EFI_FIRMWARE_VOLUME2_PROTOCOL (PI 1.8, volume 3) over a parsed volume, installed on a
// handle of the current host firmware. ReadFile and ReadSection behave as the real members do:
//   ReadFile with no Buffer pointer reports only size, type and attributes; with *Buffer absent
//   it allocates the file data (header excluded) from pool; with a caller buffer it copies what
//   fits and answers EFI_WARN_BUFFER_TOO_SMALL when the data is longer. EFI_NOT_FOUND when the
//   volume holds no such file.
//   ReadSection counts SectionInstance from 0 over the file's sections of SectionType
//   (EFI_SECTION_ALL matches every section), depth first through the opened encapsulation
//   sections (uncompressed ones and LZMA ones), each encapsulation section before what it holds;
//   the data excludes the section header (for an LZMA section, it is the decompressed stream).
//   *Buffer absent: the data is allocated from pool (EfiBootServicesData), the caller releases it
//   with FreePool; a caller buffer gets what fits, with EFI_WARN_BUFFER_TOO_SMALL.
//   EFI_NOT_FOUND when the file or that instance does not exist.
//   An unopened section (compressed, or GUID-defined and requiring processing; see
//   ParsedSection::Unopened) counts as a section of its own type like any other, and asking for
//   it delivers its data as stored (the compressed stream, the data from DataOffset on). What it
//   holds is unknown, so the count cannot go past it: a search that reaches it before the asked
//   instance ends with EFI_PROTOCOL_ERROR, the status PI 1.8 vol. 3 gives ReadSection when the
//   file cannot be fully parsed for want of a decoder. Instances found before it read as usual.
// In both, *BufferSize receives the full size of the data, and AuthenticationStatus 0; an
// absent required pointer gives EFI_INVALID_PARAMETER (so does a caller buffer in a pool block
// that the copy would run past: a pool problem is recorded), a volume whose EFI_FVB2_READ_STATUS is
// clear EFI_ACCESS_DENIED, an exhausted pool EFI_OUT_OF_RESOURCES. Truncation is the warning
// EFI_WARN_BUFFER_TOO_SMALL, never the error EFI_BUFFER_TOO_SMALL, as neither member lists the
// error. Each member first passes the failure injector under its name ("ReadFile",
// "ReadSection"), then the status chosen for its volume, if any.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string_view>

#include "host/support/result.h"
#include "host/volume/volume_image.h"

namespace host {

class Firmware;

class HostVolume {
public:
  HostVolume(ParsedVolume Volume, EFI_HANDLE Handle);
  HostVolume(const HostVolume&) = delete;
  HostVolume& operator=(const HostVolume&) = delete;

  EFI_FIRMWARE_VOLUME2_PROTOCOL* Protocol() { return &Interface; }
  EFI_HANDLE Handle() const { return VolumeHandle; }
  const ParsedVolume& Volume() const { return Parsed; }

  // The status a ReadFile that finds its file returns instead of EFI_SUCCESS, outputs filled
  // as usual (a warning, say). An error status makes every ReadFile return it with its outputs
  // untouched. Nothing restores the normal answer.
  void SetReadFileStatus(EFI_STATUS Status) { ReadFileStatus = Status; }
  // The same for ReadSection: for every instance, or for one SectionInstance only.
  void SetReadSectionStatus(EFI_STATUS Status) { ReadSectionStatus = Status; }
  void SetReadSectionStatus(UINTN SectionInstance, EFI_STATUS Status) {
    InstanceStatus[SectionInstance] = Status;
  }

  // The members' work, after the injector (the protocol entry points call these).
  EFI_STATUS ReadFile(const EFI_GUID* NameGuid, void** Buffer, UINTN* BufferSize,
                      EFI_FV_FILETYPE* FoundType, EFI_FV_FILE_ATTRIBUTES* FileAttributes,
                      uint32_t* AuthenticationStatus);
  EFI_STATUS ReadSection(const EFI_GUID* NameGuid, EFI_SECTION_TYPE SectionType,
                         UINTN SectionInstance, void** Buffer, UINTN* BufferSize,
                         uint32_t* AuthenticationStatus);

  // The file attributes ReadFile reports for File: alignment, fixed, memory mapped.
  EFI_FV_FILE_ATTRIBUTES FileAttributesOf(const ParsedFile& File) const;
  // Section number Instance of Type in File, counted as ReadSection counts. Found is nullptr
  // when there is none; StoppedAt then names the unopened section that ended the count, if one
  // did.
  struct SectionLookup {
    const ParsedSection* Found = nullptr;
    const ParsedSection* StoppedAt = nullptr;
  };
  SectionLookup FindSection(const ParsedFile& File, EFI_SECTION_TYPE Type, UINTN Instance) const;

private:
  // Service names the member in a problem the pool records.
  EFI_STATUS Deliver(const char* Service, std::span<const uint8_t> Data, void** Buffer,
                     UINTN* BufferSize);

  // First member, so that the protocol pointer is the object's address.
  EFI_FIRMWARE_VOLUME2_PROTOCOL Interface{};
  ParsedVolume Parsed;
  EFI_HANDLE VolumeHandle;
  std::optional<EFI_STATUS> ReadFileStatus;
  std::optional<EFI_STATUS> ReadSectionStatus;
  std::map<UINTN, EFI_STATUS> InstanceStatus;
};

// Parses Image and installs it on a new handle of Target; the error of the parse otherwise.
Result<HostVolume*> InstallVolumeImage(Firmware& Target, std::span<const uint8_t> Image,
                                       std::string_view DisplayName);

} // namespace host
