// Disk images made by sfdisk (in a testing_files::TemporaryFolder), and what sfdisk --json says of
// them: the partition tables that the disk reader's tests read, written by a tool that is not ours.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "testing/program_run.h"
#include "testing/test_files.h"

namespace sfdisk_image {

using Bytes = std::vector<uint8_t>;

// sfdisk as the shell finds it, or in the system folders that a user's PATH may lack; empty
// when it is not installed (Debian package fdisk).
inline std::string SfdiskProgram() {
  for (const char* Candidate : {"sfdisk", "/usr/sbin/sfdisk", "/sbin/sfdisk"}) {
    if (testing_run::RunProgram(Candidate, "--version").Exit == 0) {
      return Candidate;
    }
  }
  return "";
}

// Runs sfdisk on Device (an image file or a block device) with Script as its standard input,
// in Folder, so that a script may name partitions as "disk.img3 : ...". Returns sfdisk's
// messages when it fails, empty when it succeeds.
inline std::string Partition(const std::string& Sfdisk, const std::string& Device,
                             const std::string& Script, const std::filesystem::path& Folder) {
  testing_run::RunOptions Options;
  Options.Input = Script;
  Options.WorkDir = Folder.string();
  Options.MergeErrors = true;
  testing_run::ProgramRun Run = testing_run::RunProgram(
      Sfdisk, "--quiet --no-reread " + testing_run::ShellQuote(Device), Options);
  return Run.Exit == 0 ? "" : "sfdisk failed (" + std::to_string(Run.Exit) + "): " + Run.Output;
}

// sfdisk --json of Device; a null document when sfdisk fails or prints something else.
inline nlohmann::json Describe(const std::string& Sfdisk, const std::string& Device) {
  testing_run::ProgramRun Run =
      testing_run::RunProgram(Sfdisk, "--json " + testing_run::ShellQuote(Device));
  if (Run.Exit != 0) {
    return nullptr;
  }
  return nlohmann::json::parse(Run.Output, nullptr, false);
}

inline Bytes ReadAll(const std::filesystem::path& Path) {
  std::ifstream Stream(Path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>());
}

inline void WriteAll(const std::filesystem::path& Path, const Bytes& Data) {
  std::ofstream Stream(Path, std::ios::binary | std::ios::trunc);
  Stream.write(reinterpret_cast<const char*>(Data.data()),
               static_cast<std::streamsize>(Data.size()));
}

// The partition number at the end of sfdisk's node name ("disk.img3", "/dev/loop0p3").
inline uint32_t NodeNumber(const std::string& Node) {
  size_t Digits = Node.size();
  while (Digits > 0 && Node[Digits - 1] >= '0' && Node[Digits - 1] <= '9') {
    --Digits;
  }
  return static_cast<uint32_t>(std::stoul(Node.substr(Digits)));
}

} // namespace sfdisk_image
