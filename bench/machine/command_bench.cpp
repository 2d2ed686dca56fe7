// The devpath commands users run in loops and scripts, each as a process, on one scaled machine
// at three sizes (1x: 4 disks of 8 partitions and 8 boot entries; 4x; 16x: 64 disks and 128
// entries), with `devpath --version` as the floor every process pays. After the runs, each
// command's time at 4x and 16x as a ratio to 1x, and the growth from 4x to 16x over that from 1x
// to 4x, which the fixed cost of a process drops out of: 4 for a cost linear in entries and
// disks, 16 for one that grows with their product.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "testing/program_run.h"
#include "testing/scaled_machine.h"
#include "testing/test_files.h"

namespace {

// {root}: the machine; {vars}: its variable folder; {partition}: the last partition of its last
// disk; {entry}: the number of its last boot entry. One row a command.
struct Command {
  const char* Name;
  const char* Arguments;
};
constexpr Command Commands[] = {
    {"boot", "boot --dir {vars}"},
    {"boot --resolve", "boot --resolve --dir {vars} --root {root}"},
    {"boot check", "boot check --dir {vars} --root {root}"},
    {"locate", "locate {entry} --dir {vars} --root {root}"},
    {"device --full", "device --full {partition} --root {root}"},
};
constexpr unsigned Scales[] = {1, 4, 16};
constexpr const char* Floor = "--version";

scaled_machine::Size SizeAt(unsigned Scale) {
  return {4 * Scale, 8, 8 * Scale};
}

struct Machine {
  std::string Root, Vars;
  scaled_machine::Size Of;
};

std::string Replaced(std::string Text, const std::string& Key, const std::string& Value) {
  for (size_t At; (At = Text.find(Key)) != std::string::npos;) {
    Text.replace(At, Key.size(), Value);
  }
  return Text;
}

std::string ArgumentsOn(const Command& Row, const Machine& On) {
  using testing_run::ShellQuote;
  std::string Text = Replaced(Row.Arguments, "{root}", ShellQuote(On.Root));
  Text = Replaced(Text, "{vars}", ShellQuote(On.Vars));
  Text = Replaced(Text, "{partition}",
                  scaled_machine::PartitionDevice(On.Of.Disks - 1, On.Of.Partitions));
  return Replaced(Text, "{entry}", scaled_machine::EntryName(On.Of.Entries - 1).substr(4));
}

void RunCommand(benchmark::State& State, const std::string& Arguments) {
  for (auto _ : State) {
    testing_run::ProgramRun Run = testing_run::RunProgram(DEVPATH, Arguments);
    if (Run.Exit != 0) {
      State.SkipWithError(("devpath " + Arguments + ": exit " + std::to_string(Run.Exit) + ": " +
                           Run.Errors.substr(0, 300))
                              .c_str());
      break;
    }
  }
}

// The console's lines, then the ratios of each command's sizes.
class RatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& Runs) override {
    ConsoleReporter::ReportRuns(Runs);
    for (const Run& Each : Runs) {
      if (!Each.error_occurred) {
        Times[Each.run_name.function_name] = Each.GetAdjustedRealTime();
      }
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto Found = Times.find(Floor);
    const double FloorTime = Found == Times.end() ? 0 : Found->second;
    std::printf("\n%-16s %9s %9s %9s %8s %8s %18s\n", "command (ms)", "1x", "4x", "16x", "4x/1x",
                "16x/1x", "(16x-4x)/(4x-1x)");
    for (const Command& Row : Commands) {
      double At[3] = {};
      bool All = true;
      for (size_t Index = 0; Index < 3; ++Index) {
        const auto Time = Times.find(NameOf(Row, Scales[Index]));
        All = All && Time != Times.end();
        At[Index] = All ? Time->second : 0;
      }
      if (!All) {
        continue;
      }
      std::printf("%-16s %9.2f %9.2f %9.2f %8.2f %8.2f %18.2f\n", Row.Name, At[0], At[1], At[2],
                  At[1] / At[0], At[2] / At[0], (At[2] - At[1]) / (At[1] - At[0]));
    }
    std::printf("floor (devpath %s): %.2f ms\n", Floor, FloorTime);
  }

  static std::string NameOf(const Command& Row, unsigned Scale) {
    return std::string(Row.Name) + "/" + std::to_string(Scale) + "x";
  }

private:
  std::map<std::string, double> Times;
};

} // namespace

int main(int Count, char** Arguments) {
  benchmark::Initialize(&Count, Arguments);
  testing_files::TemporaryFolder Folder("command_bench");
  std::vector<Machine> Machines;
  for (unsigned Scale : Scales) {
    const std::string Place = Folder / (std::to_string(Scale) + "x");
    Machine Made{Place + "/machine", Place + "/efivars", SizeAt(Scale)};
    std::filesystem::create_directories(Made.Root);
    machine_tree::MachineTree Tree(Made.Root);
    if (std::string Failure = scaled_machine::BuildMachine(Tree, Made.Of); !Failure.empty()) {
      std::fprintf(stderr, "command_bench: no machine: %s\n", Failure.c_str());
      return 2;
    }
    scaled_machine::WriteVariables(Made.Vars, Made.Of);
    Machines.push_back(Made);
  }
  benchmark::RegisterBenchmark(Floor, RunCommand, std::string(Floor))
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  for (const Command& Row : Commands) {
    for (size_t Index = 0; Index < Machines.size(); ++Index) {
      benchmark::RegisterBenchmark(RatioReporter::NameOf(Row, Scales[Index]).c_str(), RunCommand,
                                   ArgumentsOn(Row, Machines[Index]))
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    }
  }
  RatioReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  benchmark::Shutdown();
  return 0;
}
