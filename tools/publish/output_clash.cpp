// Outputs that would replace an input or each other.
#include "tools/publish/output_clash.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace publish {
namespace {

// What a file is compared by: its device and inode when it exists, else its absolute path.
struct FileIdentity {
  bool Exists = false;
  bool Regular = false;
  dev_t Device = 0;
  ino_t Inode = 0;
  std::filesystem::path Absolute;

  bool Same(const FileIdentity& Other) const {
    if (Exists != Other.Exists) {
      return false;
    }
    if (Exists) {
      return Regular && Other.Regular && Device == Other.Device && Inode == Other.Inode;
    }
    return Absolute == Other.Absolute;
  }
};

FileIdentity IdentityOf(const std::string& Path) {
  FileIdentity Identity;
  struct stat Status {};
  if (::stat(Path.c_str(), &Status) == 0) {
    Identity.Exists = true;
    Identity.Regular = S_ISREG(Status.st_mode);
    Identity.Device = Status.st_dev;
    Identity.Inode = Status.st_ino;
    return Identity;
  }
  // Absolute first: the existing part of a relative path is otherwise not resolved.
  std::error_code Failure;
  std::filesystem::path Absolute = std::filesystem::absolute(Path, Failure).lexically_normal();
  Identity.Absolute = std::filesystem::weakly_canonical(Absolute, Failure);
  if (Failure) {
    Identity.Absolute = Absolute;
  }
  return Identity;
}

} // namespace

std::optional<std::string> OutputClash(const std::vector<NamedFile>& Inputs,
                                       const std::vector<NamedFile>& Outputs) {
  std::vector<std::pair<const NamedFile*, FileIdentity>> Seen;
  for (const NamedFile& Input : Inputs) {
    // An input that is not there is refused when it is read, with its own reason.
    if (FileIdentity Identity = IdentityOf(Input.Path); !Input.Path.empty() && Identity.Exists) {
      Seen.emplace_back(&Input, std::move(Identity));
    }
  }
  for (const NamedFile& Output : Outputs) {
    if (Output.Path.empty()) {
      continue;
    }
    FileIdentity Identity = IdentityOf(Output.Path);
    for (const auto& [Earlier, EarlierIdentity] : Seen) {
      if (Identity.Same(EarlierIdentity)) {
        return Output.Option + " " + Output.Path + ": the same file as " + Earlier->Option + " " +
               Earlier->Path + "; writing it would replace that";
      }
    }
    Seen.emplace_back(&Output, std::move(Identity));
  }
  return std::nullopt;
}

} // namespace publish
