// Reading and checking the headers of a PE32+ UEFI image file before anything of it is mapped.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "host/support/result.h"

namespace host {

struct PeSection {
  std::string Name;         // up to 8 characters, as stored
  uint32_t VirtualAddress;  // RVA of the section's first byte
  uint32_t VirtualSpan;     // bytes the section covers in memory
  uint32_t RawDataOffset;   // file offset of its data
  uint32_t RawDataSize;     // bytes of data in the file (the rest of the span is zero)
  uint32_t Characteristics; // pe::Section* flags
};

struct PeDirectory {
  uint32_t Rva = 0;
  uint32_t Size = 0;
};

// What the loader uses of the headers, every value already checked against the file and the
// image size.
struct PeHeaders {
  uint16_t Subsystem = 0;
  uint64_t ImageBase = 0;
  uint32_t SectionAlignment = 0;
  uint32_t SizeOfImage = 0;
  uint32_t SizeOfHeaders = 0;
  uint32_t EntryPoint = 0; // RVA, inside an executable section
  // IMAGE_FILE_RELOCS_STRIPPED: the image must be placed at ImageBase. Without it the image can
  // go anywhere, its base relocations (possibly none) being applied.
  bool RelocationsStripped = false;
  PeDirectory BaseRelocations;
  std::vector<PeSection> Sections; // in ascending, non-overlapping RVA order
};

// Reads the headers of File: what the loader uses of them when the file is an x86-64 PE32+ EFI
// application or boot-service driver that the loader can map, otherwise an Error of one sentence
// saying what is wrong, with the offending value. Where the sentence names a file offset, the
// Error's Offset is that one too (in bytes). Nothing outside File is read, whatever File holds.
//
// Checks, in order: the MS-DOS header and its "MZ"; the "PE\0\0" signature and the COFF file
// header within the file; machine x86-64; the optional header within the file, PE32+ magic,
// subsystem 10 or 11; section and file alignment powers of two, section alignment not below file
// alignment; SizeOfImage not zero; SizeOfHeaders within the file and the image, and the section
// table within both; for every section: aligned RVA, after the headers and the section before
// it, span within SizeOfImage, data within the file; the entry point inside an executable
// section; no import table; the base relocation directory within SizeOfImage.
Result<PeHeaders> ReadPeHeaders(std::span<const uint8_t> File);

} // namespace host
