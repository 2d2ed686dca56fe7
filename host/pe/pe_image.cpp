#include "host/pe/pe_image.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/pe/pe_format.h"
#include "host/support/byte_reader.h"

namespace host {
namespace {

std::string Hex(uint64_t Value) {
  char Text[24];
  std::snprintf(Text, sizeof Text, "0x%llX", static_cast<unsigned long long>(Value));
  return Text;
}

uint64_t PageSize() {
  return static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

uint64_t RoundUp(uint64_t Value, uint64_t Granule) {
  return (Value + Granule - 1) / Granule * Granule;
}

std::string RelocationTypeName(uint16_t Type) {
  switch (Type) {
  case pe::RelocHigh:
    return "HIGH (1)";
  case pe::RelocLow:
    return "LOW (2)";
  case pe::RelocHighLow:
    return "HIGHLOW (3)";
  case pe::RelocHighAdj:
    return "HIGHADJ (4)";
  default:
    return std::to_string(Type);
  }
}

// Walks the base relocation blocks in the mapped image and adds Delta to every DIR64 target.
std::string ApplyRelocations(uint8_t* Image, const PeHeaders& Headers, uint64_t Delta) {
  ByteReader Mapped(std::span<const uint8_t>(Image, Headers.SizeOfImage));
  uint64_t Block = Headers.BaseRelocations.Rva;
  uint64_t End = Block + Headers.BaseRelocations.Size;
  while (Block < End) {
    if (End - Block < pe::RelocBlockHeaderSize) {
      return "base relocation block at RVA " + Hex(Block) + " is cut off by the directory's end";
    }
    uint64_t Page = Mapped.U32(Block + pe::RelocBlockPageRva);
    uint64_t BlockSize = Mapped.U32(Block + pe::RelocBlockSize);
    if (BlockSize < pe::RelocBlockHeaderSize || BlockSize % pe::RelocEntrySize != 0 ||
        BlockSize > End - Block) {
      return "base relocation block at RVA " + Hex(Block) + " has a bad size " + Hex(BlockSize);
    }
    for (uint64_t Entry = Block + pe::RelocBlockHeaderSize; Entry < Block + BlockSize;
         Entry += pe::RelocEntrySize) {
      uint16_t Value = Mapped.U16(Entry);
      uint16_t Type = Value >> 12;
      uint64_t Target = Page + (Value & 0xFFF);
      if (Type == pe::RelocAbsolute) {
        continue;
      }
      if (Type != pe::RelocDir64) {
        return "unsupported base relocation type " + RelocationTypeName(Type) + " for RVA " +
               Hex(Target) + " (only ABSOLUTE and DIR64 are applied)";
      }
      if (Target + 8 > Headers.SizeOfImage) {
        return "DIR64 base relocation at RVA " + Hex(Target) + " passes SizeOfImage " +
               Hex(Headers.SizeOfImage);
      }
      uint64_t Address;
      std::memcpy(&Address, Image + Target, 8);
      Address += Delta;
      std::memcpy(Image + Target, &Address, 8);
    }
    Block += BlockSize;
  }
  return "";
}

int SectionProtection(uint32_t Characteristics) {
  int Protection = PROT_NONE;
  if ((Characteristics & (pe::SectionMemRead | pe::SectionMemWrite | pe::SectionMemExecute)) != 0) {
    Protection |= PROT_READ;
  }
  if ((Characteristics & pe::SectionMemWrite) != 0) {
    Protection |= PROT_WRITE;
  }
  if ((Characteristics & pe::SectionMemExecute) != 0) {
    Protection |= PROT_EXEC;
  }
  return Protection;
}

// Headers read-only, each page with the protections of the sections on it (their union when
// the section alignment puts several on one page), pages of no section inaccessible.
std::string Protect(uint8_t* Image, uint64_t MappedSize, const PeHeaders& Headers) {
  uint64_t Granule = PageSize();
  std::vector<int> Pages(MappedSize / Granule, PROT_NONE);
  for (uint64_t Page = 0; Page * Granule < Headers.SizeOfHeaders; ++Page) {
    Pages[Page] |= PROT_READ;
  }
  for (const PeSection& Section : Headers.Sections) {
    if (Section.VirtualSpan == 0) {
      continue;
    }
    uint64_t Last = (uint64_t(Section.VirtualAddress) + Section.VirtualSpan - 1) / Granule;
    for (uint64_t Page = Section.VirtualAddress / Granule; Page <= Last; ++Page) {
      Pages[Page] |= SectionProtection(Section.Characteristics);
    }
  }
  // One call per run of pages with the same protections.
  for (uint64_t First = 0, Next = 0; First < Pages.size(); First = Next) {
    for (Next = First + 1; Next < Pages.size() && Pages[Next] == Pages[First];) {
      ++Next;
    }
    if (mprotect(Image + First * Granule, (Next - First) * Granule, Pages[First]) != 0) {
      return "cannot protect the image at offset " + Hex(First * Granule) + ": " +
             std::strerror(errno);
    }
  }
  return "";
}

// Memory for the image: anywhere, unless its relocations were stripped.
uint8_t* MapImage(const PeHeaders& Headers, uint64_t Size, std::string& Error) {
  bool Fixed = Headers.RelocationsStripped;
  void* Wanted = Fixed ? reinterpret_cast<void*>(Headers.ImageBase) : nullptr;
  int Flags = MAP_PRIVATE | MAP_ANONYMOUS | (Fixed ? MAP_FIXED_NOREPLACE : 0);
  void* Memory = mmap(Wanted, Size, PROT_READ | PROT_WRITE, Flags, -1, 0);
  if (Memory == MAP_FAILED || (Fixed && Memory != Wanted)) {
    if (Memory != MAP_FAILED) {
      munmap(Memory, Size);
    }
    Error = Fixed ? "the image's relocations are stripped and its preferred base " +
                        Hex(Headers.ImageBase) + " cannot be mapped"
                  : "cannot map " + Hex(Size) + " bytes for the image";
    return nullptr;
  }
  return static_cast<uint8_t*>(Memory);
}

} // namespace

LoadedImage::LoadedImage(uint8_t* Memory, uint64_t MappedSize, PeHeaders Parsed)
    : Memory(Memory), MappedSize(MappedSize), Parsed(std::move(Parsed)) {}

LoadedImage::~LoadedImage() {
  munmap(Memory, MappedSize);
}

std::unique_ptr<LoadedImage> LoadedImage::Load(std::span<const uint8_t> File, std::string& Error) {
  PeHeaders Headers;
  Error = ReadPeHeaders(File, Headers);
  if (!Error.empty()) {
    return nullptr;
  }
  uint64_t Size = RoundUp(Headers.SizeOfImage, PageSize());
  uint8_t* Image = MapImage(Headers, Size, Error);
  if (Image == nullptr) {
    return nullptr;
  }
  std::unique_ptr<LoadedImage> Loaded(new LoadedImage(Image, Size, std::move(Headers)));
  const PeHeaders& Checked = Loaded->Parsed;
  std::memcpy(Image, File.data(), Checked.SizeOfHeaders);
  for (const PeSection& Section : Checked.Sections) {
    if (Section.RawDataSize != 0) {
      std::memcpy(Image + Section.VirtualAddress, File.data() + Section.RawDataOffset,
                  Section.RawDataSize);
    }
  }
  uint64_t Delta = reinterpret_cast<uint64_t>(Image) - Checked.ImageBase;
  Error = ApplyRelocations(Image, Checked, Delta);
  if (Error.empty()) {
    Error = Protect(Image, Size, Checked);
  }
  if (!Error.empty()) {
    return nullptr;
  }
  return Loaded;
}

std::unique_ptr<LoadedImage> LoadedImage::LoadFile(const std::string& Path, std::string& Error,
                                                   uint64_t MaxBytes) {
  Result<std::vector<uint8_t>> Read = ReadFileUpTo(Path, MaxBytes, "cannot read");
  if (!Read) {
    Error = Read.Message();
    return nullptr;
  }
  const std::vector<uint8_t>& File = *Read;
  std::unique_ptr<LoadedImage> Loaded = Load(File, Error);
  if (Loaded == nullptr) {
    Error = Path + ": " + Error;
  }
  return Loaded;
}

} // namespace host
