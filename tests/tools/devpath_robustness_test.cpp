// Arbitrary bytes and texts through the entry points the devpath tool uses: the load option
// decoder, the variable readers, the whole-path conversions, the round trip check, the text
// conversions and the reports. None may crash, hang, read outside its input or leak pool; what
// decodes cleanly must encode back to the same bytes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "host/bootvar/boot_entries.h"
#include "host/bootvar/efi_variable.h"
#include "host/bootvar/load_option.h"
#include "host/pathtext/path_text.h"
#include "host/support/text_encoding.h"
#include "testing/corpus.h"
#include "testing/firmware_test.h"
#include "testing/load_option_writer.h"
#include "testing/program_run.h"
#include "testing/test_files.h"
#include "testing/test_guids.h"
#include "tools/common/shown_text.h"

namespace {

using testing_writer::Bytes;

// Each round invents or damages one input and checks relations that must hold whatever it is, such
// as sizes, offsets within bounds and two readers agreeing. The listing test keeps its own count
// of 20, as each of its rounds writes six files and starts a program.
constexpr int Rounds = 3000;

// SetUp fills the corpus, and the tests draw from it through Random. GoogleTest builds a new
// fixture for each test, so each starts from the same seed whichever tests ran before. Adding,
// removing or moving a Random() call changes every later input of that test.
class DevpathRobustnessTest : public FirmwareTest {
protected:
  void SetUp() override {
    for (const std::string& Text : testing_corpus::DevicePathTexts()) {
      // The text is widened char by char without decoding UTF-8, so corpus texts have to be ASCII.
      host::Result<Bytes> Path = host::PathTextToBytes(std::u16string(Text.begin(), Text.end()));
      ASSERT_TRUE(Path.Ok()) << Text;
      Corpus.push_back(*Path);
      CorpusTexts.push_back(Text);
    }
    // This also guards the draws below: with an empty corpus, Random() % Corpus.size() would
    // divide by zero. A fatal failure in SetUp keeps the test body from running.
    ASSERT_GE(Corpus.size(), 15u) << "corpus file not found";
  }

  // Random bytes, or a corpus item damaged: bits flipped, a length field rewritten, cut short.
  Bytes Damaged(const Bytes& Seed) {
    Bytes Data = Seed;
    switch (Random() % 4) {
    case 0:
      // The seed is dropped here: the result is 0 to 95 bytes of noise.
      Data.resize(Random() % 96);
      for (uint8_t& Byte : Data) {
        Byte = static_cast<uint8_t>(Random());
      }
      return Data;
    case 1:
      // One to four flips, which may hit the same bit twice and undo each other. Empty data is
      // left alone, as the modulo below needs a size above zero.
      for (int Flip = 1 + Random() % 4; Flip > 0 && !Data.empty(); --Flip) {
        Data[Random() % Data.size()] ^= static_cast<uint8_t>(1u << (Random() % 8));
      }
      return Data;
    case 2:
      if (Data.size() >= 2) {
        // At stops at size - 2, so that At + 1 is still inside; with a single byte the modulo
        // would be by zero.
        size_t At = Random() % (Data.size() - 1);
        Data[At] = static_cast<uint8_t>(Random() % 8 == 0 ? 0 : Random());
        // The high byte of the little-endian pair is zero at least half the time, so many values
        // stay small enough to pass for a length: 0x2C, 0x00 reads as 44.
        Data[At + 1] = static_cast<uint8_t>(Random() % 2 == 0 ? 0 : Random());
      }
      return Data;
    default:
      // The new size runs from 0 to the full size, so the seed can also come back whole.
      Data.resize(Random() % (Data.size() + 1));
      return Data;
    }
  }

  Bytes SomeLoadOption() {
    // There is always one path; a third of the options get a second, which may be the same one.
    std::vector<Bytes> Paths = {Corpus[Random() % Corpus.size()]};
    if (Random() % 3 == 0) {
      Paths.push_back(Corpus[Random() % Corpus.size()]);
    }
    Bytes Optional(Random() % 6, 0x41);
    return testing_writer::WriteLoadOption(static_cast<uint32_t>(Random()), u"Entry", Paths,
                                           Optional);
  }

  std::mt19937 Random{20240611};
  // Filled in step with CorpusTexts: the same index in both is the same path.
  std::vector<Bytes> Corpus;
  std::vector<std::string> CorpusTexts;
};

// The load option decoder on damaged bytes is the load-option fuzzer's
// (fuzz/load_option_fuzzer.cpp).

TEST_F(DevpathRobustnessTest, VariableReadersTakeAnyBytes) {
  for (int Round = 0; Round < Rounds; ++Round) {
    Bytes Data = Damaged(testing_writer::WriteVariableFile(7, SomeLoadOption()));
    host::Result<host::VariableFile> File = host::SplitVariableFile(Data);
    // Exactly the inputs too short for the four leading bytes are refused: 3 bytes fail, 4 bytes
    // give empty data.
    EXPECT_EQ(!File.Ok(), Data.size() < 4);
    if (File.Ok()) {
      EXPECT_EQ(File->Data.size(), Data.size() - 4);
    }
    host::OptionOrder Order = host::DecodeOptionOrder(Data);
    // The whole file is read as an order here, leading bytes included. An odd last byte makes no
    // number: 7 bytes give 3.
    EXPECT_EQ(Order.Numbers.size(), Data.size() / 2);
    if (std::optional<std::u16string> Text = host::OptionalDataAsUcs2(Data)) {
      EXPECT_LE(2 * Text->size(), Data.size());
    }
  }
}

TEST_F(DevpathRobustnessTest, PathToTextTakesAnyBytes) {
  for (int Round = 0; Round < Rounds; ++Round) {
    Bytes Data = Damaged(Corpus[Random() % Corpus.size()]);
    SCOPED_TRACE(host::HexBytes(Data));
    // Drawn before the call because C++ leaves the order of evaluating arguments open; two draws
    // inside one call could swap between compilers.
    bool DisplayOnly = Random() % 2 == 0;
    host::Result<host::PathText> Text = host::BytesToPathText(Data, DisplayOnly, Random() % 2 == 0);
    if (!Text.Ok()) {
      ASSERT_TRUE(Text.Failure().Offset.has_value());
      // The offset may equal the size, which is the only one an empty input can give.
      EXPECT_LE(*Text.Failure().Offset, Data.size());
      continue;
    }
    ASSERT_LE(Text->Consumed, Data.size());
    // The text of any node parses to something or says where it stops.
    host::Result<Bytes> Back = host::PathTextToBytes(Text->Text);
    if (!Back.Ok()) {
      ASSERT_TRUE(Back.Failure().Offset.has_value());
      EXPECT_LE(*Back.Failure().Offset, Text->Text.size());
    }
  }
}

TEST_F(DevpathRobustnessTest, TextToPathAndRoundTripTakeAnyText) {
  // Unclosed nodes, whole nodes, separators and stray characters, so that joining them gives sound
  // texts as well as broken ones.
  const std::vector<std::u16string> Pieces = {u"Pci(",
                                              u"0x1",
                                              u",",
                                              u")",
                                              u"/",
                                              u"(",
                                              u"PciRoot(0x0)",
                                              u"HD(1,GPT,",
                                              u"\\EFI\\a.efi",
                                              u"Uri(http://h/a)",
                                              u"Msg(",
                                              u"Path(0x7F,0xFF)",
                                              u"VenHw(",
                                              u"IPv6(",
                                              u"::",
                                              u"0",
                                              u"Foo",
                                              u"\u00E9",
                                              u"\uFFFF",
                                              u" ",
                                              u"Dns(",
                                              u"AcpiAdr(1,2,3",
                                              u"BBS(HD,x,0)",
                                              u"-"};
  for (int Round = 0; Round < Rounds; ++Round) {
    std::u16string Text;
    if (Round % 4 == 0) {
      const std::string& Seed = CorpusTexts[Random() % CorpusTexts.size()];
      Text.assign(Seed.begin(), Seed.end());
      Text.resize(Random() % (Text.size() + 1));
    } else {
      // Zero to eleven pieces, so the empty text is tried too.
      for (int Count = Random() % 12; Count > 0; --Count) {
        Text += Pieces[Random() % Pieces.size()];
      }
    }
    SCOPED_TRACE(host::Ucs2ToUtf8(Text));
    host::Result<Bytes> Path = host::PathTextToBytes(Text);
    if (!Path.Ok()) {
      ASSERT_TRUE(Path.Failure().Offset.has_value());
      EXPECT_LE(*Path.Failure().Offset, Text.size());
    }
    host::Result<host::RoundTrip> Trip = host::CheckRoundTrip(Text);
    // The check must accept exactly the texts that the conversion accepts.
    EXPECT_EQ(Trip.Ok(), Path.Ok());
    if (!Trip.Ok()) {
      continue;
    }
    // A text may name an end-of-path node before its last node; the check then names it.
    if (Path.Ok() && !host::CheckDevicePath(*Path).Ok()) {
      EXPECT_FALSE(Trip->Survived);
      EXPECT_EQ(Trip->LostNodeText.substr(0, 9), u"Path(0x7F");
    }
    if (!Trip->Survived) {
      EXPECT_LT(Trip->LostNode, host::PathNodes(Trip->Bytes).size());
      EXPECT_LE(Trip->CanonicalOffset, Trip->Canonical.size());
    }
  }
}

TEST_F(DevpathRobustnessTest, TextConversionsTakeAnyBytes) {
  for (int Round = 0; Round < Rounds; ++Round) {
    std::string Text(Random() % 24, '\0');
    for (char& Char : Text) {
      // Even rounds draw any byte, odd rounds one of the literal's 18 characters, so that
      // hexadecimal and "é" turn up often. Change 18 along with the literal, and keep a character
      // that is no hex digit after \xA9, or it joins the escape.
      Char =
          static_cast<char>(Round % 2 == 0 ? Random() : "0123456789aF \n\xC3\xA9xG"[Random() % 18]);
    }
    if (host::Result<std::u16string> Wide = host::Utf8ToUcs2(Text)) {
      EXPECT_EQ(host::Ucs2ToUtf8(*Wide), Text) << "UTF-8 of the BMP comes back the same";
    } else {
      ASSERT_TRUE(Wide.Failure().Offset.has_value());
      // Strictly less: a failure must point at a byte that exists, so the empty text has to
      // convert. The same holds for ParseHex below.
      EXPECT_LT(*Wide.Failure().Offset, Text.size());
    }
    if (host::Result<Bytes> Parsed = host::ParseHex(Text)) {
      EXPECT_LE(2 * Parsed->size(), Text.size());
    } else {
      ASSERT_TRUE(Parsed.Failure().Offset.has_value());
      EXPECT_LT(*Parsed.Failure().Offset, Text.size());
    }
  }
}

// What a terminal would act on never reaches it: no byte below 0x20 and no DEL in what the
// listing shows, whatever a description, a path or optional data holds.
TEST_F(DevpathRobustnessTest, ShownTextHoldsNoControlBytes) {
  auto Clean = [](const std::string& Shown) {
    for (char Char : Shown) {
      // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8
      // text would count as control bytes.
      if (static_cast<uint8_t>(Char) < 0x20 || Char == 0x7F) {
        return false;
      }
    }
    return true;
  };
  for (int Round = 0; Round < Rounds; ++Round) {
    Bytes Data = Damaged(SomeLoadOption());
    std::string Narrow(Data.begin(), Data.end());
    std::u16string Wide;
    // Index + 1 < size drops an odd last byte and, unlike size() - 1, does not wrap around on
    // empty data.
    for (size_t Index = 0; Index + 1 < Data.size(); Index += 2) {
      Wide.push_back(static_cast<char16_t>(Data[Index] | Data[Index + 1] << 8));
    }
    for (tool::Backslash Slash : {tool::Backslash::Kept, tool::Backslash::Escaped}) {
      EXPECT_TRUE(Clean(tool::ShownText(Narrow, Slash)));
      EXPECT_TRUE(Clean(tool::ShownText(Wide, Slash)));
    }
    if (std::optional<host::OptionalText> Text = host::OptionalDataAsText(Data)) {
      EXPECT_LE(Text->Utf8.size(), 2 * Data.size()) << Text->Encoding;
    }
    host::VariableNumber Number = host::DecodeVariableNumber(Data);
    // Fewer than 2 bytes give an error alone, exactly 2 a value alone, and more than 2 both a
    // value and an error.
    EXPECT_EQ(Number.Value.has_value(), Data.size() >= 2);
    EXPECT_EQ(Number.Error.has_value(), Data.size() != 2);
  }
}

TEST_F(DevpathRobustnessTest, ListingTakesAnyDirectoryOfVariables) {
  const std::string Guid = "-" + testing_guids::GlobalVariable;
  for (int Round = 0; Round < 20; ++Round) {
    const testing_files::TemporaryFolder Folder("devpath_random_vars");
    const std::string& Dir = Folder.Path();
    for (int File = 0; File < 6; ++File) {
      char Name[16];
      // Five files share eight numbers, so a later one may overwrite an earlier one and leave
      // fewer than five entries.
      std::snprintf(Name, sizeof Name, "Boot%04X", static_cast<unsigned>(Random() % 8));
      bool Order = File == 5;
      // The undamaged order is 1, 2, 9; no file is ever written for number 9, so the order can
      // name a missing entry.
      Bytes Data = Order ? Damaged(testing_writer::WriteVariableFile(7, {1, 0, 2, 0, 9, 0}))
                         : Damaged(testing_writer::WriteVariableFile(7, SomeLoadOption()));
      // The temporary stream closes at the end of the statement, so the file is complete before
      // anything lists the folder.
      std::ofstream(Dir + "/" + (Order ? "BootOrder" : Name) + Guid, std::ios::binary)
          .write(reinterpret_cast<const char*>(Data.data()), Data.size());
    }
    // The tool lists the whole folder, each entry's fault beside it, as the library reads it.
    host::Result<host::BootListing> Listing = host::ListBootEntries(Dir);
    ASSERT_TRUE(Listing.Ok()) << Listing.Message();
    testing_run::ProgramRun Run =
        testing_run::RunProgram(DEVPATH, "boot --json --dir " + testing_run::ShellQuote(Dir));
    // Faulty variables may make the exit status 1; any other status fails.
    EXPECT_TRUE(Run.Exit == 0 || Run.Exit == 1) << Run.Errors;
    // With exceptions off, bad JSON gives a discarded value, which the is_object check then
    // reports with the output.
    nlohmann::json Document = nlohmann::json::parse(Run.Output, nullptr, false);
    ASSERT_TRUE(Document.is_object()) << Run.Output;
    // Fatal, because the loop uses one index for both lists.
    ASSERT_EQ(Document["entries"].size(), Listing->Entries.size());
    for (size_t Index = 0; Index < Listing->Entries.size(); ++Index) {
      const host::BootEntry& Entry = Listing->Entries[Index];
      // The tool must report an error for exactly the entries where the library found one, in the
      // file or in its decoding.
      EXPECT_EQ(Document["entries"][Index]["error"].is_null(),
                !Entry.FileError && !Entry.Decoded.Error)
          << Document["entries"][Index].dump();
    }
  }
}

} // namespace
