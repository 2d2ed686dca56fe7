// Reading a machine below a root folder: links followed inside it, small files, mountinfo.
#include "host/machine/machine_root.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <sstream>

#include "host/support/bounded_file_read.h"

namespace machine {
namespace {

namespace fs = std::filesystem;

// Far above any sysfs attribute or mountinfo of a real machine.
constexpr uint64_t MaxAttributeBytes = 64 * 1024;
constexpr uint64_t MaxMountinfoBytes = 4 * 1024 * 1024;
// As the kernel's own limit on nested links.
constexpr int MaxLinks = 40;

std::string JoinComponents(const std::vector<std::string>& Components) {
  std::string Path;
  for (const std::string& Component : Components) {
    Path += "/" + Component;
  }
  return Path.empty() ? "/" : Path;
}

// The escapes mountinfo writes for space, tab, newline and backslash: a backslash and three
// octal digits.
std::string Unescape(const std::string& Text) {
  std::string Plain;
  for (size_t Index = 0; Index < Text.size(); ++Index) {
    if (Text[Index] == '\\' && Index + 3 < Text.size()) {
      const std::string Digits = Text.substr(Index + 1, 3);
      if (std::all_of(Digits.begin(), Digits.end(), [](char C) { return C >= '0' && C <= '7'; })) {
        Plain += static_cast<char>(std::stoi(Digits, nullptr, 8));
        Index += 3;
        continue;
      }
    }
    Plain += Text[Index];
  }
  return Plain;
}

std::string Lower(std::string Text) {
  for (char& C : Text) {
    C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
  }
  return Text;
}

} // namespace

std::vector<std::string> PathComponents(const std::string& Path) {
  std::vector<std::string> Components;
  std::stringstream Stream(Path);
  std::string Component;
  while (std::getline(Stream, Component, '/')) {
    if (!Component.empty()) {
      Components.push_back(Component);
    }
  }
  return Components;
}

std::string LastComponent(const std::string& Path) {
  std::vector<std::string> Components = PathComponents(Path);
  return Components.empty() ? "" : Components.back();
}

std::string ParentPath(const std::string& Path) {
  std::vector<std::string> Components = PathComponents(Path);
  if (!Components.empty()) {
    Components.pop_back();
  }
  return JoinComponents(Components);
}

MachineRoot::MachineRoot(fs::path Folder) : Folder(std::move(Folder)) {}

fs::path MachineRoot::Under(const std::string& Path) const {
  return Folder / fs::path(Path).relative_path();
}

host::Result<std::string> MachineRoot::Resolve(const std::string& Path) const {
  std::vector<std::string> Done;
  std::vector<std::string> Pending = PathComponents(Path);
  std::reverse(Pending.begin(), Pending.end());
  int Links = 0;
  while (!Pending.empty()) {
    std::string Component = Pending.back();
    Pending.pop_back();
    if (Component == ".") {
      continue;
    }
    if (Component == "..") {
      if (!Done.empty()) {
        Done.pop_back();
      }
      continue;
    }
    Done.push_back(Component);
    std::string Joined = JoinComponents(Done);
    if (NotLinks.count(Joined) != 0) {
      continue;
    }
    const fs::path Here = Under(Joined);
    struct stat Status = {};
    if (lstat(Here.c_str(), &Status) != 0) {
      return host::Error(Path + ": no such file or folder (" + Joined + " does not exist)");
    }
    if (!S_ISLNK(Status.st_mode)) {
      NotLinks.insert(std::move(Joined));
      continue;
    }
    if (++Links > MaxLinks) {
      return host::Error(Path + ": too many levels of symbolic links");
    }
    char Read[PATH_MAX];
    const ssize_t Length = readlink(Here.c_str(), Read, sizeof Read);
    if (Length < 0 || static_cast<size_t>(Length) >= sizeof Read) {
      return host::Error(Path + ": cannot read the link " + Joined);
    }
    const fs::path Target(std::string(Read, static_cast<size_t>(Length)));
    Done.pop_back();
    if (Target.is_absolute()) {
      Done.clear();
    }
    std::vector<std::string> TargetComponents = PathComponents(Target.string());
    for (auto Component = TargetComponents.rbegin(); Component != TargetComponents.rend();
         ++Component) {
      Pending.push_back(*Component);
    }
  }
  return JoinComponents(Done);
}

std::optional<std::string> MachineRoot::Attribute(const std::string& Path) const {
  host::Result<std::vector<uint8_t>> Bytes = host::ReadFileUpTo(Under(Path), MaxAttributeBytes);
  if (!Bytes) {
    return std::nullopt;
  }
  std::string Text(Bytes->begin(), Bytes->end());
  while (!Text.empty() && std::isspace(static_cast<unsigned char>(Text.back()))) {
    Text.pop_back();
  }
  return Text;
}

bool MachineRoot::Exists(const std::string& Path) const {
  std::error_code Failure;
  return fs::exists(Under(Path), Failure);
}

std::vector<std::string> MachineRoot::Names(const std::string& Path) const {
  std::vector<std::string> Found;
  std::error_code Failure;
  for (fs::directory_iterator Entry(Under(Path), Failure), End; !Failure && Entry != End;
       Entry.increment(Failure)) {
    Found.push_back(Entry->path().filename().string());
  }
  std::sort(Found.begin(), Found.end());
  return Found;
}

std::optional<std::string> MachineRoot::MatchName(const std::string& Path,
                                                  const std::string& Name) const {
  std::optional<std::string> Folded;
  int FoldedCount = 0;
  for (const std::string& Candidate : Names(Path)) {
    if (Candidate == Name) {
      return Candidate;
    }
    if (Lower(Candidate) == Lower(Name)) {
      Folded = Candidate;
      ++FoldedCount;
    }
  }
  return FoldedCount == 1 ? Folded : std::nullopt;
}

host::Result<std::vector<MountEntry>> MachineRoot::Mounts() const {
  const fs::path File = Under("/proc/self/mountinfo");
  host::Result<std::vector<uint8_t>> Bytes = host::ReadFileUpTo(File, MaxMountinfoBytes);
  if (!Bytes) {
    return Bytes.Failure();
  }
  std::vector<MountEntry> Mounts;
  std::stringstream Lines(std::string(Bytes->begin(), Bytes->end()));
  std::string Line;
  uint64_t LineNumber = 0;
  while (std::getline(Lines, Line)) {
    ++LineNumber;
    std::vector<std::string> Fields;
    std::stringstream Words(Line);
    for (std::string Word; Words >> Word;) {
      Fields.push_back(Word);
    }
    if (Fields.empty()) {
      continue;
    }
    const auto Separator = std::find(Fields.begin(), Fields.end(), "-");
    const size_t Before = static_cast<size_t>(Separator - Fields.begin());
    MountEntry Mount;
    if (Before < 6 || Fields.size() < Before + 3 ||
        std::sscanf(Fields[2].c_str(), "%u:%u", &Mount.Major, &Mount.Minor) != 2) {
      return host::Error(File.string() + ": line " + std::to_string(LineNumber) +
                         ": not a mountinfo line: " + Line);
    }
    Mount.Root = Unescape(Fields[3]);
    Mount.MountPoint = Unescape(Fields[4]);
    Mount.Type = Fields[Before + 1];
    Mount.Source = Unescape(Fields[Before + 2]);
    Mounts.push_back(std::move(Mount));
  }
  return Mounts;
}

} // namespace machine
