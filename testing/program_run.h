// Runs a built program as a user would, through the shell, and captures what it did: its exit
// status, standard output and standard error.
#pragma once

#include <string>

namespace testing_run {

struct ProgramRun {
  int Exit = -1;      // -1: killed by a signal, or not run at all
  std::string Output; // standard output, followed in time by standard error when merged
  std::string Errors; // standard error, unless merged into Output
};

struct RunOptions {
  std::string Input;        // standard input, whole
  std::string WorkDir;      // the working directory; this process's when empty
  bool MergeErrors = false; // standard error into Output, interleaved as written (2>&1)
};

// Runs Program with Arguments, a shell word list that the caller quotes (ShellQuote), and waits
// for it. The streams go through files in a fresh temporary folder, removed afterwards, so
// that a program filling both cannot block on a pipe.
ProgramRun RunProgram(const std::string& Program, const std::string& Arguments,
                      const RunOptions& Options = {});

// Argument as one shell word, whatever characters it holds.
std::string ShellQuote(const std::string& Argument);

// Text with every Mark replaced by Path: how the tests' command lines and expected messages name
// a folder made at run time ("@" or "@dir" for it).
std::string Placed(std::string Text, const std::string& Mark, const std::string& Path);

} // namespace testing_run
