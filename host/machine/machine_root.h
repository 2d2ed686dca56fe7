// The machine as a folder: /sys, /dev and /proc/self/mountinfo read below one root, so that the
// same code reads this machine ("/") or a fixture tree that imitates one. Every file is read up
// to a small cap, and symbolic links are followed without leaving the root.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "host/support/result.h"

namespace machine {

// One line of /proc/self/mountinfo, its escapes (\040 and the like) undone.
struct MountEntry {
  uint32_t Major = 0;
  uint32_t Minor = 0;
  std::string Root;       // the mounted folder within its file system, "/" for the whole one
  std::string MountPoint; // as the machine sees it, not below the root
  std::string Type;       // the file system: "vfat", "ext4", ...
  std::string Source;
};

class MachineRoot {
public:
  explicit MachineRoot(std::filesystem::path Folder = "/");

  // Where the machine's absolute path Path lies in this root.
  std::filesystem::path Under(const std::string& Path) const;
  // Path (absolute, on the machine) with every symbolic link followed inside the root and "."
  // and ".." resolved; an absolute link target counts from the root. Fails, naming Path, for a
  // component that does not exist or a loop of links.
  host::Result<std::string> Resolve(const std::string& Path) const;
  // The trimmed text of a small file (a sysfs attribute), nothing when it cannot be read.
  std::optional<std::string> Attribute(const std::string& Path) const;
  bool Exists(const std::string& Path) const;
  // The names in a folder, sorted; none when it cannot be read.
  std::vector<std::string> Names(const std::string& Folder) const;
  // The lines of /proc/self/mountinfo; fails when the file cannot be read or a line is malformed.
  host::Result<std::vector<MountEntry>> Mounts() const;
  // The name in Folder that Name spells, exactly or else regardless of ASCII case as FAT looks
  // names up; nothing when none (or, without an exact match, more than one) does.
  std::optional<std::string> MatchName(const std::string& Folder, const std::string& Name) const;
  bool IsMachineItself() const { return Folder == "/"; }

private:
  std::filesystem::path Folder;
  // The components Resolve found to be no link, not asked again: a command that resolves every
  // block device of a large machine walks the same folders hundreds of times.
  mutable std::unordered_set<std::string> NotLinks;
};

// "/a/b/c" as {"a","b","c"}.
std::vector<std::string> PathComponents(const std::string& Path);
std::string LastComponent(const std::string& Path);
std::string ParentPath(const std::string& Path);

} // namespace machine
