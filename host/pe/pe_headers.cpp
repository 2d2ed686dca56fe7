/*
 * Turns the raw bytes of a file into a PeHeaders, or into the Error of the first check that fails.
 * The steps run in a fixed order because each one leans on the ranges proved before it:
 * ReadFileHeader fills a Layout with file offsets, ReadOptionalHeader and ReadSections read
 * through those offsets, and CheckEntryPoint works on the parsed sections alone. They share one
 * ByteReader. Its reads are not tested one by one; a Contains call covers a group of fields first,
 * and the reader's failure state is looked at once, at the end.
 */
#include "host/pe/pe_headers.h"

#include "host/pe/pe_format.h"
#include "host/support/byte_reader.h"
#include "host/support/hex_text.h"

namespace host {
namespace {

// Clearing the lowest set bit of a power of two leaves nothing: 0x1000 & 0xFFF is 0, while 0x1800
// & 0x17FF is 0x1000. Zero would pass that test too, so it is excluded separately; ReadSections
// later divides by an alignment accepted here.
bool PowerOfTwo(uint64_t Value) {
  return Value != 0 && (Value & (Value - 1)) == 0;
}

// The offset goes into the Error as well as into the sentence, so a caller can use it without
// parsing text.
Error Truncated(const char* What, uint64_t Offset, uint64_t Length, uint64_t FileSize) {
  return Error(Offset, std::string("truncated image: the ") + What + " at file offset " +
                           HexText(Offset) + " needs " + HexText(Length) + " bytes, the file has " +
                           HexText(FileSize));
}

// Words only for the two EFI subsystems that are refused. For other values the result is empty and
// the message shows the bare number.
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
  // As the COFF header declares it; not compared with the file until ReadOptionalHeader.
  uint64_t OptionalSize = 0;
  uint64_t SectionTable = 0;
  uint64_t SectionCount = 0;
};

Outcome ReadFileHeader(ByteReader& File, Layout& At) {
  // Requiring the full 0x40 bytes also covers the 32-bit field at 0x3C, which is read below.
  if (!File.Contains(0, pe::DosHeaderSize)) {
    return Truncated("MS-DOS header", 0, pe::DosHeaderSize, File.Size());
  }
  if (File.U16(pe::DosMagicOffset) != pe::DosMagic) {
    return Error("not a PE image: the file does not begin with \"MZ\"");
  }
  // Held in 64 bits, so that adding header sizes to an offset near 4 GiB cannot wrap around.
  uint64_t Signature = File.U32(pe::DosNewHeaderOffset);
  if (!File.Contains(Signature, pe::PeSignatureSize + pe::CoffHeaderSize)) {
    return Truncated("PE signature and COFF file header", Signature,
                     pe::PeSignatureSize + pe::CoffHeaderSize, File.Size());
  }
  if (File.U32(Signature) != pe::PeSignature) {
    return Error(Signature,
                 "not a PE image: no \"PE\\0\\0\" signature at file offset " + HexText(Signature));
  }
  At.Coff = Signature + pe::PeSignatureSize;
  uint16_t Machine = File.U16(At.Coff + pe::CoffMachine);
  if (Machine != pe::MachineAmd64) {
    return Error("machine " + HexText(Machine) + " is not x86-64 (0x8664)");
  }
  At.SectionCount = File.U16(At.Coff + pe::CoffNumberOfSections);
  At.Optional = At.Coff + pe::CoffHeaderSize;
  At.OptionalSize = File.U16(At.Coff + pe::CoffSizeOfOptionalHeader);
  // The table follows the declared size of the optional header, which varies with the number of
  // directories. With the signature at 0x80, Coff is 0x84 and Optional 0x98; an OptionalSize of
  // 0xF0 puts the table at 0x188.
  At.SectionTable = At.Optional + At.OptionalSize;
  return Done{};
}

// An absent directory comes back as RVA 0 and size 0, which the checks in ReadPeHeaders accept as
// empty. DirectoryCount must already be limited to the entries that fit in the optional header,
// since the reads here have no check of their own.
PeDirectory ReadDirectory(ByteReader& File, const Layout& At, uint32_t DirectoryCount,
                          uint32_t Index) {
  if (Index >= DirectoryCount) {
    return {};
  }
  uint64_t Entry = At.Optional + pe::OptDataDirectories + Index * pe::DataDirectorySize;
  return {File.U32(Entry), File.U32(Entry + 4)};
}

Outcome ReadOptionalHeader(ByteReader& File, const Layout& At, PeHeaders& Headers,
                           PeDirectory& Imports) {
  // This minimum covers all the fixed fields read below, and it keeps the subtraction that counts
  // the stored directories from going below zero.
  if (At.OptionalSize < pe::OptDataDirectories) {
    return Error("the optional header is " + HexText(At.OptionalSize) +
                 " bytes, a PE32+ one needs at least " + HexText(pe::OptDataDirectories));
  }
  if (!File.Contains(At.Optional, At.OptionalSize)) {
    return Truncated("optional header", At.Optional, At.OptionalSize, File.Size());
  }
  // Tested before the other fields because PE32 lays out its optional header differently, for
  // instance with a 32-bit ImageBase at another offset.
  uint16_t Magic = File.U16(At.Optional + pe::OptMagic);
  if (Magic != pe::MagicPe32Plus) {
    return Error("optional header magic " + HexText(Magic) + " is not PE32+ (0x20B)");
  }
  Headers.Subsystem = File.U16(At.Optional + pe::OptSubsystem);
  if (Headers.Subsystem != pe::SubsystemEfiApplication &&
      Headers.Subsystem != pe::SubsystemEfiBootServiceDriver) {
    return Error("subsystem " + std::to_string(Headers.Subsystem) +
                 SubsystemName(Headers.Subsystem) +
                 " is neither an EFI application (10) nor an EFI boot-service driver (11)");
  }
  // Taken as stored; CheckEntryPoint can judge it only once the sections are known.
  Headers.EntryPoint = File.U32(At.Optional + pe::OptAddressOfEntryPoint);
  Headers.ImageBase = File.U64(At.Optional + pe::OptImageBase);
  Headers.SectionAlignment = File.U32(At.Optional + pe::OptSectionAlignment);
  uint32_t FileAlignment = File.U32(At.Optional + pe::OptFileAlignment);
  Headers.SizeOfImage = File.U32(At.Optional + pe::OptSizeOfImage);
  Headers.SizeOfHeaders = File.U32(At.Optional + pe::OptSizeOfHeaders);
  // The file alignment is used only for this check and is not kept in Headers.
  if (!PowerOfTwo(Headers.SectionAlignment) || !PowerOfTwo(FileAlignment) ||
      Headers.SectionAlignment < FileAlignment) {
    return Error("section alignment " + HexText(Headers.SectionAlignment) + " and file alignment " +
                 HexText(FileAlignment) +
                 " must be powers of two, the section alignment not the smaller");
  }
  if (Headers.SizeOfImage == 0) {
    return Error("SizeOfImage is 0");
  }
  // Directories past NumberOfRvaAndSizes, or past the optional header, are absent.
  uint64_t Stored = (At.OptionalSize - pe::OptDataDirectories) / pe::DataDirectorySize;
  // The smaller count wins. An optional header of 240 bytes stores (240 - 112) / 8 = 16
  // directories: a declared 6 gives 6, a declared 0xFFFFFFFF gives 16.
  uint64_t Declared = File.U32(At.Optional + pe::OptNumberOfRvaAndSizes);
  uint32_t DirectoryCount = static_cast<uint32_t>(Declared < Stored ? Declared : Stored);
  // Returned apart from Headers because ReadPeHeaders needs it only to refuse the image.
  Imports = ReadDirectory(File, At, DirectoryCount, pe::DirectoryImport);
  Headers.BaseRelocations = ReadDirectory(File, At, DirectoryCount, pe::DirectoryBaseRelocation);
  Headers.RelocationsStripped =
      (File.U16(At.Coff + pe::CoffCharacteristics) & pe::FileRelocsStripped) != 0;
  return Done{};
}

// The field is padded with zeros but has no terminator when all 8 bytes are used, so the loop is
// bounded by its size. Bytes outside printable ASCII become '?' because the name ends up in
// messages.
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

Outcome ReadSections(ByteReader& File, const Layout& At, PeHeaders& Headers) {
  // The count comes from a 16-bit field, so the product stays far below the 64-bit limit.
  uint64_t TableSize = At.SectionCount * pe::SectionHeaderSize;
  if (!File.Contains(At.SectionTable, TableSize)) {
    return Truncated("section table", At.SectionTable, TableSize, File.Size());
  }
  // LoadedImage::Load copies this many bytes from the file into the image, so both must be at
  // least that long.
  if (Headers.SizeOfHeaders > File.Size() || Headers.SizeOfHeaders > Headers.SizeOfImage) {
    return Error("SizeOfHeaders " + HexText(Headers.SizeOfHeaders) + " passes the file (" +
                 HexText(File.Size()) + " bytes) or SizeOfImage (" + HexText(Headers.SizeOfImage) +
                 ")");
  }
  if (At.SectionTable + TableSize > Headers.SizeOfHeaders) {
    return Error("the section table ends at " + HexText(At.SectionTable + TableSize) +
                 ", past SizeOfHeaders " + HexText(Headers.SizeOfHeaders));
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
    // A virtual size of 0 means that the section covers as much memory as it has data.
    Section.VirtualSpan = VirtualSize != 0 ? VirtualSize : Section.RawDataSize;
    std::string Named = "section " + std::to_string(Index) + " \"" + Section.Name + "\"";
    // Comparing with Free also forces ascending order, while gaps are allowed. With alignment
    // 0x1000, a section at 0x1000 spanning 0x1234 bytes sets Free to 0x2234: the next one may
    // start at 0x3000 but not at 0x2000.
    if (Section.VirtualAddress % Headers.SectionAlignment != 0 || Section.VirtualAddress < Free) {
      return Error(Named + " at RVA " + HexText(Section.VirtualAddress) +
                   " is not aligned or overlaps the headers or the section before it");
    }
    // Added in 64 bits: 0xFFFFF000 + 0x2000 would wrap to 0x1000 in 32 bits and pass the test
    // below.
    uint64_t End = uint64_t(Section.VirtualAddress) + Section.VirtualSpan;
    if (End > Headers.SizeOfImage) {
      return Error(Named + " ends at RVA " + HexText(End) + ", past SizeOfImage " +
                   HexText(Headers.SizeOfImage));
    }
    // The whole declared size must be in the file, even the part cut off below. With no data the
    // offset is not looked at, since nothing is read from it.
    if (Section.RawDataSize != 0 && !File.Contains(Section.RawDataOffset, Section.RawDataSize)) {
      return Error(Section.RawDataOffset,
                   Named + ": its data at file offset " + HexText(Section.RawDataOffset) + ", " +
                       HexText(Section.RawDataSize) + " bytes, passes the end of the file (" +
                       HexText(File.Size()) + " bytes)");
    }
    // Data beyond the span (file alignment padding) is not loaded.
    if (Section.RawDataSize > Section.VirtualSpan) {
      // From here on RawDataSize is at most VirtualSpan, so the loader's copy stays inside the
      // section: 0x1400 bytes of data for a span of 0x1234 become 0x1234.
      Section.RawDataSize = Section.VirtualSpan;
    }
    Free = End;
    Headers.Sections.push_back(Section);
  }
  return Done{};
}

// Subtracting after the lower bound is known avoids a 32-bit sum that could wrap. An image without
// sections fails here, and a section with a span of 0 contains no entry point.
Outcome CheckEntryPoint(const PeHeaders& Headers) {
  for (const PeSection& Section : Headers.Sections) {
    if ((Section.Characteristics & pe::SectionMemExecute) != 0 &&
        Headers.EntryPoint >= Section.VirtualAddress &&
        Headers.EntryPoint - Section.VirtualAddress < Section.VirtualSpan) {
      return Done{};
    }
  }
  return Error("entry point RVA " + HexText(Headers.EntryPoint) +
               " is not inside an executable section");
}

} // namespace

Result<PeHeaders> ReadPeHeaders(std::span<const uint8_t> Bytes) {
  ByteReader File(Bytes);
  Layout At;
  PeHeaders Headers;
  PeDirectory Imports;
  if (Outcome Read = ReadFileHeader(File, At); !Read) {
    return Read.Failure();
  }
  if (Outcome Read = ReadOptionalHeader(File, At, Headers, Imports); !Read) {
    return Read.Failure();
  }
  if (Outcome Read = ReadSections(File, At, Headers); !Read) {
    return Read.Failure();
  }
  if (Outcome Checked = CheckEntryPoint(Headers); !Checked) {
    return Checked.Failure();
  }
  // The size alone decides; an entry with an RVA but size 0 counts as no imports.
  if (Imports.Size != 0) {
    return Error("the image has an import table (RVA " + HexText(Imports.Rva) + ", " +
                 HexText(Imports.Size) +
                 " bytes): a UEFI image imports nothing, it reaches the firmware through the "
                 "system table");
  }
  // Summed in 64 bits against wrapping. ApplyRelocations relies on this bound when it reads block
  // headers and entries from the mapped image.
  if (uint64_t(Headers.BaseRelocations.Rva) + Headers.BaseRelocations.Size > Headers.SizeOfImage) {
    return Error("the base relocation directory (RVA " + HexText(Headers.BaseRelocations.Rva) +
                 ", " + HexText(Headers.BaseRelocations.Size) + " bytes) passes SizeOfImage " +
                 HexText(Headers.SizeOfImage));
  }
  if (File.Failed()) {
    return Error("internal: a header field was read past the end of the file"); // checked above
  }
  return Headers;
}

} // namespace host
