// boot make -o into efivarfs goes through the variable store, as boot create does: a new file
// whose write the firmware refuses is removed again, an immutable one has its flag cleared for
// the write and put back. efivarfs itself is stood in for by the store's test seam.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "boot_folder_fixture.h"
#include "tools/devpath/commands.h"

using testing_files::SetImmutable;

namespace {

using namespace boot_change_testing;

class BootMakeOutputTest : public BootChangeTest {
protected:
  int Make(const std::string& Output, const host::StoreTestSeam& Seam) {
    devpath::BootMakeOptions Options;
    Options.Description = "Linux";
    Options.Paths = {SataText};
    Options.Output = Output;
    Options.OutputSeam = Seam;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    int Exit = devpath::RunBootMake(Options);
    ::testing::internal::GetCapturedStdout();
    Errors = ::testing::internal::GetCapturedStderr();
    return Exit;
  }

  std::string Errors;
};

TEST_F(BootMakeOutputTest, AFailedWriteOfANewVariableLeavesNoFile) {
  std::string Dir = MakeFolder({{"BootOrder", Le16({1})}});
  auto Before = Raw(Dir);
  std::string Output = Dir + "/Boot0005-" + Guid;
  EXPECT_EQ(Make(Output, host::StoreTestSeam{true, 1, EINVAL}), 2);
  EXPECT_NE(Errors.find(Output + ": not written: Invalid argument"), std::string::npos) << Errors;
  EXPECT_FALSE(std::filesystem::exists(Output)) << "an empty variable was left behind";
  EXPECT_EQ(Raw(Dir), Before);
}

TEST_F(BootMakeOutputTest, WritesTheVariableThroughTheStore) {
  std::string Dir = MakeFolder({});
  std::string Output = Dir + "/Boot0005-" + Guid;
  ASSERT_EQ(Make(Output, host::StoreTestSeam{true, 0, 0}), 0) << Errors;
  Bytes Expected = WriteVariableFile(7, Entry(u"Linux"));
  EXPECT_EQ(ReadFile(Output), std::string(Expected.begin(), Expected.end()));
}

TEST_F(BootMakeOutputTest, AnImmutableVariableIsRewrittenAndKeepsItsFlag) {
  std::string Dir = MakeFolder({{"Boot0005", Entry(u"Old")}});
  std::string Output = Dir + "/Boot0005-" + Guid;
  if (!SetImmutable(Output, true)) {
    GTEST_SKIP() << "the immutable flag cannot be set here (it needs root and a file system "
                    "with inode flags)";
  }
  int Exit = Make(Output, host::StoreTestSeam{true, 0, 0});
  ASSERT_EQ(Exit, 0) << Errors;
  EXPECT_TRUE(testing_files::IsImmutable(Output)) << "the flag is put back after the write";
  Bytes Expected = WriteVariableFile(7, Entry(u"Linux"));
  EXPECT_EQ(ReadFile(Output), std::string(Expected.begin(), Expected.end()));
}

} // namespace
