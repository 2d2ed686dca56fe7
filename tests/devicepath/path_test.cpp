// Whole device paths: binary to text and back, with the faults of malformed paths and texts.
#include <string>
#include <vector>

#include "base/saved_tables.h"
#include "devicepath/path/device_path_to_text.h"
#include "devicepath/path/text_to_device_path.h"
#include "testing/corpus.h"
#include "testing/firmware_test.h"

namespace {

std::u16string Widen(const std::string& Text) {
  return std::u16string(Text.begin(), Text.end());
}
std::string Narrow(const std::u16string& Text) {
  return std::string(Text.begin(), Text.end());
}

std::vector<uint8_t> Hex(const std::string& Digits) {
  std::vector<uint8_t> Bytes;
  for (size_t Index = 0; Index + 1 < Digits.size(); Index += 2) {
    Bytes.push_back(static_cast<uint8_t>(std::stoul(Digits.substr(Index, 2), nullptr, 16)));
  }
  return Bytes;
}

class PathTest : public FirmwareTest {
protected:
  // The text of a binary path, or "" with the fault.
  std::string ToText(const std::vector<uint8_t>& Bytes, PathFaultAt* Fault = nullptr,
                     bool DisplayOnly = false) {
    char16_t* Text = nullptr;
    PathFaultAt Where = {};
    EFI_STATUS Status =
        DevicePathToText(Bytes.data(), Bytes.size(), DisplayOnly, false, &Text, nullptr, &Where);
    if (Fault != nullptr) {
      *Fault = Where;
    }
    if (EFI_ERROR(Status)) {
      EXPECT_EQ(Text, nullptr);
      return "";
    }
    std::string Result = Narrow(Text);
    SavedBootServices->FreePool(Text);
    return Result;
  }

  // The bytes of a path text, or empty with the fault.
  std::vector<uint8_t> ToBytes(const std::string& Text, PathFaultAt* Fault = nullptr) {
    std::u16string Wide = Widen(Text);
    EFI_DEVICE_PATH_PROTOCOL* Path = nullptr;
    uint64_t Size = 0;
    PathFaultAt Where = {};
    EFI_STATUS Status = TextToDevicePath(Wide.c_str(), &Path, &Size, &Where);
    if (Fault != nullptr) {
      *Fault = Where;
    }
    if (EFI_ERROR(Status)) {
      EXPECT_EQ(Path, nullptr);
      return {};
    }
    const auto* Bytes = reinterpret_cast<const uint8_t*>(Path);
    std::vector<uint8_t> Result(Bytes, Bytes + Size);
    SavedBootServices->FreePool(Path);
    return Result;
  }
};

TEST_F(PathTest, CorpusTextsSurviveBytesAndBack) {
  std::vector<std::string> Paths = testing_corpus::DevicePathTexts();
  ASSERT_GE(Paths.size(), 15u) << "corpus file not found";
  for (const std::string& Text : Paths) {
    SCOPED_TRACE(Text);
    PathFaultAt Fault = {};
    std::vector<uint8_t> Bytes = ToBytes(Text, &Fault);
    ASSERT_FALSE(Bytes.empty()) << PathFaultName(Fault.Fault) << " at " << Fault.Offset;
    EXPECT_EQ(ToText(Bytes), Text);
  }
}

TEST_F(PathTest, JoinsNodesAndInstances) {
  // Pci(0x1,0x0), end of instance, Pci(0x2,0x0), end of path.
  std::vector<uint8_t> Bytes = Hex("010106000001"
                                   "7F010400"
                                   "010106000002"
                                   "7FFF0400");
  EXPECT_EQ(ToText(Bytes), "Pci(0x1,0x0),Pci(0x2,0x0)");
  EXPECT_EQ(ToBytes("Pci(0x1,0x0),Pci(0x2,0x0)"), Bytes);
  EXPECT_EQ(ToBytes(""), Hex("7FFF0400")) << "an empty text is the end node alone";
  EXPECT_EQ(ToText(Hex("7FFF0400")), "");
}

TEST_F(PathTest, FilePathNodesHoldTheirName) {
  std::vector<uint8_t> Bytes = ToBytes("\\EFI\\boot(1).efi");
  // The file path node: a 4-byte header, 16 characters and a 0 character; then the end node.
  ASSERT_EQ(Bytes.size(), 4u + 34u + 4u);
  EXPECT_EQ(Bytes[0], 0x04);
  EXPECT_EQ(Bytes[1], 0x04);
  EXPECT_EQ(Bytes[2], 38);
  EXPECT_EQ(ToText(Bytes), "\\EFI\\boot(1).efi");
}

TEST_F(PathTest, NodesAfterAnOddLengthNodeRender) {
  // The 7-byte URI node puts the file path node, and its UCS-2 name, at an odd offset.
  const std::string Text = "Uri(abc)/\\EFI\\x.efi";
  std::vector<uint8_t> Bytes = ToBytes(Text);
  ASSERT_EQ(Bytes.size(), 7u + 4u + 2u * 11u + 4u);
  EXPECT_EQ(ToText(Bytes), Text);
}

TEST_F(PathTest, UriKeepsItsSlashes) {
  std::vector<uint8_t> Bytes = ToBytes("Uri(http://host/a/b.efi)");
  ASSERT_FALSE(Bytes.empty());
  // The URI node: a 4-byte header and the 19 characters, unterminated; then the end node.
  EXPECT_EQ(Bytes.size(), 4u + 19u + 4u);
}

TEST_F(PathTest, MalformedBinaryPathsStopAtTheirOffset) {
  struct Case {
    const char* Name;
    const char* Hex;
    PathFault Fault;
    uint64_t Offset;
  } const Cases[] = {
      {"empty", "", PathFault::MissingEnd, 0},
      {"no end node", "010106000001", PathFault::MissingEnd, 6},
      {"zero length",
       "010106000001"
       "01010000",
       PathFault::NodeTooShort, 6},
      {"length 3", "01010300", PathFault::NodeTooShort, 0},
      {"node runs past the end",
       "010106000001"
       "01010800000000",
       PathFault::NodeOverrunsPath, 6},
      {"header cut short",
       "010106000001"
       "7FFF",
       PathFault::NodeOverrunsPath, 6},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    PathFaultAt Fault = {};
    EXPECT_EQ(ToText(Hex(C.Hex), &Fault), "");
    EXPECT_EQ(Fault.Fault, C.Fault);
    EXPECT_EQ(Fault.Offset, C.Offset);
  }
}

TEST_F(PathTest, MalformedTextsGiveTheirPosition) {
  struct Case {
    const char* Name;
    const char* Text;
    PathFault Fault;
    uint64_t Position;
  } const Cases[] = {
      {"unknown name", "Pci(0x1,0x0)/Foo(1)", PathFault::UnknownNodeName, 13},
      {"names are case-sensitive", "pci(0x1,0x0)", PathFault::UnknownNodeName, 0},
      {"unclosed parenthesis", "Pci(0x1,0x0)/Pci(0x2", PathFault::MalformedText, 13},
      {"text after a node", "Pci(0x1,0x0)x/Pci(0x2,0x0)", PathFault::MalformedText, 12},
      {"empty node between separators", "Pci(0x1,0x0)//Pci(0x2,0x0)", PathFault::MalformedText, 13},
      {"trailing separator", "Pci(0x1,0x0)/", PathFault::MalformedText, 13},
      {"leading comma", ",Pci(0x1,0x0)", PathFault::MalformedText, 0},
      // The conversion adds the end node; one in the text would hide the nodes after it.
      {"end node in the text", "Path(0x7F,0xFF)/Pci(0x1,0x0)", PathFault::MalformedText, 0},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    PathFaultAt Fault = {};
    EXPECT_TRUE(ToBytes(C.Text, &Fault).empty());
    EXPECT_EQ(Fault.Fault, C.Fault);
    EXPECT_EQ(Fault.Offset, C.Position);
  }
}

TEST_F(PathTest, ExhaustedPoolGivesNoResultAndLeaksNothing) {
  const std::string Text = testing_corpus::DevicePathTexts().at(0);
  std::vector<uint8_t> Bytes = ToBytes(Text);
  ASSERT_FALSE(Bytes.empty());
  for (uint64_t Nth = 1; Nth < 200; ++Nth) {
    Firmware.Injector().Reset();
    Firmware.Injector().Fail("AllocatePool", Nth, EFI_OUT_OF_RESOURCES);
    std::vector<uint8_t> Parsed = ToBytes(Text);
    std::string Rendered = ToText(Bytes);
    EXPECT_TRUE(Parsed.empty() || Parsed == Bytes) << Nth;
    EXPECT_TRUE(Rendered.empty() || Rendered == Text) << Nth;
    if (!Parsed.empty() && !Rendered.empty()) {
      break; // the Nth allocation lies past both conversions
    }
  }
}

} // namespace
