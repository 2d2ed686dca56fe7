// What both tools' main functions share: the last-resort handler around a command, the check
// that standard output took everything, the version, and option errors in the tool's own voice.
#pragma once

#include <CLI/CLI.hpp>

#include <functional>

namespace tool_io {

// Exit status of a tool that could not work: bad usage, or a file it cannot use.
constexpr int ExitUnusable = 2;

// The project version CMake's project() states, with the commit when built from a git checkout:
// "0.1.0", or "0.1.0 (git 5cb9571)".
const char* Version();

// Runs Body and returns its exit status, then flushes standard output. An exception that
// escapes Body ends the tool with "TOOL: MESSAGE" on standard error and ExitUnusable; so does
// standard output that did not take everything written to it ("TOOL: standard output: REASON"),
// whatever Body returned.
int RunMain(const char* Tool, const std::function<int()>& Body);

// Flushes standard output early, as before writing to standard error what must come after it;
// false when standard output has failed. The reason of the first failed flush is kept for the
// message RunMain gives at the end.
bool FlushStandardOutput();

// Whether the command line asks for one JSON document (--json before any "--").
bool AsksForJson(int ArgumentCount, char** Arguments);

// Ends a command line that CLI11 refused: --help and --version print as CLI11 prints them and
// give 0; any other error is "TOOL: MESSAGE" on standard error (with a pointer to --help), or
// with Json {"error": {"message"}} on standard output, and gives ExitUnusable.
int ExitForParseError(const char* Tool, const CLI::App& App, const CLI::ParseError& Error,
                      bool Json);

} // namespace tool_io
