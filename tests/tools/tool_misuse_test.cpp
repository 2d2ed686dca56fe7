// Both tools run as programs on what a user gets wrong or a machine refuses: folders, unreadable
// and endless inputs, a full file system under an output, a full standard output, bad command
// lines. Each ends in a message naming the file and the reason, with its exit status; never a
// crash, a hang, memory without bound or a destroyed file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "testing/load_option_writer.h"
#include "testing/program_run.h"
#include "testing/test_files.h"
#include "testing/test_guids.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing_run::ProgramRun;
using testing_run::ShellQuote;

const std::string& Guid = testing_guids::GlobalVariable;
const std::string Devpath = DEVPATH;
const std::string Publish = SSDT_PUBLISH;
const std::string ExampleAml = EXAMPLE_AML;
// ssdt-publish reading a pipe as its AML (/dev/stdin): one whose writer ends at once, one that
// never ends, and one that holds the example's table.
const std::string FromEmptyPipe = ": | " + Publish;
const std::string FromEndlessPipe = "cat /dev/zero | " + Publish;
const std::string FromAmlPipe = "cat " + ExampleAml + " | " + Publish;
// ssdt-publish reading @/growing while a loop appends to it; the command ends by stopping it.
const std::string WhileGrowing =
    ": > @/growing; (while :; do printf xxxxxxxxxxxxxxxx >> @/growing; done) & W=$!; " + Publish;

using testing_files::ReadFile;

void WriteFile(const std::string& Path, const std::string& Data) {
  std::ofstream(Path, std::ios::binary) << Data;
}

// Text with each "@" replaced by Folder.
std::string InFolder(const std::string& Text, const std::string& Folder) {
  return testing_run::Placed(Text, "@", Folder);
}

// The names in Folder.
std::vector<std::string> Names(const std::string& Folder) {
  std::vector<std::string> Found;
  for (const fs::directory_entry& Entry : fs::directory_iterator(Folder)) {
    Found.push_back(Entry.path().filename().string());
  }
  std::sort(Found.begin(), Found.end());
  return Found;
}

class ToolMisuseTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    Folder = std::make_unique<testing_files::TemporaryFolder>("tool_misuse");
    Dir = Folder->Path();
    std::filesystem::create_directories(Dir + "/folder");
    std::filesystem::create_directories(Dir + "/no_machine"); // a root for -v: no disks to read
    std::filesystem::create_directories(Dir + "/efivars/Boot0008-" + Guid);
    const testing_writer::Bytes Sound = testing_writer::WriteVariableFile(
        7, testing_writer::WriteLoadOption(1, u"Sound", {testing_writer::PciPath}, {}));
    WriteFile(Dir + "/efivars/Boot0001-" + Guid, std::string(Sound.begin(), Sound.end()));
    // An entry that never ends: a variable file that is a link to /dev/zero.
    ASSERT_EQ(symlink("/dev/zero", (Dir + "/efivars/Boot0009-" + Guid).c_str()), 0);
    ASSERT_EQ(symlink("/dev/zero", (Dir + "/Boot0007-" + Guid).c_str()), 0);
    WriteFile(Dir + "/path.txt", "PciRoot(0x0)/Pci(0x1F,0x2)\n");
    // A FIFO no program ever opens for writing.
    ASSERT_EQ(mkfifo((Dir + "/fifo").c_str(), 0600), 0);
    // Links to nothing: one always, one while standard output is closed.
    ASSERT_EQ(symlink("nowhere/table.bin", (Dir + "/dangling").c_str()), 0);
    ASSERT_EQ(symlink("/proc/self/fd/1", (Dir + "/stdout-link").c_str()), 0);
  }
  static void TearDownTestSuite() { Folder.reset(); }

  // Runs "Tool Arguments" through sh, so that Arguments may redirect the tool's own streams
  // ("< /dev/zero", "> /dev/full"); "@" stands for the test folder.
  static ProgramRun Run(const std::string& Tool, const std::string& Arguments) {
    return testing_run::RunProgram("sh", "-c " + ShellQuote(Tool + " " + InFolder(Arguments, Dir)));
  }

  static std::unique_ptr<testing_files::TemporaryFolder> Folder;
  static std::string Dir;
};
std::unique_ptr<testing_files::TemporaryFolder> ToolMisuseTest::Folder;
std::string ToolMisuseTest::Dir;

struct Case {
  const char* Name;
  const std::string& Tool; // the program, after what the shell runs first ("@" as in Arguments)
  std::string Arguments;   // "@" stands for the test folder
  int Exit;
  std::string Errors; // a part of standard error, "@" as in Arguments
};

void RunCases(const std::vector<Case>& Cases, const std::string& Dir) {
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    ProgramRun Result = testing_run::RunProgram(
        "sh", "-c " + ShellQuote(InFolder(C.Tool + " " + C.Arguments, Dir)));
    EXPECT_EQ(Result.Exit, C.Exit) << Result.Errors;
    std::string Errors = InFolder(C.Errors, Dir);
    EXPECT_NE(Result.Errors.find(Errors), std::string::npos) << "missing: " << Errors << "\n"
                                                             << Result.Errors;
  }
}

TEST_F(ToolMisuseTest, InputsThatCannotBeReadAreNamedWithTheReason) {
  RunCases(
      {
          // A folder opens, but reading it fails.
          {"text of a folder", Devpath, "text -f @/folder", 2,
           "@/folder: cannot read: Is a directory"},
          {"bytes of a folder", Devpath, "bytes -f @/folder", 2, "@/folder: cannot read"},
          {"check of a folder", Devpath, "check -f @/folder", 2, "@/folder: cannot read"},
          {"boot entry that is a folder", Devpath, "boot @/folder", 2, "@/folder: cannot read"},
          {"boot make from a folder", Devpath, "boot make --from @/folder", 2,
           "@/folder: cannot read"},
          {"optional data from a folder", Devpath,
           "boot make --description x --path 'PciRoot(0x0)' --data-file @/folder", 2,
           "@/folder: cannot read"},
          // Offset 0 of a process's memory is never mapped: the read itself fails.
          {"a read error", Devpath, "text -f /proc/self/mem", 2,
           "/proc/self/mem: cannot read: Input/output error"},
          {"volume that is a folder", Publish, "@/folder", 2,
           "@/folder: cannot read: is a directory"},
          {"AML that is a folder", Publish, "--aml @/folder", 2, "@/folder: cannot read"},
          {"image that is a folder", Publish, "--image @/folder", 2,
           "@/folder: cannot read: Is a directory"},
          {"AML with a read error", Publish, "--aml /proc/self/mem", 2,
           "/proc/self/mem: cannot read: Input/output error"},
          // Opening a FIFO waits for a writer that never comes; reading it does not.
          {"text of a FIFO no program writes to", Devpath, "text -f @/fifo", 2,
           "@/fifo: a FIFO that no program was writing to: nothing read"},
          {"volume that is a FIFO no program writes to", Publish, "@/fifo", 2,
           "@/fifo: a FIFO that no program was writing to: nothing read"},
          {"AML that is a FIFO no program writes to", Publish, "--aml @/fifo", 2,
           "@/fifo: a FIFO that no program was writing to"},
          {"image that is a FIFO no program writes to", Publish, "--image @/fifo", 2,
           "@/fifo: a FIFO that no program was writing to"},
          {"AML from a pipe whose writer ends at once", FromEmptyPipe, "--aml /dev/stdin", 2,
           "/dev/stdin: a FIFO that no program was writing to"},
      },
      Dir);
}

TEST_F(ToolMisuseTest, EndlessInputStopsAtItsCeiling) {
  // Each of these would grow without end; the ceiling ends it at once.
  RunCases(
      {
          {"text of /dev/zero", Devpath, "text -f /dev/zero", 2,
           "/dev/zero: larger than 4000000 bytes"},
          {"text of /dev/urandom", Devpath, "text -f /dev/urandom", 2,
           "/dev/urandom: larger than 4000000 bytes"},
          {"text of endless standard input", Devpath, "text < /dev/zero", 2,
           "standard input: larger than 4000000 bytes"},
          {"bytes of endless standard input", Devpath, "bytes -f - < /dev/zero", 2,
           "standard input: larger than 4000000 bytes"},
          {"check of /dev/zero", Devpath, "check -f /dev/zero", 2,
           "/dev/zero: larger than 4000000 bytes"},
          {"boot entry linked to /dev/zero", Devpath, "boot @/Boot0007-" + Guid, 2,
           "@/Boot0007-" + Guid + ": larger than 262144 bytes"},
          {"boot make from /dev/zero", Devpath, "boot make --from @/Boot0007-" + Guid, 2,
           "larger than 262144 bytes"},
          {"optional data from /dev/zero", Devpath,
           "boot make --description x --path 'PciRoot(0x0)' --data-file /dev/zero", 2,
           "/dev/zero: larger than 262144 bytes"},
          {"AML of /dev/zero", Publish, "--aml /dev/zero", 2,
           "/dev/zero: larger than 268435456 bytes"},
          {"volume of /dev/urandom", Publish, "/dev/urandom --max-input-size 65536", 2,
           "/dev/urandom: larger than 65536 bytes"},
          {"image of /dev/zero", Publish, "--image /dev/zero --max-input-size 4096", 2,
           "/dev/zero: larger than 4096 bytes"},
          {"AML from an endless pipe", FromEndlessPipe, "--aml /dev/stdin --max-input-size 65536",
           2, "/dev/stdin: larger than 65536 bytes"},
          // Read to its end as it was met, or to the ceiling: either way 'x's, no volume.
          {"volume growing while read", WhileGrowing,
           "@/growing --max-input-size 65536; S=$?; kill $W; exit $S", 2, "@/growing: "},
      },
      Dir);
}

TEST_F(ToolMisuseTest, TheCeilingLetsAFileOfExactlyItsSizeThrough) {
  const std::string Aml = EXAMPLE_AML;
  const uint64_t Size = fs::file_size(Aml);
  // The library's own limit is then what refuses a text of 4000000 bytes, not the reader.
  WriteFile(Dir + "/at_ceiling.txt", std::string(4000000, 'P'));
  WriteFile(Dir + "/past_ceiling.txt", std::string(4000001, 'P'));
  RunCases(
      {
          {"AML of the ceiling's size", Publish,
           "--aml " + Aml + " --max-input-size " + std::to_string(Size), 0, ""},
          {"AML of the ceiling's size through a pipe", FromAmlPipe,
           "--aml /dev/stdin --max-input-size " + std::to_string(Size), 0, ""},
          // One byte more than the ceiling allows.
          {"AML one byte past the ceiling", Publish,
           "--aml " + Aml + " --max-input-size " + std::to_string(Size - 1), 2,
           "larger than " + std::to_string(Size - 1) + " bytes"},
          {"text at the ceiling", Devpath, "bytes -f @/at_ceiling.txt", 1, "@/at_ceiling.txt: "},
          // One byte more than a path text of 1000000 four-byte characters.
          {"text past the ceiling", Devpath, "bytes -f @/past_ceiling.txt", 2,
           "@/past_ceiling.txt: larger than 4000000 bytes"},
      },
      Dir);
  EXPECT_EQ(Run(Devpath, "bytes -f @/at_ceiling.txt").Errors.find("larger than"),
            std::string::npos);
}

TEST_F(ToolMisuseTest, ListingGoesOnPastEntriesThatCannotBeRead) {
  // Boot0008 is a folder and Boot0009 a link to /dev/zero (not followed); Boot0001 is sound.
  ProgramRun Listing = Run(Devpath, "boot -v --root @/no_machine -d @/efivars");
  EXPECT_EQ(Listing.Exit, 1) << Listing.Errors;
  for (const std::string& Shown :
       {std::string("Boot0001  \"Sound\""),
        "@/efivars/Boot0008-" + Guid + ": not a regular file (a folder), not read",
        "@/efivars/Boot0009-" + Guid + ": a symbolic link, not followed"}) {
    SCOPED_TRACE(Shown);
    EXPECT_NE((Listing.Output + Listing.Errors).find(InFolder(Shown, Dir)), std::string::npos)
        << Listing.Output << Listing.Errors;
  }

  ProgramRun Json = Run(Devpath, "boot --json -d @/efivars");
  EXPECT_EQ(Json.Exit, 1);
  json Document = json::parse(Json.Output, nullptr, false);
  ASSERT_FALSE(Document.is_discarded()) << Json.Output;
  ASSERT_EQ(Document["entries"].size(), 3u);
  EXPECT_EQ(Document["entries"][0]["name"], "Boot0001");
  EXPECT_TRUE(Document["entries"][0]["error"].is_null());
  EXPECT_EQ(
      Document["entries"][1]["error"]["message"],
      InFolder("@/efivars/Boot0008-" + Guid + ": not a regular file (a folder), not read", Dir));
  EXPECT_EQ(Document["entries"][2]["error"]["message"],
            InFolder("@/efivars/Boot0009-" + Guid + ": a symbolic link, not followed", Dir));
}

// A size-limited tmpfs mounted on a folder of the test for its lifetime, or the reason it could
// not be.
class SmallFileSystem {
public:
  explicit SmallFileSystem(const std::string& Folder) : Folder(Folder) {
    fs::create_directories(Folder);
    if (::mount("tmpfs", Folder.c_str(), "tmpfs", 0, "size=64k") != 0) {
      Refusal = std::strerror(errno);
    }
  }
  ~SmallFileSystem() {
    if (Refusal.empty()) {
      ::umount(Folder.c_str());
    }
  }
  const std::string& Refused() const { return Refusal; }

  // Takes every free block with one file, so that the next write fails with ENOSPC.
  void Fill() {
    int File = ::open((Folder + "/fill").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    ASSERT_GE(File, 0);
    const std::string Block(4096, 'F');
    while (::write(File, Block.data(), Block.size()) > 0) {
    }
    ::close(File);
  }
  void Empty() { fs::remove(Folder + "/fill"); }

private:
  std::string Folder;
  std::string Refusal;
};

TEST_F(ToolMisuseTest, AFailedWriteLeavesTheOldFileAndNoTemporary) {
  const std::string Mount = Dir + "/full";
  SmallFileSystem Small(Mount);
  if (!Small.Refused().empty()) {
    GTEST_SKIP() << "cannot mount a small tmpfs here (" << Small.Refused()
                 << "); run as root for the full file system cases";
  }
  const std::string Out = Mount + "/out.bin";
  struct Row {
    const char* Name;
    const std::string& Tool;
    std::string Arguments; // "%" stands for the output file
  } const Rows[] = {
      {"devpath bytes", Devpath, "bytes -f @/path.txt -o %"},
      {"devpath boot make", Devpath, "boot make --description x --path 'PciRoot(0x0)' -o %"},
      {"ssdt-publish table", Publish, "--table-out %"},
      {"ssdt-publish area", Publish, "--area-out %"},
  };
  for (const Row& R : Rows) {
    SCOPED_TRACE(R.Name);
    std::string Arguments = R.Arguments;
    Arguments.replace(Arguments.find('%'), 1, Out);
    WriteFile(Out, "old contents");
    ASSERT_EQ(::chmod(Out.c_str(), 0640), 0);
    Small.Fill();
    ProgramRun Failed = Run(R.Tool, Arguments);
    EXPECT_EQ(Failed.Exit, 2) << Failed.Errors;
    EXPECT_NE(Failed.Errors.find(Out + ": cannot write: No space left on device"),
              std::string::npos)
        << Failed.Errors;
    EXPECT_EQ(ReadFile(Out), "old contents");
    EXPECT_EQ(Names(Mount), (std::vector<std::string>{"fill", "out.bin"})) << "a temporary left";

    Small.Empty();
    ProgramRun Written = Run(R.Tool, Arguments);
    EXPECT_EQ(Written.Exit, 0) << Written.Errors;
    EXPECT_NE(ReadFile(Out), "old contents");
    EXPECT_EQ(Names(Mount), std::vector<std::string>{"out.bin"}) << "a temporary left";
    struct stat Status {};
    ASSERT_EQ(::stat(Out.c_str(), &Status), 0);
    EXPECT_EQ(Status.st_mode & 07777, 0640u) << "a replaced file keeps its permissions";
  }
}

TEST_F(ToolMisuseTest, OutputsReplaceWhatTheyName) {
  const std::string Folder = Dir + "/outputs";
  fs::create_directories(Folder);
  WriteFile(Folder + "/target.bin", "old");
  ASSERT_EQ(symlink("target.bin", (Folder + "/link.bin").c_str()), 0);
  struct Row {
    const char* Name;
    std::string Output;
    std::string Holds; // the file that then holds the bytes
  } const Rows[] = {
      {"a new file", Folder + "/new.bin", Folder + "/new.bin"},
      {"an existing file", Folder + "/target.bin", Folder + "/target.bin"},
      {"through a symbolic link", Folder + "/link.bin", Folder + "/target.bin"},
  };
  for (const Row& R : Rows) {
    SCOPED_TRACE(R.Name);
    ProgramRun Result = Run(Devpath, "bytes -f @/path.txt -o " + R.Output);
    EXPECT_EQ(Result.Exit, 0) << Result.Errors;
    EXPECT_EQ(ReadFile(R.Holds).substr(0, 4), std::string("\x02\x01\x0C\x00", 4));
  }
  EXPECT_TRUE(fs::is_symlink(Folder + "/link.bin")) << "the link stays a link";
  EXPECT_EQ(Names(Folder), (std::vector<std::string>{"link.bin", "new.bin", "target.bin"}));
  // A device has no folder for a temporary: it is written in place, and stays a device.
  EXPECT_EQ(Run(Devpath, "bytes -f @/path.txt -o /dev/null").Exit, 0);
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  ProgramRun IntoFolder = Run(Devpath, "bytes -f @/path.txt -o " + Folder);
  EXPECT_EQ(IntoFolder.Exit, 2);
  EXPECT_NE(IntoFolder.Errors.find(Folder + ": cannot write: Is a directory"), std::string::npos)
      << IntoFolder.Errors;
}

TEST_F(ToolMisuseTest, AFullOrClosedOutputIsAFailure) {
  std::string Long = "PciRoot(0x0)";
  for (int Node = 0; Node < 400; ++Node) {
    Long += "/Pci(0x0,0x0)";
  }
  RunCases(
      {
          {"bytes", Devpath, "bytes 'PciRoot(0x0)' > /dev/full", 2,
           "devpath: standard output: No space left on device"},
          {"bytes as JSON", Devpath, "bytes --json 'PciRoot(0x0)' > /dev/full", 2,
           "devpath: standard output: No space left on device"},
          {"text", Devpath, "text 7FFF0400 > /dev/full", 2,
           "devpath: standard output: No space left on device"},
          {"check", Devpath, "check 'PciRoot(0x0)' > /dev/full", 2,
           "devpath: standard output: No space left on device"},
          // Bad data, and its report lost as well: the lost report decides.
          {"a listing with a bad entry", Devpath, "boot -d @/efivars > /dev/full", 2,
           "devpath: standard output: No space left on device"},
          {"help", Devpath, "--help > /dev/full", 2,
           "devpath: standard output: No space left on device"},
          // More than the stream's buffer: the write fails inside the command, not at its end.
          {"a result larger than the buffer", Devpath, "bytes " + ShellQuote(Long) + " > /dev/full",
           2, "No space left on device"},
          {"ssdt-publish report", Publish, "> /dev/full", 2,
           "ssdt-publish: standard output: No space left on device"},
          {"ssdt-publish report to a closed standard output", Publish, ">&-", 2,
           "ssdt-publish: standard output: Bad file descriptor"},
          {"ssdt-publish table to a full device", Publish, "--table-out /dev/full > /dev/null", 2,
           "ssdt-publish: /dev/full: cannot write: No space left on device"},
          {"ssdt-publish table to a FIFO no program reads", Publish,
           "--table-out @/fifo > /dev/null", 2,
           "@/fifo: cannot open for writing: No such device or address"},
          {"ssdt-publish table through a link to nothing", Publish,
           "--table-out @/dangling > /dev/null", 2,
           "@/dangling: cannot write: a symbolic link to nothing"},
          // As /dev/stdout is with standard output closed: replacing it would put a file in /dev.
          {"ssdt-publish table to a closed standard output through a link", Publish,
           "--table-out @/stdout-link >&-", 2,
           "@/stdout-link: cannot write: a symbolic link to nothing"},
          {"ssdt-publish table into a folder that is gone", Publish,
           "--table-out @/gone/table.bin > /dev/null", 2,
           "@/gone/table.bin: cannot write: No such file or directory"},
      },
      Dir);
  EXPECT_TRUE(fs::is_symlink(Dir + "/stdout-link")) << "the link stays a link";
  EXPECT_TRUE(fs::is_symlink(Dir + "/dangling"));
  // A reader that has gone: the write fails with EPIPE, which is reported, not a SIGPIPE death.
  int Ends[2];
  ASSERT_EQ(::pipe(Ends), 0);
  ::close(Ends[0]);
  ProgramRun Gone = Run(Publish, ">&" + std::to_string(Ends[1]));
  ::close(Ends[1]);
  EXPECT_EQ(Gone.Exit, 2) << "-1 is a death by a signal";
  EXPECT_NE(Gone.Errors.find("ssdt-publish: standard output: Broken pipe"), std::string::npos)
      << Gone.Errors;
}

// An output that is one of the command's inputs, or its other output, would replace it: refused
// before anything is read or written, the files as they were.
TEST_F(ToolMisuseTest, OutputsThatWouldReplaceAnInputAreRefused) {
  const std::string Folder = Dir + "/clash";
  fs::create_directories(Folder);
  fs::copy_file(ExampleAml, Folder + "/in.aml");
  ASSERT_EQ(symlink("in.aml", (Folder + "/link.aml").c_str()), 0);
  const std::string Before = ReadFile(Folder + "/in.aml");
  RunCases(
      {
          {"table over its AML", Publish, "--aml @/clash/in.aml --table-out @/clash/in.aml", 2,
           "--table-out @/clash/in.aml: the same file as --aml @/clash/in.aml; writing it would "
           "replace that"},
          {"area over its AML through a link", Publish,
           "--aml @/clash/link.aml --area-out @/clash/in.aml", 2,
           "--area-out @/clash/in.aml: the same file as --aml @/clash/link.aml"},
          {"table over its AML by another path", Publish,
           "--aml @/clash/in.aml --table-out @/clash/../clash/in.aml", 2,
           "the same file as --aml @/clash/in.aml"},
          {"run's table over its volume", Publish, "run @/clash/in.aml --table-out @/clash/in.aml",
           2, "--table-out @/clash/in.aml: the same file as volume @/clash/in.aml"},
          {"both outputs one new file", Publish,
           "--table-out @/clash/new.bin --area-out @/clash/./new.bin", 2,
           "--area-out @/clash/./new.bin: the same file as --table-out @/clash/new.bin"},
          {"pack over its input", Publish,
           "pack --driver @/clash/in.aml --aml @/clash/in.aml -o @/clash/in.aml", 2,
           "--output @/clash/in.aml: the same file as --driver @/clash/in.aml"},
          // A device is no file to replace: both outputs may name it.
          {"both outputs a device", Publish, "--table-out /dev/null --area-out /dev/null", 0, ""},
      },
      Dir);
  EXPECT_EQ(ReadFile(Folder + "/in.aml"), Before);
  EXPECT_EQ(Names(Folder), (std::vector<std::string>{"in.aml", "link.aml"}));
}

// Runs writing one output at once: each replaces it whole, so it ends as exactly one run's table
// and no temporary stays. The tables differ in size and in the byte that fills them.
TEST_F(ToolMisuseTest, ConcurrentRunsLeaveOneWholeOutput) {
  const std::string Folder = Dir + "/race";
  fs::create_directories(Folder);
  const std::vector<uint8_t> Example = testing_files::ReadFileBytes(ExampleAml);
  constexpr int Runs = 8;
  std::vector<std::string> Expected;
  std::string Script = "pids=; ";
  for (int Run = 0; Run < Runs; ++Run) {
    std::vector<uint8_t> Table = Example;
    Table.resize(Example.size() + 65536 + 4096 * Run, uint8_t('a' + Run));
    for (int Index = 0; Index < 4; ++Index) {
      Table[4 + Index] = uint8_t(Table.size() >> (8 * Index));
    }
    Table[9] = 0;
    uint8_t Sum = 0;
    for (uint8_t Byte : Table) {
      Sum = uint8_t(Sum + Byte);
    }
    Table[9] = uint8_t(-Sum);
    const std::string Name = "t" + std::to_string(Run) + ".aml";
    WriteFile(Folder + "/" + Name, std::string(Table.begin(), Table.end()));
    Expected.push_back(Name);
    Script += Publish + " --aml @/race/" + Name + " --table-out @/race/out.bin > /dev/null & " +
              "pids=\"$pids $!\"; ";
  }
  Script += "s=0; for p in $pids; do wait $p || s=1; done; exit $s";
  ProgramRun Result = testing_run::RunProgram("sh", "-c " + ShellQuote(InFolder(Script, Dir)));
  EXPECT_EQ(Result.Exit, 0) << Result.Errors;
  const std::vector<uint8_t> Out = testing_files::ReadFileBytes(Folder + "/out.bin");
  ASSERT_GE(Out.size(), Example.size() + 65536);
  const size_t Run = (Out.size() - Example.size() - 65536) / 4096;
  ASSERT_LT(Run, size_t(Runs)) << Out.size() << " bytes: no run's size";
  EXPECT_EQ(Out.size(), Example.size() + 65536 + 4096 * Run) << "no run's size";
  EXPECT_EQ(std::string(Out.begin(), Out.begin() + 4), "SSDT");
  EXPECT_EQ(size_t(std::count(Out.begin() + Example.size(), Out.end(), uint8_t('a' + Run))),
            Out.size() - Example.size())
      << "the fill of run " << Run << " mixed with another's";
  Expected.push_back("out.bin");
  std::sort(Expected.begin(), Expected.end());
  EXPECT_EQ(Names(Folder), Expected) << "a temporary left";
}

TEST_F(ToolMisuseTest, CommandLinesInTheToolsOwnVoice) {
  struct Row {
    const char* Name;
    const std::string& Tool;
    std::string Arguments;
    int Exit;
    std::string Output; // the whole standard output
    std::string Errors; // a part of standard error, "@" for the test folder
  } const Rows[] = {
      {"devpath version", Devpath, "--version", 0, "devpath " PROCSSDT_VERSION "\n", ""},
      {"ssdt-publish version", Publish, "--version", 0, "ssdt-publish " PROCSSDT_VERSION "\n", ""},
      // Nothing asked: the help, as a usage error.
      {"bare devpath", Devpath, "", 2, "", "Usage: devpath [OPTIONS] SUBCOMMAND"},
      {"unknown devpath option", Devpath, "text --bogus", 2, "",
       "devpath: The following argument was not expected: --bogus"},
      {"unknown subcommand", Devpath, "frobnicate", 2, "", "devpath: "},
      {"unknown ssdt-publish option", Publish, "--bogus", 2, "",
       "ssdt-publish: The following argument was not expected: --bogus"},
      // A ceiling is a count of bytes.
      {"ceiling that is no number", Publish, "--max-input-size lots", 2, "", "ssdt-publish: "},
      {"bytes written", Devpath, "bytes -f @/path.txt -o @/w.bin", 0, "",
       "wrote 22 bytes to @/w.bin"},
      {"entry written", Devpath, "boot make --description x --path 'PciRoot(0x0)' -o @/e.bin", 0,
       "", "bytes to @/e.bin"},
  };
  for (const Row& R : Rows) {
    SCOPED_TRACE(R.Name);
    ProgramRun Result = Run(R.Tool, R.Arguments);
    EXPECT_EQ(Result.Exit, R.Exit) << Result.Errors;
    EXPECT_EQ(Result.Output, R.Output);
    std::string Errors = InFolder(R.Errors, Dir);
    EXPECT_NE(Result.Errors.find(Errors), std::string::npos) << "missing: " << Errors << "\n"
                                                             << Result.Errors;
  }
  // Under --json an option error is the same JSON error document as any other.
  for (const char* Arguments : {"text --json --bogus", "boot make --json --frob 1"}) {
    SCOPED_TRACE(Arguments);
    ProgramRun Result = Run(Devpath, Arguments);
    EXPECT_EQ(Result.Exit, 2);
    json Document = json::parse(Result.Output, nullptr, false);
    ASSERT_FALSE(Document.is_discarded()) << Result.Output;
    EXPECT_NE(Document["error"]["message"].get<std::string>().find("not expected"),
              std::string::npos);
  }
}

} // namespace
