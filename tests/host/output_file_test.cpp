// The one output writer: a file replaced or created whole, never over a file it must not
// replace, and no temporary left in the folder; the temporaries' own name pattern.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/support/output_file.h"
#include "testing/test_files.h"

namespace {

std::string ReadFile(const std::string& Path) {
  std::ifstream Stream(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>());
}

TEST(OutputFile, ReplacesOrCreatesWholeAndLeavesNoTemporary) {
  struct Case {
    const char* Name;
    bool Exists;
    host::Existing IfExisting;
    int Errno;         // 0: written
    const char* After; // the target's contents afterwards
  } Cases[] = {
      {"new file replaced into place", false, host::Existing::Replace, 0, "new"},
      {"existing file replaced", true, host::Existing::Replace, 0, "new"},
      {"new file created", false, host::Existing::Refuse, 0, "new"},
      // A name taken since it was planned is never written over.
      {"existing file refused", true, host::Existing::Refuse, EEXIST, "old"},
  };
  for (const Case& Row : Cases) {
    SCOPED_TRACE(Row.Name);
    const testing_files::TemporaryFolder Folder("output_file");
    const std::string& Dir = Folder.Path();
    const std::string Target = Dir + "/target";
    if (Row.Exists) {
      std::ofstream(Target) << "old";
    }
    const std::vector<uint8_t> Bytes = {'n', 'e', 'w'};
    std::optional<host::FileWriteFault> Fault =
        host::ReplaceFile(Target, Bytes, 0644, Row.IfExisting);
    EXPECT_EQ(Fault ? Fault->Errno : 0, Row.Errno);
    EXPECT_EQ(ReadFile(Target), Row.After);
    std::vector<std::string> Names;
    for (const auto& Item : std::filesystem::directory_iterator(Dir)) {
      Names.push_back(Item.path().filename().string());
    }
    EXPECT_EQ(Names, std::vector<std::string>{"target"});
  }
}

TEST(OutputFile, TemporariesAreToldByTheirOwnPattern) {
  struct Case {
    const char* Name;
    const char* FileName;
    const char* Target; // nullptr: not a temporary
  } Cases[] = {
      {"mkstemp's six", "Boot0001-x.tmp.a1B2c3", "Boot0001-x"},
      {"five", "Boot0001-x.tmp.a1B2c", nullptr},
      {"seven", "Boot0001-x.tmp.a1B2c3d", nullptr},
      {"not letters or digits", "Boot0001-x.tmp.a1B2-3", nullptr},
      {"no target", ".tmp.a1B2c3", nullptr},
      {"another mark", "Boot0001-x.tmq.a1B2c3", nullptr},
  };
  for (const Case& Row : Cases) {
    SCOPED_TRACE(Row.Name);
    std::optional<std::string_view> Target = host::TemporaryFileTarget(Row.FileName);
    ASSERT_EQ(Target.has_value(), Row.Target != nullptr);
    if (Target) {
      EXPECT_EQ(*Target, Row.Target);
    }
  }
}

} // namespace
