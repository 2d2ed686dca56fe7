// devpath boot export and import on efivarfs-like folders: every boot variable saved with its
// attributes, hex and decoded form; the difference shown and the saved state written back, entries
// before orders; files whose variables do not decode refused with nothing written.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "boot_folder_fixture.h"
#include "testing/program_run.h"
#include "tools/devpath/boot_change_commands.h"

namespace {

using namespace boot_change_testing;
using nlohmann::json;
using testing_writer::Bytes;
using testing_writer::Ucs2;

TEST_F(BootChangeTest, ExportWritesEveryBootVariableWithItsDecodedForm) {
  std::string Dir = MakeFolder({{"Boot0001", Entry(u"A")},
                                {"Driver0002", Entry(u"D", Pci)},
                                {"BootOrder", Le16({1})},
                                {"BootNext", Le16({1})},
                                {"Timeout", Le16({3})},
                                {"PlatformLang", Bytes{'e', 'n', 0}}});
  std::string File = FileBeside("export.json");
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
  std::string File = FileBeside("export.json");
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
  // An export file of these variables, as export writes its head.
  auto Export = [](const std::vector<json>& Variables) {
    return json{{"format", "devpath boot export"},
                {"version", 1},
                {"guid", "8be4df61-93ca-11d2-aa0d-00e098032b8c"},
                {"variables", json(Variables)}}
        .dump();
  };
  json Edited = Variable("Timeout", {3, 0});
  Edited["decoded"] = {{"value", 9}, {"error", nullptr}};
  json Negative = Variable("Timeout", {3, 0});
  Negative["attributes"] = -1;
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
      {"entry cut short", Export({Variable("Boot0001", Cut)}), "does not decode"},
      // Half an option number.
      {"odd BootOrder", Export({Variable("BootOrder", {1})}), "odd size"},
      // Three bytes of Timeout.
      {"long Timeout", Export({Variable("Timeout", {1, 0, 0})}), "does not decode"},
      // Not a boot variable.
      {"foreign name", Export({Variable("PK", {1})}), "not a boot variable"},
      // Hex that is not hex.
      {"bad hex", Export({json{{"name", "Timeout"}, {"attributes", 7}, {"hex", "0G00"}}}), "hex"},
      // A variable without boot-service access is deleted by firmware.
      {"attributes without BS", Export({Variable("Timeout", {1, 0}, 1)}), "at least NV and BS"},
      // The same variable twice.
      {"twice", Export({Variable("Timeout", {1, 0}), Variable("Timeout", {2, 0})}), "named twice"},
      // A version this devpath does not know, and none at all.
      {"unknown version",
       json{{"format", "devpath boot export"}, {"version", 2}, {"variables", json::array()}}.dump(),
       "\"version\": 2: not a version this devpath reads"},
      {"no version", R"({"format": "devpath boot export", "variables": []})", "\"version\": null"},
      // Variables of another vendor's GUID.
      {"foreign GUID",
       json{{"format", "devpath boot export"},
            {"version", 1},
            {"guid", "605dab50-e046-4300-abb6-3dd810dd8b23"},
            {"variables", json::array()}}
           .dump(),
       "not the global-variable GUID"},
      // The decoded form edited by hand: it no longer says what the hex holds.
      {"edited decoded form", Export({Edited}), "\"decoded\" does not say what \"hex\" holds"},
      // A negative attribute word, named by its field.
      {"negative attributes", Export({Negative}), "\"attributes\": -1: not a number"},
      // BootOrder names an entry neither the file nor the folder holds.
      {"dangling order", Export({Variable("BootOrder", Le16({9}))}), "names Boot0009"},
  };
  for (const Case& Row : Cases) {
    SCOPED_TRACE(Row.Name);
    std::string Dir = MakeFolder({{"Timeout", Le16({3})}});
    std::string File = FileBeside("export.json");
    std::ofstream(File) << Row.Text;
    devpath::BootImportOptions Import{Change(Dir), File};
    auto [Exit, Out] = RunJson([&] { return devpath::RunBootImport(Import); });
    EXPECT_EQ(Exit, 1) << Out.dump(2); // bad data, every one
    EXPECT_NE(Out["error"]["message"].get<std::string>().find(Row.Said), std::string::npos)
        << Out.dump(2);
    EXPECT_EQ(Contents(Dir), (Folder{{"Timeout", Le16({3})}}));
  }
}

} // namespace

namespace {

// A variable that does not decode is still saved, as it is, and named: import then refuses it.
TEST_F(BootChangeTest, ExportKeepsAVariableThatDoesNotDecodeAndImportRefusesIt) {
  Bytes Cut = Entry(u"A");
  Cut.resize(Cut.size() - 2); // the end node cut short
  std::string Dir = MakeFolder({{"Boot0001", Cut}, {"BootOrder", Le16({1})}});
  std::string File = FileBeside("export.json");
  auto [Exit, Out] = RunJson([&] { return devpath::RunBootExport({Dir, File, true}); });
  ASSERT_EQ(Exit, 0) << Out.dump(2);
  EXPECT_EQ(Out["undecoded"], json({"Boot0001"}));
  json Saved = json::parse(ReadFile(File));
  EXPECT_EQ(Saved["variables"][0]["hex"], HexOf(Cut));
  EXPECT_FALSE(Saved["variables"][0]["decoded"]["error"].is_null());
  auto Before = Raw(Dir);
  auto [Refused, Said] = RunJson([&] { return devpath::RunBootImport({Change(Dir), File}); });
  EXPECT_EQ(Refused, 1);
  EXPECT_NE(Said["error"]["message"].dump().find("Boot0001"), std::string::npos) << Said.dump(2);
  EXPECT_EQ(Raw(Dir), Before);
}

} // namespace
