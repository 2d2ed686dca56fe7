// Whole files and temporary folders for tests (test_files.h).
#include "testing/test_files.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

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

namespace {

namespace fs = std::filesystem;

// Lets Folder and everything in it be removed: immutable flags off, folders writable. Only
// called when a plain removal failed, as it opens every file.
void AllowRemoval(const fs::path& Folder) {
  std::error_code Ignored;
  SetImmutable(Folder.string(), false);
  fs::permissions(Folder, fs::perms::owner_all, fs::perm_options::add, Ignored);
  std::error_code Walk; // apart from Ignored: only a failed step ends the walk
  for (fs::recursive_directory_iterator Item(Folder, Walk), End; !Walk && Item != End;
       Item.increment(Walk)) {
    if (Item->is_symlink(Ignored)) {
      continue;
    }
    SetImmutable(Item->path().string(), false);
    if (Item->is_directory(Ignored)) {
      fs::permissions(Item->path(), fs::perms::owner_all, fs::perm_options::add, Ignored);
    }
  }
}

} // namespace

TemporaryFolder::TemporaryFolder(const std::string& Purpose, const std::string& Base) {
  std::string Template = ((Base.empty() ? fs::temp_directory_path() : fs::path(Base)) /
                          ("procssdt_" + Purpose + "_XXXXXX"))
                             .string();
  if (mkdtemp(Template.data()) == nullptr) {
    // Nothing a test can do without its folder: stop here rather than write elsewhere.
    std::perror(("cannot make a temporary folder " + Template).c_str());
    std::abort();
  }
  Folder = Template;
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code Failed;
  fs::remove_all(Folder, Failed);
  if (Failed) {
    AllowRemoval(Folder);
    std::error_code Ignored;
    fs::remove_all(Folder, Ignored);
  }
}

bool SetImmutable(const std::string& File, bool On) {
  int Descriptor = ::open(File.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW);
  if (Descriptor < 0) {
    return false;
  }
  int Flags = 0;
  bool Done = ::ioctl(Descriptor, FS_IOC_GETFLAGS, &Flags) == 0;
  Flags = On ? Flags | FS_IMMUTABLE_FL : Flags & ~FS_IMMUTABLE_FL;
  Done = Done && ::ioctl(Descriptor, FS_IOC_SETFLAGS, &Flags) == 0;
  ::close(Descriptor);
  return Done;
}

bool IsImmutable(const std::string& File) {
  int Descriptor = ::open(File.c_str(), O_RDONLY | O_NONBLOCK);
  int Flags = 0;
  bool Got = Descriptor >= 0 && ::ioctl(Descriptor, FS_IOC_GETFLAGS, &Flags) == 0;
  if (Descriptor >= 0) {
    ::close(Descriptor);
  }
  return Got && (Flags & FS_IMMUTABLE_FL) != 0;
}

} // namespace testing_files
