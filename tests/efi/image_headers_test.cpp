// The driver image as built: a PE32+ x86-64 EFI boot-service driver whose entry point is
// DriverEntry, with base relocations and nothing imported.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "host/pe_format.h"

namespace {

namespace pe = host::pe;

std::vector<uint8_t> ReadFile(const char* Path) {
  std::ifstream File(Path, std::ios::binary);
  return {std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>()};
}

// The address lld-link's map gives for Symbol (the "Rva+Base" column), less the preferred load
// address: the symbol's RVA. 0 when the map does not list it.
uint64_t SymbolRvaFromMap(const char* MapPath, const std::string& Symbol) {
  std::ifstream Map(MapPath);
  uint64_t PreferredBase = 0;
  uint64_t Address = 0;
  std::string Line;
  while (std::getline(Map, Line)) {
    const std::string BaseLabel = "Preferred load address is ";
    if (auto At = Line.find(BaseLabel); At != std::string::npos) {
      PreferredBase = std::stoull(Line.substr(At + BaseLabel.size()), nullptr, 16);
      continue;
    }
    std::istringstream Fields(Line);
    std::string SectionAndOffset;
    std::string Name;
    std::string RvaPlusBase;
    if (Fields >> SectionAndOffset >> Name >> RvaPlusBase && Name == Symbol) {
      Address = std::stoull(RvaPlusBase, nullptr, 16);
    }
  }
  return Address == 0 ? 0 : Address - PreferredBase;
}

class DriverImage : public ::testing::Test {
protected:
  void SetUp() override {
    File = ReadFile(PROCSSDT_DRIVER_IMAGE);
    ASSERT_GE(File.size(), pe::DosHeaderSize) << PROCSSDT_DRIVER_IMAGE;
    pe::ByteReader Reader(File);
    ASSERT_EQ(Reader.U16(pe::DosMagicOffset), pe::DosMagic);
    uint64_t Signature = Reader.U32(pe::DosNewHeaderOffset);
    ASSERT_EQ(Reader.U32(Signature), pe::PeSignature);
    Coff = Signature + pe::PeSignatureSize;
    Optional = Coff + pe::CoffHeaderSize;
    ASSERT_TRUE(Reader.Contains(Optional, pe::OptDataDirectories + 16 * pe::DataDirectorySize));
  }

  uint32_t DirectorySize(uint32_t Index) {
    pe::ByteReader Reader(File);
    return Reader.U32(Optional + pe::OptDataDirectories + Index * pe::DataDirectorySize + 4);
  }

  std::vector<uint8_t> File;
  uint64_t Coff = 0;
  uint64_t Optional = 0;
};

TEST_F(DriverImage, IsPe32PlusForX64) {
  pe::ByteReader Reader(File);
  EXPECT_EQ(Reader.U16(Coff + pe::CoffMachine), pe::MachineAmd64);
  EXPECT_EQ(Reader.U16(Optional + pe::OptMagic), pe::MagicPe32Plus);
  EXPECT_NE(Reader.U16(Coff + pe::CoffCharacteristics) & pe::FileExecutableImage, 0);
}

TEST_F(DriverImage, IsAnEfiBootServiceDriver) {
  pe::ByteReader Reader(File);
  EXPECT_EQ(Reader.U16(Optional + pe::OptSubsystem), pe::SubsystemEfiBootServiceDriver);
}

TEST_F(DriverImage, EntersAtDriverEntry) {
  uint64_t Rva = SymbolRvaFromMap(PROCSSDT_DRIVER_MAP, "DriverEntry");
  ASSERT_NE(Rva, 0u) << "DriverEntry is not in " << PROCSSDT_DRIVER_MAP;
  pe::ByteReader Reader(File);
  EXPECT_EQ(Reader.U32(Optional + pe::OptAddressOfEntryPoint), Rva);
}

TEST_F(DriverImage, ImportsNothing) {
  EXPECT_EQ(DirectorySize(pe::DirectoryImport), 0u);
  EXPECT_EQ(DirectorySize(pe::DirectoryIat), 0u);
}

TEST_F(DriverImage, CarriesBaseRelocations) {
  pe::ByteReader Reader(File);
  EXPECT_EQ(Reader.U16(Coff + pe::CoffCharacteristics) & pe::FileRelocsStripped, 0);
  EXPECT_GT(DirectorySize(pe::DirectoryBaseRelocation), pe::RelocBlockHeaderSize);
}

} // namespace
