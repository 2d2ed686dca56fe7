// Files for tests: one reader of a whole file, the immutable flag, and one temporary folder,
// removed with its contents when the test is done with it.
#pragma once

#include <cstdint>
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

// A fresh, empty folder of its own under the system's temporary folder ($TMPDIR), named after
// Purpose; it and all it holds are removed when the object goes.
class TemporaryFolder {
public:
  explicit TemporaryFolder(const std::string& Purpose);
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::string& Path() const { return Folder; }
  // Path/Name.
  std::string operator/(const std::string& Name) const { return Folder + "/" + Name; }

private:
  std::string Folder;
};

} // namespace testing_files
