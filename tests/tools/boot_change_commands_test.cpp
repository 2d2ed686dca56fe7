// devpath boot create, delete, order, next, timeout and set on efivarfs-like folders: the JSON
// of each checked field by field, the files each leaves, and what each refuses.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "boot_folder_fixture.h"
#include "host/bootvar/load_option.h"
#include "host/disk/disk_partition.h"
#include "testing/program_run.h"
#include "testing/sfdisk_image.h"
#include "tools/devpath/boot_change_commands.h"

namespace {

using namespace boot_change_testing;
using nlohmann::json;
using testing_writer::Bytes;
using testing_writer::Ucs2;

// Boot0000 is taken, so the new entry gets number 0001. The plan writes the entry before the order
// that names it: a stop between the two steps leaves an entry no order names, not an order naming
// a missing entry.
TEST_F(BootChangeTest, CreateWritesTheEntryThenPutsItAtTheFrontOfBootOrder) {
  std::string Dir = MakeFolder({{"Boot0000", Entry(u"Old")}, {"BootOrder", Le16({0})}});
  devpath::BootCreateOptions Options;
  Options.Change = Change(Dir);
  Options.Path = SataText;
  Options.Label = "Shell";
  Options.Data.Text = "quiet";
  auto [Exit, Out] = RunJson([&] { return devpath::RunBootCreate(Options); });
  ASSERT_EQ(Exit, 0) << Out.dump(2);
  // The expected bytes are built by the test's own writer: load option attributes 1 (active), then
  // "quiet" as five single bytes with no terminator and no widening to UCS-2.
  Bytes Expected = Entry(u"Shell", Sata, 1, Bytes{'q', 'u', 'i', 'e', 't'});
  EXPECT_EQ(Out["command"], "create");
  EXPECT_EQ(Out["directory"], Dir);
  EXPECT_EQ(Out["dryRun"], false);
  ASSERT_EQ(Out["plan"].size(), 2u);
  EXPECT_EQ(Out["plan"][0]["action"], "write");
  EXPECT_EQ(Out["plan"][0]["variable"], "Boot0001");
  EXPECT_EQ(Out["plan"][0]["file"], Dir + "/Boot0001-" + Guid);
  // These are the UEFI variable's attributes (non-volatile, boot service and runtime access), not
  // the load option's own attributes, which are inside the data.
  EXPECT_EQ(Out["plan"][0]["attributes"], 7);
  EXPECT_EQ(Out["plan"][0]["size"], Expected.size());
  EXPECT_EQ(Out["plan"][0]["hex"], HexOf(Expected));
  EXPECT_EQ(Out["plan"][0]["summary"], std::string("* Shell\t") + SataText);
  EXPECT_EQ(Out["plan"][1]["variable"], "BootOrder");
  // BootOrder is a list of little-endian 16-bit numbers: 0001 gives 01 00 and 0000 gives 00 00.
  EXPECT_EQ(Out["plan"][1]["hex"], "01000000");
  EXPECT_EQ(Out["plan"][1]["summary"], "0001,0000");
  EXPECT_EQ(Out["done"], 2);
  EXPECT_EQ(Out["result"]["variable"], "Boot0001");
  EXPECT_EQ(Out["result"]["number"], "0001");
  EXPECT_EQ(Out["result"]["order"], json({"0001", "0000"}));
  EXPECT_TRUE(Out["error"].is_null());
  // The folder is read again, so the files are checked apart from what the JSON claims was
  // written.
  Folder After = Contents(Dir);
  EXPECT_EQ(After["Boot0001"], Expected);
  EXPECT_EQ(After["BootOrder"], Le16({1, 0}));
}

// Each row starts from a path and a label that are good by themselves, changes the options through
// Set, and gives either the entry and order that must result or words of the refusal. Numbers are
// chosen from entries and order together: with Boot0000 present and an order of 0,1 the new entry
// is 0002, since taking 0001 would give it the place the order already holds for another entry.
TEST_F(BootChangeTest, CreateOptionsTable) {
  struct Case {
    const char* Name;
    Folder Before;
    std::function<void(devpath::BootCreateOptions*)> Set;
    int Exit;
    const char* Variable; // the entry written, or the error's words
    Bytes Entry;
    // Read only for rows that succeed. It is DriverOrder for --driver, where the BootOrder in the
    // same folder plays no part and Boot0005 does not affect the number chosen.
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
       [](auto* O) { O->AtIndex = "2"; },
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
      // Old efibootmgr's text of the same path: read in its dialect, as devpath bytes does.
      {"a dialect text",
       {},
       [](auto* O) { O->Path = "ACPI(a0341d0,0)PCI(1f,2)"; },
       0,
       "Boot0000",
       Entry(u"L"),
       "BootOrder",
       Le16({0})},
      // A parameter the parse drops is refused, as devpath bytes refuses it.
      {"a path that loses a parameter",
       {},
       [](auto* O) { O->Path = "Pci(0x100,2)"; },
       1,
       "is read as \"0x0\"",
       {},
       "BootOrder",
       {}},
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
       [](auto* O) { O->AtIndex = "1"; },
       2,
       "--at-index 1",
       {},
       "BootOrder",
       {}},
      // Not a path text: bad data at its character, as devpath bytes reports it.
      {"bad path", {}, [](auto* O) { O->Path = "Nonsense(("; }, 1, "missing", {}, "BootOrder", {}},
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
    // Set runs after the defaults, so a row can replace the path as well as add an option.
    Row.Set(&Options);
    auto [Exit, Out] = RunJson([&] { return devpath::RunBootCreate(Options); });
    // ASSERT leaves the whole test, not just this row: the checks below read fields that depend on
    // how the command ended.
    ASSERT_EQ(Exit, Row.Exit) << Out.dump(2);
    Folder After = Contents(Dir);
    if (Row.Exit != 0) {
      // For a refusal the Variable column holds words of the message, not a variable's name.
      EXPECT_NE(Out["error"]["message"].get<std::string>().find(Row.Variable), std::string::npos)
          << Out.dump(2);
      // The whole folder is compared, so a refusal may neither leave a new entry behind nor touch
      // the order. The one-byte BootOrder must also stay as it is.
      EXPECT_EQ(After, Row.Before);
      continue;
    }
    EXPECT_EQ(Out["result"]["variable"], Row.Variable);
    // Indexing gives empty bytes for a file that is not there, so a missing entry shows up as a
    // mismatch.
    EXPECT_EQ(After[Row.Variable], Row.Entry);
    // Absence is checked with count, because indexing would give the same empty bytes for a
    // missing file and for an empty one.
    if (Row.Order.empty()) {
      EXPECT_EQ(After.count(Row.OrderName), 0u);
    } else {
      EXPECT_EQ(After[Row.OrderName], Row.Order);
    }
    // One row starts with an order of 0,1 and no Boot0001. Create puts 0002 in front and keeps the
    // rest, so 0001 is still named without an entry and the consistency check would fail for a
    // reason create did not cause.
    if (!Row.Dangling) {
      ExpectConsistent(Dir);
    }
  }
}

// --disk, --part and --loader: the entry's path is HD(...)/LOADER for the partition as the
// disk's own table gives it, on an image sfdisk made.
TEST_F(BootChangeTest, CreateFromADiskPartition) {
  std::string Sfdisk = sfdisk_image::SfdiskProgram();
  if (Sfdisk.empty()) {
    // GTEST_SKIP returns from the test body, so nothing below runs without the program.
    GTEST_SKIP() << "sfdisk is not installed (Debian package fdisk)";
  }
  testing_files::TemporaryFolder Images("disk_images");
  std::string Gpt = (Images.Path() / "gpt.img").string();
  std::string Mbr = (Images.Path() / "mbr.img").string();
  for (const std::string& Image : {Gpt, Mbr}) {
    // The braces matter: with parentheses this statement would declare a new stream named Image
    // instead of creating the file.
    std::ofstream{Image};
    // 8 MiB is 16,384 sectors of 512 bytes, room for the 2 MiB first partition of each image and a
    // second one on the GPT image.
    std::filesystem::resize_file(Image, 8 << 20);
  }
  // The script makes a 2 MiB EFI system partition (U) and gives the rest to a Linux partition (L).
  // The partitions are thus numbered 1 and 2, and entry 5 is unused.
  ASSERT_EQ(sfdisk_image::Partition(Sfdisk, Gpt, "label: gpt\n,2M,U\n,,L\n", Images.Path()), "");
  ASSERT_EQ(sfdisk_image::Partition(Sfdisk, Mbr, "label: dos\nlabel-id: 0x1234abcd\n,2M,ef\n",
                                    Images.Path()),
            "");
  // Rows cover both table kinds and both ends of the loader's rules. The longest loader is a
  // backslash and 39,999 letters; with the terminator that is 40,001 units, or 80,006 bytes with
  // the node header, which a 16-bit length cannot hold.
  struct Case {
    const char* Name;
    std::string Disk;
    uint32_t Partition;
    std::string Loader;
    int Exit;
    std::string Error; // part of the message, for a refusal
  } const Cases[] = {
      {"GPT, second partition", Gpt, 2, "\\EFI\\debian\\shimx64.efi", 0, ""},
      {"MBR, the ESP", Mbr, 1, "\\EFI\\BOOT\\BOOTX64.EFI", 0, ""},
      // No such partition: the disk's table is named with the offset of the unused entry.
      {"unused GPT entry", Gpt, 5, "\\EFI\\a.efi", 2, "gpt.img: byte 0x"},
      // A loader is a file path on the partition, not a relative name.
      {"loader without a backslash", Gpt, 1, "EFI/a.efi", 2, "starting with"},
      // "," and "/" are characters of the name: one file-path node, not path text.
      {"loader holding a comma", Gpt, 1, "\\EFI\\a,b.efi", 0, ""},
      {"loader holding a slash", Gpt, 1, "\\EFI\\a/b.efi", 0, ""},
      // 4 + 2 * 40,001 bytes: past what a node's length field holds.
      {"loader too long for its node", Gpt, 1, "\\" + std::string(39999, 'a'), 2,
       "--loader: a file-path node holds at most 65,535 bytes"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::string Dir = MakeFolder({});
    devpath::BootCreateOptions Options;
    Options.Change = Change(Dir);
    Options.Disk = C.Disk;
    Options.Partition = C.Partition;
    Options.Loader = C.Loader;
    Options.Label = "Linux";
    auto [Exit, Out] = RunJson([&] { return devpath::RunBootCreate(Options); });
    ASSERT_EQ(Exit, C.Exit) << Out.dump(2);
    if (C.Exit != 0) {
      EXPECT_NE(Out["error"]["message"].get<std::string>().find(C.Error), std::string::npos)
          << Out.dump(2);
      // The folder began empty, so the disk, partition and loader must all be checked before the
      // first write.
      EXPECT_TRUE(Contents(Dir).empty());
      continue;
    }
    // The expected partition is read from the image here, not fixed in the table, because sfdisk
    // gives GPT partitions new GUIDs when the script names none.
    host::Result<host::DiskReading> Read = host::ReadDiskPartition(C.Disk, C.Partition);
    ASSERT_TRUE(Read.Ok()) << Read.Message();
    // The summary shows the loader as it was given, so a name holding "/" reads there like two
    // nodes. Only the bytes checked below show that it is one.
    EXPECT_EQ(Out["plan"][0]["summary"],
              "* Linux\t" + host::HardDriveNodeText(Read->Partition) + "/" + C.Loader);
    // HD (42 bytes), the loader's one file-path node, the end node.
    host::LoadOption Written = host::DecodeLoadOption(Contents(Dir)["Boot0000"]);
    // Path below refers into Written, and the comparison needs exactly one device path to look at.
    ASSERT_EQ(Written.FilePaths.size(), 1u);
    const Bytes& Path = Written.FilePaths[0].Bytes;
    // Type 4 (media), subtype 4 (file path); the node's 16-bit length comes next and counts the
    // header itself.
    Bytes Node = {0x04, 0x04};
    // 4 header bytes and two for each character and the terminator. The 12 characters of
    // \EFI\a,b.efi give 4 + 2 * 13 = 30, stored as 1E 00.
    testing_writer::AppendLittleEndian(&Node, 4 + 2 * (C.Loader.size() + 1), 2);
    // The loaders that reach this point are ASCII, so widening each byte gives its UCS-2 unit. The
    // cast to uint8_t keeps a negative char from being sign-extended.
    for (char Char : C.Loader) {
      testing_writer::AppendLittleEndian(&Node, static_cast<uint8_t>(Char), 2);
    }
    testing_writer::AppendLittleEndian(&Node, 0, 2);
    // The end of the whole path: type 0x7F, subtype 0xFF and a length of 4, the header alone.
    Node.insert(Node.end(), {0x7F, 0xFF, 0x04, 0x00});
    // The size is asserted first, since stepping 42 bytes into a shorter path would run past its
    // end. An HD node is 4 header bytes, 4 for the partition number, 8 each for start and size, 16
    // for the signature and 2 for the format and signature type.
    ASSERT_EQ(Path.size(), 42 + Node.size());
    EXPECT_EQ(Bytes(Path.begin() + 42, Path.end()), Node);
  }
}

// A GPT whose primary header is damaged gives the entry its backup gives, and a warning on
// standard error naming the disk, the damage and its offset.
TEST_F(BootChangeTest, CreateFromTheBackupOfADamagedGpt) {
  std::string Sfdisk = sfdisk_image::SfdiskProgram();
  if (Sfdisk.empty()) {
    GTEST_SKIP() << "sfdisk is not installed (Debian package fdisk)";
  }
  testing_files::TemporaryFolder Images("disk_images");
  const std::string Gpt = (Images.Path() / "gpt.img").string();
  std::ofstream{Gpt};
  std::filesystem::resize_file(Gpt, 8 << 20);
  ASSERT_EQ(sfdisk_image::Partition(Sfdisk, Gpt, "label: gpt\n,2M,U\n,,L\n", Images.Path()), "");
  // Read while the primary header is still whole, so the expected entry does not itself come from
  // the backup.
  host::Result<host::DiskReading> Sound = host::ReadDiskPartition(Gpt, 2);
  ASSERT_TRUE(Sound.Ok()) << Sound.Message();
  // This local hides the fixture's Contents function for the rest of the test, so the folder
  // cannot be read back by that name here.
  sfdisk_image::Bytes Contents = sfdisk_image::ReadAll(Gpt);
  // The header is in the second 512-byte sector and its CRC32 at offset 16: 512 + 16 = 528 =
  // 0x210, the offset the warning must name. Flipping one bit of the stored sum is enough for it
  // to disagree with the header.
  Contents[512 + 16] ^= 0x01; // the primary header's CRC32
  sfdisk_image::WriteAll(Gpt, Contents);

  std::string Dir = MakeFolder({});
  devpath::BootCreateOptions Options;
  Options.Change = Change(Dir);
  Options.Disk = Gpt;
  Options.Partition = 2;
  Options.Loader = "\\EFI\\debian\\shimx64.efi";
  Options.Label = "Linux";
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  // Called directly, with both streams captured, because the warning on standard error is part of
  // what is checked and must not mix with the JSON on standard output.
  const int Exit = devpath::RunBootCreate(Options);
  // With exceptions off, output that is not JSON gives a discarded value instead of a throw, so
  // the assertion below can still print what went to standard error.
  const json Out = json::parse(::testing::internal::GetCapturedStdout(), nullptr, false);
  const std::string Errors = ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(Exit, 0) << Out.dump(2) << Errors;
  // The entry must match the one the undamaged disk gives: the backup describes the same
  // partitions.
  EXPECT_EQ(Out["plan"][0]["summary"],
            "* Linux\t" + host::HardDriveNodeText(Sound->Partition) + "/" + *Options.Loader);
  // A prefix test that stops before the checksum's digits, which depend on the identifiers sfdisk
  // gave this image.
  EXPECT_EQ(Errors.rfind("devpath: " + Gpt +
                             ": byte 0x210: warning: the primary GPT header at LBA "
                             "1 has the CRC32 0x",
                         0),
            0u)
      << Errors;
  // The backup header is in the disk's last sector: 8 MiB / 512 = 16,384 sectors, numbered 0 to
  // 16383.
  EXPECT_NE(Errors.find("; the partition is read from the backup GPT at LBA 16383 instead, as "
                        "firmware reads it\n"),
            std::string::npos)
      << Errors;
}

// Delete works in the opposite order to create: what names the entry goes first and the entry
// last, so a stop at any step leaves nothing naming a missing entry. BootOrder holds 1,2,1, and
// both places of the deleted entry must go in one write.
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
  // Only 0002 is left of 1,2,1, as the little-endian bytes 02 00.
  EXPECT_EQ(Out["plan"][1]["hex"], "0200");
  EXPECT_EQ(Out["plan"][2]["action"], "delete");
  EXPECT_EQ(Out["plan"][2]["variable"], "Boot0001");
  EXPECT_EQ(Out["done"], 3);
  EXPECT_EQ(Out["result"]["variable"], "Boot0001");
  // Comparing the whole folder also shows that BootNext is gone and that Boot0002 was not touched.
  EXPECT_EQ(Contents(Dir), (Folder{{"Boot0002", Entry(u"B")}, {"BootOrder", Le16({2})}}));
}

// Deleting covers the entry and what names it, so a number with no entry succeeds if the order
// still names it and is refused only when nothing holds or names it. An order left with no numbers
// is deleted, not written empty.
TEST_F(BootChangeTest, DeleteTable) {
  struct Case {
    const char* Name;
    Folder Before;
    const char* Number;
    bool Driver;
    int Exit;
    // The whole folder afterwards; for a refusal it is the same as Before.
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
    // Boot and driver entries are numbered apart: deleting Driver0001 must leave Boot0001 and the
    // BootNext that names it, though the number is the same.
    Options.Driver = Row.Driver;
    auto [Exit, Out] = RunJson([&] { return devpath::RunBootDelete(Options); });
    ASSERT_EQ(Exit, Row.Exit) << Out.dump(2);
    EXPECT_EQ(Contents(Dir), Row.After);
    // A refusal explains itself in the error and a success in the notes. dump() turns the list of
    // notes into one text to search.
    std::string Words = Row.Exit != 0 ? Out["error"]["message"].dump() : Out["notes"].dump();
    EXPECT_NE(Words.find(Row.Said), std::string::npos) << Out.dump(2);
    // Checked after refusals too, since they must not leave a broken order either.
    ExpectConsistent(Dir);
  }
}

// The starting order 1,2,1,3,2 names two entries twice, so --remove-dups has work to do: the first
// of each stays, giving 1,2,3. Numbers are hexadecimal with leading zeros optional, so "3,0001,2"
// is written as 3,1,2.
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
         // Both are set on purpose: a list to write and a request to delete contradict each other,
         // and neither may win silently.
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
    // A refused row carries the starting order here, so the same comparison shows that BootOrder
    // was left alone.
    if (Row.Order.empty()) {
      EXPECT_EQ(After.count("BootOrder"), 0u);
    } else {
      EXPECT_EQ(After["BootOrder"], Row.Order);
    }
    if (Row.Exit != 0) {
      EXPECT_NE(Out["error"]["message"].dump().find(Row.Said), std::string::npos) << Out.dump(2);
    } else {
      // Changing the order is a single write or delete; the entries are no part of the plan, even
      // those the new order leaves out.
      EXPECT_EQ(Out["plan"].size(), 1u);
      EXPECT_EQ(Out["result"]["variable"], "BootOrder");
    }
  }
}

// Next and timeout take the same options, but next reads its number as hexadecimal and timeout as
// decimal: "30" is stored as 1E 00. Both variables exist beforehand, so a refusal can be seen to
// keep the old value and --delete has something to remove.
TEST_F(BootChangeTest, NextAndTimeoutTable) {
  const Folder Before = {
      {"Boot0001", Entry(u"A")}, {"BootNext", Le16({1})}, {"Timeout", Le16({5})}};
  struct Case {
    const char* Name;
    bool Timeout;
    // nullopt means no number was given, which is right with --delete and refused without it.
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
      // The row picks the command; the options are filled in the same way for both.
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
      // The fields under "result" are checked only for commands that succeeded.
      continue;
    }
    EXPECT_EQ(Out["result"]["variable"], Row.Variable);
    // Number is empty in the --delete rows, so it is dereferenced only when Delete is false.
    if (!Row.Delete && Row.Timeout) {
      EXPECT_EQ(Out["result"]["seconds"], std::stoi(*Row.Number));
    }
    if (!Row.Delete && !Row.Timeout) {
      // The result gives the number as four digits, which is why the successful row is written
      // "0001" and not "1".
      EXPECT_EQ(Out["result"]["number"], *Row.Number);
    }
  }
}

// The starting entry has a label, a path, the active bit and data, so each changing row shows that
// one part is replaced and the others are kept. Asking for what the entry already holds succeeds
// with a note, while asking for nothing is refused.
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
         // Replaces the number set by the loop. Boot0001 is still the entry compared afterwards,
         // and it must be unchanged.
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
    // The entry is compared as bytes, so a part that was decoded and written back differently
    // would show.
    EXPECT_EQ(Contents(Dir)["Boot0001"], Row.After);
    std::string Words = Row.Exit != 0 ? Out["error"]["message"].dump() : Out["notes"].dump();
    EXPECT_NE(Words.find(Row.Said), std::string::npos) << Out.dump(2);
  }
}

TEST_F(BootChangeTest, SetRefusesAnEntryThatDoesNotDecode) {
  Bytes Cut = Entry(u"Old");
  // This entry has no optional data, so its last four bytes are the end node 7F FF 04 00, and only
  // 7F FF remains. The path length in the entry now reaches past its data.
  Cut.resize(Cut.size() - 2); // the end node cut short
  std::string Dir = MakeFolder({{"Boot0001", Cut}});
  devpath::BootSetOptions Options;
  Options.Change = Change(Dir);
  Options.Number = "1";
  Options.Label = "New";
  auto [Exit, Out] = RunJson([&] { return devpath::RunBootSet(Options); });
  EXPECT_EQ(Exit, 1) << "bad data in the folder, not bad usage";
  EXPECT_NE(Out["error"]["message"].dump().find("not changed"), std::string::npos) << Out.dump(2);
  // Rewriting only the label would mean guessing at the rest, so the damaged bytes must stay
  // exactly as they were.
  EXPECT_EQ(Contents(Dir)["Boot0001"], Cut);
}

} // namespace
