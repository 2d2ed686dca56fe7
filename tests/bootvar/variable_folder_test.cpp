// What lies in a variable folder besides variables, and who else changes it: the folder lock
// and its wait, new entries that never write over a file of their name, symbolic links and
// FIFOs that are neither followed nor waited on (in the store and in the listing), plans that
// check every variable they touch before their first step, and the temporaries an interrupted
// change left, removed by the next change under the lock.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/bootvar/boot_entries.h"
#include "host/bootvar/change_plan.h"
#include "host/bootvar/folder_lock.h"
#include "host/bootvar/variable_store.h"
#include "host/support/output_file.h"
#include "testing/test_files.h"

namespace {

using host::ChangePlan;
using host::ChangeStep;
using host::VariableStore;
using Bytes = std::vector<uint8_t>;

// File() appends this to a variable's name. It has to be the GUID a VariableStore uses when it is
// given only a folder, because the tests look for what the store wrote under names built here.
const std::string Guid = "8be4df61-93ca-11d2-aa0d-00e098032b8c";
// A load option: active, "A", PciRoot(0x0), closed.
const std::string Entry = std::string("\x07\x00\x00\x00"
                                      "\x01\x00\x00\x00\x10\x00"
                                      "A\x00\x00\x00"
                                      "\x02\x01\x0C\x00\xD0\x41\x03\x0A\x00\x00\x00\x00"
                                      "\x7F\xFF\x04\x00",
                                      30);

// A path that cannot be opened gives an empty string, the same as an empty file, so the
// comparisons below are with contents that are not empty.
std::string ReadFile(const std::string& Path) {
  std::ifstream Stream(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>());
}

// Dir lies one level below the temporary folder, so a test can put a link's target in Parent:
// outside the folder the store works on, yet still inside what the fixture owns.
class VariableFolderTest : public ::testing::Test {
protected:
  void SetUp() override { std::filesystem::create_directories(Dir); }

  std::string File(const std::string& Name) const { return Dir + "/" + Name + "-" + Guid; }
  // Data reaches the file as it is, without the store, so it has to bring its own four attribute
  // bytes. The stream is a temporary, closed at the end of the statement, before a store reads the
  // file.
  void Put(const std::string& Name, const std::string& Data) const {
    std::ofstream(File(Name), std::ios::binary) << Data;
  }

  // Members are initialised in the order of their declaration. Parent reads Folder and Dir reads
  // Parent, so this order has to stay.
  testing_files::TemporaryFolder Folder{"variable_folder"};
  const std::string Parent = Folder.Path();
  const std::string Dir = Parent + "/efivars";
};

TEST_F(VariableFolderTest, ALockHeldElsewhereIsWaitedForAndNamedWhenItStays) {
  // The holder lives in this same process, so the lock must be refused between two holders of one
  // process too, not only between processes.
  host::Result<host::FolderLock> Held = host::FolderLock::Take(Dir, 0);
  ASSERT_TRUE(Held.Ok()) << Held.Message();
  VariableStore Store(Dir);
  host::Outcome Locked = Store.Lock(0);
  ASSERT_FALSE(Locked.Ok());
  EXPECT_NE(Locked.Message().find(Dir + ": another process is changing this folder"),
            std::string::npos)
      << Locked.Message();
  EXPECT_NE(Locked.Message().find("--wait"), std::string::npos) << Locked.Message();
  { host::FolderLock Released = std::move(*Held); }
  // The lock was moved into Released, whose scope has just ended, and that gave it up. The store
  // refused above can now take it, so a refusal leaves the store usable.
  EXPECT_TRUE(Store.Lock(0).Ok());
  host::Result<host::FolderLock> Missing = host::FolderLock::Take(Parent + "/none", 0);
  ASSERT_FALSE(Missing.Ok());
  EXPECT_NE(Missing.Message().find(Parent + "/none: cannot lock the folder"), std::string::npos);
}

TEST_F(VariableFolderTest, ANewEntryIsNeverWrittenOverAFileOfItsName) {
  // Both passes share one folder. Put() writes Boot0001 afresh, and Boot0002 is removed at the end
  // of a pass, or the second pass could not create it.
  for (bool Efivarfs : {false, true}) {
    SCOPED_TRACE(Efivarfs ? "efivarfs" : "plain folder");
    // The length is given because the text holds zero bytes: four of attributes and three of "old"
    // make 7. Without it the string would end after its first byte.
    Put("Boot0001", std::string("\x07\x00\x00\x00old", 7));
    VariableStore Store(Dir);
    Store.Apply(host::StoreTestSeam{Efivarfs, 0, 0});
    host::Outcome Created = Store.Create("Boot0001", 7, Bytes{1, 2});
    ASSERT_FALSE(Created.Ok());
    EXPECT_NE(Created.Message().find("exists"), std::string::npos) << Created.Message();
    EXPECT_EQ(ReadFile(File("Boot0001")), std::string("\x07\x00\x00\x00old", 7));
    ASSERT_TRUE(Store.Create("Boot0002", 7, Bytes{1, 2}).Ok());
    // Attributes 7 become four bytes, lowest first, and the two data bytes follow: 6 in all.
    EXPECT_EQ(ReadFile(File("Boot0002")), std::string("\x07\x00\x00\x00\x01\x02", 6));
    std::filesystem::remove(File("Boot0002"));
  }
}

TEST_F(VariableFolderTest, LinksAndFifosAreNeitherFollowedNorWaitedOn) {
  std::string Outside = Parent + "/passwd";
  // The target holds a whole load option, so a store that followed the links would read it without
  // an error and the checks below would fail.
  std::ofstream(Outside, std::ios::binary) << Entry;
  std::filesystem::create_symlink(Outside, File("Boot0004"));
  std::filesystem::create_symlink(Outside, File("BootOrder"));
  // Opening a FIFO for reading normally blocks until a writer comes. None comes here, so a store
  // that waited would hang the test.
  ASSERT_EQ(::mkfifo(File("Boot0005").c_str(), 0600), 0);
  Put("Boot0001", Entry);

  VariableStore Store(Dir);
  host::Result<std::vector<std::string>> Names = Store.Names();
  ASSERT_TRUE(Names.Ok());
  EXPECT_EQ(*Names, std::vector<std::string>{"Boot0001"});
  // With true the names that are not regular files count as well: Boot0001, Boot0004, Boot0005 and
  // BootOrder.
  host::Result<std::vector<std::string>> Any = Store.Names(true);
  ASSERT_TRUE(Any.Ok());
  EXPECT_EQ(Any->size(), 4u);
  host::Result<std::optional<host::StoredVariable>> Order = Store.Read("BootOrder");
  ASSERT_FALSE(Order.Ok());
  EXPECT_NE(Order.Message().find("a symbolic link, not followed"), std::string::npos);
  host::Result<std::optional<host::StoredVariable>> Fifo = Store.Read("Boot0005");
  ASSERT_FALSE(Fifo.Ok());
  EXPECT_NE(Fifo.Message().find("not a regular file (a FIFO)"), std::string::npos);

  // The listing shows each as an entry that cannot be read, and goes on.
  host::Result<host::BootListing> Listing = host::ListBootEntries(Dir);
  ASSERT_TRUE(Listing.Ok()) << Listing.Message();
  ASSERT_TRUE(Listing->BootOrder.has_value());
  ASSERT_TRUE(Listing->BootOrder->FileError.has_value());
  EXPECT_NE(Listing->BootOrder->FileError->Message.find("symbolic link"), std::string::npos);
  // BootOrder is held apart from the entries, which leaves Boot0001 and the two unreadable ones,
  // the link Boot0004 and the FIFO Boot0005.
  ASSERT_EQ(Listing->Entries.size(), 3u);
  EXPECT_FALSE(Listing->Entries[0].FileError.has_value());
  for (size_t Index : {1, 2}) {
    const host::BootEntry& Shown = Listing->Entries[Index];
    SCOPED_TRACE(Shown.Name);
    ASSERT_TRUE(Shown.FileError.has_value());
    EXPECT_FALSE(Shown.FileError->Offset.has_value());
    EXPECT_EQ(Shown.Decoded.Description, u"");
  }
}

TEST_F(VariableFolderTest, APlanTouchingALinkFailsBeforeItsFirstStep) {
  std::string Outside = Parent + "/outside";
  std::ofstream(Outside, std::ios::binary) << "keep";
  std::filesystem::create_symlink(Outside, File("BootOrder"));
  VariableStore Store(Dir);
  ChangePlan Plan;
  // This step could succeed by itself. It stands before the failing one so that a plan checked
  // step by step would leave a Boot0001 file behind.
  Plan.Steps.push_back(ChangeStep{ChangeStep::Action::Write, "Boot0001", 7, {1}, "", true});
  Plan.Steps.push_back(ChangeStep{ChangeStep::Action::Write, "BootOrder", 7, {1, 0}, ""});
  host::ChangeResult Carried = host::CarryOutPlan(&Store, Plan, false);
  EXPECT_EQ(Carried.Done, 0u);
  ASSERT_TRUE(Carried.Failure.has_value());
  EXPECT_NE(Carried.Failure->Message.find(File("BootOrder") + ": a symbolic link"),
            std::string::npos)
      << Carried.Failure->Message;
  EXPECT_FALSE(std::filesystem::exists(File("Boot0001")));
  EXPECT_EQ(ReadFile(Outside), "keep");
  // A delete of what is gone fails before anything is done too.
  ChangePlan Gone;
  Gone.Steps.push_back(ChangeStep{ChangeStep::Action::Write, "Timeout", 7, {1, 0}, ""});
  // Boot0009 has no file. The write of Timeout before it is valid, so its absence afterwards shows
  // that the delete was checked first.
  Gone.Steps.push_back(ChangeStep{ChangeStep::Action::Delete, "Boot0009", 0, {}, ""});
  Carried = host::CarryOutPlan(&Store, Gone, false);
  EXPECT_EQ(Carried.Done, 0u);
  EXPECT_FALSE(std::filesystem::exists(File("Timeout")));
}

TEST_F(VariableFolderTest, TheNextChangeUnderTheLockRemovesStaleTemporaries) {
  const std::vector<std::string> Stale = {"Boot0001-" + Guid + ".tmp.a1B2c3",
                                          "BootOrder-" + Guid + ".tmp.ZZZZZZ"};
  // Not this tool's pattern, or not beside a variable of this GUID: left alone.
  const std::vector<std::string> Kept = {"Boot0001-" + Guid + ".tmp.abc", "notes.tmp.a1B2c3",
                                         "Boot0001-" + Guid + ".tmp.a1B2c3.bak"};
  for (const std::string& Name : Stale) {
    std::ofstream(Dir + "/" + Name) << "half";
  }
  // The first name has three characters after ".tmp." where the stale ones have six, the second
  // has no variable and GUID before it, and the third goes on after the six.
  for (const std::string& Name : Kept) {
    std::ofstream(Dir + "/" + Name) << "mine";
  }
  host::Result<host::BootListing> Listing = host::ListBootEntries(Dir);
  ASSERT_TRUE(Listing.Ok());
  // The temporaries start with the names of real variables, yet the listing takes them neither for
  // entries nor for the boot order.
  EXPECT_TRUE(Listing->Entries.empty());
  EXPECT_FALSE(Listing->BootOrder.has_value());

  ChangePlan Plan;
  Plan.Steps.push_back(ChangeStep{ChangeStep::Action::Write, "Timeout", 7, {1, 0}, ""});
  {
    // Without the lock another change may be writing them: nothing is removed.
    VariableStore Unlocked(Dir);
    ASSERT_FALSE(host::CarryOutPlan(&Unlocked, Plan, false).Failure.has_value());
    for (const std::string& Name : Stale) {
      EXPECT_TRUE(std::filesystem::exists(Dir + "/" + Name)) << Name;
    }
  }
  VariableStore Store(Dir);
  ASSERT_TRUE(Store.Lock(0).Ok());
  host::ChangeResult DryRun = host::CarryOutPlan(&Store, Plan, true);
  // Holding the lock is not enough for the removal: a dry run leaves the temporaries too.
  EXPECT_TRUE(std::filesystem::exists(Dir + "/" + Stale[0]));
  host::ChangeResult Carried = host::CarryOutPlan(&Store, Plan, false);
  ASSERT_FALSE(Carried.Failure.has_value());
  for (const std::string& Name : Stale) {
    EXPECT_FALSE(std::filesystem::exists(Dir + "/" + Name)) << Name;
  }
  for (const std::string& Name : Kept) {
    EXPECT_TRUE(std::filesystem::exists(Dir + "/" + Name)) << Name;
  }
  // One note for each of the two temporaries removed.
  EXPECT_EQ(Carried.Notes.size(), 2u);
  // The write itself left no temporary: the folder holds Timeout and the files kept.
  size_t Files = 0;
  for (const auto& Item : std::filesystem::directory_iterator(Dir)) {
    (void)Item;
    ++Files;
  }
  EXPECT_EQ(Files, Kept.size() + 1);
}

} // namespace
