// Loading a PE32+ UEFI image into this process and running its entry point against the host
// firmware substitute, so that the host runs the very .efi file that is flashed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "base/uefi/efi_system_table.h"
#include "host/pe/pe_headers.h"
#include "host/support/bounded_file_read.h"
#include "host/support/result.h"

namespace host {

// How a run of an image's entry point ended.
struct ImageRun {
  bool Returned = false; // the entry point returned; Status is its result
  EFI_STATUS Status = 0;
  std::string Error; // when it did not: the fault, with its offset in the image
  uint64_t EmulatedMsrReads = 0;
};

// What an emulated RDMSR reads: the value of model-specific register Index.
using MsrReader = std::function<uint64_t(uint32_t Index)>;

// An image mapped into memory of its own, relocated and protected section by section. The
// mapping lives as long as the object.
class LoadedImage {
public:
  // Checks the headers (see ReadPeHeaders), maps the headers and sections at an address of the
  // loader's choosing (at ImageBase when the image's relocations are stripped), applies the base
  // relocations (ABSOLUTE and DIR64; any other type is an error naming it) and gives each page the
  // protections of its section. On failure returns the Error (with the file offset where its
  // message names one) and nothing stays mapped.
  static Result<std::unique_ptr<LoadedImage>> Load(std::span<const uint8_t> File);
  // The same for the file at Path, each message after "<Path>: "; a file that cannot be read, or
  // that holds more than MaxBytes, is an error naming it.
  static Result<std::unique_ptr<LoadedImage>> LoadFile(const std::string& Path,
                                                       uint64_t MaxBytes = DefaultMaxImageFileSize);

  ~LoadedImage();
  LoadedImage(const LoadedImage&) = delete;
  LoadedImage& operator=(const LoadedImage&) = delete;

  const PeHeaders& Headers() const { return Parsed; }
  const uint8_t* Base() const { return Memory; }
  uint64_t Size() const { return MappedSize; }

  // Calls the entry point with ImageHandle and SystemTable in the UEFI x86-64 calling
  // convention. CPUID runs natively; RDMSR, which faults in user mode, is emulated: the value
  // comes from Msrs and the image resumes after the instruction. Any other fault inside
  // the image ends the run with an error giving its signal and its offset in the image. Faults
  // outside the image are left to the handlers that were there before. One image runs at a time.
  ImageRun Run(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE* SystemTable, const MsrReader& Msrs) const;
  // The same, the MSR values from the current firmware's processor, which counts the reads. A
  // host::Firmware must be alive.
  ImageRun Run(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE* SystemTable) const;

private:
  LoadedImage(uint8_t* Memory, uint64_t MappedSize, PeHeaders Parsed);

  uint8_t* Memory;
  uint64_t MappedSize;
  PeHeaders Parsed;
};

} // namespace host
