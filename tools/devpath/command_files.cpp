// Inputs and output files of the devpath commands (command_files.h).
#include "tools/devpath/command_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fmt/format.h>

#include <cstring>
#include <filesystem>
#include <iostream>
#include <iterator>

#include "host/bootvar/boot_entries.h"
#include "host/bootvar/efi_variable.h"
#include "host/bootvar/variable_store.h"
#include "host/support/bounded_file_read.h"
#include "host/support/output_file.h"
#include "host/support/text_encoding.h"

namespace devpath {

using namespace host;
namespace {

// Reads the commands' inputs and writes their output files, with standard input and output as
// possible ends. ReadInput reads up to a size limit, and ReadTextInput builds on it to give UTF-8
// text. WriteOutputFile decides where a path leads: to standard output, to a firmware variable by
// way of WriteVariableFile and its VariableStore, or to an ordinary file. The path helpers serve
// that decision; prefixes are compared element by element, so "/a/bc" does not lie in "/a/b".
bool StartsWith(const std::filesystem::path& Path, const std::filesystem::path& Prefix) {
  auto [PrefixEnd, PathAt] = std::mismatch(Prefix.begin(), Prefix.end(), Path.begin(), Path.end());
  return PrefixEnd == Prefix.end();
}

// Where Path ends up, with symbolic links and ".." resolved as far as the path exists.
std::filesystem::path Resolved(const std::filesystem::path& Path) {
  std::error_code Error;
  // Made absolute first, because weakly_canonical can leave a path relative when not even its
  // first element exists, and a relative path would never match an absolute prefix.
  std::filesystem::path Absolute = std::filesystem::absolute(Path, Error);
  if (Error) {
    return Path.lexically_normal();
  }
  std::filesystem::path Canonical = std::filesystem::weakly_canonical(Absolute, Error);
  // When links cannot be resolved, ".." is folded by text alone.
  return Error ? Absolute.lexically_normal() : Canonical;
}

} // namespace

host::Result<Input> ReadInput(const std::string& File, uint64_t MaxBytes) {
  // No file name means standard input, the same as "-".
  if (File.empty() || File == "-") {
    const std::string Name = "standard input";
    host::Result<std::vector<uint8_t>> Contents =
        host::ReadDescriptorUpTo(STDIN_FILENO, Name, MaxBytes);
    if (!Contents) {
      return Contents.Failure();
    }
    return Input{Name, std::move(*Contents)};
  }
  host::Result<std::vector<uint8_t>> Contents = host::ReadFileUpTo(File, MaxBytes);
  if (!Contents) {
    return Contents.Failure();
  }
  return Input{File, std::move(*Contents)};
}

host::Result<Input> ReadInput(const std::string& File) {
  return ReadInput(File, MaxPathInputSize);
}

host::Result<Input> ReadTextInput(const std::optional<std::string>& Argument,
                                  const std::string& File) {
  // Text from the command line is taken byte for byte: it is neither converted nor stripped of
  // line ends, as a file's text is below.
  if (Argument) {
    return Input{"command line", std::vector<uint8_t>(Argument->begin(), Argument->end())};
  }
  host::Result<Input> In = ReadInput(File);
  if (In) {
    host::Result<std::string> Utf8 = host::TextBytesToUtf8(In->Bytes);
    if (!Utf8) {
      return host::Error(fmt::format("{}: byte 0x{:X}: {}", In->Name,
                                     Utf8.Failure().Offset.value_or(0), Utf8.Message()));
    }
    In->Bytes.assign(Utf8->begin(), Utf8->end());
    std::vector<uint8_t>& Bytes = In->Bytes;
    // Trimming waits until the text is UTF-8, where a line end is a single byte that cannot be
    // part of another character. All line ends at the end go, so "abc\r\n\n" becomes "abc", and
    // text of nothing else becomes empty.
    while (!Bytes.empty() && (Bytes.back() == '\n' || Bytes.back() == '\r')) {
      Bytes.pop_back();
    }
  }
  return In;
}

// Bytes, a whole efivarfs file, as the variable its name names, through the one writer of
// variables.
host::Outcome WriteVariableFile(const std::string& Path, const VariableName& Name,
                                std::span<const uint8_t> Bytes, const StoreTestSeam* Seam) {
  // Split before the store is locked, so bytes that are no variable file are refused without
  // touching the folder.
  host::Result<VariableFile> Split = SplitVariableFile(Bytes);
  if (!Split) {
    return host::Error(Path + ": not written: " + Split.Message());
  }
  // The folder comes from the path and the GUID from the file name, so the variable is written
  // where the path points.
  VariableStore Store(std::filesystem::path(Path).parent_path().string(), Name.Guid);
  // A change of the folder like any other: not while another process changes it.
  constexpr double LockWaitSeconds = 10;
  if (host::Outcome Locked = Store.Lock(LockWaitSeconds); !Locked) {
    return Locked.Failure();
  }
  if (Seam != nullptr) {
    Store.Apply(*Seam);
  }
  return Store.Write(Name.Name, Split->Attributes, Split->Data);
}

std::string OutputName(const std::string& Path) {
  return IsStandardStream(Path) ? "standard output" : Path;
}

host::Outcome RefuseJsonOnStandardOutput(const std::string& Option, const std::string& Path,
                                         bool Json) {
  if (Json && IsStandardStream(Path)) {
    return host::Error(Option + " - and --json: both would write to standard output; name a "
                                "file for one of them");
  }
  return host::Done{};
}

host::Outcome WriteOutputFile(const std::string& Path, std::span<const uint8_t> Bytes,
                              const StoreTestSeam* Seam) {
  if (IsStandardStream(Path)) {
    std::fflush(stdout);
    // The flush is part of the check: fwrite may only fill the buffer, and an error such as a full
    // disk then shows up when the buffer is written out.
    if (std::fwrite(Bytes.data(), 1, Bytes.size(), stdout) != Bytes.size() ||
        std::fflush(stdout) != 0) {
      return host::Error(std::string("standard output: cannot write: ") + std::strerror(errno));
    }
    return host::Done{};
  }
  const std::filesystem::path Efivars = DefaultVariableDirectory;
  // Tested on the resolved path, so a symbolic link, a ".." or a relative path that leads into the
  // folder is noticed too.
  bool IntoEfivars = StartsWith(Resolved(Path), Efivars);
  if (IntoEfivars) {
    std::filesystem::path Given = std::filesystem::path(Path).lexically_normal();
    // The path as given must also name the folder. A link elsewhere that points into it passes the
    // test above but is refused here, so a variable is not written by way of another name.
    if (!Given.is_absolute() || !StartsWith(Given, Efivars)) {
      return host::Error(
          Path + " lies in " + Efivars.string() +
          ": not written; to write a firmware variable, name it by its full path there");
    }
    if (!SplitVariableFileName(Given.filename().string())) {
      return host::Error(Path + ": not written: a file in " + Efivars.string() +
                         " must be named NAME-GUID, like Boot0001-" +
                         std::string(GlobalVariableGuidText));
    }
  }
  // Asked apart from the folder test, so a path outside the default folder can also be written as
  // a variable. A path for which this is false goes on to the plain write below, even one in the
  // default folder. Seam lets a test take this branch in any folder.
  if (host::OnEfivarfs(Path) || (Seam != nullptr && Seam->Efivarfs)) {
    std::optional<VariableName> Name =
        SplitVariableFileName(std::filesystem::path(Path).filename().string());
    if (!Name) {
      return host::Error(Path +
                         ": not written: a file of efivarfs must be named NAME-GUID, like "
                         "Boot0001-" +
                         std::string(GlobalVariableGuidText));
    }
    return WriteVariableFile(Path, *Name, Bytes, Seam);
  }
  return host::WriteOutputFile(Path, Bytes);
}

} // namespace devpath
