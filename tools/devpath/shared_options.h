// Options that several devpath commands take in the same words: --dialect, the render flags,
// --lenient and the optional data.
#pragma once

#include <CLI/CLI.hpp>

#include <string>

#include "tools/devpath/entry_arguments.h"

namespace devpath {

// --dialect, of the commands that read a path text; What says which text ("each --path text").
void AddDialectOption(CLI::App* Command, std::string* Dialect, const char* What);

// --display-only and --shortcuts, of the commands that render a path.
void AddRenderFlags(CLI::App* Command, bool* DisplayOnly, bool* Shortcuts);

// --lenient, of the commands that read a path text.
void AddLenientFlag(CLI::App* Command, bool* Lenient);

// --data-text, --data-ucs2, --data-file and --data-hex, one at most, of the commands that build
// a load option.
void AddDataOptions(CLI::App* Command, OptionalDataOptions* Data);

} // namespace devpath
