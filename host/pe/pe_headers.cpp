#include "host/pe/pe_headers.h"

#include <cstdio>

#include "host/pe/pe_format.h"
#include "host/support/byte_reader.h"

namespace host {
namespace {

std::string Hex(uint64_t Value) {
  char Text[24];
  std::snprintf(Text, sizeof Text, "0x%llX", static_cast<unsigned long long>(Value));
  return Text;
}

bool PowerOfTwo(uint64_t Value) {
  return Value != 0 && (Value & (Value - 1)) == 0;
}

std::string Truncated(const char* What, uint64_t Offset, uint64_t Length, uint64_t FileSize) {
  return std::string("truncated image: the ") + What + " at file offset " + Hex(Offset) +
         " needs " + Hex(Length) + " bytes, the file has " + Hex(FileSize);
}

const char* SubsystemName(uint16_t Subsystem) {
  switch (Subsystem) {
  case pe::SubsystemEfiRuntimeDriver:
    return " (EFI runtime driver)";
  case pe::SubsystemEfiRom:
    return " (EFI ROM)";
  default:
    return "";
  }
}

// File offsets of the headers, found one after the other.
struct Layout {
  uint64_t Coff = 0;
  uint64_t Optional = 0;
  uint64_t OptionalSize = 0;
  uint64_t SectionTable = 0;
  uint64_t SectionCount = 0;
};

std::string ReadFileHeader(ByteReader& File, Layout& At) {
  if (!File.Contains(0, pe::DosHeaderSize)) {
    return Truncated("MS-DOS header", 0, pe::DosHeaderSize, File.Size());
  }
  if (File.U16(pe::DosMagicOffset) != pe::DosMagic) {
    return "not a PE image: the file does not begin with \"MZ\"";
  }
  uint64_t Signature = File.U32(pe::DosNewHeaderOffset);
  if (!File.Contains(Signature, pe::PeSignatureSize + pe::CoffHeaderSize)) {
    return Truncated("PE signature and COFF file header", Signature,
                     pe::PeSignatureSize + pe::CoffHeaderSize, File.Size());
  }
  if (File.U32(Signature) != pe::PeSignature) {
    return "not a PE image: no \"PE\\0\\0\" signature at file offset " + Hex(Signature);
  }
  At.Coff = Signature + pe::PeSignatureSize;
  uint16_t Machine = File.U16(At.Coff + pe::CoffMachine);
  if (Machine != pe::MachineAmd64) {
    return "machine " + Hex(Machine) + " is not x86-64 (0x8664)";
  }
  At.SectionCount = File.U16(At.Coff + pe::CoffNumberOfSections);
  At.Optional = At.Coff + pe::CoffHeaderSize;
  At.OptionalSize = File.U16(At.Coff + pe::CoffSizeOfOptionalHeader);
  At.SectionTable = At.Optional + At.OptionalSize;
  return "";
}

PeDirectory ReadDirectory(ByteReader& File, const Layout& At, uint32_t DirectoryCount,
                          uint32_t Index) {
  if (Index >= DirectoryCount) {
    return {};
  }
  uint64_t Entry = At.Optional + pe::OptDataDirectories + Index * pe::DataDirectorySize;
  return {File.U32(Entry), File.U32(Entry + 4)};
}

std::string ReadOptionalHeader(ByteReader& File, const Layout& At, PeHeaders& Headers,
                               PeDirectory& Imports) {
  if (At.OptionalSize < pe::OptDataDirectories) {
    return "the optional header is " + Hex(At.OptionalSize) +
           " bytes, a PE32+ one needs at least " + Hex(pe::OptDataDirectories);
  }
  if (!File.Contains(At.Optional, At.OptionalSize)) {
    return Truncated("optional header", At.Optional, At.OptionalSize, File.Size());
  }
  uint16_t Magic = File.U16(At.Optional + pe::OptMagic);
  if (Magic != pe::MagicPe32Plus) {
    return "optional header magic " + Hex(Magic) + " is not PE32+ (0x20B)";
  }
  Headers.Subsystem = File.U16(At.Optional + pe::OptSubsystem);
  if (Headers.Subsystem != pe::SubsystemEfiApplication &&
      Headers.Subsystem != pe::SubsystemEfiBootServiceDriver) {
    return "subsystem " + std::to_string(Headers.Subsystem) + SubsystemName(Headers.Subsystem) +
           " is neither an EFI application (10) nor an EFI boot-service driver (11)";
  }
  Headers.EntryPoint = File.U32(At.Optional + pe::OptAddressOfEntryPoint);
  Headers.ImageBase = File.U64(At.Optional + pe::OptImageBase);
  Headers.SectionAlignment = File.U32(At.Optional + pe::OptSectionAlignment);
  uint32_t FileAlignment = File.U32(At.Optional + pe::OptFileAlignment);
  Headers.SizeOfImage = File.U32(At.Optional + pe::OptSizeOfImage);
  Headers.SizeOfHeaders = File.U32(At.Optional + pe::OptSizeOfHeaders);
  if (!PowerOfTwo(Headers.SectionAlignment) || !PowerOfTwo(FileAlignment) ||
      Headers.SectionAlignment < FileAlignment) {
    return "section alignment " + Hex(Headers.SectionAlignment) + " and file alignment " +
           Hex(FileAlignment) + " must be powers of two, the section alignment not the smaller";
  }
  if (Headers.SizeOfImage == 0) {
    return "SizeOfImage is 0";
  }
  // Directories past NumberOfRvaAndSizes, or past the optional header, are absent.
  uint64_t Stored = (At.OptionalSize - pe::OptDataDirectories) / pe::DataDirectorySize;
  uint64_t Declared = File.U32(At.Optional + pe::OptNumberOfRvaAndSizes);
  uint32_t DirectoryCount = static_cast<uint32_t>(Declared < Stored ? Declared : Stored);
  Imports = ReadDirectory(File, At, DirectoryCount, pe::DirectoryImport);
  Headers.BaseRelocations = ReadDirectory(File, At, DirectoryCount, pe::DirectoryBaseRelocation);
  Headers.RelocationsStripped =
      (File.U16(At.Coff + pe::CoffCharacteristics) & pe::FileRelocsStripped) != 0;
  return "";
}

std::string SectionName(ByteReader& File, uint64_t Header) {
  std::string Name;
  for (uint64_t Index = 0; Index < pe::SectionNameSize; ++Index) {
    uint8_t Char = File.U8(Header + pe::SectionName + Index);
    if (Char == 0) {
      break;
    }
    Name += Char >= 0x20 && Char < 0x7F ? static_cast<char>(Char) : '?';
  }
  return Name;
}

std::string ReadSections(ByteReader& File, const Layout& At, PeHeaders& Headers) {
  uint64_t TableSize = At.SectionCount * pe::SectionHeaderSize;
  if (!File.Contains(At.SectionTable, TableSize)) {
    return Truncated("section table", At.SectionTable, TableSize, File.Size());
  }
  if (Headers.SizeOfHeaders > File.Size() || Headers.SizeOfHeaders > Headers.SizeOfImage) {
    return "SizeOfHeaders " + Hex(Headers.SizeOfHeaders) + " passes the file (" + Hex(File.Size()) +
           " bytes) or SizeOfImage (" + Hex(Headers.SizeOfImage) + ")";
  }
  if (At.SectionTable + TableSize > Headers.SizeOfHeaders) {
    return "the section table ends at " + Hex(At.SectionTable + TableSize) +
           ", past SizeOfHeaders " + Hex(Headers.SizeOfHeaders);
  }
  uint64_t Free = Headers.SizeOfHeaders; // first RVA that no section or header covers
  for (uint64_t Index = 0; Index < At.SectionCount; ++Index) {
    uint64_t Header = At.SectionTable + Index * pe::SectionHeaderSize;
    PeSection Section;
    Section.Name = SectionName(File, Header);
    uint32_t VirtualSize = File.U32(Header + pe::SectionVirtualSize);
    Section.VirtualAddress = File.U32(Header + pe::SectionVirtualAddress);
    Section.RawDataSize = File.U32(Header + pe::SectionSizeOfRawData);
    Section.RawDataOffset = File.U32(Header + pe::SectionPointerToRawData);
    Section.Characteristics = File.U32(Header + pe::SectionCharacteristics);
    Section.VirtualSpan = VirtualSize != 0 ? VirtualSize : Section.RawDataSize;
    std::string Named = "section " + std::to_string(Index) + " \"" + Section.Name + "\"";
    if (Section.VirtualAddress % Headers.SectionAlignment != 0 || Section.VirtualAddress < Free) {
      return Named + " at RVA " + Hex(Section.VirtualAddress) +
             " is not aligned or overlaps the headers or the section before it";
    }
    uint64_t End = uint64_t(Section.VirtualAddress) + Section.VirtualSpan;
    if (End > Headers.SizeOfImage) {
      return Named + " ends at RVA " + Hex(End) + ", past SizeOfImage " + Hex(Headers.SizeOfImage);
    }
    if (Section.RawDataSize != 0 && !File.Contains(Section.RawDataOffset, Section.RawDataSize)) {
      return Named + ": its data at file offset " + Hex(Section.RawDataOffset) + ", " +
             Hex(Section.RawDataSize) + " bytes, passes the end of the file (" + Hex(File.Size()) +
             " bytes)";
    }
    // Data beyond the span (file alignment padding) is not loaded.
    if (Section.RawDataSize > Section.VirtualSpan) {
      Section.RawDataSize = Section.VirtualSpan;
    }
    Free = End;
    Headers.Sections.push_back(Section);
  }
  return "";
}

std::string CheckEntryPoint(const PeHeaders& Headers) {
  for (const PeSection& Section : Headers.Sections) {
    if ((Section.Characteristics & pe::SectionMemExecute) != 0 &&
        Headers.EntryPoint >= Section.VirtualAddress &&
        Headers.EntryPoint - Section.VirtualAddress < Section.VirtualSpan) {
      return "";
    }
  }
  return "entry point RVA " + Hex(Headers.EntryPoint) + " is not inside an executable section";
}

} // namespace

std::string ReadPeHeaders(std::span<const uint8_t> Bytes, PeHeaders& Headers) {
  Headers = PeHeaders{};
  ByteReader File(Bytes);
  Layout At;
  PeDirectory Imports;
  std::string Error = ReadFileHeader(File, At);
  if (Error.empty()) {
    Error = ReadOptionalHeader(File, At, Headers, Imports);
  }
  if (Error.empty()) {
    Error = ReadSections(File, At, Headers);
  }
  if (Error.empty()) {
    Error = CheckEntryPoint(Headers);
  }
  if (Error.empty() && Imports.Size != 0) {
    Error = "the image has an import table (RVA " + Hex(Imports.Rva) + ", " + Hex(Imports.Size) +
            " bytes): a UEFI image imports nothing, it reaches the firmware through the system "
            "table";
  }
  if (Error.empty() &&
      uint64_t(Headers.BaseRelocations.Rva) + Headers.BaseRelocations.Size > Headers.SizeOfImage) {
    Error = "the base relocation directory (RVA " + Hex(Headers.BaseRelocations.Rva) + ", " +
            Hex(Headers.BaseRelocations.Size) + " bytes) passes SizeOfImage " +
            Hex(Headers.SizeOfImage);
  }
  if (Error.empty() && File.Failed()) {
    Error = "internal: a header field was read past the end of the file"; // checked above
  }
  return Error;
}

} // namespace host
