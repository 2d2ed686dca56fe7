// Whole files and temporary folders for tests (test_files.h).
#include "testing/test_files.h"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace testing_files {

std::string ReadFile(const std::string& Path) {
  std::ifstream Stream(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> ReadFileBytes(const std::string& Path) {
  std::string Bytes = ReadFile(Path);
  return std::vector<uint8_t>(Bytes.begin(), Bytes.end());
}

TemporaryFolder::TemporaryFolder(const std::string& Purpose) {
  std::string Template =
      (std::filesystem::temp_directory_path() / ("procssdt_" + Purpose + "_XXXXXX")).string();
  if (mkdtemp(Template.data()) == nullptr) {
    // Nothing a test can do without its folder: stop here rather than write elsewhere.
    std::perror(("cannot make a temporary folder " + Template).c_str());
    std::abort();
  }
  Folder = Template;
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code Ignored;
  std::filesystem::remove_all(Folder, Ignored);
}

} // namespace testing_files
