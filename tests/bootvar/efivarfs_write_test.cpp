// The variable store's efivarfs write, on a folder the store treats as efivarfs (StoreTestSeam):
// one write() of attribute word and data into the file itself, a short or failed write said, a
// new file removed after it and an existing one left as it was, and an immutable file written
// in place between clearing its flag and putting it back, or refused with what clearing needs.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/bootvar/variable_store.h"
#include "testing/test_files.h"

using testing_files::IsImmutable;
using testing_files::SetImmutable;

namespace {

using Bytes = std::vector<uint8_t>;

const std::string Guid = "8be4df61-93ca-11d2-aa0d-00e098032b8c";
const std::string OldTimeout("\x07\x00\x00\x00\x05\x00", 6);

std::string ReadFile(const std::string& Path) {
  std::ifstream Stream(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& Path, const std::string& Data) {
  std::ofstream(Path, std::ios::binary) << Data;
}

ino_t InodeOf(const std::string& File) {
  struct stat Status {};
  return ::stat(File.c_str(), &Status) == 0 ? Status.st_ino : 0;
}

// What write() was asked to write, each call.
struct WriteCalls {
  std::vector<std::string> Asked;
};

class EfivarfsWrite : public ::testing::Test {
protected:
  std::string File(const std::string& Name) const { return Dir + "/" + Name + "-" + Guid; }

  // The seam of a folder written as efivarfs, whose write() calls go to Calls and are answered by
  // Answer (the real write when empty).
  host::StoreTestSeam Seam(WriteCalls& Calls,
                           std::function<ssize_t(int, const void*, size_t)> Answer = {}) {
    host::StoreTestSeam Made;
    Made.Efivarfs = true;
    Made.WriteCall = [&Calls, Answer](int Descriptor, const void* Data, size_t Size) -> ssize_t {
      Calls.Asked.emplace_back(static_cast<const char*>(Data), Size);
      return Answer ? Answer(Descriptor, Data, Size) : ::write(Descriptor, Data, Size);
    };
    return Made;
  }

  // Removed with any immutable file a test leaves in it.
  testing_files::TemporaryFolder Folder{"efivarfs_write"};
  const std::string Dir = Folder.Path();
};

TEST_F(EfivarfsWrite, OneWriteHoldsTheAttributeWordAndTheData) {
  WriteFile(File("Timeout"), OldTimeout);
  struct Case {
    const char* Name;
    const char* Variable;
    Bytes Data;
    std::string Expected;
    bool Hooked = true; // false: the store's own write() call, unobserved
  } const Cases[] = {
      {"new variable", "Boot0004", Bytes{0x01, 0x00, 0x02, 0x00},
       std::string("\x07\x00\x00\x00\x01\x00\x02\x00", 8)},
      {"existing variable", "Timeout", Bytes{0x09, 0x00},
       std::string("\x07\x00\x00\x00\x09\x00", 6)},
      {"new variable, the system's write()", "Boot0005", Bytes{0x03, 0x00},
       std::string("\x07\x00\x00\x00\x03\x00", 6), false},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    const ino_t Before = InodeOf(File(C.Variable));
    WriteCalls Calls;
    host::VariableStore Store(Dir);
    host::StoreTestSeam Efivarfs;
    Efivarfs.Efivarfs = true;
    Store.Apply(C.Hooked ? Seam(Calls) : Efivarfs);
    host::Outcome Written = Store.Write(C.Variable, 7, C.Data);
    ASSERT_TRUE(Written.Ok()) << Written.Message();
    if (C.Hooked) {
      EXPECT_EQ(Calls.Asked, std::vector<std::string>{C.Expected});
    }
    EXPECT_EQ(ReadFile(File(C.Variable)), C.Expected);
    if (Before != 0) {
      EXPECT_EQ(InodeOf(File(C.Variable)), Before) << "written into the file, not renamed over it";
    }
    EXPECT_TRUE(Store.Notes().empty());
  }
  // Nothing beside the variables: no temporary of a plain folder's write.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir),
                          std::filesystem::directory_iterator()),
            3);
}

// efivarfs answers a write the firmware refuses with an error; a short count is said too. A new
// file created by the write's open is removed; an existing one is not touched.
TEST_F(EfivarfsWrite, AShortOrFailedWriteRemovesOnlyANewFile) {
  struct Case {
    const char* Name;
    const char* Variable;
    ssize_t Count; // what write() answers, nothing written; -1 with Errno
    int Errno;
    std::string Said;
  } const Cases[] = {
      {"new variable, short", "Boot0004", 4, 0, ": only 4 of 6 bytes written"},
      {"new variable, store full", "Boot0004", -1, ENOSPC,
       ": not written: the firmware's variable store is full (No space left on device)"},
      {"new variable, refused", "Boot0004", -1, EINVAL, ": not written: Invalid argument"},
      {"existing variable, short", "Timeout", 0, 0, ": only 0 of 6 bytes written"},
      {"existing variable, refused", "Timeout", -1, EIO, ": not written: Input/output error"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::filesystem::remove_all(Dir);
    std::filesystem::create_directories(Dir);
    WriteFile(File("Timeout"), OldTimeout);
    const bool Existed = std::filesystem::exists(File(C.Variable));
    WriteCalls Calls;
    host::VariableStore Store(Dir);
    Store.Apply(Seam(Calls, [&C](int, const void*, size_t) {
      errno = C.Errno;
      return C.Count;
    }));
    host::Outcome Written = Store.Write(C.Variable, 7, Bytes{0x09, 0x00});
    ASSERT_FALSE(Written.Ok());
    EXPECT_EQ(Written.Message(), File(C.Variable) + C.Said);
    EXPECT_EQ(Calls.Asked.size(), 1u) << "no second write after a short one";
    EXPECT_EQ(std::filesystem::exists(File(C.Variable)), Existed);
    EXPECT_EQ(ReadFile(File("Timeout")), OldTimeout);
  }
}

TEST_F(EfivarfsWrite, AnImmutableFileIsWrittenInPlaceAndKeepsItsFlag) {
  WriteFile(File("BootOrder"), std::string("\x07\x00\x00\x00\x01\x00", 6));
  if (!SetImmutable(File("BootOrder"), true)) {
    GTEST_SKIP() << "the immutable flag cannot be set here (it needs root and a file system "
                    "with inode flags)";
  }
  const ino_t Before = InodeOf(File("BootOrder"));
  WriteCalls Calls;
  host::VariableStore Store(Dir);
  Store.Apply(Seam(Calls));
  host::Outcome Written = Store.Write("BootOrder", 7, Bytes{0x02, 0x00});
  ASSERT_TRUE(Written.Ok()) << Written.Message();
  EXPECT_EQ(ReadFile(File("BootOrder")), std::string("\x07\x00\x00\x00\x02\x00", 6));
  EXPECT_EQ(InodeOf(File("BootOrder")), Before);
  EXPECT_TRUE(IsImmutable(File("BootOrder")));
  EXPECT_EQ(Store.Notes(), (std::vector<std::string>{"BootOrder: immutable flag cleared for the "
                                                     "change",
                                                     "BootOrder: immutable flag restored"}));
  // A failed write puts the flag back too.
  Store.Apply(Seam(Calls, [](int, const void*, size_t) -> ssize_t {
    errno = EIO;
    return -1;
  }));
  EXPECT_FALSE(Store.Write("BootOrder", 7, Bytes{0x03, 0x00}).Ok());
  EXPECT_EQ(ReadFile(File("BootOrder")), std::string("\x07\x00\x00\x00\x02\x00", 6));
  EXPECT_TRUE(IsImmutable(File("BootOrder")));
}

// Drops CAP_LINUX_IMMUTABLE from the calling process's effective capabilities.
bool DropImmutableCapability() {
  __user_cap_header_struct Header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct Data[2] = {};
  if (::syscall(SYS_capget, &Header, Data) != 0) {
    return false;
  }
  Data[CAP_LINUX_IMMUTABLE / 32].effective &= ~(1u << (CAP_LINUX_IMMUTABLE % 32));
  return ::syscall(SYS_capset, &Header, Data) == 0;
}

// Without CAP_LINUX_IMMUTABLE the flag stays, nothing is written, and the message says what
// clearing it needs. The capability is dropped in a child process, which reports the message.
TEST_F(EfivarfsWrite, ARefusedImmutableFlagSaysWhatClearingItNeeds) {
  WriteFile(File("BootOrder"), std::string("\x07\x00\x00\x00\x01\x00", 6));
  if (!SetImmutable(File("BootOrder"), true)) {
    GTEST_SKIP() << "the immutable flag cannot be set here (it needs root and a file system "
                    "with inode flags)";
  }
  // Forked here, the child writes in this test's folder. A child run again from the start would
  // make its own folder, with an immutable file it could not remove once the capability is gone.
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(
      {
        if (!DropImmutableCapability()) {
          std::fprintf(stderr, "capset refused\n");
          std::_Exit(2);
        }
        WriteCalls Calls;
        host::VariableStore Store(Dir);
        Store.Apply(Seam(Calls));
        host::Outcome Written = Store.Write("BootOrder", 7, Bytes{0x02, 0x00});
        std::fprintf(stderr, "%s\n", Written.Ok() ? "written" : Written.Message().c_str());
        std::_Exit(Calls.Asked.empty() && !Written.Ok() ? 3 : 4);
      },
      ::testing::ExitedWithCode(3),
      ": the file is immutable and its immutable flag cannot be cleared: Operation not "
      "permitted \\(clearing it needs root, CAP_LINUX_IMMUTABLE\\); not written");
  EXPECT_EQ(ReadFile(File("BootOrder")), std::string("\x07\x00\x00\x00\x01\x00", 6));
  EXPECT_TRUE(IsImmutable(File("BootOrder")));
}

} // namespace
