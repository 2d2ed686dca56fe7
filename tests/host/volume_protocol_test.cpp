// EFI_FIRMWARE_VOLUME2_PROTOCOL over parsed volumes: what ReadFile and ReadSection answer, the
// pool they allocate from, and the statuses a test can make them return.
#include <gtest/gtest.h>

#include <cstring>

#include "base/saved_tables.h"
#include "host/firmware/volume_protocol.h"
#include "testing/firmware_test.h"
#include "volume_test_support.h"

namespace {

using host::SectionLayout;
using namespace volume_test;

// Calls an installed volume's protocol through its own function pointers and checks the status,
// the outputs and the pool memory that come back. Two fixtures build an image with the shared
// builder, install it in the fake firmware and keep the protocol pointer: this one holds sections
// that can be opened, the later one holds some that cannot. SetUp runs before every test, so
// statuses, injected failures and pool limits set by one test start afresh in the next. The
// helpers free what the protocol allocated, so a test sees copied text and a status instead of raw
// buffers.
class VolumeProtocol : public FirmwareTest {
protected:
  // FileA: raw "A", a GUID-defined section holding raw "B", an uncompressed section holding raw
  // "C", then a PE32 section "X"; then raw "D". FileB: one raw section. FileC: a raw file.
  void SetUp() override {
    // This file gets RawData and no Sections. ReadFile therefore delivers exactly these 8 bytes,
    // and a section lookup in it finds nothing, which later tests rely on.
    host::FileLayout Raw;
    Raw.Name = FileC;
    Raw.Type = host::EFI_FV_FILETYPE_RAW;
    Raw.RawData = Bytes("raw file");
    host::FileLayout Aligned = File(FileB, {SectionLayout::Raw("SSDT of B")});
    // The alignment code occupies bits 3 to 5 of the file's attribute byte, so code 5 becomes
    // 0x28. ReadFile reports the alignment in another form, as the ReadFile test without a buffer
    // shows.
    Aligned.ExtraAttributes = host::FFS_ATTRIB_FIXED | (5 << 3); // 4 KiB data alignment
    std::vector<uint8_t> Image = Build(
        {File(FileA, {SectionLayout::Raw("A"),
                      SectionLayout::Guided(PlainGuided,
                                            {SectionLayout::Raw("B"),
                                             SectionLayout::Uncompressed({SectionLayout::Raw("C")}),
                                             SectionLayout::Leaf(EFI_SECTION_PE32, Bytes("X"))}),
                      SectionLayout::Raw("D")}),
         Aligned, Raw});
    host::Result<host::HostVolume*> Installed = host::InstallVolumeImage(Firmware, Image, "t.fv");
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with Volume
    // and Fv still null.
    ASSERT_TRUE(Installed.Ok()) << Installed.Message();
    Volume = Installed.Value();
    Fv = Volume->Protocol();
  }

  // Passes a null buffer, which makes ReadFile a query for size, type and attributes. Size and
  // authentication are reset first, but ProbeType and ProbeAttributes are not: after a call that
  // does not fill them they still hold the previous answer, so check them only after a call that
  // should have set them.
  EFI_STATUS Probe(const EFI_GUID& Name) {
    ProbeSize = 0;
    ProbeAuthentication = 0;
    return Fv->ReadFile(Fv, &Name, nullptr, &ProbeSize, &ProbeType, &ProbeAttributes,
                        &ProbeAuthentication);
  }

  // ReadSection with the protocol allocating; the text read, "" when it failed.
  std::string Section(EFI_SECTION_TYPE Type, UINTN Instance, EFI_STATUS* Status = nullptr,
                      const EFI_GUID& Name = FileA) {
    // A null pointer here asks the protocol to allocate. Any other value would be taken as the
    // caller's own buffer, with Size as its capacity.
    void* Buffer = nullptr;
    UINTN Size = 0;
    uint32_t Authentication = 0;
    EFI_STATUS Result = Fv->ReadSection(Fv, &Name, Type, Instance, &Buffer, &Size, &Authentication);
    if (Status != nullptr) {
      *Status = Result;
    }
    // EFI_ERROR is true only for statuses with the top bit set. A warning such as
    // EFI_WARN_STALE_DATA therefore passes on to the code below, where its data is read and its
    // buffer freed as on success.
    if (EFI_ERROR(Result)) {
      EXPECT_EQ(Buffer, nullptr);
      return "";
    }
    // The pool's record must match the size the protocol reported exactly, so an allocation with
    // spare bytes fails the test as well as one that is too small.
    const host::PoolBlock* Block = Firmware.Pool().Find(Buffer);
    EXPECT_NE(Block, nullptr) << "the buffer is tracked pool";
    if (Block != nullptr) {
      EXPECT_EQ(Block->Type, EfiBootServicesData);
      EXPECT_EQ(Block->Size, Size);
    }
    // The length is given explicitly because section data has no terminating zero and may contain
    // zero bytes, as the header in the encapsulation test does. The copy has to be made before the
    // buffer is freed.
    std::string Text(static_cast<const char*>(Buffer), Size);
    EXPECT_EQ(SavedBootServices->FreePool(Buffer), EFI_SUCCESS);
    return Text;
  }

  // Set by SetUp and never freed by the fixture. Tests use Volume for what the protocol does not
  // offer, such as the parsed files and the chosen statuses.
  host::HostVolume* Volume = nullptr;
  EFI_FIRMWARE_VOLUME2_PROTOCOL* Fv = nullptr;
  UINTN ProbeSize = 0;
  EFI_FV_FILETYPE ProbeType = 0;
  EFI_FV_FILE_ATTRIBUTES ProbeAttributes = 0;
  uint32_t ProbeAuthentication = 0;
};

TEST_F(VolumeProtocol, IsFoundThroughTheBootServices) {
  UINTN Count = 0;
  EFI_HANDLE* Handles = nullptr;
  // LocateHandleBuffer allocates the handle array and the caller owns it, hence the FreePool at
  // the end of the test.
  ASSERT_EQ(SavedBootServices->LocateHandleBuffer(ByProtocol, &EfiFirmwareVolume2ProtocolGuid,
                                                  nullptr, &Count, &Handles),
            EFI_SUCCESS);
  ASSERT_EQ(Count, 1u);
  EXPECT_EQ(Handles[0], Volume->Handle());
  void* Interface = nullptr;
  EXPECT_EQ(
      SavedBootServices->HandleProtocol(Handles[0], &EfiFirmwareVolume2ProtocolGuid, &Interface),
      EFI_SUCCESS);
  // The pointer itself must be the same, not just the contents: the protocol refuses calls made
  // through a copy of the structure.
  EXPECT_EQ(Interface, Fv);
  EXPECT_EQ(SavedBootServices->FreePool(Handles), EFI_SUCCESS);
}

TEST_F(VolumeProtocol, ReadFileWithoutBufferReportsOnlyTheFacts) {
  ASSERT_EQ(Probe(FileB), EFI_SUCCESS);
  // Compared with the parser's own figure, because the data of FileB includes its section header
  // and is longer than the 9 characters of text.
  EXPECT_EQ(ProbeSize, Volume->Volume().FindFile(FileB)->DataSize);
  EXPECT_EQ(ProbeType, host::EFI_FV_FILETYPE_FREEFORM);
  // The alignment is reported as a power of two: 4 KiB is 2 to the 12th, so the low bits hold 12,
  // not the code 5 stored in the file. The memory-mapped bit is expected although the file's
  // ExtraAttributes do not ask for it.
  EXPECT_EQ(ProbeAttributes,
            12u | host::EFI_FV_FILE_ATTRIB_FIXED | host::EFI_FV_FILE_ATTRIB_MEMORY_MAPPED);
  EXPECT_EQ(ProbeAuthentication, 0u);
  EXPECT_EQ(Probe(Missing), EFI_NOT_FOUND);
  // This also shows that installing the volume left no live block in the firmware's pool;
  // otherwise the count would not start from zero.
  EXPECT_EQ(Firmware.Pool().LiveBlocks().size(), 0u) << "nothing was allocated";
}

TEST_F(VolumeProtocol, ReadFileDeliversTheFileData) {
  const host::ParsedFile& Raw = *Volume->Volume().FindFile(FileC);
  void* Buffer = nullptr;
  UINTN Size = 0;
  // Starts at a value other than zero, so that the 0 checked below proves that ReadFile wrote it.
  uint32_t Authentication = 7;
  ASSERT_EQ(Fv->ReadFile(Fv, &FileC, &Buffer, &Size, &ProbeType, &ProbeAttributes, &Authentication),
            EFI_SUCCESS);
  EXPECT_EQ(std::string(static_cast<char*>(Buffer), Size), "raw file");
  EXPECT_EQ(Size, Raw.DataSize);
  EXPECT_EQ(ProbeType, host::EFI_FV_FILETYPE_RAW);
  EXPECT_EQ(Authentication, 0u);
  EXPECT_EQ(Firmware.Pool().Find(Buffer)->Type, EfiBootServicesData);
  EXPECT_EQ(SavedBootServices->FreePool(Buffer), EFI_SUCCESS);

  // The same read again, now into a caller's buffer of 3 bytes. As much as fits is copied, the
  // status is a warning and not an error, and Size changes from the capacity, 3, to the 8 bytes
  // needed.
  char Small[3] = {};
  Buffer = Small;
  Size = sizeof Small;
  EXPECT_EQ(Fv->ReadFile(Fv, &FileC, &Buffer, &Size, &ProbeType, &ProbeAttributes, &Authentication),
            EFI_WARN_BUFFER_TOO_SMALL);
  EXPECT_EQ(std::string(Small, 3), "raw");
  EXPECT_EQ(Size, Raw.DataSize) << "the size the data needs";
}

TEST_F(VolumeProtocol, ReadSectionCountsDepthFirst) {
  // Instances lists the expected text by instance number, counted across nesting levels: for raw
  // sections 0 is "A", 1 is "B" inside the GUID-defined section, 2 is "C" one level deeper, and 3
  // is "D" back at the top.
  const struct Case {
    const char* Name;
    EFI_SECTION_TYPE Type;
    std::vector<std::string> Instances;
  } Cases[] = {
      {"raw sections through both encapsulations", EFI_SECTION_RAW, {"A", "B", "C", "D"}},
      {"a type found only inside", EFI_SECTION_PE32, {"X"}},
      {"a type the file lacks", EFI_SECTION_TE, {}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    for (size_t Instance = 0; Instance < C.Instances.size(); ++Instance) {
      EFI_STATUS Status = 0;
      EXPECT_EQ(Section(C.Type, Instance, &Status), C.Instances[Instance]);
      EXPECT_EQ(Status, EFI_SUCCESS);
    }
    EFI_STATUS Status = 0;
    // The number of listed instances is also the first number past the end. For the type the file
    // lacks the loop above does not run, and instance 0 is already not found.
    Section(C.Type, C.Instances.size(), &Status);
    EXPECT_EQ(Status, EFI_NOT_FOUND) << "past the last instance";
  }
  // EFI_SECTION_ALL: each encapsulation section comes before what it holds.
  const host::ParsedFile& File = *Volume->Volume().FindFile(FileA);
  const EFI_SECTION_TYPE Order[] = {
      EFI_SECTION_RAW, EFI_SECTION_GUID_DEFINED, EFI_SECTION_RAW, EFI_SECTION_COMPRESSION,
      EFI_SECTION_RAW, EFI_SECTION_PE32,         EFI_SECTION_RAW};
  for (size_t Instance = 0; Instance < std::size(Order); ++Instance) {
    // Asks the volume directly, because the order is checked by section type and ReadSection
    // returns only bytes.
    const host::ParsedSection* Found =
        Volume->FindSection(File, host::EFI_SECTION_ALL, Instance).Found;
    ASSERT_NE(Found, nullptr);
    EXPECT_EQ(Found->Type, Order[Instance]) << Instance;
  }
  host::HostVolume::SectionLookup Past =
      Volume->FindSection(File, host::EFI_SECTION_ALL, std::size(Order));
  // Both pointers null means the whole file was counted and the section is not there. A non-null
  // StoppedAt would mean that the count could not be finished.
  EXPECT_EQ(Past.Found, nullptr);
  EXPECT_EQ(Past.StoppedAt, nullptr);
}

TEST_F(VolumeProtocol, ReadSectionOfAnEncapsulationGivesItsStream) {
  std::string Stream = Section(EFI_SECTION_COMPRESSION, 0);
  // A section header is 4 bytes, a 3-byte size and a type, so the raw section holding "C" takes 5.
  // Skipping the size leaves the type 0x19 and the text. The literal is split in two because
  // "\x19C" would be read as one longer hexadecimal escape.
  ASSERT_EQ(Stream.size(), 5u);
  EXPECT_EQ(Stream.substr(3), "\x19"
                              "C")
      << "the raw section it holds, header included";
}

// A file with unopened sections: FileD holds raw "A", a compressed section, raw "B"; FileA
// holds raw "A", an uncompressed section with raw "B" and a signed section, then raw "C";
// FileB ends with a compressed section after its only raw one.
class UnopenedSections : public FirmwareTest {
protected:
  // FileC has no unopened section and serves as the control: its reads must behave normally
  // although its neighbours in the volume cannot be fully counted.
  void SetUp() override {
    std::vector<uint8_t> Image = Build(
        {File(FileD, {SectionLayout::Raw("A"), SectionLayout::Compressed(Bytes("LZ..."), 0x800),
                      SectionLayout::Raw("B")}),
         File(FileA, {SectionLayout::Raw("A"),
                      SectionLayout::Uncompressed(
                          {SectionLayout::Raw("B"),
                           SectionLayout::ProcessingRequired(SignedGuided, Bytes("signed"))}),
                      SectionLayout::Raw("C")}),
         File(FileB, {SectionLayout::Raw("A"), SectionLayout::Compressed(Bytes("Z"), 0x10)}),
         File(FileC, {SectionLayout::Raw("plain")})});
    host::Result<host::HostVolume*> Installed = host::InstallVolumeImage(Firmware, Image, "u.fv");
    ASSERT_TRUE(Installed.Ok()) << Installed.Message();
    Fv = Installed.Value()->Protocol();
  }

  EFI_STATUS Read(const EFI_GUID& Name, EFI_SECTION_TYPE Type, UINTN Instance, std::string& Text) {
    void* Buffer = nullptr;
    UINTN Size = 0;
    uint32_t Authentication = 0;
    EFI_STATUS Status = Fv->ReadSection(Fv, &Name, Type, Instance, &Buffer, &Size, &Authentication);
    // Cleared before the status is looked at, so a failed read gives "" and does not leave text
    // from an earlier call. The table's error rows depend on this.
    Text.clear();
    if (EFI_ERROR(Status)) {
      EXPECT_EQ(Buffer, nullptr) << "nothing allocated on an error";
      return Status;
    }
    Text.assign(static_cast<const char*>(Buffer), Size);
    EXPECT_EQ(SavedBootServices->FreePool(Buffer), EFI_SUCCESS);
    return Status;
  }

  EFI_FIRMWARE_VOLUME2_PROTOCOL* Fv = nullptr;
};

TEST_F(UnopenedSections, TheCountStopsAtTheFirstUnopenedSection) {
  // In FileD, raw "A" is instance 0. Looking for instance 1 then meets the compressed section,
  // whose contents are unknown, so the answer is EFI_PROTOCOL_ERROR and not "B". EFI_NOT_FOUND is
  // expected only where everything could be counted, as in FileC.
  const struct Case {
    const char* Name;
    EFI_GUID File;
    EFI_SECTION_TYPE Type;
    UINTN Instance;
    EFI_STATUS Status;
    std::string Text;
  } Cases[] = {
      {"raw before the compressed section", FileD, EFI_SECTION_RAW, 0, EFI_SUCCESS, "A"},
      // Raw "B" may be instance 1 or any later one: the compressed section may hold raw ones.
      {"raw after the compressed section", FileD, EFI_SECTION_RAW, 1, EFI_PROTOCOL_ERROR, ""},
      {"a type found nowhere before it", FileD, EFI_SECTION_PE32, 0, EFI_PROTOCOL_ERROR, ""},
      {"the compressed section itself: its stream as stored", FileD, EFI_SECTION_COMPRESSION, 0,
       EFI_SUCCESS, "LZ..."},
      {"every section: the compressed one", FileD, host::EFI_SECTION_ALL, 1, EFI_SUCCESS, "LZ..."},
      {"every section: past the compressed one", FileD, host::EFI_SECTION_ALL, 2,
       EFI_PROTOCOL_ERROR, ""},
      {"raw inside the uncompressed section", FileA, EFI_SECTION_RAW, 1, EFI_SUCCESS, "B"},
      {"raw after the nested signed section", FileA, EFI_SECTION_RAW, 2, EFI_PROTOCOL_ERROR, ""},
      {"the signed section itself: its data", FileA, EFI_SECTION_GUID_DEFINED, 0, EFI_SUCCESS,
       "signed"},
      // Nothing follows the compressed section, but it may hold a second raw one.
      {"past the last raw, before a final compressed section", FileB, EFI_SECTION_RAW, 1,
       EFI_PROTOCOL_ERROR, ""},
      {"another file reads as usual", FileC, EFI_SECTION_RAW, 0, EFI_SUCCESS, "plain"},
      {"past the last instance of a plain file", FileC, EFI_SECTION_RAW, 1, EFI_NOT_FOUND, ""},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::string Text;
    EXPECT_EQ(Read(C.File, C.Type, C.Instance, Text), C.Status);
    EXPECT_EQ(Text, C.Text);
  }
}

TEST_F(UnopenedSections, FindSectionNamesTheSectionThatStoppedIt) {
  // This fixture keeps just the protocol pointer. Its volume is the only one installed, so it is
  // at index 0.
  host::HostVolume& Volume = *Firmware.Volumes()[0];
  const host::ParsedFile& File = *Volume.Volume().FindFile(FileD);
  host::HostVolume::SectionLookup Lookup = Volume.FindSection(File, EFI_SECTION_RAW, 1);
  EXPECT_EQ(Lookup.Found, nullptr);
  ASSERT_NE(Lookup.StoppedAt, nullptr);
  // The address is compared, so StoppedAt must point into the parsed file's own section list and
  // not at a copy.
  EXPECT_EQ(Lookup.StoppedAt, &File.Sections[1]);
  EXPECT_EQ(Lookup.StoppedAt->Unopened, "compressed section (standard compression)");
  // A lookup that succeeds before it reaches the compressed section reports no stop.
  EXPECT_EQ(Volume.FindSection(File, EFI_SECTION_RAW, 0).StoppedAt, nullptr);
}

TEST_F(VolumeProtocol, ReadSectionWithoutTheFileOrOfAFileWithoutSections) {
  EFI_STATUS Status = 0;
  Section(EFI_SECTION_RAW, 0, &Status, Missing);
  EXPECT_EQ(Status, EFI_NOT_FOUND);
  // FileC exists here but its bytes are not sections, and the status is the same as for a missing
  // file.
  Section(EFI_SECTION_RAW, 0, &Status, FileC);
  EXPECT_EQ(Status, EFI_NOT_FOUND);
}

TEST_F(VolumeProtocol, ReadSectionIntoACallerBuffer) {
  // Exactly the length of "SSDT of B" without a terminator, so the capacity equals the need and
  // the read must succeed without a warning.
  char Exact[9] = {};
  void* Buffer = Exact;
  UINTN Size = sizeof Exact;
  uint32_t Authentication = 0;
  EXPECT_EQ(Fv->ReadSection(Fv, &FileB, EFI_SECTION_RAW, 0, &Buffer, &Size, &Authentication),
            EFI_SUCCESS);
  // The protocol has to fill the caller's memory and leave the pointer alone, not replace it with
  // an allocation.
  EXPECT_EQ(Buffer, Exact);
  EXPECT_EQ(std::string(Exact, 9), "SSDT of B");
  char Small[4] = {};
  Buffer = Small;
  Size = sizeof Small;
  EXPECT_EQ(Fv->ReadSection(Fv, &FileB, EFI_SECTION_RAW, 0, &Buffer, &Size, &Authentication),
            EFI_WARN_BUFFER_TOO_SMALL);
  EXPECT_EQ(std::string(Small, 4), "SSDT");
  EXPECT_EQ(Size, 9u);
}

TEST_F(VolumeProtocol, RejectsAbsentArgumentsAndForeignInterfaces) {
  void* Buffer = nullptr;
  UINTN Size = 0;
  uint32_t Authentication = 0;
  EXPECT_EQ(Fv->ReadSection(Fv, nullptr, EFI_SECTION_RAW, 0, &Buffer, &Size, &Authentication),
            EFI_INVALID_PARAMETER);
  // A null Buffer argument is an error for ReadSection, whereas ReadFile accepts it as a size
  // query.
  EXPECT_EQ(Fv->ReadSection(Fv, &FileA, EFI_SECTION_RAW, 0, nullptr, &Size, &Authentication),
            EFI_INVALID_PARAMETER);
  EXPECT_EQ(
      Fv->ReadFile(Fv, &FileA, nullptr, nullptr, &ProbeType, &ProbeAttributes, &Authentication),
      EFI_INVALID_PARAMETER);
  // The copy has the same function pointers but another address. The call is refused, so the
  // address passed as the first argument must be that of an installed interface.
  EFI_FIRMWARE_VOLUME2_PROTOCOL Copy = *Fv;
  EXPECT_EQ(
      Copy.ReadFile(&Copy, &FileA, nullptr, &Size, &ProbeType, &ProbeAttributes, &Authentication),
      EFI_INVALID_PARAMETER);
}

TEST_F(VolumeProtocol, EachMemberPassesTheInjector) {
  // Calls are counted from 1 and separately for each name, and a failure hits just the numbered
  // call: the second ReadFile fails, while the first and third succeed.
  Firmware.Injector().Fail("ReadFile", 2, EFI_DEVICE_ERROR);
  Firmware.Injector().Fail("ReadSection", 1, EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(Probe(FileA), EFI_SUCCESS);
  EXPECT_EQ(Probe(FileA), EFI_DEVICE_ERROR);
  EXPECT_EQ(Probe(FileA), EFI_SUCCESS);
  EFI_STATUS Status = 0;
  EXPECT_EQ(Section(EFI_SECTION_RAW, 0, &Status), "");
  EXPECT_EQ(Status, EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(Section(EFI_SECTION_RAW, 0, &Status), "A");
  // Calls that were made to fail are counted too: three probes and two section reads.
  EXPECT_EQ(Firmware.Injector().Calls("ReadFile"), 3u);
  EXPECT_EQ(Firmware.Injector().Calls("ReadSection"), 2u);
}

TEST_F(VolumeProtocol, ChosenStatuses) {
  Volume->SetReadFileStatus(EFI_WARN_STALE_DATA);
  EXPECT_EQ(Probe(FileA), EFI_WARN_STALE_DATA);
  EXPECT_EQ(ProbeType, host::EFI_FV_FILETYPE_FREEFORM) << "outputs filled as usual";
  // A chosen warning does not hide a real failure: the missing file is still reported as not
  // found.
  EXPECT_EQ(Probe(Missing), EFI_NOT_FOUND);
  Volume->SetReadFileStatus(EFI_DEVICE_ERROR);
  EXPECT_EQ(Probe(FileA), EFI_DEVICE_ERROR);

  // The form with a number affects one read, so the first read below stays successful. The form
  // without a number, used further down, makes even instance 0 fail.
  Volume->SetReadSectionStatus(1, EFI_WARN_STALE_DATA);
  EFI_STATUS Status = 0;
  EXPECT_EQ(Section(EFI_SECTION_RAW, 0, &Status), "A");
  EXPECT_EQ(Status, EFI_SUCCESS);
  EXPECT_EQ(Section(EFI_SECTION_RAW, 1, &Status), "B") << "a warning still delivers the data";
  EXPECT_EQ(Status, EFI_WARN_STALE_DATA);
  Volume->SetReadSectionStatus(EFI_VOLUME_CORRUPTED);
  EXPECT_EQ(Section(EFI_SECTION_RAW, 0, &Status), "");
  EXPECT_EQ(Status, EFI_VOLUME_CORRUPTED);
}

TEST_F(VolumeProtocol, AnExhaustedPoolFailsTheRead) {
  // Set after SetUp, so it affects the read and not the installation. Section also checks that the
  // buffer pointer stays null when the allocation fails.
  Firmware.Pool().SetCapacity(0);
  EFI_STATUS Status = 0;
  EXPECT_EQ(Section(EFI_SECTION_RAW, 0, &Status), "");
  EXPECT_EQ(Status, EFI_OUT_OF_RESOURCES);
}

TEST_F(VolumeProtocol, AVolumeThatIsNotReadable) {
  host::VolumeLayout Layout;
  Layout.Files = {File(FileD, {SectionLayout::Raw("hidden")})};
  // Clears one bit of the layout's default attributes and keeps the others, so the volume still
  // parses and differs in its read status alone.
  Layout.Attributes &= ~host::EFI_FVB2_READ_STATUS;
  host::Result<host::ParsedVolume> Parsed = host::ParseVolumeImage(Build(Layout), "locked.fv");
  ASSERT_TRUE(Parsed.Ok()) << Parsed.Message();
  host::HostVolume& Locked = Firmware.InstallVolume(std::move(Parsed).Value());
  EFI_FIRMWARE_VOLUME2_PROTOCOL* Other = Locked.Protocol();
  EXPECT_EQ(Other->ReadFile(Other, &FileD, nullptr, &ProbeSize, &ProbeType, &ProbeAttributes,
                            &ProbeAuthentication),
            EFI_ACCESS_DENIED);
  // Its sections too, and the caller's buffer stays unset.
  void* Buffer = nullptr;
  UINTN Size = 0;
  uint32_t Authentication = 0;
  EXPECT_EQ(Other->ReadSection(Other, &FileD, EFI_SECTION_RAW, 0, &Buffer, &Size, &Authentication),
            EFI_ACCESS_DENIED);
  EXPECT_EQ(Buffer, nullptr);
  // The fixture's volume plus this one. With two installed, VolumeOf has to tell them apart by
  // protocol pointer.
  EXPECT_EQ(Firmware.Volumes().size(), 2u);
  EXPECT_EQ(Firmware.VolumeOf(Other), &Locked);
}

TEST_F(VolumeProtocol, InstallingAnImageThatDoesNotParse) {
  std::vector<uint8_t> Garbage(100, 0x11);
  host::Result<host::HostVolume*> Installed = host::InstallVolumeImage(Firmware, Garbage, "g.fv");
  ASSERT_FALSE(Installed.Ok());
  // The signature follows 16 reserved bytes, a 16-byte GUID and an 8-byte length, which is offset
  // 40 or 0x28. The 100 bytes of garbage reach past it, so the signature check is what fails.
  EXPECT_EQ(Installed.Message(), "g.fv: offset 0x28: no volume signature \"_FVH\"");
  // A failed installation adds nothing; the one volume is the fixture's.
  EXPECT_EQ(Firmware.Volumes().size(), 1u);
}

} // namespace
