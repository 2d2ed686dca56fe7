// ssdt-publish's --fail values through the function the tool uses: every operation the
// substitute can fail, call numbers that are numbers, error statuses; anything else refused
// with the part that is wrong.
#include <gtest/gtest.h>

#include <string>

#include "tools/publish/fail_option.h"

namespace {

using host::FailableOperation;

struct Case {
  const char* Name;
  const char* Text;
  // Refused rows leave this value-initialised, along with zeros for Nth and Status; the test does
  // not read the three for them.
  FailableOperation Operation; // when accepted
  // The call to fail, counted from 1. The range ends at 2^64 - 1: 18446744073709551615 is accepted
  // and one more is refused, so the parser must notice overflow instead of wrapping to 0.
  uint64_t Nth;
  // EFI errors have the top bit set, so 0x8000000000000007 and EFI_DEVICE_ERROR are the same
  // value. EFI_SUCCESS and the warnings have it clear, which is why they are refused as failures.
  EFI_STATUS Status;
  const char* Refusal; // part of the message; nullptr when accepted
};

// When the text gives no status, the row expects the operation's own default: out of resources for
// AllocatePool, invalid parameter for FreePool, not found for LocateProtocol.
const Case Cases[] = {
    {"default status", "AllocatePool:1", FailableOperation::AllocatePool, 1, EFI_OUT_OF_RESOURCES,
     nullptr},
    {"FreePool is failable", "FreePool:2", FailableOperation::FreePool, 2, EFI_INVALID_PARAMETER,
     nullptr},
    {"status by name", "InstallAcpiTable:1:EFI_DEVICE_ERROR", FailableOperation::InstallAcpiTable,
     1, EFI_DEVICE_ERROR, nullptr},
    {"status by number", "ReadSection:3:0x8000000000000007", FailableOperation::ReadSection, 3,
     EFI_DEVICE_ERROR, nullptr},
    {"a large call number", "LocateProtocol:18446744073709551615",
     FailableOperation::LocateProtocol, 18446744073709551615u, EFI_NOT_FOUND, nullptr},
    // Bad rows.
    {"no call number", "AllocatePool", {}, 0, 0, "expected OPERATION:N[:STATUS]"},
    {"unknown operation", "Bogus:1", {}, 0, 0, "unknown operation \"Bogus\""},
    {"operation names are case-sensitive", "allocatepool:1", {}, 0, 0, "unknown operation"},
    {"a status where the call number goes",
     "AllocatePool:EFI_LOAD_ERROR",
     {},
     0,
     0,
     "call number \"EFI_LOAD_ERROR\" is not a decimal number from 1"},
    {"call 0", "FreePool:0", {}, 0, 0, "call number \"0\""},
    {"empty call number", "FreePool::EFI_DEVICE_ERROR", {}, 0, 0, "call number \"\""},
    {"negative call number", "FreePool:-1", {}, 0, 0, "call number \"-1\""},
    {"hexadecimal call number", "FreePool:0x10", {}, 0, 0, "call number \"0x10\""},
    {"trailing characters", "FreePool:1x", {}, 0, 0, "call number \"1x\""},
    {"leading space", "FreePool: 1", {}, 0, 0, "call number \" 1\""},
    {"past 64 bits",
     "FreePool:18446744073709551616",
     {},
     0,
     0,
     "call number \"18446744073709551616\""},
    {"unknown status",
     "FreePool:1:EFI_BOGUS",
     {},
     0,
     0,
     "status \"EFI_BOGUS\" is neither an EFI status name nor a number"},
    {"a warning is no failure",
     "ReadSection:1:EFI_WARN_STALE_DATA",
     {},
     0,
     0,
     "EFI_WARN_STALE_DATA is not an error"},
    {"success is no failure", "ReadSection:1:EFI_SUCCESS", {}, 0, 0, "EFI_SUCCESS is not an error"},
};

TEST(FailOption, ParsesStrictly) {
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    host::Result<publish::PlannedFailure> Parsed = publish::ParseFailOption(C.Text);
    // Refusal chooses the branch. A refused text yields no PlannedFailure, so the loop must go on
    // to the next row before Parsed is dereferenced below.
    if (C.Refusal != nullptr) {
      ASSERT_FALSE(Parsed.Ok());
      EXPECT_NE(Parsed.Message().find(C.Refusal), std::string::npos) << Parsed.Message();
      continue;
    }
    ASSERT_TRUE(Parsed.Ok()) << Parsed.Message();
    EXPECT_EQ(Parsed->Operation, C.Operation);
    EXPECT_EQ(Parsed->Nth, C.Nth);
    EXPECT_EQ(Parsed->Status, C.Status);
  }
}

// Every operation of the substitute's table, and its default status, by its name.
TEST(FailOption, AcceptsEveryFailableOperation) {
  // The loop runs over the substitute's own table, so a row added there is tested without a change
  // here. A text such as "FreePool:1" gives no status, which makes the parser fill in the row's
  // DefaultStatus.
  for (const host::FailableOperationRow& Row : host::FailableOperations) {
    SCOPED_TRACE(Row.Name);
    host::Result<publish::PlannedFailure> Parsed =
        publish::ParseFailOption(std::string(Row.Name) + ":1");
    ASSERT_TRUE(Parsed.Ok()) << Parsed.Message();
    EXPECT_EQ(Parsed->Operation, Row.Operation);
    EXPECT_EQ(Parsed->Status, Row.DefaultStatus);
    EXPECT_NE(publish::FailOptionHelp().find(Row.Name), std::string::npos) << "help names it";
  }
  // Bogus matches no row, so the message has to tell the user what would; FreePool stands for the
  // whole list here.
  host::Result<publish::PlannedFailure> Unknown = publish::ParseFailOption("Bogus:1");
  ASSERT_FALSE(Unknown.Ok());
  EXPECT_NE(Unknown.Message().find("FreePool"), std::string::npos)
      << "the refusal lists what can fail: " << Unknown.Message();
}

} // namespace
