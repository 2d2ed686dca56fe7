// Reading the images the build made for the tests, and the symbol addresses in their linker
// maps.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "testing/test_files.h"

namespace efi_test {

using testing_files::ReadFileBytes;

inline void WriteBytes(const std::filesystem::path& Path, const std::vector<uint8_t>& Data) {
  std::ofstream(Path, std::ios::binary)
      .write(reinterpret_cast<const char*>(Data.data()), std::streamsize(Data.size()));
}

// The RVA of Symbol in the image whose lld-link map (/map) is at MapPath: the "Rva+Base" column
// less the preferred load address. 0 when the map does not list the symbol.
inline uint64_t SymbolRva(const std::string& MapPath, const std::string& Symbol) {
  std::ifstream Map(MapPath);
  uint64_t PreferredBase = 0;
  uint64_t Address = 0;
  std::string Line;
  const std::string BaseLabel = "Preferred load address is ";
  while (std::getline(Map, Line)) {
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

} // namespace efi_test
