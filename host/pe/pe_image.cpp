/*
 * Builds a runnable copy of a PE file in memory. Load parses the headers, maps zeroed writable
 * memory, copies the headers and section data, adds the relocation delta and only then sets the
 * page protections, because relocations may write to pages that end up read-only. The LoadedImage
 * takes over the mapping before the steps that follow can fail, so its destructor unmaps on their
 * error paths too. LoadFile wraps Load with reading the file and naming it in errors.
 */
#include "host/pe/pe_image.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "host/pe/pe_format.h"
#include "host/support/byte_reader.h"
#include "host/support/hex_text.h"

namespace host {
namespace {

// Protections apply to whole pages of the host, whose size may differ from the image's section
// alignment.
uint64_t PageSize() {
  return static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

// For a granule of 0x1000, 0x5001 becomes 0x6000 and 0x5000 stays.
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
Outcome ApplyRelocations(uint8_t* Image, const PeHeaders& Headers, uint64_t Delta) {
  // The view ends at SizeOfImage, not at the end of the page-rounded mapping.
  ByteReader Mapped(std::span<const uint8_t>(Image, Headers.SizeOfImage));
  uint64_t Block = Headers.BaseRelocations.Rva;
  uint64_t End = Block + Headers.BaseRelocations.Size;
  while (Block < End) {
    if (End - Block < pe::RelocBlockHeaderSize) {
      return Error("base relocation block at RVA " + HexText(Block) +
                   " is cut off by the directory's end");
    }
    uint64_t Page = Mapped.U32(Block + pe::RelocBlockPageRva);
    uint64_t BlockSize = Mapped.U32(Block + pe::RelocBlockSize);
    // The lower limit also guarantees progress: a block of size 0 would keep the outer loop at the
    // same place forever. The upper limit keeps the entries inside the directory.
    if (BlockSize < pe::RelocBlockHeaderSize || BlockSize % pe::RelocEntrySize != 0 ||
        BlockSize > End - Block) {
      return Error("base relocation block at RVA " + HexText(Block) + " has a bad size " +
                   HexText(BlockSize));
    }
    for (uint64_t Entry = Block + pe::RelocBlockHeaderSize; Entry < Block + BlockSize;
         Entry += pe::RelocEntrySize) {
      uint16_t Value = Mapped.U16(Entry);
      // On page 0x2000 the entry 0xA128 has type 10 (DIR64) and target 0x2128.
      uint16_t Type = Value >> 12;
      uint64_t Target = Page + (Value & 0xFFF);
      // ABSOLUTE entries are padding that fills up a block and change nothing.
      if (Type == pe::RelocAbsolute) {
        continue;
      }
      if (Type != pe::RelocDir64) {
        return Error("unsupported base relocation type " + RelocationTypeName(Type) + " for RVA " +
                     HexText(Target) + " (only ABSOLUTE and DIR64 are applied)");
      }
      if (Target + 8 > Headers.SizeOfImage) {
        return Error("DIR64 base relocation at RVA " + HexText(Target) + " passes SizeOfImage " +
                     HexText(Headers.SizeOfImage));
      }
      uint64_t Address;
      // Copied through a local because the target need not be aligned to 8 bytes.
      std::memcpy(&Address, Image + Target, 8);
      Address += Delta;
      std::memcpy(Image + Target, &Address, 8);
    }
    Block += BlockSize;
  }
  return Done{};
}

// Write or execute access brings read access with it: x86-64 has no write-only pages, and the
// fault handler of a run compares instruction bytes in executable sections.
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
Outcome Protect(uint8_t* Image, uint64_t MappedSize, const PeHeaders& Headers) {
  uint64_t Granule = PageSize();
  std::vector<int> Pages(MappedSize / Granule, PROT_NONE);
  for (uint64_t Page = 0; Page * Granule < Headers.SizeOfHeaders; ++Page) {
    Pages[Page] |= PROT_READ;
  }
  for (const PeSection& Section : Headers.Sections) {
    // Without this, an empty section starting in the middle of a page would still add its
    // protections to that page.
    if (Section.VirtualSpan == 0) {
      continue;
    }
    // Last is inclusive: RVA 0x1000 with span 0x1234 ends at byte 0x2233, so with 4 KiB pages it
    // touches pages 1 and 2.
    uint64_t Last = (uint64_t(Section.VirtualAddress) + Section.VirtualSpan - 1) / Granule;
    for (uint64_t Page = Section.VirtualAddress / Granule; Page <= Last; ++Page) {
      Pages[Page] |= SectionProtection(Section.Characteristics);
    }
  }
  // One call per run of pages with the same protections.
  for (uint64_t First = 0, Next = 0; First < Pages.size(); First = Next) {
    // Pages R, RX, RX, RW make three runs. Next ends up at least one past First, so the outer loop
    // moves on.
    for (Next = First + 1; Next < Pages.size() && Pages[Next] == Pages[First];) {
      ++Next;
    }
    if (mprotect(Image + First * Granule, (Next - First) * Granule, Pages[First]) != 0) {
      return Error("cannot protect the image at offset " + HexText(First * Granule) + ": " +
                   std::strerror(errno));
    }
  }
  return Done{};
}

// Memory for the image: anywhere, unless its relocations were stripped.
Result<uint8_t*> MapImage(const PeHeaders& Headers, uint64_t Size) {
  bool Fixed = Headers.RelocationsStripped;
  void* Wanted = Fixed ? reinterpret_cast<void*>(Headers.ImageBase) : nullptr;
  // MAP_FIXED_NOREPLACE fails when the range is occupied, where MAP_FIXED would silently replace
  // what is mapped there.
  int Flags = MAP_PRIVATE | MAP_ANONYMOUS | (Fixed ? MAP_FIXED_NOREPLACE : 0);
  // Anonymous memory starts as zeros, which supplies the part of a section beyond its file data.
  void* Memory = mmap(Wanted, Size, PROT_READ | PROT_WRITE, Flags, -1, 0);
  // Kernels that do not know MAP_FIXED_NOREPLACE treat the address as a hint and may map
  // elsewhere; such a mapping is of no use and is released.
  if (Memory == MAP_FAILED || (Fixed && Memory != Wanted)) {
    if (Memory != MAP_FAILED) {
      munmap(Memory, Size);
    }
    return Error(Fixed ? "the image's relocations are stripped and its preferred base " +
                             HexText(Headers.ImageBase) + " cannot be mapped"
                       : "cannot map " + HexText(Size) + " bytes for the image");
  }
  return static_cast<uint8_t*>(Memory);
}

} // namespace

LoadedImage::LoadedImage(uint8_t* Memory, uint64_t MappedSize, PeHeaders Parsed)
    : Memory(Memory), MappedSize(MappedSize), Parsed(std::move(Parsed)) {}

LoadedImage::~LoadedImage() {
  munmap(Memory, MappedSize);
}

Result<std::unique_ptr<LoadedImage>> LoadedImage::Load(std::span<const uint8_t> File) {
  Result<PeHeaders> Read = ReadPeHeaders(File);
  if (!Read) {
    return Read.Failure();
  }
  uint64_t Size = RoundUp(Read->SizeOfImage, PageSize());
  Result<uint8_t*> Mapped = MapImage(*Read, Size);
  if (!Mapped) {
    return Mapped.Failure();
  }
  uint8_t* Image = *Mapped;
  // The constructor is private, so make_unique cannot call it. Read is moved from here, hence the
  // headers are used through Loaded below.
  std::unique_ptr<LoadedImage> Loaded(new LoadedImage(Image, Size, std::move(Read).Value()));
  const PeHeaders& Checked = Loaded->Parsed;
  std::memcpy(Image, File.data(), Checked.SizeOfHeaders);
  for (const PeSection& Section : Checked.Sections) {
    if (Section.RawDataSize != 0) {
      // Both ranges were checked by ReadPeHeaders, which also cut RawDataSize down to the span.
      std::memcpy(Image + Section.VirtualAddress, File.data() + Section.RawDataOffset,
                  Section.RawDataSize);
    }
  }
  // Unsigned arithmetic wraps, so a lower address works too: an image based at 0x400000 and mapped
  // at 0x300000 turns the pointer 0x401000 into 0x301000. For stripped relocations the delta is 0.
  uint64_t Delta = reinterpret_cast<uint64_t>(Image) - Checked.ImageBase;
  if (Outcome Relocated = ApplyRelocations(Image, Checked, Delta); !Relocated) {
    return Relocated.Failure();
  }
  if (Outcome Protected = Protect(Image, Size, Checked); !Protected) {
    return Protected.Failure();
  }
  return Loaded;
}

Result<std::unique_ptr<LoadedImage>> LoadedImage::LoadFile(const std::string& Path,
                                                           uint64_t MaxBytes) {
  Result<std::vector<uint8_t>> Read = ReadFileUpTo(Path, MaxBytes, "cannot read");
  if (!Read) {
    return Read.Failure();
  }
  // Load copies what it needs into the mapping, so the file buffer may go away on return.
  Result<std::unique_ptr<LoadedImage>> Loaded = Load(*Read);
  if (!Loaded) {
    // The file's name in front; the offset, where there is one, stays.
    Error Named = Loaded.Failure();
    Named.Message = Path + ": " + Named.Message;
    return Named;
  }
  return Loaded;
}

} // namespace host
