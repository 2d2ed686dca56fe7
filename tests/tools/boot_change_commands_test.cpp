// devpath boot create, delete, order, next, timeout, set, export and import on efivarfs-like
// folders: the JSON of each checked field by field, the files each leaves, a failure injected at
// every step of a change leaving no order or BootNext naming a missing entry, --dry-run leaving
// every file as it was, and the program run as a user runs it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "host/firmware/firmware.h"
#include "testing/load_option_writer.h"
#include "testing/program_run.h"
#include "tools/devpath/boot_change_commands.h"
#include "tools/devpath/efi_variable.h"

namespace {

using nlohmann::json;
using testing_writer::Bytes;
using testing_writer::Hex;
using testing_writer::Ucs2;
using testing_writer::WriteLoadOption;
using testing_writer::WriteVariableFile;

const std::string Guid = "8be4df61-93ca-11d2-aa0d-00e098032b8c";
// PciRoot(0x0)/Pci(0x1F,0x2), closed.
const Bytes Sata = Hex("02010C00D041030A00000000"
                       "01010600021F"
                       "7FFF0400");
const char* SataText = "PciRoot(0x0)/Pci(0x1F,0x2)";
// Pci(0x1,0x0), closed.
const Bytes Pci = Hex("010106000001"
                      "7FFF0400");

std::string HexOf(const Bytes& Data) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  std::string Text;
  for (uint8_t Byte : Data) {
    Text += Digits[Byte >> 4];
    Text += Digits[Byte & 0xF];
  }
  return Text;
}

Bytes Le16(std::vector<uint16_t> Numbers) {
  Bytes Out;
  for (uint16_t Number : Numbers) {
    testing_writer::Put(&Out, Number, 2);
  }
  return Out;
}

Bytes Entry(const std::u16string& Label, const Bytes& Path = Sata, uint32_t Attributes = 1,
            const Bytes& Optional = {}) {
  return WriteLoadOption(Attributes, Label, {Path}, Optional);
}

// Variables by name (without the GUID) and their data; every file gets attributes 7.
using Folder = std::map<std::string, Bytes>;

std::string ReadFile(const std::string& Path) {
  std::ifstream Stream(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>());
}

class BootChangeTest : public ::testing::Test {
protected:
  void TearDown() override {
    for (const std::string& Made : Made) {
      std::filesystem::remove_all(Made);
    }
  }

  // A fresh folder holding Variables.
  std::string MakeFolder(const Folder& Variables) {
    std::string Dir = ::testing::TempDir() + "boot_change_" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                      std::to_string(getpid()) + "_" + std::to_string(Made.size());
    std::filesystem::remove_all(Dir);
    std::filesystem::create_directories(Dir);
    Made.push_back(Dir);
    for (const auto& [Name, Data] : Variables) {
      Bytes File = WriteVariableFile(7, Data);
      std::ofstream(Dir + "/" + Name + "-" + Guid, std::ios::binary)
          << std::string(File.begin(), File.end());
    }
    return Dir;
  }

  // What the folder holds: variables by name, data without the attribute word (which must be 7
  // unless Attributes says otherwise).
  static Folder Contents(const std::string& Dir) {
    Folder Found;
    for (const auto& Item : std::filesystem::directory_iterator(Dir)) {
      std::string Name = Item.path().filename().string();
      std::string Data = ReadFile(Item.path());
      EXPECT_GE(Data.size(), 4u) << Name;
      EXPECT_EQ(Name.substr(Name.size() - Guid.size()), Guid);
      Found[Name.substr(0, Name.size() - Guid.size() - 1)] = Bytes(Data.begin() + 4, Data.end());
    }
    return Found;
  }

  // Every file's bytes, attribute word included.
  static std::map<std::string, std::string> Raw(const std::string& Dir) {
    std::map<std::string, std::string> Files;
    for (const auto& Item : std::filesystem::directory_iterator(Dir)) {
      Files[Item.path().filename().string()] = ReadFile(Item.path());
    }
    return Files;
  }

  // No order or BootNext names an entry the folder does not hold.
  static void ExpectConsistent(const std::string& Dir) {
    Folder Found = Contents(Dir);
    for (const char* Order : {"BootOrder", "DriverOrder", "BootNext"}) {
      auto Variable = Found.find(Order);
      if (Variable == Found.end()) {
        continue;
      }
      devpath::LoadOptionKind Kind = std::string(Order) == "DriverOrder"
                                         ? devpath::LoadOptionKind::Driver
                                         : devpath::LoadOptionKind::Boot;
      for (uint16_t Number : devpath::DecodeOptionOrder(Variable->second).Numbers) {
        std::string Name = devpath::LoadOptionVariableName({Kind, Number});
        EXPECT_EQ(Found.count(Name), 1u) << Order << " names " << Name << ", which is gone";
      }
    }
  }

  // Runs Command in this process; its exit status and standard output as JSON.
  static std::pair<int, json> RunJson(const std::function<int()>& Command) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    int Exit = Command();
    std::string Output = ::testing::internal::GetCapturedStdout();
    std::string Errors = ::testing::internal::GetCapturedStderr();
    json Document = json::parse(Output, nullptr, false);
    EXPECT_FALSE(Document.is_discarded()) << Output << Errors;
    return {Exit, Document};
  }

  static devpath::ChangeOptions Change(const std::string& Dir, bool DryRun = false) {
    devpath::ChangeOptions Options;
    Options.Directory = Dir;
    Options.Json = true;
    Options.DryRun = DryRun;
    return Options;
  }

  host::Firmware Firmware;
  std::vector<std::string> Made;
};

TEST_F(BootChangeTest, CreateWritesTheEntryThenPutsItAtTheFrontOfBootOrder) {
  std::string Dir = MakeFolder({{"Boot0000", Entry(u"Old")}, {"BootOrder", Le16({0})}});
  devpath::BootCreateOptions Options;
  Options.Change = Change(Dir);
  Options.Path = SataText;
  Options.Label = "Shell";
  Options.Data.Text = "quiet";
  auto [Exit, Out] = RunJson([&] { return devpath::RunBootCreate(Options); });
  ASSERT_EQ(Exit, 0) << Out.dump(2);
  Bytes Expected = Entry(u"Shell", Sata, 1, Bytes{'q', 'u', 'i', 'e', 't'});
  EXPECT_EQ(Out["command"], "create");
  EXPECT_EQ(Out["directory"], Dir);
  EXPECT_EQ(Out["dryRun"], false);
  ASSERT_EQ(Out["plan"].size(), 2u);
  EXPECT_EQ(Out["plan"][0]["action"], "write");
  EXPECT_EQ(Out["plan"][0]["variable"], "Boot0001");
  EXPECT_EQ(Out["plan"][0]["file"], Dir + "/Boot0001-" + Guid);
  EXPECT_EQ(Out["plan"][0]["attributes"], 7);
  EXPECT_EQ(Out["plan"][0]["size"], Expected.size());
  EXPECT_EQ(Out["plan"][0]["hex"], HexOf(Expected));
  EXPECT_EQ(Out["plan"][0]["summary"], std::string("* Shell\t") + SataText);
  EXPECT_EQ(Out["plan"][1]["variable"], "BootOrder");
  EXPECT_EQ(Out["plan"][1]["hex"], "01000000");
  EXPECT_EQ(Out["plan"][1]["summary"], "0001,0000");
  EXPECT_EQ(Out["done"], 2);
  EXPECT_EQ(Out["result"]["variable"], "Boot0001");
  EXPECT_EQ(Out["result"]["number"], "0001");
  EXPECT_EQ(Out["result"]["order"], json({"0001", "0000"}));
  EXPECT_TRUE(Out["error"].is_null());
  Folder After = Contents(Dir);
  EXPECT_EQ(After["Boot0001"], Expected);
  EXPECT_EQ(After["BootOrder"], Le16({1, 0}));
}

TEST_F(BootChangeTest, CreateOptionsTable) {
  struct Case {
    const char* Name;
    Folder Before;
    std::function<void(devpath::BootCreateOptions*)> Set;
    int Exit;
    const char* Variable; // the entry written, or the error's words
    Bytes Entry;
    const char* OrderName;
    Bytes Order;           // empty: the order is not there
    bool Dangling = false; // the order named a missing entry before, and still does
  } Cases[] = {
      {"first entry of an empty folder makes BootOrder",
       {},
       [](auto*) {},
       0,
       "Boot0000",
       Entry(u"L"),
       "BootOrder",
       Le16({0})},
      {"lowest free number skips what the order names without an entry",
       {{"Boot0000", Entry(u"A")}, {"BootOrder", Le16({0, 1})}},
       [](auto*) {},
       0,
       "Boot0002",
       Entry(u"L"),
       "BootOrder",
       Le16({2, 0, 1}),
       true},
      {"--at-index places it",
       {{"Boot0000", Entry(u"A")}, {"Boot0001", Entry(u"B")}, {"BootOrder", Le16({0, 1})}},
       [](auto* O) { O->AtIndex = 2; },
       0,
       "Boot0002",
       Entry(u"L"),
       "BootOrder",
       Le16({0, 1, 2})},
      {"--create-only leaves the order",
       {{"Boot0000", Entry(u"A")}, {"BootOrder", Le16({0})}},
       [](auto* O) { O->CreateOnly = true; },
       0,
       "Boot0001",
       Entry(u"L"),
       "BootOrder",
       Le16({0})},
      {"--inactive clears the active bit",
       {},
       [](auto* O) { O->Inactive = true; },
       0,
       "Boot0000",
       Entry(u"L", Sata, 0),
       "BootOrder",
       Le16({0})},
      {"--driver works on Driver#### and DriverOrder",
       {{"BootOrder", Le16({5})}, {"Boot0005", Entry(u"A")}},
       [](auto* O) { O->Driver = true; },
       0,
       "Driver0000",
       Entry(u"L"),
       "DriverOrder",
       Le16({0})},
      {"--bootnum takes the number given",
       {},
       [](auto* O) { O->Number = "1a"; },
       0,
       "Boot001A",
       Entry(u"L"),
       "BootOrder",
       Le16({0x1A})},
      {"--data-ucs2 is UCS-2",
       {},
       [](auto* O) { O->Data.Ucs2 = "ro"; },
       0,
       "Boot0000",
       Entry(u"L", Sata, 1, Ucs2(u"ro")),
       "BootOrder",
       Le16({0})},
      {"--data-hex is bytes",
       {},
       [](auto* O) { O->Data.Hex = "00FF"; },
       0,
       "Boot0000",
       Entry(u"L", Sata, 1, Bytes{0, 0xFF}),
       "BootOrder",
       Le16({0})},
      // An existing number is changed by set, not create.
      {"--bootnum of an existing entry",
       {{"Boot0003", Entry(u"A")}},
       [](auto* O) { O->Number = "3"; },
       2,
       "Boot0003 exists",
       {},
       "BootOrder",
       {}},
      // Five hexadecimal digits name no entry.
      {"--bootnum too long",
       {},
       [](auto* O) { O->Number = "10000"; },
       2,
       "1 to 4 hexadecimal",
       {},
       "BootOrder",
       {}},
      // Past the end of the order.
      {"--at-index past the order",
       {},
       [](auto* O) { O->AtIndex = 1; },
       2,
       "--at-index 1",
       {},
       "BootOrder",
       {}},
      // Not a path text.
      {"bad path", {}, [](auto* O) { O->Path = "Nonsense(("; }, 2, "--path", {}, "BootOrder", {}},
      // Two optional data sources.
      {"two data options",
       {},
       [](auto* O) {
         O->Data.Hex = "00";
         O->Data.Text = "x";
       },
       2,
       "one at most",
       {},
       "BootOrder",
       {}},
      // A BootOrder of odd size would lose its last byte's meaning.
      {"malformed BootOrder",
       {{"BootOrder", Bytes{1}}},
       [](auto*) {},
       2,
       "odd size",
       {},
       "BootOrder",
       Bytes{1}},
  };
  for (const Case& Row : Cases) {
    SCOPED_TRACE(Row.Name);
    std::string Dir = MakeFolder(Row.Before);
    devpath::BootCreateOptions Options;
    Options.Change = Change(Dir);
    Options.Path = SataText;
    Options.Label = "L";
    Row.Set(&Options);
    auto [Exit, Out] = RunJson([&] { return devpath::RunBootCreate(Options); });
    ASSERT_EQ(Exit, Row.Exit) << Out.dump(2);
    Folder After = Contents(Dir);
    if (Row.Exit != 0) {
      EXPECT_NE(Out["error"]["message"].get<std::string>().find(Row.Variable), std::string::npos)
          << Out.dump(2);
      EXPECT_EQ(After, Row.Before);
      continue;
    }
    EXPECT_EQ(Out["result"]["variable"], Row.Variable);
    EXPECT_EQ(After[Row.Variable], Row.Entry);
    if (Row.Order.empty()) {
      EXPECT_EQ(After.count(Row.OrderName), 0u);
    } else {
      EXPECT_EQ(After[Row.OrderName], Row.Order);
    }
    if (!Row.Dangling) {
      ExpectConsistent(Dir);
    }
  }
}

TEST_F(BootChangeTest, DeleteClearsBootNextAndBootOrderBeforeTheEntry) {
  std::string Dir = MakeFolder({{"Boot0001", Entry(u"A")},
                                {"Boot0002", Entry(u"B")},
                                {"BootOrder", Le16({1, 2, 1})},
                                {"BootNext", Le16({1})}});
  devpath::BootDeleteOptions Options;
  Options.Change = Change(Dir);
  Options.Number = "1";
  auto [Exit, Out] = RunJson([&] { return devpath::RunBootDelete(Options); });
  ASSERT_EQ(Exit, 0) << Out.dump(2);
  ASSERT_EQ(Out["plan"].size(), 3u);
  EXPECT_EQ(Out["plan"][0]["action"], "delete");
  EXPECT_EQ(Out["plan"][0]["variable"], "BootNext");
  EXPECT_EQ(Out["plan"][0]["summary"], "it names Boot0001");
  EXPECT_EQ(Out["plan"][1]["action"], "write");
  EXPECT_EQ(Out["plan"][1]["variable"], "BootOrder");
  EXPECT_EQ(Out["plan"][1]["hex"], "0200");
  EXPECT_EQ(Out["plan"][2]["action"], "delete");
  EXPECT_EQ(Out["plan"][2]["variable"], "Boot0001");
  EXPECT_EQ(Out["done"], 3);
  EXPECT_EQ(Out["result"]["variable"], "Boot0001");
  EXPECT_EQ(Contents(Dir), (Folder{{"Boot0002", Entry(u"B")}, {"BootOrder", Le16({2})}}));
}

TEST_F(BootChangeTest, DeleteTable) {
  struct Case {
    const char* Name;
    Folder Before;
    const char* Number;
    bool Driver;
    int Exit;
    Folder After;
    const char* Said; // words of the error or of a note
  } Cases[] = {
      {"the last entry takes BootOrder with it",
       {{"Boot0001", Entry(u"A")}, {"BootOrder", Le16({1})}},
       "0001",
       false,
       0,
       {},
       ""},
      {"an entry no order names",
       {{"Boot0001", Entry(u"A")}, {"BootOrder", Le16({2})}, {"Boot0002", Entry(u"B")}},
       "1",
       false,
       0,
       {{"BootOrder", Le16({2})}, {"Boot0002", Entry(u"B")}},
       ""},
      {"a missing entry still leaves the order",
       {{"BootOrder", Le16({7, 2})}, {"Boot0002", Entry(u"B")}},
       "7",
       false,
       0,
       {{"BootOrder", Le16({2})}, {"Boot0002", Entry(u"B")}},
       "is not there"},
      {"a driver entry and DriverOrder",
       {{"Driver0001", Entry(u"D")},
        {"DriverOrder", Le16({1})},
        {"BootNext", Le16({1})},
        {"Boot0001", Entry(u"A")}},
       "1",
       true,
       0,
       {{"BootNext", Le16({1})}, {"Boot0001", Entry(u"A")}},
       ""},
      // Nothing holds or names it.
      {"no such entry",
       {{"Boot0002", Entry(u"B")}},
       "1",
       false,
       2,
       {{"Boot0002", Entry(u"B")}},
       "no such entry"},
      // Not a number.
      {"bad number", {}, "x1", false, 2, {}, "hexadecimal"},
  };
  for (const Case& Row : Cases) {
    SCOPED_TRACE(Row.Name);
    std::string Dir = MakeFolder(Row.Before);
    devpath::BootDeleteOptions Options;
    Options.Change = Change(Dir);
    Options.Number = Row.Number;
    Options.Driver = Row.Driver;
    auto [Exit, Out] = RunJson([&] { return devpath::RunBootDelete(Options); });
    ASSERT_EQ(Exit, Row.Exit) << Out.dump(2);
    EXPECT_EQ(Contents(Dir), Row.After);
    std::string Words = Row.Exit != 0 ? Out["error"]["message"].dump() : Out["notes"].dump();
    EXPECT_NE(Words.find(Row.Said), std::string::npos) << Out.dump(2);
    ExpectConsistent(Dir);
  }
}

TEST_F(BootChangeTest, OrderTable) {
  const Folder Three = {{"Boot0001", Entry(u"A")},
                        {"Boot0002", Entry(u"B")},
                        {"Boot0003", Entry(u"C")},
                        {"BootOrder", Le16({1, 2, 1, 3, 2})}};
  struct Case {
    const char* Name;
    std::function<void(devpath::BootOrderOptions*)> Set;
    int Exit;
    Bytes Order; // empty: BootOrder is gone (or, on failure, as it was)
    const char* Said;
  } Cases[] = {
      {"a new order", [](auto* O) { O->Numbers = "3,0001,2"; }, 0, Le16({3, 1, 2}), ""},
      {"--remove-dups keeps the first of each", [](auto* O) { O->RemoveDuplicates = true; }, 0,
       Le16({1, 2, 3}), ""},
      {"--delete", [](auto* O) { O->Delete = true; }, 0, {}, ""},
      // An order naming an entry that is not there is what this tool never writes.
      {"a missing entry", [](auto* O) { O->Numbers = "1,4"; }, 2, Le16({1, 2, 1, 3, 2}),
       "Boot0004: no such entry"},
      // A number twice is what --remove-dups takes out.
      {"a number twice", [](auto* O) { O->Numbers = "1,2,1"; }, 2, Le16({1, 2, 1, 3, 2}),
       "named twice"},
      // Not hexadecimal.
      {"bad number", [](auto* O) { O->Numbers = "1,,2"; }, 2, Le16({1, 2, 1, 3, 2}), "hexadecimal"},
      // Two ways at once.
      {"numbers and --delete",
       [](auto* O) {
         O->Numbers = "1";
         O->Delete = true;
       },
       2, Le16({1, 2, 1, 3, 2}), "one of"},
  };
  for (const Case& Row : Cases) {
    SCOPED_TRACE(Row.Name);
    std::string Dir = MakeFolder(Three);
    devpath::BootOrderOptions Options;
    Options.Change = Change(Dir);
    Row.Set(&Options);
    auto [Exit, Out] = RunJson([&] { return devpath::RunBootOrder(Options); });
    ASSERT_EQ(Exit, Row.Exit) << Out.dump(2);
    Folder After = Contents(Dir);
    if (Row.Order.empty()) {
      EXPECT_EQ(After.count("BootOrder"), 0u);
    } else {
      EXPECT_EQ(After["BootOrder"], Row.Order);
    }
    if (Row.Exit != 0) {
      EXPECT_NE(Out["error"]["message"].dump().find(Row.Said), std::string::npos) << Out.dump(2);
    } else {
      EXPECT_EQ(Out["plan"].size(), 1u);
      EXPECT_EQ(Out["result"]["variable"], "BootOrder");
    }
  }
}

TEST_F(BootChangeTest, NextAndTimeoutTable) {
  const Folder Before = {
      {"Boot0001", Entry(u"A")}, {"BootNext", Le16({1})}, {"Timeout", Le16({5})}};
  struct Case {
    const char* Name;
    bool Timeout;
    std::optional<std::string> Number;
    bool Delete;
    int Exit;
    const char* Variable;
    Bytes Data; // empty: the variable is gone (or, on failure, as it was)
    const char* Said;
  } Cases[] = {
      {"next", false, "0001", false, 0, "BootNext", Le16({1}), ""},
      {"next --delete", false, std::nullopt, true, 0, "BootNext", {}, ""},
      {"timeout", true, "30", false, 0, "Timeout", Le16({30}), ""},
      {"timeout 0", true, "0", false, 0, "Timeout", Le16({0}), ""},
      {"timeout --delete", true, std::nullopt, true, 0, "Timeout", {}, ""},
      // BootNext would name an entry that is not there.
      {"next of a missing entry", false, "2", false, 2, "BootNext", Le16({1}), "no such entry"},
      // Past 16 bits.
      {"timeout too large", true, "65536", false, 2, "Timeout", Le16({5}), "0 to 65535"},
      // Seconds are decimal.
      {"timeout in hex", true, "0x10", false, 2, "Timeout", Le16({5}), "0 to 65535"},
      // Neither a value nor --delete.
      {"nothing asked", false, std::nullopt, false, 2, "BootNext", Le16({1}), "NUMBER or --delete"},
  };
  for (const Case& Row : Cases) {
    SCOPED_TRACE(Row.Name);
    std::string Dir = MakeFolder(Before);
    devpath::BootNumberOptions Options;
    Options.Change = Change(Dir);
    Options.Number = Row.Number;
    Options.Delete = Row.Delete;
    auto [Exit, Out] = RunJson([&] {
      return Row.Timeout ? devpath::RunBootTimeout(Options) : devpath::RunBootNext(Options);
    });
    ASSERT_EQ(Exit, Row.Exit) << Out.dump(2);
    Folder After = Contents(Dir);
    if (Row.Data.empty()) {
      EXPECT_EQ(After.count(Row.Variable), 0u);
    } else {
      EXPECT_EQ(After[Row.Variable], Row.Data);
    }
    if (Row.Exit != 0) {
      EXPECT_NE(Out["error"]["message"].dump().find(Row.Said), std::string::npos) << Out.dump(2);
      continue;
    }
    EXPECT_EQ(Out["result"]["variable"], Row.Variable);
    if (!Row.Delete && Row.Timeout) {
      EXPECT_EQ(Out["result"]["seconds"], std::stoi(*Row.Number));
    }
    if (!Row.Delete && !Row.Timeout) {
      EXPECT_EQ(Out["result"]["number"], *Row.Number);
    }
  }
}

TEST_F(BootChangeTest, SetTable) {
  const Bytes Start = Entry(u"Old", Sata, 1, Bytes{'a'});
  struct Case {
    const char* Name;
    std::function<void(devpath::BootSetOptions*)> Set;
    int Exit;
    Bytes After;
    const char* Said;
  } Cases[] = {
      {"--inactive", [](auto* O) { O->Inactive = true; }, 0, Entry(u"Old", Sata, 0, Bytes{'a'}),
       ""},
      {"--label", [](auto* O) { O->Label = "New"; }, 0, Entry(u"New", Sata, 1, Bytes{'a'}), ""},
      {"--path", [](auto* O) { O->Path = "Pci(1,0)"; }, 0, Entry(u"Old", Pci, 1, Bytes{'a'}), ""},
      {"--data-text", [](auto* O) { O->Data.Text = "b c"; }, 0,
       Entry(u"Old", Sata, 1, Bytes{'b', ' ', 'c'}), ""},
      {"--active of an active entry changes nothing", [](auto* O) { O->Active = true; }, 0, Start,
       "already holds this"},
      // Nothing asked.
      {"no change", [](auto*) {}, 2, Start, "boot set needs"},
      // No such entry.
      {"missing entry",
       [](auto* O) {
         O->Number = "9";
         O->Label = "x";
       },
       2, Start, "no such entry"},
  };
  for (const Case& Row : Cases) {
    SCOPED_TRACE(Row.Name);
    std::string Dir = MakeFolder({{"Boot0001", Start}});
    devpath::BootSetOptions Options;
    Options.Change = Change(Dir);
    Options.Number = "0001";
    Row.Set(&Options);
    auto [Exit, Out] = RunJson([&] { return devpath::RunBootSet(Options); });
    ASSERT_EQ(Exit, Row.Exit) << Out.dump(2);
    EXPECT_EQ(Contents(Dir)["Boot0001"], Row.After);
    std::string Words = Row.Exit != 0 ? Out["error"]["message"].dump() : Out["notes"].dump();
    EXPECT_NE(Words.find(Row.Said), std::string::npos) << Out.dump(2);
  }
}

TEST_F(BootChangeTest, SetRefusesAnEntryThatDoesNotDecode) {
  Bytes Cut = Entry(u"Old");
  Cut.resize(Cut.size() - 2); // the end node cut short
  std::string Dir = MakeFolder({{"Boot0001", Cut}});
  devpath::BootSetOptions Options;
  Options.Change = Change(Dir);
  Options.Number = "1";
  Options.Label = "New";
  auto [Exit, Out] = RunJson([&] { return devpath::RunBootSet(Options); });
  EXPECT_EQ(Exit, 2);
  EXPECT_NE(Out["error"]["message"].dump().find("not changed"), std::string::npos) << Out.dump(2);
  EXPECT_EQ(Contents(Dir)["Boot0001"], Cut);
}

TEST_F(BootChangeTest, ExportWritesEveryBootVariableWithItsDecodedForm) {
  std::string Dir = MakeFolder({{"Boot0001", Entry(u"A")},
                                {"Driver0002", Entry(u"D", Pci)},
                                {"BootOrder", Le16({1})},
                                {"BootNext", Le16({1})},
                                {"Timeout", Le16({3})},
                                {"PlatformLang", Bytes{'e', 'n', 0}}});
  std::string File = Dir + ".json";
  Made.push_back(File);
  devpath::BootExportOptions Options{Dir, File, true};
  auto [Exit, Out] = RunJson([&] { return devpath::RunBootExport(Options); });
  ASSERT_EQ(Exit, 0) << Out.dump(2);
  EXPECT_EQ(Out["command"], "export");
  EXPECT_EQ(Out["file"], File);
  EXPECT_EQ(Out["variables"], json({"Boot0001", "BootNext", "BootOrder", "Driver0002", "Timeout"}));
  EXPECT_EQ(Out["undecoded"], json::array());
  json Saved = json::parse(ReadFile(File));
  EXPECT_EQ(Saved["format"], "devpath boot export");
  EXPECT_EQ(Saved["version"], 1);
  EXPECT_EQ(Saved["guid"], Guid);
  ASSERT_EQ(Saved["variables"].size(), 5u);
  const json& Boot = Saved["variables"][0];
  EXPECT_EQ(Boot["name"], "Boot0001");
  EXPECT_EQ(Boot["attributes"], 7);
  EXPECT_EQ(Boot["hex"], HexOf(Entry(u"A")));
  EXPECT_EQ(Boot["decoded"]["description"], "A");
  EXPECT_EQ(Boot["decoded"]["active"], true);
  EXPECT_EQ(Saved["variables"][1]["decoded"]["value"], 1);
  EXPECT_EQ(Saved["variables"][2]["decoded"]["order"], json({"0001"}));
  EXPECT_TRUE(Saved["variables"][2]["decoded"]["error"].is_null());
  EXPECT_EQ(Saved["variables"][4]["decoded"]["value"], 3);
}

TEST_F(BootChangeTest, ImportShowsTheDifferenceAndRestoresTheExport) {
  Folder Before = {{"Boot0001", Entry(u"A")},
                   {"Boot0002", Entry(u"B")},
                   {"BootOrder", Le16({2, 1})},
                   {"Timeout", Le16({3})}};
  std::string Dir = MakeFolder(Before);
  std::string File = Dir + ".json";
  Made.push_back(File);
  ASSERT_EQ(RunJson([&] { return devpath::RunBootExport({Dir, File, true}); }).first, 0);
  // Changes after the export: one entry changed, the order changed, one entry added.
  devpath::BootSetOptions Set;
  Set.Change = Change(Dir);
  Set.Number = "1";
  Set.Label = "Changed";
  ASSERT_EQ(RunJson([&] { return devpath::RunBootSet(Set); }).first, 0);
  devpath::BootCreateOptions Create;
  Create.Change = Change(Dir);
  Create.Path = SataText;
  Create.Label = "Extra";
  ASSERT_EQ(RunJson([&] { return devpath::RunBootCreate(Create); }).first, 0);

  devpath::BootImportOptions Import{Change(Dir), File};
  auto [Exit, Out] = RunJson([&] { return devpath::RunBootImport(Import); });
  ASSERT_EQ(Exit, 0) << Out.dump(2);
  const json& Difference = Out["result"]["difference"];
  ASSERT_EQ(Difference.size(), 5u) << Out.dump(2);
  EXPECT_EQ(Difference[0]["variable"], "Boot0001");
  EXPECT_EQ(Difference[0]["change"], "changed");
  EXPECT_EQ(Difference[0]["from"], std::string("* Changed\t") + SataText);
  EXPECT_EQ(Difference[0]["to"], std::string("* A\t") + SataText);
  EXPECT_EQ(Difference[1]["variable"], "Boot0002");
  EXPECT_EQ(Difference[1]["change"], "same");
  EXPECT_EQ(Difference[2]["variable"], "Timeout");
  EXPECT_EQ(Difference[2]["change"], "same");
  EXPECT_EQ(Difference[3]["variable"], "BootOrder");
  EXPECT_EQ(Difference[3]["change"], "changed");
  EXPECT_EQ(Difference[3]["from"], "0000,0002,0001");
  EXPECT_EQ(Difference[3]["to"], "0002,0001");
  EXPECT_EQ(Difference[4]["variable"], "Boot0000");
  EXPECT_EQ(Difference[4]["change"], "kept");
  // Entries before the order.
  ASSERT_EQ(Out["plan"].size(), 2u);
  EXPECT_EQ(Out["plan"][0]["variable"], "Boot0001");
  EXPECT_EQ(Out["plan"][1]["variable"], "BootOrder");
  Folder After = Contents(Dir);
  After.erase("Boot0000");
  EXPECT_EQ(After, Before);
}

TEST_F(BootChangeTest, ImportRefusesFilesWhoseVariablesDoNotDecode) {
  Bytes Cut = Entry(u"A");
  Cut.resize(Cut.size() - 2);
  auto Variable = [](const std::string& Name, const Bytes& Data, uint32_t Attributes = 7) {
    return json{{"name", Name}, {"attributes", Attributes}, {"hex", HexOf(Data)}};
  };
  struct Case {
    const char* Name;
    std::string Text;
    const char* Said;
  } Cases[] = {
      // Not JSON at all.
      {"not JSON", "{", "not a JSON document"},
      // JSON of something else.
      {"no format", R"({"variables": []})", "not a file of devpath boot export"},
      // A load option cut inside its end node.
      {"entry cut short",
       json{{"format", "devpath boot export"}, {"variables", {Variable("Boot0001", Cut)}}}.dump(),
       "does not decode"},
      // Half an option number.
      {"odd BootOrder",
       json{{"format", "devpath boot export"}, {"variables", {Variable("BootOrder", {1})}}}.dump(),
       "odd size"},
      // Three bytes of Timeout.
      {"long Timeout",
       json{{"format", "devpath boot export"}, {"variables", {Variable("Timeout", {1, 0, 0})}}}
           .dump(),
       "does not decode"},
      // Not a boot variable.
      {"foreign name",
       json{{"format", "devpath boot export"}, {"variables", {Variable("PK", {1})}}}.dump(),
       "not a boot variable"},
      // Hex that is not hex.
      {"bad hex",
       json{{"format", "devpath boot export"},
            {"variables", {{{"name", "Timeout"}, {"attributes", 7}, {"hex", "0G00"}}}}}
           .dump(),
       "hex"},
      // A variable without boot-service access is deleted by firmware.
      {"attributes without BS",
       json{{"format", "devpath boot export"}, {"variables", {Variable("Timeout", {1, 0}, 1)}}}
           .dump(),
       "at least NV and BS"},
      // The same variable twice.
      {"twice",
       json{{"format", "devpath boot export"},
            {"variables", {Variable("Timeout", {1, 0}), Variable("Timeout", {2, 0})}}}
           .dump(),
       "named twice"},
      // BootOrder names an entry neither the file nor the folder holds.
      {"dangling order",
       json{{"format", "devpath boot export"}, {"variables", {Variable("BootOrder", Le16({9}))}}}
           .dump(),
       "names Boot0009"},
  };
  for (const Case& Row : Cases) {
    SCOPED_TRACE(Row.Name);
    std::string Dir = MakeFolder({{"Timeout", Le16({3})}});
    std::string File = Dir + ".json";
    Made.push_back(File);
    std::ofstream(File) << Row.Text;
    devpath::BootImportOptions Import{Change(Dir), File};
    auto [Exit, Out] = RunJson([&] { return devpath::RunBootImport(Import); });
    EXPECT_NE(Exit, 0);
    EXPECT_NE(Out["error"]["message"].dump().find(Row.Said), std::string::npos) << Out.dump(2);
    EXPECT_EQ(Contents(Dir), (Folder{{"Timeout", Le16({3})}}));
  }
}

// A change of several steps, run in a fresh folder; how many steps its plan has.
struct MultiStep {
  const char* Name;
  Folder Before;
  size_t Steps;
  std::function<int(const devpath::ChangeOptions&, const std::string& Dir)> Run;
};

const Folder Busy = {{"Boot0001", Entry(u"A")},        {"Boot0002", Entry(u"B")},
                     {"BootOrder", Le16({1, 2})},      {"BootNext", Le16({2})},
                     {"Driver0001", Entry(u"D", Pci)}, {"DriverOrder", Le16({1})}};

std::vector<MultiStep> MultiStepChanges() {
  return {
      {"create", Busy, 2,
       [](const devpath::ChangeOptions& Change, const std::string&) {
         devpath::BootCreateOptions Options;
         Options.Change = Change;
         Options.Path = SataText;
         Options.Label = "New";
         return devpath::RunBootCreate(Options);
       }},
      {"create --driver", Busy, 2,
       [](const devpath::ChangeOptions& Change, const std::string&) {
         devpath::BootCreateOptions Options;
         Options.Change = Change;
         Options.Path = SataText;
         Options.Label = "New";
         Options.Driver = true;
         return devpath::RunBootCreate(Options);
       }},
      {"delete named by BootNext and BootOrder", Busy, 3,
       [](const devpath::ChangeOptions& Change, const std::string&) {
         devpath::BootDeleteOptions Options;
         Options.Change = Change;
         Options.Number = "2";
         return devpath::RunBootDelete(Options);
       }},
      {"delete of the last entry",
       {{"Boot0001", Entry(u"A")}, {"BootOrder", Le16({1})}},
       2,
       [](const devpath::ChangeOptions& Change, const std::string&) {
         devpath::BootDeleteOptions Options;
         Options.Change = Change;
         Options.Number = "1";
         return devpath::RunBootDelete(Options);
       }},
      {"import of new entries, order, BootNext and Timeout",
       {{"Boot0001", Entry(u"A")}, {"BootOrder", Le16({1})}},
       5,
       [](const devpath::ChangeOptions& Change, const std::string& Dir) {
         std::string File = Dir + ".json";
         auto Variable = [](const std::string& Name, const Bytes& Data) {
           return json{{"name", Name}, {"attributes", 7}, {"hex", HexOf(Data)}};
         };
         std::ofstream(File)
             << json{{"format", "devpath boot export"},
                     {"variables",
                      {Variable("BootNext", Le16({3})), Variable("BootOrder", Le16({3, 4, 1})),
                       Variable("Timeout", Le16({9})), Variable("Boot0004", Entry(u"Four")),
                       Variable("Boot0003", Entry(u"Three"))}}}
                    .dump();
         int Exit = devpath::RunBootImport({Change, File});
         std::filesystem::remove(File);
         return Exit;
       }},
  };
}

TEST_F(BootChangeTest, AFailureAtEachStepLeavesEveryNamedEntryInPlace) {
  for (const MultiStep& Change : MultiStepChanges()) {
    for (size_t Step = 1; Step <= Change.Steps + 1; ++Step) {
      SCOPED_TRACE(std::string(Change.Name) + ", failing step " + std::to_string(Step));
      std::string Dir = MakeFolder(Change.Before);
      devpath::ChangeOptions Options = BootChangeTest::Change(Dir);
      Options.FailAt = Step;
      Options.FailErrno = ENOSPC;
      auto [Exit, Out] = RunJson([&] { return Change.Run(Options, Dir); });
      ExpectConsistent(Dir);
      ASSERT_EQ(Out["plan"].size(), Change.Steps) << Out.dump(2);
      if (Step > Change.Steps) {
        // Past the last step nothing fails: the plan has exactly Steps steps.
        EXPECT_EQ(Exit, 0) << Out.dump(2);
        EXPECT_EQ(Out["done"], Change.Steps);
        continue;
      }
      EXPECT_EQ(Exit, 2);
      EXPECT_EQ(Out["done"], Step - 1);
      EXPECT_EQ(Out["error"]["step"], Step);
      EXPECT_EQ(Out["error"]["doneSteps"].size(), Step - 1);
      EXPECT_EQ(Out["error"]["notDoneSteps"].size(), Change.Steps - Step + 1);
      EXPECT_NE(
          Out["error"]["message"].get<std::string>().find("the firmware's variable store is full"),
          std::string::npos)
          << Out.dump(2);
      // The step that failed changed nothing: its variable is as the steps before left it.
      const json& Failed = Out["plan"][Step - 1];
      Folder After = Contents(Dir);
      std::string Name = Failed["variable"];
      if (Failed["action"] == "delete") {
        EXPECT_EQ(After.count(Name), 1u);
      } else if (Change.Before.count(Name) != 0) {
        EXPECT_EQ(After[Name], Change.Before.at(Name));
      } else {
        EXPECT_EQ(After.count(Name), 0u);
      }
    }
  }
}

TEST_F(BootChangeTest, DryRunPrintsThePlanAndLeavesEveryFileAsItWas) {
  std::vector<MultiStep> Changes = MultiStepChanges();
  auto Single = [](const char* Name, size_t Steps, auto Run) {
    return MultiStep{Name, Busy, Steps, Run};
  };
  Changes.push_back(
      Single("order", 1, [](const devpath::ChangeOptions& Change, const std::string&) {
        devpath::BootOrderOptions Options;
        Options.Change = Change;
        Options.Numbers = "2,1";
        return devpath::RunBootOrder(Options);
      }));
  Changes.push_back(
      Single("order --delete", 1, [](const devpath::ChangeOptions& Change, const std::string&) {
        devpath::BootOrderOptions Options;
        Options.Change = Change;
        Options.Delete = true;
        return devpath::RunBootOrder(Options);
      }));
  Changes.push_back(Single("next", 1, [](const devpath::ChangeOptions& Change, const std::string&) {
    devpath::BootNumberOptions Options{Change, "1", false};
    return devpath::RunBootNext(Options);
  }));
  Changes.push_back(
      Single("next --delete", 1, [](const devpath::ChangeOptions& Change, const std::string&) {
        devpath::BootNumberOptions Options{Change, std::nullopt, true};
        return devpath::RunBootNext(Options);
      }));
  Changes.push_back(
      Single("timeout", 1, [](const devpath::ChangeOptions& Change, const std::string&) {
        devpath::BootNumberOptions Options{Change, "7", false};
        return devpath::RunBootTimeout(Options);
      }));
  Changes.push_back(Single("set", 1, [](const devpath::ChangeOptions& Change, const std::string&) {
    devpath::BootSetOptions Options;
    Options.Change = Change;
    Options.Number = "1";
    Options.Inactive = true;
    return devpath::RunBootSet(Options);
  }));
  for (const MultiStep& Change : Changes) {
    SCOPED_TRACE(Change.Name);
    std::string Dir = MakeFolder(Change.Before);
    auto Before = Raw(Dir);
    auto [Exit, Out] = RunJson([&] { return Change.Run(BootChangeTest::Change(Dir, true), Dir); });
    EXPECT_EQ(Exit, 0) << Out.dump(2);
    EXPECT_EQ(Out["dryRun"], true);
    EXPECT_EQ(Out["plan"].size(), Change.Steps);
    EXPECT_EQ(Out["done"], 0);
    EXPECT_EQ(Raw(Dir), Before);
  }
}

// The program as a user runs it: text for a person, the same plan under --dry-run.
TEST_F(BootChangeTest, TheProgramCreatesOrdersAndDeletes) {
  std::string Dir = MakeFolder({{"Boot0000", Entry(u"Old")}, {"BootOrder", Le16({0})}});
  std::string At = " --dir " + testing_run::ShellQuote(Dir);
  auto Run = [&](const std::string& Arguments) {
    return testing_run::RunProgram(DEVPATH, "boot " + Arguments + At);
  };
  testing_run::ProgramRun Planned =
      Run("create --label Shell --path 'PciRoot(0)/Pci(31,2)' --dry-run");
  EXPECT_EQ(Planned.Exit, 0) << Planned.Errors;
  EXPECT_EQ(Planned.Output,
            "would write Boot0001 (attributes 0x7, 40 bytes): * Shell\tPciRoot(0x0)/Pci(0x1F,0x2)\n"
            "  " +
                HexOf(Entry(u"Shell")) +
                "\n"
                "would write BootOrder (attributes 0x7, 4 bytes): 0001,0000\n"
                "  01000000\n"
                "--dry-run: nothing changed in " +
                Dir + "\n");
  testing_run::ProgramRun Created = Run("create --label Shell --path 'PciRoot(0)/Pci(31,2)'");
  EXPECT_EQ(Created.Exit, 0) << Created.Errors;
  EXPECT_EQ(Created.Output,
            "wrote Boot0001 (attributes 0x7, 40 bytes): * Shell\tPciRoot(0x0)/Pci(0x1F,0x2)\n"
            "wrote BootOrder (attributes 0x7, 4 bytes): 0001,0000\n");
  testing_run::ProgramRun Ordered = Run("order 0,1");
  EXPECT_EQ(Ordered.Exit, 0) << Ordered.Errors;
  EXPECT_EQ(Ordered.Output, "wrote BootOrder (attributes 0x7, 4 bytes): 0000,0001\n");
  testing_run::ProgramRun Next = Run("next 1");
  EXPECT_EQ(Next.Output, "wrote BootNext (attributes 0x7, 2 bytes): 0001\n");
  testing_run::ProgramRun Deleted = Run("delete 1");
  EXPECT_EQ(Deleted.Exit, 0) << Deleted.Errors;
  EXPECT_EQ(Deleted.Output, "deleted BootNext (it names Boot0001)\n"
                            "wrote BootOrder (attributes 0x7, 2 bytes): 0000\n"
                            "deleted Boot0001\n");
  testing_run::ProgramRun Missing = Run("order 0,5");
  EXPECT_EQ(Missing.Exit, 2);
  EXPECT_EQ(Missing.Errors, "devpath: Boot0005: no such entry; BootOrder would name an entry "
                            "that is not there\n");
  EXPECT_EQ(Contents(Dir), (Folder{{"Boot0000", Entry(u"Old")}, {"BootOrder", Le16({0})}}));
}

} // namespace
