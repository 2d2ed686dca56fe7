// The variable store on efivarfs-like folders: file names of its vendor GUID only and nothing
// outside the folder, one write of attribute word and data, the firmware's full store in words,
// an injected failure that leaves the file as it was (and, written as efivarfs, no new file),
// and immutable flags cleared only on the file being changed and put back after, on a file
// system that keeps them.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "host/bootvar/variable_store.h"
#include "testing/program_run.h"
#include "testing/test_files.h"
#include "testing/test_guids.h"

using testing_files::IsImmutable;
using testing_files::SetImmutable;

namespace {

using host::VariableStore;
using Bytes = std::vector<uint8_t>;

const std::string& Guid = testing_guids::GlobalVariable;

using testing_files::ReadFile;

void WriteFile(const std::string& Path, const std::string& Data) {
  std::ofstream(Path, std::ios::binary) << Data;
}

// A fresh folder for one test, inside a fresh parent (so that a file written beside the folder
// would be seen), removed afterwards with whatever immutable file a failed test left in it.
class VariableStoreTest : public ::testing::Test {
protected:
  void SetUp() override { Dir = MakeFolder(""); }

  // Base: the folder to make it in, the temporary folder when empty.
  std::string MakeFolder(const std::string& Base) {
    Parents.push_back(std::make_unique<testing_files::TemporaryFolder>(
        std::string("variable_store_") +
            ::testing::UnitTest::GetInstance()->current_test_info()->name(),
        Base));
    std::filesystem::create_directories(*Parents.back() / "efivars");
    return *Parents.back() / "efivars";
  }

  std::string File(const std::string& Name) const { return Dir + "/" + Name + "-" + Guid; }

  // Every file under the parent of Dir, with its contents.
  std::vector<std::pair<std::string, std::string>> Snapshot() const {
    std::vector<std::pair<std::string, std::string>> Files;
    std::string Parent = std::filesystem::path(Dir).parent_path().string();
    for (const auto& Item : std::filesystem::recursive_directory_iterator(Parent)) {
      Files.emplace_back(Item.path().string(), Item.is_regular_file() ? ReadFile(Item.path()) : "");
    }
    std::sort(Files.begin(), Files.end());
    return Files;
  }

  std::string Dir;
  std::vector<std::unique_ptr<testing_files::TemporaryFolder>> Parents;
};

TEST_F(VariableStoreTest, WritesAttributeWordThenDataAndReadsItBack) {
  VariableStore Store(Dir);
  const Bytes Data = {0x01, 0x00, 0x02, 0x00};
  ASSERT_TRUE(Store.Write("BootOrder", 7, Data).Ok());
  EXPECT_EQ(ReadFile(File("BootOrder")), std::string("\x07\x00\x00\x00\x01\x00\x02\x00", 8));
  host::Result<std::optional<host::StoredVariable>> Read = Store.Read("BootOrder");
  ASSERT_TRUE(Read.Ok());
  ASSERT_TRUE(Read->has_value());
  EXPECT_EQ((*Read)->Attributes, 7u);
  EXPECT_EQ((*Read)->Data, Data);
  // A shorter variable replaces a longer one whole.
  ASSERT_TRUE(Store.Write("BootOrder", 7, Bytes{0x05, 0x00}).Ok());
  EXPECT_EQ(ReadFile(File("BootOrder")), std::string("\x07\x00\x00\x00\x05\x00", 6));
  host::Result<std::vector<std::string>> Names = Store.Names();
  ASSERT_TRUE(Names.Ok());
  EXPECT_EQ(*Names, std::vector<std::string>{"BootOrder"});
}

TEST_F(VariableStoreTest, FindsAVariableWhoseGuidIsWrittenInUpperCase) {
  const std::string Upper = Dir + "/Timeout-8BE4DF61-93CA-11D2-AA0D-00E098032B8C";
  WriteFile(Upper, std::string("\x07\x00\x00\x00\x05\x00", 6));
  VariableStore Store(Dir);
  EXPECT_EQ(Store.FileOf("Timeout"), Upper);
  ASSERT_TRUE(Store.Write("Timeout", 7, Bytes{0x09, 0x00}).Ok());
  EXPECT_EQ(ReadFile(Upper), std::string("\x07\x00\x00\x00\x09\x00", 6));
  EXPECT_FALSE(std::filesystem::exists(File("Timeout")));
}

TEST_F(VariableStoreTest, RefusesNamesThatAreNotVariableNamesAndWritesNothing) {
  struct Case {
    const char* Name;
    const char* Variable;
  } Cases[] = {
      {"empty", ""},                    // no name at all
      {"parent folder", "../Boot0001"}, // would leave the folder
      {"slash", "x/Boot0001"},          // a path, not a name
      {"space", "Boot 0001"},           // no boot variable holds one
      {"dot", "."},                     // the folder itself
  };
  auto Before = Snapshot();
  for (const Case& Row : Cases) {
    SCOPED_TRACE(Row.Name);
    VariableStore Store(Dir);
    host::Outcome Written = Store.Write(Row.Variable, 7, Bytes{1, 0});
    ASSERT_FALSE(Written.Ok());
    EXPECT_NE(Written.Message().find("not a variable name"), std::string::npos)
        << Written.Message();
    EXPECT_FALSE(Store.Delete(Row.Variable).Ok());
  }
  EXPECT_EQ(Snapshot(), Before);
}

TEST_F(VariableStoreTest, DoesNotWriteThroughASymbolicLink) {
  std::string Outside = std::filesystem::path(Dir).parent_path().string() + "/outside";
  WriteFile(Outside, "keep");
  std::filesystem::create_symlink(Outside, File("Boot0001"));
  VariableStore Store(Dir);
  host::Outcome Written = Store.Write("Boot0001", 7, Bytes{1, 0, 0, 0});
  ASSERT_FALSE(Written.Ok());
  EXPECT_NE(Written.Message().find("symbolic link"), std::string::npos) << Written.Message();
  EXPECT_EQ(ReadFile(Outside), "keep");
}

TEST_F(VariableStoreTest, InjectedFailuresLeaveTheFileAndSayWhat) {
  struct Case {
    const char* Name;
    int Errno;
    bool Efivarfs;
    const char* Said;
    const char* NotSaid;
  } Cases[] = {
      {"full store", ENOSPC, true, "the firmware's variable store is full", "\x01"},
      // A plain folder's ENOSPC is a full disk, not the firmware's store.
      {"full disk", ENOSPC, false, "No space left on device", "firmware"},
      {"input/output error", EIO, false, "Input/output error", "\x01"},
  };
  for (const Case& Row : Cases) {
    SCOPED_TRACE(Row.Name);
    WriteFile(File("Timeout"), std::string("\x07\x00\x00\x00\x05\x00", 6));
    VariableStore Store(Dir);
    Store.Apply(host::StoreTestSeam{Row.Efivarfs, 0, 0});
    Store.FailChange(2, Row.Errno);
    ASSERT_TRUE(Store.Write("BootNext", 7, Bytes{1, 0}).Ok()); // the first change goes through
    host::Outcome Written = Store.Write("Timeout", 7, Bytes{9, 0});
    ASSERT_FALSE(Written.Ok());
    EXPECT_NE(Written.Message().find(Row.Said), std::string::npos) << Written.Message();
    EXPECT_EQ(Written.Message().find(Row.NotSaid), std::string::npos) << Written.Message();
    EXPECT_NE(Written.Message().find(File("Timeout") + ": not written"), std::string::npos)
        << Written.Message();
    EXPECT_EQ(ReadFile(File("Timeout")), std::string("\x07\x00\x00\x00\x05\x00", 6));
    // The failure is one change, not every one after it.
    EXPECT_TRUE(Store.Write("Timeout", 7, Bytes{9, 0}).Ok());
  }
}

// efivarfs creates a variable's file when it is opened and fails the write the firmware refuses;
// a file created for a write that failed is removed, one that was there stays as it was.
TEST_F(VariableStoreTest, AFailedEfivarfsWriteLeavesNoNewFile) {
  WriteFile(File("Timeout"), std::string("\x07\x00\x00\x00\x05\x00", 6));
  struct Case {
    const char* Name;
    const char* Variable;
    bool Existed;
  } Cases[] = {
      {"new variable", "Boot0004", false},
      {"existing variable", "Timeout", true},
  };
  for (const Case& Row : Cases) {
    SCOPED_TRACE(Row.Name);
    auto Before = Snapshot();
    VariableStore Store(Dir);
    Store.Apply(host::StoreTestSeam{true, 1, EINVAL});
    host::Outcome Written = Store.Write(Row.Variable, 7, Bytes{9, 0});
    ASSERT_FALSE(Written.Ok());
    EXPECT_NE(Written.Message().find(File(Row.Variable) + ": not written: Invalid argument"),
              std::string::npos)
        << Written.Message();
    EXPECT_EQ(std::filesystem::exists(File(Row.Variable)), Row.Existed);
    EXPECT_EQ(Snapshot(), Before);
  }
}

TEST_F(VariableStoreTest, AStoreOfAnotherVendorGuidKeepsToItsOwnFiles) {
  const std::string Vendor = "12345678-9abc-def0-1234-56789abcdef0";
  WriteFile(File("Boot0001"), std::string("\x07\x00\x00\x00", 4));
  VariableStore Store(Dir, Vendor);
  ASSERT_TRUE(Store.Write("Boot0001", 7, Bytes{1, 0}).Ok());
  EXPECT_EQ(ReadFile(Dir + "/Boot0001-" + Vendor), std::string("\x07\x00\x00\x00\x01\x00", 6));
  EXPECT_EQ(ReadFile(File("Boot0001")), std::string("\x07\x00\x00\x00", 4));
  host::Result<std::vector<std::string>> Names = Store.Names();
  ASSERT_TRUE(Names.Ok());
  EXPECT_EQ(*Names, std::vector<std::string>{"Boot0001"});
}

TEST_F(VariableStoreTest, DeletingAnAbsentVariableFails) {
  VariableStore Store(Dir);
  host::Outcome Deleted = Store.Delete("Boot0007");
  ASSERT_FALSE(Deleted.Ok());
  EXPECT_NE(Deleted.Message().find("no such variable"), std::string::npos) << Deleted.Message();
  host::Result<std::optional<host::StoredVariable>> Read = Store.Read("Boot0007");
  ASSERT_TRUE(Read.Ok());
  EXPECT_FALSE(Read->has_value());
}

TEST_F(VariableStoreTest, AFileWithoutAttributeWordIsNotRead) {
  WriteFile(File("BootOrder"), std::string("\x07\x00", 2)); // half an attribute word
  VariableStore Store(Dir);
  host::Result<std::optional<host::StoredVariable>> Read = Store.Read("BootOrder");
  ASSERT_FALSE(Read.Ok());
  EXPECT_NE(Read.Message().find("attribute word"), std::string::npos) << Read.Message();
}

// The immutable flag on real file systems that keep it: the test folder's and tmpfs.
TEST_F(VariableStoreTest, ImmutableFlagClearedOnlyForTheChangedFileAndRestored) {
  const std::string Bases[] = {"", "/dev/shm"}; // the temporary folder and tmpfs
  int Tried = 0;
  for (const std::string& Base : Bases) {
    if (!Base.empty() && !std::filesystem::is_directory(Base)) {
      continue;
    }
    std::string Folder = MakeFolder(Base);
    SCOPED_TRACE(Folder);
    std::string Order = Folder + "/BootOrder-" + Guid;
    std::string Other = Folder + "/Boot0001-" + Guid;
    std::string Gone = Folder + "/Boot0002-" + Guid;
    WriteFile(Order, std::string("\x07\x00\x00\x00\x01\x00", 6));
    WriteFile(Other, std::string("\x07\x00\x00\x00", 4));
    WriteFile(Gone, std::string("\x07\x00\x00\x00", 4));
    if (!SetImmutable(Order, true) || !SetImmutable(Other, true) || !SetImmutable(Gone, true)) {
      continue; // this file system, or this user, cannot set the flag
    }
    ++Tried;
    VariableStore Store(Folder);
    ASSERT_TRUE(Store.Write("BootOrder", 7, Bytes{0x01, 0x00, 0x02, 0x00}).Ok());
    EXPECT_EQ(ReadFile(Order), std::string("\x07\x00\x00\x00\x01\x00\x02\x00", 8));
    EXPECT_TRUE(IsImmutable(Order)) << "the flag is put back after the write";
    EXPECT_TRUE(IsImmutable(Other)) << "a file not changed keeps its flag throughout";
    ASSERT_TRUE(Store.Delete("Boot0002").Ok());
    EXPECT_FALSE(std::filesystem::exists(Gone));
    ASSERT_EQ(Store.Notes().size(), 3u);
    EXPECT_EQ(Store.Notes()[0], "BootOrder: immutable flag cleared for the change");
    EXPECT_EQ(Store.Notes()[1], "BootOrder: immutable flag restored");
    EXPECT_EQ(Store.Notes()[2], "Boot0002: immutable flag cleared for the change");
  }
  if (Tried == 0) {
    GTEST_SKIP() << "the immutable flag cannot be set here (it needs root and a file system "
                    "with inode flags, such as ext4 or tmpfs)";
  }
}

// Without CAP_LINUX_IMMUTABLE the flag cannot be cleared, and the refusal is said in words.
TEST_F(VariableStoreTest, ARefusedImmutableFlagIsSaid) {
#ifndef DEVPATH
  GTEST_SKIP() << "the devpath tool is not built (PROCSSDT_TOOLS=OFF)";
#else
  std::string Order = File("BootOrder");
  WriteFile(Order, std::string("\x07\x00\x00\x00\x01\x00", 6));
  if (!SetImmutable(Order, true)) {
    GTEST_SKIP() << "the immutable flag cannot be set here (it needs root and a file system "
                    "with inode flags)";
  }
  if (std::system("setpriv --bounding-set -linux_immutable true 2>/dev/null") != 0) {
    GTEST_SKIP() << "setpriv cannot drop CAP_LINUX_IMMUTABLE here";
  }
  WriteFile(File("Boot0001"), std::string("\x07\x00\x00\x00", 4));
  testing_run::ProgramRun Run = testing_run::RunProgram(
      "setpriv", "--bounding-set -linux_immutable " + testing_run::ShellQuote(DEVPATH) +
                     " boot order 0001 --dir " + testing_run::ShellQuote(Dir));
  EXPECT_EQ(Run.Exit, 2) << Run.Output << Run.Errors;
  EXPECT_NE(Run.Errors.find("immutable flag cannot be cleared"), std::string::npos) << Run.Errors;
  EXPECT_NE(Run.Errors.find("not done: write BootOrder"), std::string::npos) << Run.Errors;
  EXPECT_EQ(ReadFile(Order), std::string("\x07\x00\x00\x00\x01\x00", 6));
  EXPECT_TRUE(IsImmutable(Order));
#endif
}

} // namespace
