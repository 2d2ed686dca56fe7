// Load options and efivarfs variables: decoding against the tests' own writer of the UEFI
// layout, encoding back, and the faults of malformed options, each at its offset.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/bootvar/efi_variable.h"
#include "host/bootvar/load_option.h"
#include "host/support/guid.h"
#include "testing/load_option_writer.h"

namespace {

using testing_writer::Bytes;
using testing_writer::Hex;
using testing_writer::WriteLoadOption;

using testing_writer::PciPath; // Pci(0x1,0x0)
const Bytes TwoNodePath = Hex("02010C00D041030A00000000"
                              "010106000002" // PciRoot(0x0)/Pci(0x2,0x0)
                              "7FFF0400");
const Bytes InstancePath = Hex("010106000001"
                               "7F010400"
                               "010106000002"
                               "7FFF0400");
const Bytes EndOnly = Hex("7FFF0400");

TEST(LoadOptionTest, DecodesWhatTheWriterWritesAndEncodesItBack) {
  struct Case {
    const char* Name;
    uint32_t Attributes;
    std::u16string Description;
    std::vector<Bytes> Paths;
    Bytes Optional;
  } const Cases[] = {
      {"one path, no data", 1, u"Linux", {TwoNodePath}, {}},
      {"two paths", 0x109, u"Shell", {PciPath, TwoNodePath}, {}},
      {"instances inside one path", 1, u"Console", {InstancePath}, {}},
      {"empty description", 0, u"", {PciPath}, {}},
      {"end node alone", 1, u"x", {EndOnly}, {}},
      {"UCS-2 optional data", 1, u"Kernel", {PciPath}, Hex("72006F006F0074003D00")},
      {"binary optional data",
       1,
       u"Windows Boot Manager",
       {TwoNodePath},
       Hex("57494E444F5753000100")},
      {"non-ASCII description", 1, u"Disque d\u00E9di\u00E9 \u4E2D", {PciPath}, Hex("00")},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    Bytes Written = WriteLoadOption(C.Attributes, C.Description, C.Paths, C.Optional);
    host::LoadOption Option = host::DecodeLoadOption(Written);
    ASSERT_FALSE(Option.Error) << Option.Error->Message;
    EXPECT_EQ(Option.Attributes, C.Attributes);
    EXPECT_EQ(Option.Description, C.Description);
    ASSERT_EQ(Option.FilePaths.size(), C.Paths.size());
    uint64_t Offset = 6 + 2 * (C.Description.size() + 1);
    for (size_t Index = 0; Index < C.Paths.size(); ++Index) {
      EXPECT_EQ(Option.FilePaths[Index].Bytes, C.Paths[Index]);
      EXPECT_EQ(Option.FilePaths[Index].Offset, Offset);
      EXPECT_TRUE(Option.FilePaths[Index].Closed);
      Offset += C.Paths[Index].size();
    }
    EXPECT_EQ(Option.OptionalData, C.Optional);
    EXPECT_EQ(Option.OptionalDataOffset, Offset);
    host::Result<Bytes> Encoded = host::EncodeLoadOption(Option);
    ASSERT_TRUE(Encoded.Ok()) << Encoded.Message();
    EXPECT_EQ(*Encoded, Written);
  }
}

TEST(LoadOptionTest, MalformedOptionsStopAtTheirOffsetAndKeepWhatWasValid) {
  const Bytes Good = WriteLoadOption(1, u"Ab", {PciPath}, Hex("AABB"));
  // The list starts at 6 + 6 = 12.
  struct Case {
    const char* Name;
    Bytes Data;
    uint64_t Offset;
    std::string Says;     // part of the message
    size_t Paths;         // paths kept
    bool LastClosed;      // whether the last kept path is whole
    bool OptionalLocated; // whether the optional data was placed
  } const Cases[] = {
      // Nothing at all: not even the attribute word.
      {"empty data", {}, 0, "Attributes", 0, true, false},
      // Three bytes of the 4-byte Attributes.
      {"truncated attribute word", Hex("010000"), 0, "Attributes", 0, true, false},
      // Attributes, then one byte of FilePathListLength.
      {"truncated FilePathListLength", Hex("0100000006"), 4, "FilePathListLength", 0, true, false},
      // The description runs to the end without its 0 character.
      {"description without terminator", Hex("0100000004004100420043"), 6, "terminating 0", 0, true,
       false},
      // An odd last byte cannot end the description either.
      {"description with an odd last byte", Hex("010000000400410000"), 6, "terminating 0", 0, true,
       false},
      // FilePathListLength 0x40, but only the 12 bytes of the path and data follow.
      {"FilePathListLength past the data", WriteLoadOption(1, u"Ab", {PciPath}, Hex("AABB"), 0x40),
       4, "runs past the data", 1, true, false},
      // A list of no bytes holds no path, though the data is placed.
      {"FilePathListLength 0", WriteLoadOption(1, u"Ab", {}, Hex("AABB")), 4, "is 0", 0, true,
       true},
      // The list ends after the Pci node, before the end node.
      {"path without end node", WriteLoadOption(1, u"Ab", {Hex("010106000001")}, Hex("7FFF0400")),
       18, "no end-of-path node", 1, false, true},
      // A zero-length node after the Pci node: it cannot be stepped over.
      {"zero-length node",
       WriteLoadOption(1, u"Ab",
                       {Hex("010106000001"
                            "01010000"
                            "7FFF0400")},
                       {}),
       18, "below 4", 1, false, true},
      // FilePathListLength 4 ends inside the 6-byte Pci node, which the data holds whole.
      {"node past FilePathListLength", WriteLoadOption(1, u"Ab", {PciPath}, {}, 4), 12,
       "not past the data", 0, true, true},
      // A good first path, then three stray bytes: the second path's header is cut.
      {"second path's header cut short", WriteLoadOption(1, u"Ab", {PciPath, Hex("7FFF04")}, {}),
       22, "header", 1, true, true},
      // The first path is whole; the second has a node of length 3.
      {"malformed second path",
       WriteLoadOption(1, u"Ab",
                       {PciPath, Hex("01010300"
                                     "7FFF0400")},
                       {}),
       22, "below 4", 1, true, true},
  };
  ASSERT_FALSE(host::DecodeLoadOption(Good).Error);
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    host::LoadOption Option = host::DecodeLoadOption(C.Data);
    ASSERT_TRUE(Option.Error);
    EXPECT_EQ(Option.Error->Offset, C.Offset) << Option.Error->Message;
    EXPECT_NE(Option.Error->Message.find(C.Says), std::string::npos) << Option.Error->Message;
    ASSERT_EQ(Option.FilePaths.size(), C.Paths);
    if (C.Paths != 0) {
      EXPECT_EQ(Option.FilePaths.back().Closed, C.LastClosed);
    }
    EXPECT_EQ(Option.OptionalDataOffset != 0, C.OptionalLocated);
    if (C.Paths != 0 && !C.LastClosed) {
      EXPECT_FALSE(host::EncodeLoadOption(Option).Ok()) << "a cut path is never encoded";
    }
  }
}

TEST(LoadOptionTest, TheWholeNodesOfACutPathAreKept) {
  Bytes Data = WriteLoadOption(1, u"Ab",
                               {Hex("010106000001"
                                    "010106000002"
                                    "01010000")},
                               {});
  host::LoadOption Option = host::DecodeLoadOption(Data);
  ASSERT_EQ(Option.FilePaths.size(), 1u);
  EXPECT_EQ(Option.FilePaths[0].Bytes, Hex("010106000001"
                                           "010106000002"));
  EXPECT_FALSE(Option.FilePaths[0].Closed);
  EXPECT_EQ(Option.Error->Offset, 12u + 12u);
}

TEST(LoadOptionTest, EncoderRefusesWhatNoLoadOptionCanHold) {
  struct Case {
    const char* Name;
    std::u16string Description;
    std::vector<Bytes> Paths;
    std::string Says;
  } const Cases[] = {
      // A load option's first path is the image to load.
      {"no path", u"x", {}, "at least one"},
      // The path's last node is not an end node.
      {"path without end node", u"x", {Hex("010106000001")}, "no end-of-path"},
      // Bytes after the end node would be read as a further path.
      {"bytes after the end node",
       u"x",
       {Hex("7FFF0400"
            "010106000001")},
       "follow"},
      // A node shorter than its header.
      {"zero-length node",
       u"x",
       {Hex("01010000"
            "7FFF0400")},
       "below 4"},
      // The description would end at its 0 character.
      {"0 in the description", std::u16string(u"a\0b", 3), {PciPath}, "0 character"},
      // 0x10000 bytes of paths: FilePathListLength is 16 bits.
      {"list past 65,535 bytes", u"x", std::vector<Bytes>(0x10000 / 4, EndOnly), "0xFFFF"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    host::LoadOption Option;
    Option.Description = C.Description;
    for (const Bytes& Path : C.Paths) {
      Option.FilePaths.push_back({0, Path, true});
    }
    host::Result<Bytes> Encoded = host::EncodeLoadOption(Option);
    ASSERT_FALSE(Encoded.Ok());
    EXPECT_NE(Encoded.Message().find(C.Says), std::string::npos) << Encoded.Message();
  }
}

TEST(EfiVariableTest, FilesSplitIntoAttributeWordAndData) {
  Bytes File = host::MakeVariableFile(7, Hex("0102"));
  EXPECT_EQ(File, testing_writer::WriteVariableFile(7, Hex("0102")));
  host::Result<host::VariableFile> Split = host::SplitVariableFile(File);
  ASSERT_TRUE(Split.Ok());
  EXPECT_EQ(Split->Attributes, 7u);
  EXPECT_EQ(Bytes(Split->Data.begin(), Split->Data.end()), Hex("0102"));
  Bytes WordOnly = Hex("07000000");
  host::Result<host::VariableFile> Empty = host::SplitVariableFile(WordOnly);
  ASSERT_TRUE(Empty.Ok());
  EXPECT_TRUE(Empty->Data.empty());
  for (size_t Size = 0; Size < 4; ++Size) {
    SCOPED_TRACE(Size);
    Bytes Cut(Size, 7);
    host::Result<host::VariableFile> Short = host::SplitVariableFile(Cut);
    ASSERT_FALSE(Short.Ok());
    EXPECT_EQ(Short.Failure().Offset, 0u);
  }
}

// The file-name form of the GUID is the text of the one in base/uefi.
TEST(EfiVariableTest, TheGlobalVariableGuidTextIsTheGuid) {
  EXPECT_TRUE(host::IsGlobalVariableGuid(host::GuidText(EfiGlobalVariableGuid)));
  EXPECT_TRUE(
      host::SameGuidText(host::GlobalVariableGuidText, "8BE4DF61-93CA-11D2-AA0D-00E098032B8C"));
  EXPECT_FALSE(
      host::SameGuidText(host::GlobalVariableGuidText, "8BE4DF61-93CA-11D2-AA0D-00E098032B8D"));
}

TEST(EfiVariableTest, NamesOfLoadOptionsAndTheirFiles) {
  struct Case {
    const char* FileName;
    bool Split;
    bool Global;
    bool Option;
    host::LoadOptionKind Kind;
    uint16_t Number;
  } const Cases[] = {
      {"Boot0001-8be4df61-93ca-11d2-aa0d-00e098032b8c", true, true, true,
       host::LoadOptionKind::Boot, 1},
      {"Driver00FF-8BE4DF61-93CA-11D2-AA0D-00E098032B8C", true, true, true,
       host::LoadOptionKind::Driver, 0xFF},
      {"BootFFFF-8be4df61-93ca-11d2-aa0d-00e098032b8c", true, true, true,
       host::LoadOptionKind::Boot, 0xFFFF},
      // Lower-case digits: UEFI names load options with upper-case ones.
      {"Boot000a-8be4df61-93ca-11d2-aa0d-00e098032b8c", true, true, false, {}, 0},
      // Three digits.
      {"Boot001-8be4df61-93ca-11d2-aa0d-00e098032b8c", true, true, false, {}, 0},
      {"BootOrder-8be4df61-93ca-11d2-aa0d-00e098032b8c", true, true, false, {}, 0},
      // Another vendor's GUID.
      {"Boot0001-12345678-93ca-11d2-aa0d-00e098032b8c", true, false, true,
       host::LoadOptionKind::Boot, 1},
      // No GUID at all.
      {"Boot0001", false, false, false, {}, 0},
      // A GUID with a letter that is no hexadecimal digit.
      {"Boot0001-8be4df61-93ca-11d2-aa0d-00e098032b8g", false, false, false, {}, 0},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.FileName);
    std::optional<host::VariableName> Name = host::SplitVariableFileName(C.FileName);
    ASSERT_EQ(Name.has_value(), C.Split);
    if (!Name) {
      continue;
    }
    EXPECT_EQ(host::IsGlobalVariableGuid(Name->Guid), C.Global);
    std::optional<host::LoadOptionName> Option = host::ParseLoadOptionName(Name->Name);
    ASSERT_EQ(Option.has_value(), C.Option);
    if (Option) {
      EXPECT_EQ(Option->Kind, C.Kind);
      EXPECT_EQ(Option->Number, C.Number);
      EXPECT_EQ(host::LoadOptionVariableName(*Option), Name->Name);
    }
  }
}

TEST(EfiVariableTest, OrderVariablesAreArraysOf16BitNumbers) {
  host::OptionOrder Order = host::DecodeOptionOrder(Hex("01000300FFFF"));
  EXPECT_FALSE(Order.Error);
  EXPECT_EQ(Order.Numbers, (std::vector<uint16_t>{1, 3, 0xFFFF}));
  EXPECT_EQ(host::EncodeOptionOrder(Order.Numbers), Hex("01000300FFFF"));
  host::OptionOrder Odd = host::DecodeOptionOrder(Hex("0100030002"));
  ASSERT_TRUE(Odd.Error);
  EXPECT_EQ(Odd.Error->Offset, 4u);
  EXPECT_EQ(Odd.Numbers, (std::vector<uint16_t>{1, 3}));
  EXPECT_TRUE(host::DecodeOptionOrder({}).Numbers.empty());
}

TEST(EfiVariableTest, OptionalDataReadsAsTextOnlyWhenItDecodesCleanly) {
  struct Case {
    const char* Name;
    Bytes Data;
    std::optional<std::u16string> Text;
  } const Cases[] = {
      {"command line", Hex("72006F006F0074003D00"), u"root="},
      {"terminated", Hex("41004200000000"), std::nullopt}, // odd size
      {"one terminating 0", Hex("410042000000"), u"AB"},
      {"Latin-1 letter and tab", Hex("E9000900"), u"\u00E9\t"},
      {"line breaks", Hex("41000D000A00"), u"A\r\n"},
      // Empty data has no text.
      {"empty", {}, std::nullopt},
      // A 0 character before the end: binary, such as Windows' "WINDOWS\0" header.
      {"0 inside", Hex("410000004200"), std::nullopt},
      // Two 0 characters at the end.
      {"two terminators", Hex("410000000000"), std::nullopt},
      // A lone 0 character is no text.
      {"only a terminator", Hex("0000"), std::nullopt},
      // U+0201: not Latin-1; two binary bytes.
      {"two binary bytes", Hex("0102"), std::nullopt},
      // A control character.
      {"control character", Hex("41000100"), std::nullopt},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(host::OptionalDataAsUcs2(C.Data), C.Text);
  }
}

} // namespace
