// A run's record through the bytes a child process sends its parent: every field comes back,
// and bytes that are not a whole record are refused.
#include <gtest/gtest.h>

#include "tools/publish/run_record_wire.h"

namespace {

// Both tests start from the record built here, with lists holding more than one entry and optional
// parts both set and absent, so that an encoder and decoder that disagree on a length or a
// presence mark fall out of step. One test encodes it, decodes the bytes and encodes the result
// again. The other cuts the same bytes short, lengthens them or spoils a count, and expects the
// decoder to refuse.
publish::RunRecord FullRecord() {
  publish::RunRecord Record;
  Record.Status = EFI_DEVICE_ERROR;
  Record.Probes = {{0, EFI_NOT_FOUND}, {1, EFI_SUCCESS}};
  Record.Sections.push_back({1, 0, EFI_SUCCESS, {'S', 'S', 'D', 'T'}, 0x48, ""});
  // The counterpart of the entry above: a failed section with no image offset but a place text, so
  // the optional offset crosses the wire in both states.
  Record.Sections.push_back({1, 1, EFI_NOT_FOUND, {}, std::nullopt, "LZMA stream 1 offset 0x4"});
  Record.AreaAllocations.push_back(
      {"AllocatePool", EFI_SUCCESS, 0x7F0012340000, EFI_DEVICE_ERROR, true});
  Record.AreaAllocations.push_back({"AllocatePages", EFI_SUCCESS, 0x40000000, std::nullopt, false});
  Record.Install = publish::InstallCall{EFI_SUCCESS, 7, 3, {1, 2, 3}};
  publish::KeptArea Area{0x40000000, true, 0x1000, {}};
  // Marks at index 0 and index 255 show a copy of the area that is shifted or cut short.
  Area.Bytes[0] = 'G';
  Area.Bytes[255] = 0xFF;
  Record.Area = Area;
  Record.Processor = {"GenuineIntel", 0x16, 0xE0000, true, false};
  Record.Leaks = "1 block of 8 bytes\n";
  Record.Problems = {"double free", "foreign block"};
  Record.UnrecordedCalls = 3;
  Record.NvsBlocksKept = 2;
  Record.ImageFault = "the image faulted: SIGILL at image offset 0x10";
  host::DispatchedDriver Driver;
  Driver.Volume = 1;
  Driver.File = {0x7C1E3A52, 0x4B9D, 0x4E6F, {0xA1, 0xC8, 0x5D, 0x2F, 0x0B, 0x3E, 0x9A, 0x64}};
  Driver.Name = "ProcessorSsdtDxe";
  Driver.Dependencies = "true";
  Driver.Ran = true;
  Driver.Run = {false, EFI_SUCCESS, "faulted", 3};
  Driver.Order = 1;
  // A default-constructed driver follows the full one, so empty strings and unset values are
  // carried too, and a misread length in the first would upset the second.
  Record.Dispatched = {Driver, host::DispatchedDriver{}};
  Record.Calls[2] = 5;
  Record.Injected.push_back({host::FailableOperation::FreePool, 2, EFI_INVALID_PARAMETER,
                             host::FailableOperation::AllocatePages, 1});
  Record.Injected.push_back(
      {host::FailableOperation::InstallAcpiTable, 1, EFI_OUT_OF_RESOURCES, std::nullopt, 0});
  return Record;
}

TEST(RunRecordWire, EveryFieldComesBack) {
  publish::RunRecord Record = FullRecord();
  std::vector<uint8_t> Bytes = publish::EncodeRunRecord(Record);
  auto Back = publish::DecodeRunRecord(Bytes);
  ASSERT_TRUE(Back) << Back.Message();
  // Comparing encodings covers the whole record at once: a value decoded wrongly changes the
  // second set of bytes.
  EXPECT_EQ(publish::EncodeRunRecord(*Back), Bytes);
  // A few fields looked at directly, so that a field left out of both directions shows.
  EXPECT_EQ(Back->Sections[1].DecodedPlace, "LZMA stream 1 offset 0x4");
  EXPECT_EQ(Back->Sections[0].ImageOffset, 0x48u);
  // Service is a C string, so the text is compared; the decoded pointer need not equal the
  // original one.
  EXPECT_STREQ(Back->AreaAllocations[1].Service, "AllocatePages");
  EXPECT_EQ(Back->AreaAllocations[0].Released, EFI_DEVICE_ERROR);
  EXPECT_TRUE(Back->AreaAllocations[0].ReleaseInjected);
  EXPECT_EQ(Back->Area->Bytes, Record.Area->Bytes);
  EXPECT_EQ(Back->Dispatched[0].Name, "ProcessorSsdtDxe");
  EXPECT_EQ(Back->Dispatched[0].Run.EmulatedMsrReads, 3u);
  EXPECT_EQ(Back->Calls, Record.Calls);
  EXPECT_EQ(Back->UnrecordedCalls, 3u);
  EXPECT_EQ(Back->Injected[0].Next, host::FailableOperation::AllocatePages);
  // An absent operation has to come back absent, not as whichever operation has the value zero.
  EXPECT_FALSE(Back->Injected[1].Next);
}

TEST(RunRecordWire, RefusesWhatIsNotAWholeRecord) {
  std::vector<uint8_t> Bytes = publish::EncodeRunRecord(FullRecord());
  // Length stops one short of the full size, so the prefixes tried run from no bytes at all to all
  // but the last.
  for (size_t Length = 0; Length < Bytes.size(); ++Length) {
    SCOPED_TRACE(Length);
    EXPECT_FALSE(publish::DecodeRunRecord(std::span(Bytes.data(), Length)));
  }
  std::vector<uint8_t> Longer = Bytes;
  Longer.push_back(0); // a byte past the record
  EXPECT_FALSE(publish::DecodeRunRecord(Longer));
  std::vector<uint8_t> HugeCount = publish::EncodeRunRecord(publish::RunRecord{});
  HugeCount[8] = 0xFF; // the probe count: more probes than bytes
  EXPECT_FALSE(publish::DecodeRunRecord(HugeCount));
}

} // namespace
