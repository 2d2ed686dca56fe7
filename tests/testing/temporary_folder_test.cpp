// testing_files::TemporaryFolder: a name of its own that says what it is for, and nothing left
// when it goes, whatever a test made of its contents (read-only folders, immutable files, links
// out of it, which are not followed).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "testing/test_files.h"

namespace {

namespace fs = std::filesystem;

// The prefix says what the folder is for, while inequality of the two paths shows that the same
// purpose under the same base still gives different names.
TEST(TemporaryFolder, IsNamedAfterItsPurposeAndUniquelyUnderItsBase) {
  // Base is declared first and so destroyed last, after the two folders made inside it.
  testing_files::TemporaryFolder Base("base");
  testing_files::TemporaryFolder First("store", Base.Path().string());
  testing_files::TemporaryFolder Second("store", Base.Path().string());
  EXPECT_NE(First.Path(), Second.Path());
  for (const fs::path& Made : {First.Path(), Second.Path()}) {
    EXPECT_EQ(Made.parent_path(), Base.Path());
    // rfind from position 0 can match only at the start, so this is a prefix test that leaves the
    // unique ending open.
    EXPECT_EQ(Made.filename().string().rfind("procssdt_store_", 0), 0u) << Made;
    EXPECT_TRUE(fs::is_empty(Made));
  }
  EXPECT_EQ(Base / "x", Base.Path().string() + "/x");
}

TEST(TemporaryFolder, GoesWithWhatATestLeftInIt) {
  testing_files::TemporaryFolder Outside("outside");
  const std::string Kept = Outside / "kept";
  std::ofstream(Kept) << "kept";
  // The optional lets reset() end the folder's life in mid-test, while Outside and Made live on to
  // be checked.
  std::optional<testing_files::TemporaryFolder> Folder("left");
  const fs::path Made = Folder->Path();
  fs::create_directories(Made / "locked" / "inner");
  std::ofstream(Made / "locked" / "inner" / "file") << "x";
  std::ofstream(Made / "immutable") << "x";
  fs::create_symlink(Kept, Made / "link");
  fs::create_directory_symlink(Outside.Path(), Made / "folder_link");
  // The result is kept, not asserted: where the flag cannot be set, the other checks still run
  // before the skip.
  const bool Immutable = testing_files::SetImmutable((Made / "immutable").string(), true);
  // Mode 0500 takes away write permission, so without root nothing inside can be unlinked until
  // the mode is changed back.
  ASSERT_EQ(::chmod((Made / "locked" / "inner").c_str(), 0500), 0);
  ASSERT_EQ(::chmod((Made / "locked").c_str(), 0500), 0);

  Folder.reset();
  // symlink_status does not follow links, so even a dangling link left at this path would count as
  // existing.
  EXPECT_FALSE(fs::exists(fs::symlink_status(Made)));
  EXPECT_EQ(testing_files::ReadFile(Kept), "kept") << "a link out of the folder is not followed";
  if (!Immutable) {
    GTEST_SKIP() << "the immutable flag cannot be set here (it needs root and a file system "
                    "with inode flags); the rest was removed";
  }
}

} // namespace
