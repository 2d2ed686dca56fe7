// Files for tests: one reader of a whole file, the immutable flag, and one temporary folder,
// removed with its contents when the test is done with it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_files {

// The whole of Path; empty when it cannot be read.
std::string ReadFile(const std::string& Path);
std::vector<uint8_t> ReadFileBytes(const std::string& Path);

// Sets or clears the immutable flag (FS_IMMUTABLE_FL) of File, without following a link; false
// where the file system or the user cannot.
bool SetImmutable(const std::string& File, bool On);
// Whether File carries the immutable flag; false where it cannot be read.
bool IsImmutable(const std::string& File);

// A fresh, empty folder of its own, named procssdt_PURPOSE_XXXXXX (a unique ending) under Base,
// the system's temporary folder ($TMPDIR) when Base is empty. It and all it holds are removed
// when the object goes, even what a test made read-only or immutable; links are not followed.
class TemporaryFolder {
public:
  explicit TemporaryFolder(const std::string& Purpose, const std::string& Base = "");
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::filesystem::path& Path() const { return Folder; }
  // Path/Name.
  std::string operator/(const std::string& Name) const { return Folder.string() + "/" + Name; }

private:
  std::filesystem::path Folder;
};

} // namespace testing_files
