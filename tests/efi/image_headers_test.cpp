// The driver image as built: a PE32+ x86-64 EFI boot-service driver whose entry point is
// DriverEntry, with base relocations and nothing imported.
#include <gtest/gtest.h>

#include <vector>

#include "efi/image_files.h"
#include "host/pe/pe_format.h"
#include "host/support/byte_reader.h"

namespace {

namespace pe = host::pe;

// Parses the built driver file at fixed header offsets instead of loading it. SetUp follows the
// MS-DOS header to the PE signature and leaves the offsets of the COFF and optional headers, which
// the tests add to field offsets to read single values. A failed assertion in SetUp keeps the test
// body from running, so the tests can rely on 16 data directory entries lying inside the file.
class DriverImage : public ::testing::Test {
protected:
  void SetUp() override {
    File = efi_test::ReadFileBytes(PROCESSORSSDTDXE_FILE);
    ASSERT_GE(File.size(), pe::DosHeaderSize) << PROCESSORSSDTDXE_FILE;
    host::ByteReader Reader(File);
    ASSERT_EQ(Reader.U16(pe::DosMagicOffset), pe::DosMagic);
    // Held in 64 bits so that adding header sizes to a 32-bit offset near 4 GiB cannot wrap.
    uint64_t Signature = Reader.U32(pe::DosNewHeaderOffset);
    ASSERT_EQ(Reader.U32(Signature), pe::PeSignature);
    Coff = Signature + pe::PeSignatureSize;
    Optional = Coff + pe::CoffHeaderSize;
    ASSERT_TRUE(Reader.Contains(Optional, pe::OptDataDirectories + 16 * pe::DataDirectorySize));
  }

  uint32_t DirectorySize(uint32_t Index) {
    host::ByteReader Reader(File);
    // An entry is a 32-bit RVA followed by a 32-bit size, hence the 4.
    return Reader.U32(Optional + pe::OptDataDirectories + Index * pe::DataDirectorySize + 4);
  }

  std::vector<uint8_t> File;
  uint64_t Coff = 0;
  uint64_t Optional = 0;
};

TEST_F(DriverImage, IsPe32PlusForX64) {
  host::ByteReader Reader(File);
  EXPECT_EQ(Reader.U16(Coff + pe::CoffMachine), pe::MachineAmd64);
  EXPECT_EQ(Reader.U16(Optional + pe::OptMagic), pe::MagicPe32Plus);
  EXPECT_NE(Reader.U16(Coff + pe::CoffCharacteristics) & pe::FileExecutableImage, 0);
}

TEST_F(DriverImage, IsAnEfiBootServiceDriver) {
  host::ByteReader Reader(File);
  EXPECT_EQ(Reader.U16(Optional + pe::OptSubsystem), pe::SubsystemEfiBootServiceDriver);
}

TEST_F(DriverImage, EntersAtDriverEntry) {
  uint64_t Rva = efi_test::SymbolRva(PROCESSORSSDTDXE_MAP, "DriverEntry");
  ASSERT_NE(Rva, 0u) << "DriverEntry is not in " << PROCESSORSSDTDXE_MAP;
  host::ByteReader Reader(File);
  EXPECT_EQ(Reader.U32(Optional + pe::OptAddressOfEntryPoint), Rva);
}

TEST_F(DriverImage, ImportsNothing) {
  EXPECT_EQ(DirectorySize(pe::DirectoryImport), 0u);
  EXPECT_EQ(DirectorySize(pe::DirectoryIat), 0u);
}

TEST_F(DriverImage, CarriesBaseRelocations) {
  host::ByteReader Reader(File);
  EXPECT_EQ(Reader.U16(Coff + pe::CoffCharacteristics) & pe::FileRelocsStripped, 0);
  // A directory no larger than one block header would hold no relocation entry.
  EXPECT_GT(DirectorySize(pe::DirectoryBaseRelocation), pe::RelocBlockHeaderSize);
}

} // namespace
