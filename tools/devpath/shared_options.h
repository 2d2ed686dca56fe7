// Options that several devpath commands take in the same words: --dialect, the render flags and
// --lenient.
#pragma once

#include <CLI/CLI.hpp>

#include <string>

namespace devpath {

// --dialect, of the commands that read a path text; What says which text ("each --path text").
void AddDialectOption(CLI::App* Command, std::string* Dialect, const char* What);

// --display-only and --shortcuts, of the commands that render a path.
void AddRenderFlags(CLI::App* Command, bool* DisplayOnly, bool* Shortcuts);

// --lenient, of the commands that read a path text.
void AddLenientFlag(CLI::App* Command, bool* Lenient);

} // namespace devpath
