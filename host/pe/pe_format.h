// The PE32+ image format as far as the host reads it (Microsoft "PE Format", the
// PE/COFF reference): field offsets, sizes and constants. The code that walks the headers lives
// in pe_headers.cpp and reads them through host::ByteReader.
#pragma once

#include <cstdint>

namespace host::pe {

// MS-DOS stub header: "MZ" at 0, the file offset of the PE signature at 0x3C.
constexpr uint64_t DosMagicOffset = 0x00;
constexpr uint16_t DosMagic = 0x5A4D; // "MZ"
constexpr uint64_t DosNewHeaderOffset = 0x3C;
constexpr uint64_t DosHeaderSize = 0x40;

constexpr uint32_t PeSignature = 0x00004550; // "PE\0\0"
constexpr uint64_t PeSignatureSize = 4;

// COFF file header, right after the signature.
constexpr uint64_t CoffMachine = 0;
constexpr uint64_t CoffNumberOfSections = 2;
constexpr uint64_t CoffSizeOfOptionalHeader = 16;
constexpr uint64_t CoffCharacteristics = 18;
constexpr uint64_t CoffHeaderSize = 20;

constexpr uint16_t MachineAmd64 = 0x8664;
constexpr uint16_t FileRelocsStripped = 0x0001;
constexpr uint16_t FileExecutableImage = 0x0002;

// PE32+ optional header, right after the COFF file header.
constexpr uint64_t OptMagic = 0;
constexpr uint64_t OptAddressOfEntryPoint = 16;
constexpr uint64_t OptImageBase = 24;
constexpr uint64_t OptSectionAlignment = 32;
constexpr uint64_t OptFileAlignment = 36;
constexpr uint64_t OptSizeOfImage = 56;
constexpr uint64_t OptSizeOfHeaders = 60;
constexpr uint64_t OptSubsystem = 68;
constexpr uint64_t OptDllCharacteristics = 70;
constexpr uint64_t OptNumberOfRvaAndSizes = 108;
constexpr uint64_t OptDataDirectories = 112; // also the size of the fixed part
constexpr uint64_t DataDirectorySize = 8;    // RVA, then size, 32 bits each

constexpr uint16_t MagicPe32 = 0x10B;
constexpr uint16_t MagicPe32Plus = 0x20B;

constexpr uint16_t SubsystemEfiApplication = 10;
constexpr uint16_t SubsystemEfiBootServiceDriver = 11;
constexpr uint16_t SubsystemEfiRuntimeDriver = 12;
constexpr uint16_t SubsystemEfiRom = 13;

// Data directory indexes.
constexpr uint32_t DirectoryExport = 0;
constexpr uint32_t DirectoryImport = 1;
constexpr uint32_t DirectoryException = 3;
constexpr uint32_t DirectoryBaseRelocation = 5;
constexpr uint32_t DirectoryIat = 12;
constexpr uint32_t DirectoryCount = 16;

// Section header, an array of them after the optional header.
constexpr uint64_t SectionName = 0;
constexpr uint64_t SectionNameSize = 8;
constexpr uint64_t SectionVirtualSize = 8;
constexpr uint64_t SectionVirtualAddress = 12;
constexpr uint64_t SectionSizeOfRawData = 16;
constexpr uint64_t SectionPointerToRawData = 20;
constexpr uint64_t SectionCharacteristics = 36;
constexpr uint64_t SectionHeaderSize = 40;

constexpr uint32_t SectionCode = 0x00000020;
constexpr uint32_t SectionInitializedData = 0x00000040;
constexpr uint32_t SectionUninitializedData = 0x00000080;
constexpr uint32_t SectionMemDiscardable = 0x02000000;
constexpr uint32_t SectionMemExecute = 0x20000000;
constexpr uint32_t SectionMemRead = 0x40000000;
constexpr uint32_t SectionMemWrite = 0x80000000;

// Base relocation block: page RVA and block size (header included), then 16-bit entries whose
// top 4 bits are the type and low 12 bits the offset in the page.
constexpr uint64_t RelocBlockPageRva = 0;
constexpr uint64_t RelocBlockSize = 4;
constexpr uint64_t RelocBlockHeaderSize = 8;
constexpr uint64_t RelocEntrySize = 2;

constexpr uint16_t RelocAbsolute = 0;
constexpr uint16_t RelocHigh = 1;
constexpr uint16_t RelocLow = 2;
constexpr uint16_t RelocHighLow = 3;
constexpr uint16_t RelocHighAdj = 4;
constexpr uint16_t RelocDir64 = 10;

} // namespace host::pe
