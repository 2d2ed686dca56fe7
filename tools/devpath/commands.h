// The devpath subcommands, each from its parsed options to an exit status (devpath_reporter.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/bootvar/variable_store.h"
#include "tools/devpath/entry_arguments.h"

namespace devpath {

struct TextOptions {
  std::vector<std::string> Hex; // hexadecimal words from the command line, joined
  std::string File;             // binary or hexadecimal; "-" or empty: standard input
  bool ForceHex = false;        // the file is hexadecimal text, whatever it looks like
  bool ForceBinary = false;     // the file is the path's bytes, whatever they look like
  bool DisplayOnly = false;
  bool AllowShortcuts = false;
  std::string Style = "canonical"; // or "efibootmgr": as efibootmgr -v prints the path
  bool Json = false;
};
int RunText(const TextOptions& Options);

struct BytesOptions {
  std::optional<std::string> Text;
  std::string File;
  std::string Output;           // a binary file; empty: hexadecimal on standard output
  bool Lenient = false;         // a parameter the parse does not keep is a warning, not a refusal
  std::string Dialect = "auto"; // a word of DialectWords (dialect_choice.h)
  bool Json = false;
};
int RunBytes(const BytesOptions& Options);

struct CheckOptions {
  std::optional<std::string> Text;
  std::string File;
  bool Lenient = false;
  std::string Dialect = "auto";
  bool Json = false;
};
int RunCheck(const CheckOptions& Options);

struct BootOptions {
  std::string Directory;
  std::vector<std::string> Files; // single files instead of the directory
  bool Raw = false;               // the files are bare load options, without attribute word
  bool Verbose = false;           // every field of each entry, not one line an entry
  bool Resolve = false;           // where each entry points on this machine (also --verbose)
  std::string Root = "/";         // the machine's /sys, /dev and mountinfo below this folder
  bool DisplayOnly = false;
  bool AllowShortcuts = false;
  bool Json = false;
};
int RunBoot(const BootOptions& Options);

struct BootMakeOptions {
  std::optional<std::string> From; // an entry to start from (efivarfs file)
  bool FromRaw = false;            // From is a bare load option
  std::optional<std::string> Description;
  std::vector<std::string> Paths;
  std::string Dialect = "auto";          // of the --path texts
  std::optional<std::string> Attributes; // a number or words: active,hidden,force-reconnect,app
  OptionalDataOptions Data;              // --from's when none is given
  std::optional<uint32_t> VariableAttributes;
  std::string Output; // empty: hexadecimal on standard output
  bool Raw = false;   // write the load option alone, without the attribute word
  bool Lenient = false;
  bool Json = false;
  host::StoreTestSeam OutputSeam; // for tests, no option sets it: how an efivarfs Output fails
};
int RunBootMake(const BootMakeOptions& Options);

} // namespace devpath
