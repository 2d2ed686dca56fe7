// The tools' CLI11 glue: option errors in the tool's own voice, --version, and number options.
#pragma once

#include <CLI/CLI.hpp>

#include <string>

namespace tool {

// Adds --version, printing "TOOL VERSION".
void AddVersionFlag(CLI::App& App, const std::string& Tool);

// Whether the command line asks for one JSON document (--json before any "--").
bool AsksForJson(int ArgumentCount, char** Arguments);

// Ends a command line that CLI11 refused: --help and --version print as CLI11 prints them and
// give 0; any other error is "TOOL: MESSAGE" on standard error (with a pointer to --help), or
// with Json the JSON error document on standard output, and gives ExitBadUsage.
int ExitForParseError(const char* Tool, const CLI::App& App, const CLI::ParseError& Error,
                      bool Json);

} // namespace tool
