// devpath boot check and locate on a machine of several GPT disks of eight partitions each (the
// benchmarks' scaled machine): every entry found, on its own partition of its own disk.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "testing/program_run.h"
#include "testing/scaled_machine.h"

namespace {

using testing_run::ShellQuote;

TEST(ScaledMachineTest, EveryEntryIsFoundOnItsOwnPartition) {
  const scaled_machine::Size Of{4, 8, 32}; // an entry on every partition
  machine_tree::MachineTree Tree;
  if (std::string Failure = scaled_machine::BuildMachine(Tree, Of); !Failure.empty()) {
    GTEST_SKIP() << "no scaled machine: " << Failure;
  }
  const std::string Vars = Tree.At("/efivars").string();
  scaled_machine::WriteVariables(Vars, Of);
  const std::string On =
      " --dir " + ShellQuote(Vars) + " --root " + ShellQuote(Tree.Root().string());

  testing_run::ProgramRun Checked = testing_run::RunProgram(DEVPATH, "boot check" + On);
  EXPECT_EQ(Checked.Exit, 0) << Checked.Errors;
  EXPECT_EQ(Checked.Output, "0 warnings, 0 notes in " + Vars + "\n");

  for (unsigned Index = 0; Index < Of.Entries; ++Index) {
    const unsigned Disk = Index % Of.Disks, Number = Index / Of.Disks + 1;
    const std::string Name = scaled_machine::EntryName(Index);
    SCOPED_TRACE(Name);
    testing_run::ProgramRun Located =
        testing_run::RunProgram(DEVPATH, "locate " + Name.substr(4) + On);
    EXPECT_EQ(Located.Exit, 0) << Located.Errors;
    const std::string Partition = scaled_machine::PartitionDevice(Disk, Number);
    const std::string Where = Partition + " (partition " + std::to_string(Number) + " of /dev/" +
                              scaled_machine::DiskName(Disk) + ")\n";
    EXPECT_EQ(Located.Output.substr(0, Where.size()), Where);
    // Partition 1 of each disk is mounted, with the loader on it.
    EXPECT_EQ(Located.Output.find("(exists)") != std::string::npos, Number == 1) << Located.Output;
  }
}

} // namespace
