// The PE32+ loader: what it maps, relocates and protects, and every malformed image it refuses,
// made by editing the bytes of a good one.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "efi/image_files.h"
#include "host/pe/pe_format.h"
#include "host/pe/pe_image.h"
#include "host/support/hex_text.h"
#include "testing/test_files.h"

namespace {

namespace pe = host::pe;
using Bytes = std::vector<uint8_t>;

// Loads one good probe image, or copies of it with a few bytes changed, and checks the mapped
// bytes, the relocated pointers, the page permissions and the error reports. The fixture reads the
// probe once per test and records where its headers lie, and the edits use those offsets to hit a
// chosen field. Expected symbol addresses come from the linker map and permissions from
// /proc/self/maps, so neither rests on the loader's own account. Good stays unchanged throughout,
// which keeps the recorded offsets valid for each copy.
const std::string ProbeFile = MSRPROBE_FILE;
const std::string ProbeMap = MSRPROBE_MAP;

// Overwrites in place without a bounds check, so Offset + 2 must not pass the end of File. memcpy
// allows unaligned offsets and stores the host's byte order, which on x86-64 is the little-endian
// order of PE fields.
void Put16(Bytes& File, uint64_t Offset, uint16_t Value) {
  std::memcpy(File.data() + Offset, &Value, 2);
}
void Put32(Bytes& File, uint64_t Offset, uint32_t Value) {
  std::memcpy(File.data() + Offset, &Value, 4);
}
uint32_t Get32(const Bytes& File, uint64_t Offset) {
  uint32_t Value;
  std::memcpy(&Value, File.data() + Offset, 4);
  return Value;
}

// Where the headers of the good image lie, for the edits.
struct Layout {
  uint64_t Signature = 0;
  uint64_t Coff = 0;
  uint64_t Optional = 0;
  uint64_t Sections = 0; // the first section header
  uint64_t FileSize = 0;
  uint64_t LastData = 0; // the file offset of the section data that comes last in the file
  host::PeHeaders Headers;

  // The entry starts with its RVA; callers add 4 to reach its size.
  uint64_t Directory(uint32_t Index) const {
    return Optional + pe::OptDataDirectories + Index * pe::DataDirectorySize;
  }
  uint64_t Section(uint64_t Index) const { return Sections + Index * pe::SectionHeaderSize; }
  // The file offset of the byte at Rva, inside a section's data.
  uint64_t FileOffsetOf(uint64_t Rva) const {
    for (const host::PeSection& Section : Headers.Sections) {
      // The first test keeps the unsigned subtraction from wrapping. The bound is the raw size
      // because a zero-filled tail has no bytes in the file. With a section at RVA 0x1000 and file
      // offset 0x400, RVA 0x1010 gives 0x410.
      if (Rva >= Section.VirtualAddress && Rva - Section.VirtualAddress < Section.RawDataSize) {
        return Section.RawDataOffset + (Rva - Section.VirtualAddress);
      }
    }
    // The ASSERT macros need a void function, so this records a failure and returns a placeholder;
    // the test goes on but cannot pass.
    ADD_FAILURE() << "RVA " << Rva << " has no file data";
    return 0;
  }
  // The file offset of the first base relocation block.
  uint64_t FirstRelocationBlock() const { return FileOffsetOf(Headers.BaseRelocations.Rva); }
  uint64_t SectionIndexOf(const std::string& Name) const {
    for (uint64_t Index = 0; Index < Headers.Sections.size(); ++Index) {
      if (Headers.Sections[Index].Name == Name) {
        return Index;
      }
    }
    ADD_FAILURE() << "no section " << Name;
    return 0;
  }
};

class ImageLoader : public ::testing::Test {
protected:
  void SetUp() override {
    Good = efi_test::ReadFileBytes(ProbeFile);
    // A file that cannot be opened reads as empty, so a missing probe stops here with its path.
    ASSERT_GE(Good.size(), 1024u) << ProbeFile;
    auto Read = host::ReadPeHeaders(Good);
    // Comparing the text, rather than testing for success, prints the reason when the probe itself
    // is refused.
    ASSERT_EQ(Read.Message(), "");
    At.Headers = Read.Value();
    At.Signature = Get32(Good, pe::DosNewHeaderOffset);
    At.Coff = At.Signature + pe::PeSignatureSize;
    At.Optional = At.Coff + pe::CoffHeaderSize;
    uint16_t OptionalSize;
    std::memcpy(&OptionalSize, Good.data() + At.Coff + pe::CoffSizeOfOptionalHeader, 2);
    // The section table starts after as many bytes as the COFF header states for the optional
    // header, so the size is read from the file instead of assumed.
    At.Sections = At.Optional + OptionalSize;
    At.FileSize = Good.size();
    for (const host::PeSection& Section : At.Headers.Sections) {
      // Keeps the highest data offset seen. Cutting the file's last byte damages that section, so
      // the "last section cut short" case expects its offset in the error.
      At.LastData = Section.RawDataOffset > At.LastData ? Section.RawDataOffset : At.LastData;
    }
  }

  Bytes Good;
  Layout At;
};

TEST_F(ImageLoader, MapsTheProbe) {
  auto Loaded = host::LoadedImage::Load(Good);
  ASSERT_TRUE(Loaded) << Loaded.Message();
  auto Image = std::move(Loaded).Value();
  EXPECT_EQ(Image->Headers().Subsystem, pe::SubsystemEfiBootServiceDriver);
  EXPECT_EQ(reinterpret_cast<uint64_t>(Image->Base()) % 4096, 0u);
  EXPECT_GE(Image->Size(), Image->Headers().SizeOfImage);
  EXPECT_NE(reinterpret_cast<uint64_t>(Image->Base()), Image->Headers().ImageBase)
      << "the probe must be moved for its relocations to be exercised";
  const host::PeSection& Text = Image->Headers().Sections[At.SectionIndexOf(".text")];
  // Equality holds only while no base relocation falls inside .text, since the image has been
  // moved and a patched slot would differ from the file.
  EXPECT_EQ(std::memcmp(Image->Base() + Text.VirtualAddress, Good.data() + Text.RawDataOffset,
                        Text.RawDataSize),
            0);
  // This includes the ImageBase field, so the mapped headers still show the preferred base and not
  // the address in use.
  EXPECT_EQ(std::memcmp(Image->Base(), Good.data(), Image->Headers().SizeOfHeaders), 0);
}

TEST_F(ImageLoader, AppliesDir64Relocations) {
  auto Loaded = host::LoadedImage::Load(Good);
  ASSERT_TRUE(Loaded) << Loaded.Message();
  auto Image = std::move(Loaded).Value();
  uint64_t Base = reinterpret_cast<uint64_t>(Image->Base());
  // Reads the 8-byte pointer stored at the symbol, after relocation. If the file holds the
  // preferred base plus 0x1040, the loaded slot must hold Base + 0x1040.
  auto Pointer = [&](const char* Symbol) {
    uint64_t Value;
    std::memcpy(&Value, Image->Base() + efi_test::SymbolRva(ProbeMap, Symbol), 8);
    return Value;
  };
  // The first slot points at code and the next at another data symbol, so both kinds of target are
  // checked.
  EXPECT_EQ(Pointer("MsrReaders"), Base + efi_test::SymbolRva(ProbeMap, "ReadMsrInstruction"));
  EXPECT_EQ(Pointer("MsrReaderTable"), Base + efi_test::SymbolRva(ProbeMap, "MsrReaders"));
}

// The permissions column of /proc/self/maps for the mapping that holds Address.
std::string PermissionsAt(const uint8_t* Address) {
  // The file is opened anew on each call, so the answer reflects the mappings at that moment,
  // including ones just released.
  std::ifstream Maps("/proc/self/maps");
  std::string Line;
  uint64_t Wanted = reinterpret_cast<uint64_t>(Address);
  while (std::getline(Maps, Line)) {
    unsigned long long Start = 0;
    unsigned long long End = 0;
    char Permissions[5] = {};
    // The end address is exclusive. The fourth character read tells private from shared mappings
    // and is dropped below, so "r-xp" becomes "r-x".
    if (std::sscanf(Line.c_str(), "%llx-%llx %4s", &Start, &End, Permissions) == 3 &&
        Wanted >= Start && Wanted < End) {
      return std::string(Permissions, 3);
    }
  }
  return "unmapped";
}

TEST_F(ImageLoader, ProtectsEachSectionAsItsFlagsSay) {
  auto Loaded = host::LoadedImage::Load(Good);
  ASSERT_TRUE(Loaded) << Loaded.Message();
  auto Image = std::move(Loaded).Value();
  const auto& Sections = Image->Headers().Sections;
  EXPECT_EQ(PermissionsAt(Image->Base()), "r--") << "headers";
  // The index comes from the headers SetUp read and is used on the loaded image's list, which
  // works because both were read from the same bytes in the same order.
  EXPECT_EQ(PermissionsAt(Image->Base() + Sections[At.SectionIndexOf(".text")].VirtualAddress),
            "r-x");
  EXPECT_EQ(PermissionsAt(Image->Base() + Sections[At.SectionIndexOf(".rdata")].VirtualAddress),
            "r--");
  EXPECT_EQ(PermissionsAt(Image->Base() + Sections[At.SectionIndexOf(".data")].VirtualAddress),
            "rw-");
}

TEST_F(ImageLoader, ReleasesTheMappingWithTheImage) {
  auto Loaded = host::LoadedImage::Load(Good);
  ASSERT_TRUE(Loaded) << Loaded.Message();
  auto Image = std::move(Loaded).Value();
  // Taken before the reset, which leaves Image empty. Afterwards the address is only looked up as
  // a number and must not be dereferenced.
  const uint8_t* Base = Image->Base();
  Image.reset();
  EXPECT_EQ(PermissionsAt(Base), "unmapped");
}

// IMAGE_FILE_RELOCS_STRIPPED: at the preferred base or not at all.
TEST_F(ImageLoader, PlacesAnImageWithStrippedRelocationsAtItsBase) {
  Bytes File = Good;
  Put16(File, At.Coff + pe::CoffCharacteristics,
        uint16_t(File[At.Coff + pe::CoffCharacteristics] | pe::FileRelocsStripped));
  // The value is page aligned and below 2^47, so it can be mapped on x86-64 Linux. ImageBase is a
  // 64-bit field in PE32+, hence the 8-byte copy.
  const uint64_t FreeBase = 0x5A5A00000000; // well inside the user address space, unused
  std::memcpy(File.data() + At.Optional + pe::OptImageBase, &FreeBase, 8);
  auto Loaded = host::LoadedImage::Load(File);
  ASSERT_TRUE(Loaded) << Loaded.Message();
  auto Image = std::move(Loaded).Value();
  EXPECT_EQ(reinterpret_cast<uint64_t>(Image->Base()), FreeBase);

  // A base that is taken: the first image's own.
  auto Second = host::LoadedImage::Load(File);
  // Depends on Image still being alive: it holds the mapping at FreeBase until the test ends, and
  // releasing it earlier would let this load succeed.
  EXPECT_FALSE(Second);
  EXPECT_NE(Second.Message().find("relocations are stripped and its preferred base 0x5A5A00000000"),
            std::string::npos)
      << Second.Message();
}

TEST_F(ImageLoader, NamesAFileItCannotRead) {
  auto Loaded = host::LoadedImage::LoadFile("/nonexistent/driver.efi");
  EXPECT_FALSE(Loaded);
  EXPECT_NE(Loaded.Message().find("/nonexistent/driver.efi"), std::string::npos)
      << Loaded.Message();
}

using FileOffsetOf = std::function<std::optional<uint64_t>(const Layout&)>;

// For rows whose offset does not depend on the probe's layout. The parameter is ignored so that
// both helpers give the same function type.
FileOffsetOf FixedOffset(uint64_t Offset) {
  return [Offset](const Layout&) { return std::optional<uint64_t>(Offset); };
}
// Takes a pointer to a Layout member and reads it when the case is checked, so a row can name a
// field without capturing the fixture.
FileOffsetOf OffsetOf(uint64_t Layout::*Field) {
  return [Field](const Layout& At) { return std::optional<uint64_t>(At.*Field); };
}

// Edit receives a fresh copy of the good image, while the Layout it gets always describes the
// unedited one. Offsets taken from it therefore stay right even after Edit has changed a header or
// shortened the file.
struct MalformedCase {
  const char* Name;
  std::function<void(Bytes&, const Layout&)> Edit;
  const char* Message; // a part of the error
  // The file offset that the message names and the Error carries; none where the message names
  // a value or an RVA.
  FileOffsetOf FileOffset = [](const Layout&) { return std::optional<uint64_t>(); };
};

// Each row must fail for its own reason, because the message is matched as well as the refusal. An
// edit that trips an earlier check in the loader gives another text and fails the row, so
// reordering the loader's checks can matter here.
TEST_F(ImageLoader, RefusesMalformedImages) {
  const MalformedCase Cases[] = {
      // Nothing, or less than the MS-DOS header.
      {"empty file", [](Bytes& F, const Layout&) { F.clear(); },
       "truncated image: the MS-DOS header at file offset 0x0 needs 0x40 bytes, the file has 0x0",
       FixedOffset(0)},
      {"one byte short of the MS-DOS header", [](Bytes& F, const Layout&) { F.resize(63); },
       "truncated image: the MS-DOS header", FixedOffset(0)},
      // "ZM" instead of "MZ".
      {"no MZ", [](Bytes& F, const Layout&) { Put16(F, 0, 0x4D5A); }, "does not begin with \"MZ\""},
      // e_lfanew at the end of the file, and one that wraps around 32 bits.
      {"PE header offset at the end",
       [](Bytes& F, const Layout&) { Put32(F, pe::DosNewHeaderOffset, uint32_t(F.size())); },
       "truncated image: the PE signature and COFF file header", OffsetOf(&Layout::FileSize)},
      {"PE header offset near 4 GiB",
       [](Bytes& F, const Layout&) { Put32(F, pe::DosNewHeaderOffset, 0xFFFFFFF0); },
       "truncated image: the PE signature and COFF file header at file offset 0xFFFFFFF0",
       FixedOffset(0xFFFFFFF0)},
      // The file ends inside the COFF file header.
      {"cut inside the COFF header", [](Bytes& F, const Layout& At) { F.resize(At.Coff + 10); },
       "truncated image: the PE signature and COFF file header", OffsetOf(&Layout::Signature)},
      // "PF\0\0".
      {"no PE signature", [](Bytes& F, const Layout& At) { Put32(F, At.Signature, 0x4650); },
       "no \"PE\\0\\0\" signature", OffsetOf(&Layout::Signature)},
      // IMAGE_FILE_MACHINE_I386.
      {"i386 machine", [](Bytes& F, const Layout& At) { Put16(F, At.Coff, 0x14C); },
       "machine 0x14C is not x86-64"},
      // Shorter than the fixed part of a PE32+ optional header.
      {"optional header too small",
       [](Bytes& F, const Layout& At) { Put16(F, At.Coff + pe::CoffSizeOfOptionalHeader, 0x60); },
       "the optional header is 0x60 bytes"},
      {"cut inside the optional header",
       [](Bytes& F, const Layout& At) { F.resize(At.Optional + 50); },
       "truncated image: the optional header", OffsetOf(&Layout::Optional)},
      // A PE32 magic on a PE32+ layout.
      {"PE32 magic", [](Bytes& F, const Layout& At) { Put16(F, At.Optional, 0x10B); },
       "magic 0x10B is not PE32+"},
      {"runtime driver",
       [](Bytes& F, const Layout& At) { Put16(F, At.Optional + pe::OptSubsystem, 12); },
       "subsystem 12 (EFI runtime driver) is neither"},
      // The Windows GUI subsystem.
      {"Windows application",
       [](Bytes& F, const Layout& At) { Put16(F, At.Optional + pe::OptSubsystem, 2); },
       "subsystem 2 is neither"},
      {"section alignment not a power of two",
       [](Bytes& F, const Layout& At) { Put32(F, At.Optional + pe::OptSectionAlignment, 0x1800); },
       "section alignment 0x1800"},
      // Below the file alignment of 0x200.
      {"section alignment below file alignment",
       [](Bytes& F, const Layout& At) { Put32(F, At.Optional + pe::OptSectionAlignment, 0x100); },
       "section alignment 0x100"},
      {"no image size",
       [](Bytes& F, const Layout& At) { Put32(F, At.Optional + pe::OptSizeOfImage, 0); },
       "SizeOfImage is 0"},
      {"cut inside the section table",
       [](Bytes& F, const Layout& At) { F.resize(At.Section(1) + 20); },
       "truncated image: the section table", OffsetOf(&Layout::Sections)},
      // More section headers than SizeOfHeaders holds.
      {"section table past SizeOfHeaders",
       [](Bytes& F, const Layout& At) {
         // The division gives how many headers fit, and one more cannot. With the table at 0x1C8
         // and SizeOfHeaders 0x400, 568 bytes hold 14 headers of 40 bytes, so 15 are claimed,
         // needing 600.
         Put16(F, At.Coff + pe::CoffNumberOfSections,
               uint16_t((At.Headers.SizeOfHeaders - At.Sections) / pe::SectionHeaderSize + 1));
       },
       "past SizeOfHeaders"},
      {"SizeOfHeaders past the file",
       [](Bytes& F, const Layout& At) { Put32(F, At.Optional + pe::OptSizeOfHeaders, 0x7FFFFFFF); },
       "SizeOfHeaders 0x7FFFFFFF passes"},
      // The last section's data loses its last byte.
      {"last section cut short", [](Bytes& F, const Layout&) { F.pop_back(); },
       "passes the end of the file", OffsetOf(&Layout::LastData)},
      {"section data pointer past the file end",
       [](Bytes& F, const Layout& At) {
         Put32(F, At.Section(0) + pe::SectionPointerToRawData, 0x10000000);
       },
       "passes the end of the file", FixedOffset(0x10000000)},
      {"section past SizeOfImage",
       [](Bytes& F, const Layout& At) {
         // Only the size in memory grows, to 16 MiB; the raw data is untouched, so the checks
         // against the file's end still pass.
         Put32(F, At.Section(0) + pe::SectionVirtualSize, 0x1000000);
       },
       "past SizeOfImage"},
      // The second section starts where the first does.
      {"overlapping sections",
       [](Bytes& F, const Layout& At) {
         // The copied address is aligned and inside the image, so only the rule on section order
         // is broken.
         Put32(F, At.Section(1) + pe::SectionVirtualAddress,
               Get32(F, At.Section(0) + pe::SectionVirtualAddress));
       },
       "overlaps the headers or the section before it"},
      {"unaligned section",
       [](Bytes& F, const Layout& At) {
         // A small step off the boundary: 0x1000 would become 0x1010.
         Put32(F, At.Section(0) + pe::SectionVirtualAddress,
               Get32(F, At.Section(0) + pe::SectionVirtualAddress) + 0x10);
       },
       "is not aligned"},
      {"entry point in data",
       [](Bytes& F, const Layout& At) {
         // The address lies inside a mapped section, so a range check alone would accept it; the
         // section's missing execute permission is what must refuse it.
         Put32(F, At.Optional + pe::OptAddressOfEntryPoint,
               At.Headers.Sections[At.SectionIndexOf(".rdata")].VirtualAddress);
       },
       "is not inside an executable section"},
      {"import table",
       [](Bytes& F, const Layout& At) {
         // The expected message repeats this RVA and the size below, so they change together with
         // it.
         Put32(F, At.Directory(pe::DirectoryImport), 0x2000);
         Put32(F, At.Directory(pe::DirectoryImport) + 4, 0x28);
       },
       "the image has an import table (RVA 0x2000, 0x28 bytes)"},
      {"relocation directory past SizeOfImage",
       [](Bytes& F, const Layout& At) {
         // The RVA stays as it was; the enlarged size alone carries the directory's end past the
         // image.
         Put32(F, At.Directory(pe::DirectoryBaseRelocation) + 4, 0x1000000);
       },
       "the base relocation directory"},
      // IMAGE_REL_BASED_HIGHLOW, a 32-bit relocation.
      {"HIGHLOW relocation",
       [](Bytes& F, const Layout& At) {
         uint64_t Entry = At.FirstRelocationBlock() + pe::RelocBlockHeaderSize;
         // An entry holds its type in the top 4 bits and the offset within the page in the low 12.
         // The mask keeps the offset and only the type changes: a DIR64 entry 0xA010 becomes
         // 0x3010.
         Put16(F, Entry, uint16_t((F[Entry] | F[Entry + 1] << 8) & 0x0FFF) | 0x3000);
       },
       "unsupported base relocation type HIGHLOW (3)"},
      // A type no x64 image uses.
      {"relocation type 9",
       [](Bytes& F, const Layout& At) {
         uint64_t Entry = At.FirstRelocationBlock() + pe::RelocBlockHeaderSize;
         // Keeps the page offset in the same way, so 0xA010 becomes 0x9010 and the type is the
         // only fault.
         Put16(F, Entry, uint16_t((F[Entry] | F[Entry + 1] << 8) & 0x0FFF) | 0x9000);
       },
       "unsupported base relocation type 9"},
      // A block size of 0 would never advance.
      {"relocation block of size 0",
       [](Bytes& F, const Layout& At) { Put32(F, At.FirstRelocationBlock() + 4, 0); },
       "has a bad size 0x0"},
      {"relocation block past its directory",
       [](Bytes& F, const Layout& At) { Put32(F, At.FirstRelocationBlock() + 4, 0x10000); },
       "has a bad size 0x10000"},
      {"relocation target past SizeOfImage",
       [](Bytes& F, const Layout& At) {
         // Replaces the block's page RVA. A DIR64 target is 8 bytes wide, so even with page offset
         // 0 it ends at SizeOfImage + 4.
         Put32(F, At.FirstRelocationBlock(), At.Headers.SizeOfImage - 4);
       },
       "passes SizeOfImage"},
  };
  for (const MalformedCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // A new copy for each row keeps one edit from leaking into the next.
    Bytes File = Good;
    Case.Edit(File, At);
    auto Loaded = host::LoadedImage::Load(File);
    EXPECT_FALSE(Loaded);
    // The refusal was only expected, not asserted, so the remaining rows still run; an image that
    // did load has no failure to inspect.
    if (Loaded) {
      continue;
    }
    EXPECT_NE(Loaded.Message().find(Case.Message), std::string::npos) << Loaded.Message();
    std::optional<uint64_t> Offset = Case.FileOffset(At);
    // Compared as optionals, so a row without an offset also demands that the error carries none.
    EXPECT_EQ(Loaded.Failure().Offset, Offset) << Loaded.Message();
    EXPECT_EQ(Loaded.Failure().Unit, host::OffsetUnit::Byte);
    // Tests for presence, not for a nonzero value: the empty file's offset 0 is checked too.
    if (Offset) {
      EXPECT_NE(Loaded.Message().find("file offset " + host::HexText(*Offset)), std::string::npos)
          << Loaded.Message();
    }
  }
}

// LoadFile puts the file's name in front of the message and keeps the offset.
TEST_F(ImageLoader, NamesTheFileAndKeepsTheOffset) {
  Bytes File = Good;
  Put32(File, At.Signature, 0x4650);
  const testing_files::TemporaryFolder Folder("image_loader");
  const std::string Path = Folder / "no_signature.efi";
  {
    std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
    Out.write(reinterpret_cast<const char*>(File.data()), std::streamsize(File.size()));
    ASSERT_TRUE(Out.good()) << Path;
  }
  auto Loaded = host::LoadedImage::LoadFile(Path);
  ASSERT_FALSE(Loaded);
  EXPECT_EQ(Loaded.Message(), Path + ": not a PE image: no \"PE\\0\\0\" signature at file offset " +
                                  host::HexText(At.Signature));
  EXPECT_EQ(Loaded.Failure().Offset, std::optional<uint64_t>(At.Signature));
}

TEST_F(ImageLoader, RefusesEveryTruncation) {
  // Covers each proper prefix, from nothing to one byte short. It needs a probe with no bytes
  // after its last section's data, because otherwise cutting only those would leave a loadable
  // image.
  for (uint64_t Length = 0; Length < Good.size(); ++Length) {
    Bytes File(Good.begin(), Good.begin() + Length);
    auto Loaded = host::LoadedImage::Load(File);
    ASSERT_FALSE(Loaded) << "loaded " << Length << " bytes";
    ASSERT_FALSE(Loaded.Message().empty());
  }
}

// Whatever a header byte holds, the loader reads nothing outside the file (the sanitizer
// configuration checks that) and either loads the image or says why not.
TEST_F(ImageLoader, SurvivesAnyValueOfAnyHeaderByte) {
  // Runs to the end of the section table, at 40 bytes per section header, and so also covers the
  // MS-DOS header and whatever lies before the PE signature.
  for (uint64_t Offset = 0; Offset < At.Sections + At.Headers.Sections.size() * 40; ++Offset) {
    // All bits clear, all but the top bit set, and all bits set: in a field's high byte these give
    // small, large positive and, read as signed, negative values.
    for (uint8_t Value : {0x00, 0x7F, 0xFF}) {
      Bytes File = Good;
      File[Offset] = Value;
      auto Loaded = host::LoadedImage::Load(File);
      // Neither outcome is demanded, since some header bytes do not matter to the loader. What
      // must not happen is a success with a null image or a refusal without a message.
      EXPECT_TRUE((Loaded && Loaded.Value() != nullptr) || !Loaded.Message().empty()) << Offset;
    }
  }
}

} // namespace
