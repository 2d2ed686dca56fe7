// Writes the seed corpora of the fuzz targets into <folder>/<target>/: a few inputs per target
// that reach its main paths, from the parser tests' sample texts, the corpus of real machines'
// paths, and volumes, tables and load options built here. Run it after changing a target's input
// layout: fuzz_make_seeds fuzz/corpus (from the build folder of the fuzz targets).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "devicepath/fromtext/node_parser.h"
#include "devicepath/path/text_to_device_path.h"
#include "devicepath/totext/node_renderer.h"
#include "devicepath_checks.h"
#include "driver/ssdt_table.h"
#include "host/bootvar/load_option.h"
#include "host/volume/dependency_expression.h"
#include "host/volume/lzma_codec.h"
#include "host/volume/volume_writer.h"
#include "table_model.h"
#include "testing/corpus.h"
#include "testing/dialect_forms.h"
#include "testing/parse_samples.h"

namespace {

namespace fs = std::filesystem;
using fuzz::Bytes;

// Owns the folder of one target. Construction empties it, so seeds that are no longer generated
// disappear, and a second writer for the same target would delete what the first one wrote.
class SeedWriter {
public:
  SeedWriter(fs::path Root, std::string Target) : Folder(std::move(Root) / Target) {
    fs::create_directories(Folder);
    for (const auto& Entry : fs::directory_iterator(Folder)) {
      // remove throws for a subfolder that still has content, so the folder may hold only files
      // and empty folders.
      fs::remove(Entry.path());
    }
  }
  void Write(const std::string& Name, const Bytes& Data) {
    // Binary mode keeps 0x0A bytes from being translated on Windows. A name used twice replaces
    // the earlier seed.
    std::ofstream Out(Folder / Name, std::ios::binary);
    Out.write(reinterpret_cast<const char*>(Data.data()),
              static_cast<std::streamsize>(Data.size()));
  }

private:
  fs::path Folder;
};

// In the calls below, a braced part such as {0} is a Bytes holding one 0 byte, not an empty one,
// which is how flag bytes are put before the data.
Bytes Concat(std::initializer_list<Bytes> Parts) {
  Bytes All;
  for (const Bytes& Part : Parts) {
    All.insert(All.end(), Part.begin(), Part.end());
  }
  return All;
}

// The low Width bytes of Value, lowest first, with higher bits dropped: Le(0x906EA, 4) gives EA 06
// 09 00. Width may be at most 8, since a shift by 64 is undefined.
Bytes Le(uint64_t Value, unsigned Width) {
  Bytes Out;
  for (unsigned Index = 0; Index < Width; ++Index) {
    Out.push_back(static_cast<uint8_t>(Value >> (8 * Index)));
  }
  return Out;
}

Bytes Ascii(std::string_view Text) {
  return Bytes(Text.begin(), Text.end());
}

// Makes a name usable in a file name. Names that differ only in replaced characters give the same
// slug, and the later seed then overwrites the earlier.
std::string Slug(std::u16string_view Name) {
  std::string Out;
  for (char16_t Char : Name) {
    Out.push_back(std::isalnum(Char) ? static_cast<char>(Char) : '_');
  }
  return Out;
}

// An SSDT: the 36-byte header, then Body, with Length set to the whole.
Bytes Ssdt(const Bytes& Body) {
  // The parts add up to 36 bytes: 4 + 4 + 2 + 14 + 4 + 4 + 4. The 14 characters fill the 6-byte
  // OEM ID and the 8-byte OEM table ID together, so their padding must stay. The checksum byte
  // remains 0.
  Bytes Table = Concat({Ascii("SSDT"),
                        Le(0, 4),
                        {2, 0},
                        Ascii("OEMIDTABLEID  "),
                        Le(1, 4),
                        Ascii("INTL"),
                        Le(1, 4)});
  Table.insert(Table.end(), Body.begin(), Body.end());
  // The total is known only once Body is appended. With one Region of a DWord length it is 36 + 17
  // = 53, and with an empty Body 36.
  fuzz::Store(Table, AcpiTableHeader::Length, static_cast<uint32_t>(Table.size()), 4);
  return Table;
}

// 5B 80 "GGGT" SystemMemory, a DWord offset, then the length prefix and its bytes.
Bytes Region(uint8_t LengthPrefix, const Bytes& LengthBytes) {
  // LengthPrefix and LengthBytes have to agree, as nothing here compares them: in AML 0x0A is
  // followed by one byte, 0x0B by two and 0x0C by four.
  return Concat(
      {{0x5B, 0x80, 'G', 'G', 'G', 'T', 0x00, 0x0C}, Le(0, 4), {LengthPrefix}, LengthBytes});
}

void NodeTextSeeds(SeedWriter& Out) {
  for (const parsetest::SampleText& Sample : parsetest::SampleTexts) {
    // A whole node text follows a choice byte of 0 directly. The named seeds below have odd choice
    // bytes and a row byte in between.
    Out.Write("raw_" + Slug(Sample.Name), Concat({{0}, fuzz::EncodeText(Sample.Text)}));
  }
  // Named: a row and its parameter text, in each rendering mode.
  struct {
    const char* Name;
    uint8_t Choice;
    // A plain table index, not looked up by name as in LongTextSeeds, so reordering the table
    // means updating these numbers.
    uint8_t Row;
    std::u16string Parameters;
  } Named[] = {
      {"pci_display", 3, 2, u"0x1F,0x2"},
      {"acpiadr_many", 5, 18, u"1,2,3,4,5,6,7,8"},
      {"ipv6_gateway", 7, 43, u"::1,UDP,Static,::2,::3,64"},
      {"dns_none", 1, 65, u""},
      {"usbwwid_quotes", 1, 61, u"1,2,3,\"\""},
  };
  for (const auto& Row : Named) {
    Out.Write(Row.Name, Concat({{Row.Choice, Row.Row}, fuzz::EncodeText(Row.Parameters)}));
  }
}

void NodeBytesSeeds(SeedWriter& Out) {
  for (const parsetest::SampleText& Sample : parsetest::SampleTexts) {
    // The node bytes come from parsing the sample text, which needs the pool that main sets up. A
    // sample that does not parse yields no seed.
    std::optional<Bytes> Node = fuzz::ParseNodeText(Sample.Text);
    if (Node) {
      for (uint8_t Choice : {0, 3}) {
        Out.Write(Slug(Sample.Name) + "_" + std::to_string(Choice), Concat({{Choice, 0}, *Node}));
      }
    }
  }
  // Forced kinds with short or odd nodes: every renderer's edge.
  for (uint8_t Row = 0; Row < 49; Row += 6) {
    // Rows 0, 6, 12 and so on up to 48 are taken. The node is five bytes long and its length field
    // says 5, which leaves a single byte of body after the 4-byte header.
    Out.Write("short_row" + std::to_string(Row), Concat({{0x0C, Row}, {0, 0, 5, 0, 0xFF}}));
    // The parentheses matter: they make 40 copies of 0x41, where braces would make two bytes. The
    // node's length field is then 0x4141, far more than the 40 bytes present.
    Out.Write("odd_row" + std::to_string(Row), Concat({{0x14, Row}, Bytes(40, 0x41)}));
  }
}

// Every dialect form, behind its dialect's byte.
void DialectSeeds(SeedWriter& Text) {
  unsigned Index = 0;
  for (const testing_dialect::Form& Row : testing_dialect::kForms) {
    // Each char is widened to one char16_t without any decoding, which is correct for ASCII forms
    // only.
    std::u16string Wide(Row.Text, Row.Text + std::char_traits<char>::length(Row.Text));
    Text.Write("form" + std::to_string(Index++),
               Concat({{static_cast<uint8_t>(Row.Which)}, fuzz::EncodeText(Wide)}));
  }
}

void PathSeeds(SeedWriter& Text, SeedWriter& Binary) {
  unsigned Index = 0;
  for (const std::u16string& Path : testing_corpus::DevicePathTexts16()) {
    // Index is already incremented when the binary seed uses it, so path0 gets choice 1 and path7
    // gets 0. The eight choices are thus spread over the corpus.
    std::string Name = "path" + std::to_string(Index++);
    Text.Write(Name, Concat({{0}, fuzz::EncodeText(Path)}));
    // A path that does not parse leaves only its text seed, so the numbers in the binary folder
    // can have gaps, but equal names always belong to the same path.
    if (std::optional<Bytes> Bytes = fuzz::ParsePathText(Path)) {
      Binary.Write(Name, Concat({{static_cast<uint8_t>(Index % 8)}, *Bytes}));
    }
  }
  // The comma outside the parentheses separates two device path instances, so this text makes a
  // multi-instance path.
  Text.Write("instances", Concat({{1},
                                  fuzz::EncodeText(u"PciRoot(0x0)/Pci(0x1,0x0),VenHw("
                                                   u"12345678-9ABC-DEF0-0102-030405060708)")}));
  Text.Write("file_names", Concat({{0}, fuzz::EncodeText(u"\\EFI/a b/Path(1,2,ABCD)")}));
  // Node texts that hold "(", "/" and ",", so that each round of rendering and parsing splits
  // the rest of the path text anew: it settles only after a round per node.
  Text.Write(
      "resplit_node_texts",
      Concat({{0},
              fuzz::EncodeText(
                  u"PciRoot(0x0)/&ci)"
                  u"/BBS(HD0x0),Wi-Fi("
                  u"Ho\u00F9\u00F9\u00F9\u00F9\u00F9\u00F9\u00F9\u00F9istentVirtualBisk(0x1C,0x0)"
                  u"/5)/V0)/Serial(0x0)/Uart0x0)/Uart(A0\u00AA3168.1.20x0)/Serial,0x0)"
                  u"/Uart(1152-[,8,0707)/BBS(HD0x0),Wi-Fi(Hom92.)/UartExA0\u00AA3168.1.2:x0)"
                  u"/Serial,0x0)/Uart(1152-[,8,0707)"
                  u"/BBS(HD0x0),Wi-Fi("
                  u"HomeNet\u00F9\u00F9\u00F9\u00F9\u00F9\u00F9\u00F9\u00F9\u00F9\u00F9\u00F9\u00F9"
                  u"\u00F9\u00F90x0),Wi-Fi(HomeNet\u00F9\u00F9\u00F9.0.0.5,0.0.0.0)")}));
  // After the choice byte comes a node of stated length 2, less than its own 4-byte header. The
  // next seed states 0x40 bytes where only four exist.
  Binary.Write("too_short", {0, 1, 1, 2, 0});
  Binary.Write("overrun", {0, 1, 1, 0x40, 0});
  // The node's 6 bytes are all there, but the data stops without an end node.
  Binary.Write("no_end", {0, 1, 1, 6, 0, 0, 0});
  // An end node of 8 bytes instead of the usual 4, with one more byte, 9, lying behind it.
  Binary.Write("long_end", {0, 0x7F, 0xFF, 8, 0, 1, 2, 3, 4, 9});
}

// The row of a name in NodeParsers, of a kind in NodeRendererTable.
uint8_t ParserRow(std::u16string_view Name) {
  for (unsigned Row = 0; Row < NodeParserCount; ++Row) {
    if (Name == registered_kinds::Widened(NodeParserName(Row))) {
      return static_cast<uint8_t>(Row);
    }
  }
  std::fprintf(stderr, "make_seeds: no parser row\n");
  std::exit(1);
}

// Type and subtype must both match, and the first such row is taken. The result has to fit the
// single row byte of the input.
uint8_t RendererRow(uint8_t Type, uint8_t SubType) {
  for (unsigned Row = 0; Row < NodeRendererCount; ++Row) {
    if (NodeRendererTable[Row].Type == Type && NodeRendererTable[Row].SubType == SubType) {
      return static_cast<uint8_t>(Row);
    }
  }
  std::fprintf(stderr, "make_seeds: no renderer row\n");
  std::exit(1);
}

// The seeds stay small because the target does the repeating: for usbwwid_edge it turns three
// characters into 2 * 16383 = 32766. Looking the rows up by name or kind keeps the seeds valid
// when a table is reordered.
void LongTextSeeds(SeedWriter& Out) {
  // Node texts: a row, half the length in characters, the repeated unit.
  struct {
    const char* Name;
    std::u16string_view Parser;
    uint16_t HalfLength;
    std::u16string Unit;
  } Texts[] = {
      {"usbwwid_edge", u"UsbWwid", 16383, u"ABC"},     // 10 + 2 * 32762 bytes and more
      {"acpiex_strings", u"AcpiEx", 32760, u"A,B,C,"}, // three strings near 65,516 bytes
      {"venhw_data", u"VenHw", 65535, u"12345678-9ABC-DEF0-0102-030405060708,AB"},
      {"dns_servers", u"Dns", 30000, u"1.2.3.4,"},
      {"iscsi_name", u"iSCSI", 32760, u"t"},
      {"uri_capped", u"Uri", 40000, u"x"},
      {"bbs_description", u"BBS", 32760, u"1,d"},
      {"acpiadr_few", u"AcpiAdr", 4096, u"1,"},
      {"generic_data", u"Msg", 65535, u"1,AB"},
  };
  for (const auto& Row : Texts) {
    // Layout for node texts: choice 0, row, 16-bit half length, unit. The target doubles the half
    // length, so 65535 stands for 131070 characters.
    Out.Write(
        Row.Name,
        Concat({{0, ParserRow(Row.Parser)}, Le(Row.HalfLength, 2), fuzz::EncodeText(Row.Unit)}));
  }
  // Path texts have no row byte, as the target reads none for choice 1. This is 33000 characters
  // without a slash, 66000 bytes as 16-bit text, more than one node's length field can state.
  Out.Write("path_file_name", Concat({{1}, Le(16500, 2), fuzz::EncodeText(u"\\EFI")}));
  // 40000 characters of a 13-character unit are 3076 whole units plus 12 characters, which is
  // exactly the unit without its slash. The text is therefore 3077 complete nodes.
  Out.Write("path_many_nodes", Concat({{1}, Le(20000, 2), fuzz::EncodeText(u"Pci(0x1,0x2)/")}));
  // Nodes: a renderer row, the length in bytes, the repeated body.
  struct {
    const char* Name;
    uint8_t Type;
    uint8_t SubType;
    // Counts bytes including the 4-byte header and is not doubled. 65534 leaves an even 65530 for
    // the body of node_file_path, so its last character is whole, while 65535 ends node_serial in
    // the middle of one.
    uint16_t Length;
    Bytes Body;
  } Nodes[] = {
      {"node_vendor", 1, 4, 65535, {0x12, 0x34}},
      {"node_acpiadr", 2, 3, 65535, {1, 0, 0, 0}},
      {"node_dns", 3, 31, 65535, {1, 0xFE, 0x80}},
      {"node_uri", 3, 24, 65535, {'h'}},
      {"node_serial", 3, 16, 65535, {'A', 0}},
      {"node_file_path", 4, 4, 65534, {'a', 0}},
      {"node_bbs", 5, 1, 65535, {'d'}},
  };
  for (const auto& Row : Nodes) {
    Out.Write(Row.Name,
              Concat({{2, RendererRow(Row.Type, Row.SubType)}, Le(Row.Length, 2), Row.Body}));
  }
}

// Four bytes of settings come before each text. The overflow text is 2 to the 64th power, one more
// than a 64-bit number can hold.
void ConversionSeeds(SeedWriter& Out) {
  struct {
    const char* Name;
    uint8_t Digits;
    uint8_t Room;
    uint16_t Bound;
    std::u16string Text;
  } Rows[] = {
      {"decimal", 0, 0, 33, u" \t007x"},
      {"overflow", 0, 0, 65531, u"18446744073709551616"},
      {"hex", 4, 2, 5, u"0x1F"},
      {"ipv4", 0, 0, 40, u"192.168.0.1/24/8"},
      {"ipv6", 0, 0, 40, u"2001:db8::8:800:200c:417a"},
      {"ipv6_tail", 0, 0, 40, u"::ffff:1.2.3.4"},
      {"guid", 36, 18, 36, u"12345678-9abc-DEF0-0102-030405060708"},
      {"bytes", 4, 1, 4, u"0aFf"},
      {"parameters", 0, 0, 8, u"1,,2,0x10, 7,"},
  };
  for (const auto& Row : Rows) {
    Out.Write(Row.Name,
              Concat({{Row.Digits, Row.Room}, Le(Row.Bound, 2), fuzz::EncodeText(Row.Text)}));
  }
}

void FormatSeeds(SeedWriter& Out) {
  // The format's length is stored in bytes, so a wide format counts twice its characters. It marks
  // where the arguments begin. Choices with bit 1 set go with Wide formats here, the others with
  // Ascii ones.
  auto Seed = [&](const std::string& Name, uint8_t Choice, uint16_t Size, const Bytes& Format,
                  const Bytes& Arguments) {
    Out.Write(Name, Concat({{Choice}, Le(Size, 2), Le(Format.size(), 2), Format, Arguments}));
  };
  // Makes little-endian 16-bit characters by adding a 0 byte to each char. No terminator is added.
  auto Wide = [](std::string_view Text) {
    Bytes Out;
    for (char Char : Text) {
      Out.insert(Out.end(), {static_cast<uint8_t>(Char), 0});
    }
    return Out;
  };
  // One 8-byte value for each of the eleven conversions in the format below, in the same order, so
  // the two lists must change together. ~41 is -42.
  Bytes Numbers;
  for (uint64_t Value :
       {42ull, 42ull, ~41ull, 42ull, 42ull, ~0ull, 1234567ull, 255ull, 255ull, ~0ull, 4096ull}) {
    Numbers = Concat({Numbers, Le(Value, 8)});
  }
  Seed("numbers", 0, 200, Ascii("%5d|%-5d|%05d|%+.5d|% d|%u|%,d|%x|%4X|%lx|%p"), Numbers);
  // Only two arguments are given, fewer than the conversions ask for, and the format breaks off
  // after a lone percent sign.
  Seed("numbers_wide", 3, 200, Wide("%,08d %.0d %2x %3z %"), Concat({Le(1234, 8), Le(0, 8)}));
  // Each text argument is a 1, its length and its characters, so the length must be updated with
  // the text. %c takes a bare 16-bit character instead.
  Seed("texts", 1, 120, Ascii("%a|%.3a|%-5a.|%s|%c"),
       Concat({{1, 6},
               Ascii("abcdef"),
               {1, 6},
               Ascii("abcdef"),
               {1, 2},
               Ascii("ab"),
               {1, 3},
               Ascii("xyz"),
               Le(0x263A, 2)}));
  // The time is 2 + 4 + 10 = 16 bytes, the size of an EFI_TIME. The first status has the top bit
  // set, which makes it an error, and 6 lacks it. The last two GUIDs are a single 0 with no bytes
  // behind it.
  Seed("records", 2, 120, Wide("%g %t %r %r %40g %.8g"),
       Concat({{1},
               Bytes(16, 0xAB),
               {1},
               Le(2024, 2),
               {3, 7, 9, 5},
               Bytes(10, 0),
               Le(14 | 1ull << 63, 8),
               Le(6, 8),
               {0},
               {0}}));
  // Stars consume arguments ahead of the value they format: width 12, precision 3, then the text,
  // of which three characters fit; after that width 6 and the number 7.
  Seed("stars", 3, 64, Wide("%-*.*s|%*d\n\r\r\n\r"),
       Concat({Le(12, 8), Le(3, 8), {1, 4}, Ascii("abcd"), Le(6, 8), Le(7, 8)}));
  // A size of 4 is below the six characters of the format, and the next seed's size of 0 leaves no
  // room for its one.
  Seed("cut", 0, 4, Ascii("abcdef"), {});
  Seed("refused", 0, 0, Ascii("x"), {});
}

// Layout: an 8-byte area address, a choice byte, then the table up to the end of the input.
void TablePatchSeeds(SeedWriter& Out) {
  auto Seed = [&](const std::string& Name, uint64_t Area, uint8_t Choice, const Bytes& Table) {
    Out.Write(Name, Concat({Le(Area, 8), {Choice}, Table}));
  };
  // The scope bytes and name take 7 bytes, so the region starts at offset 36 + 7 = 43 instead of
  // right behind the header.
  Seed("dword", 0x7FFE0000, 0,
       Ssdt(Concat({{0x10, 0x20}, Ascii("\\_SB_"), Region(0x0C, Le(0, 4))})));
  Seed("word", 0x12345678, 0, Ssdt(Concat({Region(0x0B, Le(0, 2)), {0xAA}})));
  // The second region's length is no integer constant: in AML 0x2E begins a two-part name.
  Seed("byte_and_name", 1, 0, Ssdt(Concat({Region(0x0A, {0}), Region(0x2E, Ascii("ABCD"))})));
  // Two complete regions, then a third that ends with the table right after its name, before any
  // offset or length.
  Seed("two_and_tail", 0xDEAD0000, 1,
       Ssdt(Concat({Region(0x0C, Le(0, 4)), Region(0x0C, Le(0, 4)), {0x5B, 0x80}, Ascii("GGGT")})));
  Seed("header_only", 5, 0, Ssdt({}));
  // Put together by hand because Ssdt would set Length to the real size. It states 9, less than
  // the 36-byte header, and 16 bytes are present.
  Seed("short_length", 5, 1, Concat({Ascii("SSDT"), Le(9, 4), Bytes(8, 1)}));
}

void PublishFlowSeeds(SeedWriter& Out) {
  // The table after "SSDT" and Length, which the target writes itself (kind bit 1).
  const Bytes Table = Ssdt(Concat({Region(0x0C, Le(0, 4)), {0x5B, 0x81}}));
  // Drops the 4-byte signature and the 4-byte Length, which leaves 55 - 8 = 47 bytes.
  const Bytes Body(Table.begin() + 8, Table.end());
  // Flags, processor, failure, warning, section count, then per section: kind, [Length], size,
  // data (the ReadCase layout of publish_flow_fuzzer.cpp).
  auto Seed = [&](const std::string& Name, uint8_t Flags, Bytes Failure,
                  std::vector<std::pair<uint8_t, Bytes>> Sections) {
    // The section count is stored minus one, so Sections must not be empty: 0 - 1 would be stored
    // as 0xFF.
    Bytes Input = Concat({{Flags, 0x16},
                          Le(0x906EA, 4),
                          Le(2, 4),
                          Le(12, 4),
                          Le(0xE0000, 8),
                          Failure,
                          {static_cast<uint8_t>(Sections.size() - 1)}});
    for (const auto& [Kind, Data] : Sections) {
      // Kind bit 2 leaves the Length out, so kind 6 goes straight on to the size. Kind 2 carries a
      // Length of 20, shorter than a table header, and that is what short_length relies on.
      Input =
          Concat({Input, {Kind}, (Kind & 4) != 0 ? Bytes() : Le(20, 4), Le(Data.size(), 2), Data});
    }
    Out.Write(Name, Input);
  };
  Seed("one", 0, {0, 0, 0, 0}, {{6, Body}});
  // The table is in the middle, behind a section with another signature and before one that holds
  // only a short text.
  Seed("second_section", 0, {0, 0, 0, 0},
       {{0, Concat({Ascii("DSDT"), Bytes(40, 0)})}, {6, Body}, {1, {'x', 0, 0, 0}}});
  Seed("short_length", 0, {0, 0, 0, 0}, {{2, Body}});
  Seed("no_acpi_nested", 0x09, {0, 0, 0, 0}, {{6, Body}});
  Seed("below_4gib_amd", 0x26, {0, 0, 0, 0}, {{6, Concat({Body, Region(0x0B, Le(0, 2))})}});
  Seed("fail_area", 0x10, {5, 0, 0, 0}, {{6, Body}});
  Seed("warn_section", 0x80, {0, 0, 1, 2}, {{0, Bytes(8, 1)}, {6, Body}});
  Seed("other_file", 0x40, {0, 0, 0, 0}, {{6, Body}});
}

// Exits when the layout cannot be built, so a broken image never becomes a seed.
Bytes Volume(const host::VolumeLayout& Layout) {
  host::Result<std::vector<uint8_t>> Image = host::BuildVolumeImage(Layout);
  if (!Image) {
    std::fprintf(stderr, "make_seeds: %s\n", Image.Message().c_str());
    std::exit(1);
  }
  return std::move(Image).Value();
}

void VolumeSeeds(SeedWriter& Out) {
  // The other layouts start as copies of this one and change only what their seed is about.
  host::VolumeLayout Small;
  Small.BlockSize = 512;
  host::FileLayout Ssdt0;
  Ssdt0.Name = SsdtFileGuid;
  Ssdt0.Sections = {host::SectionLayout::Raw(Ssdt(Region(0x0C, Le(0, 4)))),
                    host::SectionLayout::Leaf(EFI_SECTION_USER_INTERFACE, {'S', 0, 0, 0})};
  Small.Files = {Ssdt0};
  Out.Write("ssdt", Concat({{1}, Volume(Small)}));

  host::VolumeLayout Nested = Small;
  host::FileLayout Deep = Ssdt0;
  // A file name of its own, differing from the SSDT file's only in Data1, keeps the two files
  // apart in the volume.
  Deep.Name.Data1 = 1;
  // Encapsulation inside encapsulation: the uncompressed section holds a GUID-defined one with a
  // raw leaf, next to a compressed one.
  Deep.Sections = {host::SectionLayout::Uncompressed(
      {host::SectionLayout::Guided(SsdtFileGuid,
                                   {host::SectionLayout::Raw(std::string_view("ab"))}),
       host::SectionLayout::Compressed({1, 2, 3}, 64, 1)})};
  host::FileLayout Raw;
  Raw.Name.Data1 = 2;
  Raw.Type = host::EFI_FV_FILETYPE_RAW;
  // 13 is not a multiple of 8, the boundary on which firmware files start.
  Raw.RawData = Bytes(13, 0x5A);
  Nested.Files = {Ssdt0, Deep, Raw};
  Nested.VolumeName = SsdtFileGuid;
  Out.Write("nested", Concat({{1}, Volume(Nested)}));

  host::VolumeLayout Large = Small;
  // Large files belong to the third version of the firmware file system, so this GUID has to go
  // with the Large flags below. The contents stay small; just the extended size fields are used.
  Large.FileSystemGuid = host::EfiFirmwareFileSystem3Guid;
  host::FileLayout Big = Ssdt0;
  Big.Large = true;
  Big.Checksum = false;
  Big.Sections[0].Large = true;
  Large.Files = {Big};
  Out.Write("large_forms", Concat({{1}, Volume(Large)}));
  // The same image as the ssdt seed; only the flag byte differs, 0 instead of 1.
  Out.Write("unchecked", Concat({{0}, Volume(Small)}));
  host::VolumeLayout Lzma = Small;
  Lzma.Files[0].Sections = {host::SectionLayout::LzmaCompressed(Ssdt0.Sections)};
  Out.Write("lzma", Concat({{1}, Volume(Lzma)}));
}

// LZMA payloads as the lzma_section target reads them: a flag byte, then the payload.
void LzmaSeeds(SeedWriter& Out) {
  // Builds the section stream and compresses it into a payload with its header, the form the
  // target expects after the flag byte.
  auto Compressed = [](const std::vector<host::SectionLayout>& Sections) {
    host::Result<Bytes> Stream = host::BuildSectionStream(Sections);
    host::Result<Bytes> Payload = host::LzmaCompress(Stream.Ok() ? *Stream : Bytes());
    if (!Payload) {
      std::fprintf(stderr, "make_seeds: %s\n", Payload.Message().c_str());
      std::exit(1);
    }
    return *Payload;
  };
  Bytes Table = Compressed({host::SectionLayout::Raw(Ssdt(Region(0x0C, Le(0, 4)))),
                            host::SectionLayout::Leaf(EFI_SECTION_USER_INTERFACE, {'S', 0, 0, 0})});
  Out.Write("sections", Concat({{0}, Table}));
  // The same payload as in the sections seed, but flag bit 1 makes the target wrap it in a second
  // LZMA section.
  Out.Write("nested", Concat({{2}, Table}));
  host::VolumeLayout Small;
  Small.BlockSize = 512;
  host::FileLayout Inner;
  Inner.Name = SsdtFileGuid;
  Inner.Sections = {host::SectionLayout::Raw(std::string_view("SSDT"))};
  Small.Files = {Inner};
  // The compressed data holds a whole volume image, so reading goes on into a volume inside the
  // decompressed bytes.
  Out.Write("volume", Concat({{0},
                              Compressed({host::SectionLayout::Leaf(
                                  EFI_SECTION_FIRMWARE_VOLUME_IMAGE, Volume(Small))})}));
  Bytes Cut = Table;
  // Only the tail of the stream is lost. The header and the size it states remain, so decoding
  // gets under way before the data runs out.
  Cut.resize(Cut.size() - 3);
  Out.Write("cut", Concat({{0}, Cut}));
  Bytes Unstated = Table;
  // Bytes 5 to 12 of the header are the 64-bit uncompressed size. All ones there means an unknown
  // size in this format.
  for (size_t Index = 5; Index < 13; ++Index) {
    Unstated[Index] = 0xFF;
  }
  Out.Write("unstated", Concat({{0}, Unstated}));
  // Flag bit 0 makes the target overwrite the compressor's size with the payload's length minus
  // the 13-byte header.
  Out.Write("sized", Concat({{1}, Table}));
  // A finding's reproducer: a stream of zeros that decodes (its size put in by the flag) to data
  // that is no section stream.
  Bytes Zeros = Concat({{1, 0x5D, 0x00, 0x10, 0x00, 0x00, 0x44}, Bytes(28, 0)});
  // The payload is 6 + 28 = 34 bytes, so the target writes 34 - 13 = 21 as the decoded size,
  // replacing the 0x44 and the zeros after it.
  Out.Write("decodes_to_a_bad_stream", Zeros);
}

void LoadOptionSeeds(SeedWriter& Out) {
  std::vector<std::u16string> Paths = testing_corpus::DevicePathTexts16();
  host::LoadOption Option;
  Option.Attributes = 1;
  Option.Description = u"Linux Boot Manager";
  for (size_t Index = 0; Index < 2 && Index < Paths.size(); ++Index) {
    if (std::optional<Bytes> Path = fuzz::ParsePathText(Paths[Index])) {
      Option.FilePaths.push_back({0, *Path, true});
    }
  }
  auto Encode = [](const host::LoadOption& Option) {
    host::Result<Bytes> Encoded = host::EncodeLoadOption(Option);
    return Encoded.Ok() ? *Encoded : Bytes();
  };
  Bytes One = Encode(Option);
  Out.Write("boot", Concat({{0}, One}));
  Option.OptionalData = {'q', 0, 'u', 0, 'i', 0, 'e', 0, 't', 0, 0, 0};
  Out.Write("efivarfs", Concat({{3}, Le(7, 4), Encode(Option)}));
  Bytes Cut = One;
  Cut.resize(Cut.size() - 5);
  Out.Write("cut", Concat({{4}, Cut}));
  Out.Write("order", {1, 7, 0, 0, 0, 1, 0, 3, 0, 2});
}

// Dependency expressions: the installed-protocol bits, then the expression. The packed driver's
// own, every operator, and each refusal the decoder and the evaluator make.
void DependencySeeds(SeedWriter& Out) {
  const EFI_GUID Acpi = {
      0xFFE06BDD, 0x6107, 0x46A6, {0x7B, 0xB2, 0x5A, 0x9C, 0x7E, 0xC5, 0x27, 0x5C}};
  const EFI_GUID Fv2 = {
      0x220E73B6, 0x6BDB, 0x4413, {0x84, 0x05, 0xB9, 0x74, 0xB1, 0x08, 0x61, 0x9A}};
  const EFI_GUID Both[] = {Acpi, Fv2};
  Bytes Packed = host::EncodeAllOf(Both);
  Out.Write("packed_driver", Concat({{0xFF}, Packed}));
  Out.Write("packed_driver_missing", Concat({{0x00}, Packed}));
  Bytes Push = Packed;
  // One push opcode and the 16 bytes of its GUID, without the rest of the expression.
  Push.resize(17);
  // Two pushes, then NOT, AND, TRUE, OR, FALSE, NOT, AND, END. The OR with TRUE makes the result
  // true whatever is installed, and exactly one value is left at END.
  Out.Write("operators",
            Concat({{0x55}, Push, Push, {0x05, 0x03, 0x06, 0x04, 0x07, 0x05, 0x03, 0x08}}));
  // The push opcode is replaced by 0x00, BEFORE, which takes the same 16-byte GUID.
  Out.Write("before", Concat({{0}, {0x00}, Bytes(Push.begin() + 1, Push.end()), {0x08}}));
  Out.Write("sor", {0, 0x09, 0x06, 0x08});
  // AND finds one value where it needs two. The next seed fails the other way, with two values
  // left at END.
  Out.Write("underflow", {0, 0x06, 0x03, 0x08});
  Out.Write("two_left", {0, 0x06, 0x07, 0x08});
  Out.Write("no_end", Concat({{0xFF}, Push}));
  // The opcode and just 8 of the GUID's 16 bytes.
  Out.Write("cut_guid", Concat({{0xFF}, Bytes(Push.begin(), Push.begin() + 9)}));
  Out.Write("after_end", {0, 0x06, 0x08, 0x06});
}

} // namespace

int main(int Count, char** Arguments) {
  if (Count != 2) {
    std::fprintf(stderr, "usage: fuzz_make_seeds <corpus folder>\n");
    return 2;
  }
  fs::path Root = Arguments[1];
  // Has to exist before the first text is parsed, because parsing allocates from its pool, and has
  // to live until CheckPool.
  host::Firmware Firmware;
  // Comes before the first SeedWriter, so a finding here ends the program while the old corpora
  // are still intact.
  fuzz::CheckKindTable();
  SeedWriter NodeText(Root, "node_text");
  NodeTextSeeds(NodeText);
  SeedWriter NodeBytes(Root, "node_bytes");
  NodeBytesSeeds(NodeBytes);
  SeedWriter PathText(Root, "path_text");
  // PathSeeds fills two folders from one list of paths, so both writers must exist before the
  // call.
  SeedWriter PathBytes(Root, "path_bytes");
  PathSeeds(PathText, PathBytes);
  SeedWriter DialectText(Root, "dialect_text");
  DialectSeeds(DialectText);
  SeedWriter LongTexts(Root, "long_texts");
  LongTextSeeds(LongTexts);
  SeedWriter Conversions(Root, "conversions");
  ConversionSeeds(Conversions);
  SeedWriter Format(Root, "format");
  FormatSeeds(Format);
  SeedWriter TablePatch(Root, "table_patch");
  TablePatchSeeds(TablePatch);
  SeedWriter PublishFlow(Root, "publish_flow");
  PublishFlowSeeds(PublishFlow);
  SeedWriter Volumes(Root, "volume_image");
  VolumeSeeds(Volumes);
  SeedWriter Dependencies(Root, "dependency_expression");
  DependencySeeds(Dependencies);
  SeedWriter Lzma(Root, "lzma_section");
  LzmaSeeds(Lzma);
  SeedWriter LoadOptions(Root, "load_option");
  LoadOptionSeeds(LoadOptions);
  // Runs after the last seed is written: a leak from parsing aborts the program, but the files are
  // already in place.
  fuzz::CheckPool(Firmware);
  return 0;
}
