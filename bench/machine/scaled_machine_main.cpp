// scaled-machine [--disks N] [--partitions M] [--entries E] DIR: writes the benchmarks' scaled
// machine into DIR/machine (for --root) and its boot entries into DIR/efivars (for --dir).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "testing/scaled_machine.h"

namespace {

// Returns the exit status 2, so that main can end with "return Usage()" wherever an argument does
// not fit.
int Usage() {
  std::fprintf(stderr, "usage: scaled-machine [--disks N] [--partitions M (1-15)] [--entries E] "
                       "DIR\n");
  return 2;
}

// Takes a whole decimal number from 1 to Limit and leaves Value alone on failure. A text strtoul
// cannot hold comes back as the largest unsigned long, as "-1" does, and Limit refuses both.
bool ReadCount(const char* Text, unsigned Limit, unsigned& Value) {
  char* End = nullptr;
  const unsigned long Read = std::strtoul(Text, &End, 10);
  // End stays at Text when there are no digits, and stops at the "x" of "12x".
  if (End == Text || *End != '\0' || Read == 0 || Read > Limit) {
    return false;
  }
  Value = static_cast<unsigned>(Read);
  return true;
}

} // namespace

int main(int ArgumentCount, char** Arguments) {
  scaled_machine::Size Of;
  std::string Folder;
  for (int Index = 1; Index < ArgumentCount; ++Index) {
    // A flag given last has no value to read; it then matches no branch above the final else, as
    // it begins with "-".
    const bool HasValue = Index + 1 < ArgumentCount;
    if (std::strcmp(Arguments[Index], "--disks") == 0 && HasValue) {
      if (!ReadCount(Arguments[++Index], 255, Of.Disks)) {
        return Usage();
      }
    } else if (std::strcmp(Arguments[Index], "--partitions") == 0 && HasValue) {
      if (!ReadCount(Arguments[++Index], 15, Of.Partitions)) {
        return Usage();
      }
    } else if (std::strcmp(Arguments[Index], "--entries") == 0 && HasValue) {
      if (!ReadCount(Arguments[++Index], 0xFFFF, Of.Entries)) {
        return Usage();
      }
    } else if (Arguments[Index][0] != '-' && Folder.empty()) {
      // A second folder ends in the usage text, as Folder is no longer empty.
      Folder = Arguments[Index];
    } else {
      return Usage();
    }
  }
  if (Folder.empty()) {
    return Usage();
  }
  // The tree's pieces are made by children (sfdisk) that do not share this working folder.
  const std::filesystem::path Machine = std::filesystem::absolute(Folder) / "machine";
  std::error_code Failed;
  // DIR itself may exist, but DIR/machine must be new, so a machine is not built over an older
  // tree. The error code overload keeps a failure to create from throwing; it returns false and
  // lands in the same message.
  if (std::filesystem::exists(Machine) || !std::filesystem::create_directories(Machine, Failed)) {
    std::fprintf(stderr, "scaled-machine: %s: exists already or cannot be made\n", Machine.c_str());
    return 2;
  }
  machine_tree::MachineTree Tree(Machine);
  // Status 1 means that building failed, when part of the tree may already be in DIR/machine; 2
  // means that nothing was built.
  if (std::string Failure = scaled_machine::BuildMachine(Tree, Of); !Failure.empty()) {
    std::fprintf(stderr, "scaled-machine: %s\n", Failure.c_str());
    return 1;
  }
  scaled_machine::WriteVariables(std::filesystem::path(Folder) / "efivars", Of);
  std::printf("%u disks of %u partitions in %s, %u boot entries in %s\n", Of.Disks, Of.Partitions,
              (std::filesystem::path(Folder) / "machine").c_str(), Of.Entries,
              (std::filesystem::path(Folder) / "efivars").c_str());
  return 0;
}
