// Running a program through the shell with its streams in temporary files.
#include "testing/program_run.h"

#include "testing/json_capture.h"
#include "testing/test_files.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace testing_run {
namespace {

namespace fs = std::filesystem;

} // namespace

// A quote cannot be escaped inside single quotes, so each one closes the word, adds \' and reopens
// it: it's becomes 'it'\''s'.
std::string ShellQuote(const std::string& Argument) {
  std::string Quoted = "'";
  for (char Char : Argument) {
    Quoted += Char == '\'' ? std::string("'\\''") : std::string(1, Char);
  }
  return Quoted + "'";
}

std::string Placed(std::string Text, const std::string& Mark, const std::string& Path) {
  for (size_t At = Text.find(Mark); At != std::string::npos; At = Text.find(Mark, At)) {
    Text.replace(At, Mark.size(), Path);
    At += Path.size();
  }
  return Text;
}

ProgramRun RunProgram(const std::string& Program, const std::string& Arguments,
                      const RunOptions& Options) {
  ProgramRun Result;
  const testing_files::TemporaryFolder Streams("run");
  const fs::path& Folder = Streams.Path();
  const fs::path In = Folder / "stdin", Out = Folder / "stdout", Err = Folder / "stderr";
  std::ofstream(In, std::ios::binary) << Options.Input;
  std::string Command = Options.WorkDir.empty() ? "" : "cd " + ShellQuote(Options.WorkDir) + " && ";
  Command += Program + " " + Arguments + " <" + ShellQuote(In.string()) + " >" +
             ShellQuote(Out.string()) +
             (Options.MergeErrors ? std::string(" 2>&1") : " 2>" + ShellQuote(Err.string()));
  int Status = std::system(Command.c_str());
  // The shell reports a program ended by a signal as 128 + the signal.
  if (Status != -1 && WIFEXITED(Status) && WEXITSTATUS(Status) < 128) {
    Result.Exit = WEXITSTATUS(Status);
  }
  Result.Output = testing_files::ReadFile(Out);
  Result.Errors = testing_files::ReadFile(Err);
  if (!Options.MergeErrors) {
    testing_json::Capture(testing_json::SchemaOf(Program, Arguments), Result.Output);
  }
  return Result;
}

} // namespace testing_run
