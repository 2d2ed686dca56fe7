#include "tools/publish/table_report.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

#include "base/uefi/acpi_table_format.h"
#include "driver/processor_info_area.h"
#include "host/support/byte_reader.h"
#include "host/support/text_encoding.h"

namespace publish {
namespace {

// The bytes a report may read: up to the header's Length, and never past the buffer.
std::span<const uint8_t> TableBytes(std::span<const uint8_t> Table) {
  // A Length of 0x200 in a 0x180-byte buffer yields 0x180 bytes; a Length of 0x100 yields 0x100
  // and leaves the tail unread.
  uint64_t Length = host::ByteReader(Table).U32(AcpiTableHeader::Length);
  return Table.first(std::min<uint64_t>(Length, Table.size()));
}

// FixedValue is set for the one-byte opcodes that are themselves the number; the other forms take
// DataSize bytes that follow the prefix.
struct ConstantForm {
  uint8_t Prefix;
  const char* Form;
  uint64_t DataSize; // bytes after the prefix
  std::optional<uint64_t> FixedValue;
};

constexpr ConstantForm ConstantForms[] = {
    {AmlEncoding::ZeroOp, "ZeroOp", 0, 0},
    {AmlEncoding::OneOp, "OneOp", 0, 1},
    {AmlEncoding::OnesOp, "OnesOp", 0, ~uint64_t(0)},
    {AmlEncoding::BytePrefix, "BytePrefix", 1, {}},
    {AmlEncoding::WordPrefix, "WordPrefix", 2, {}},
    {AmlEncoding::DWordPrefix, "DWordPrefix", 4, {}},
    {AmlEncoding::QWordPrefix, "QWordPrefix", 8, {}},
};

// Reads one term and reports trouble through the result: Form says what was found, and Size and
// Value are filled only for a complete constant. Data bytes are little-endian, so a DWordPrefix
// followed by 00 10 5E 7F gives Size 5 and Value 0x7F5E1000. Prefix is kept for a constant cut by
// the table's end, which lets FindProcessorRegions tell it from an expression.
AmlInteger ReadInteger(std::span<const uint8_t> Table, uint64_t Offset) {
  AmlInteger Term;
  host::ByteReader Bytes(Table);
  if (!Bytes.Contains(Offset, 1)) {
    Term.Form = "past the end of the table";
    return Term;
  }
  Term.Prefix = Table[Offset];
  for (const ConstantForm& Form : ConstantForms) {
    if (Form.Prefix != Term.Prefix) {
      continue;
    }
    Term.Form = Form.Form;
    if (!Bytes.Contains(Offset + 1, Form.DataSize)) {
      Term.Form += ", cut by the end of the table";
      return Term;
    }
    Term.Size = 1 + Form.DataSize;
    Term.Value = Form.FixedValue ? *Form.FixedValue : Bytes.Le(Offset + 1, Form.DataSize);
    return Term;
  }
  Term.Form = fmt::format("a name or expression (0x{:02X})", Term.Prefix);
  return Term;
}

// ACPI 6.5, 20.2.2: LeadNameChar is A-Z or _, NameChar also 0-9.
bool NameSegAt(std::span<const uint8_t> Table, uint64_t At) {
  if (!host::ByteReader(Table).Contains(At, AmlOpRegion::NameSize)) {
    return false;
  }
  for (uint64_t Index = 0; Index < AmlOpRegion::NameSize; ++Index) {
    uint8_t Char = Table[At + Index];
    bool Lead = (Char >= 'A' && Char <= 'Z') || Char == '_';
    // A digit is accepted from the second character on: "GGG1" passes, "1GGG" does not, nor does
    // lower case.
    if (!Lead && (Index == 0 || Char < '0' || Char > '9')) {
      return false;
    }
  }
  return true;
}

// The NameString at At (ACPI 6.5, 20.2.2): its prefix characters and its name segments; false
// when the bytes there are not one.
bool ReadNameString(std::span<const uint8_t> Table, uint64_t At, std::string& Prefix,
                    std::vector<std::string>& Segments) {
  constexpr uint8_t RootChar = 0x5C, ParentPrefixChar = 0x5E, DualNamePrefix = 0x2E,
                    MultiNamePrefix = 0x2F;
  host::ByteReader Bytes(Table);
  if (Bytes.Contains(At, 1) && Table[At] == RootChar) {
    Prefix = "\\";
    ++At;
  } else {
    while (Bytes.Contains(At, 1) && Table[At] == ParentPrefixChar) {
      Prefix += '^';
      ++At;
    }
  }
  if (!Bytes.Contains(At, 1)) {
    return false;
  }
  uint64_t Count = 1;
  if (Table[At] == DualNamePrefix) {
    Count = 2;
    ++At;
  } else if (Table[At] == MultiNamePrefix) {
    Count = Bytes.U8(At + 1);
    At += 2;
  }
  // Segments found before a bad one stay in the vector, so a caller must ignore both outputs when
  // the result is false.
  for (uint64_t Index = 0; Index < Count; ++Index, At += AmlOpRegion::NameSize) {
    if (!NameSegAt(Table, At)) {
      return false;
    }
    Segments.emplace_back(Table.begin() + At, Table.begin() + At + AmlOpRegion::NameSize);
  }
  // A multi-segment prefix with a count of 0 names nothing.
  return Count != 0;
}

// A RegionSpace as iasl -d writes it, then its number: "SystemIO (0x01)" (ACPI 6.5, 19.6.100).
std::string RegionSpaceText(uint8_t Space) {
  static constexpr const char* Names[] = {
      "SystemMemory",     "SystemIO", "PCI_Config",
      "EmbeddedControl",  "SMBus",    "SystemCMOS",
      "PCIBARTarget",     "IPMI",     "GeneralPurposeIo",
      "GenericSerialBus", "PCC",      "PlatformRtMechanism",
  };
  static_assert(std::size(Names) == 0x0C);
  if (Space < std::size(Names)) {
    return fmt::format("{} (0x{:02X})", Names[Space], Space);
  }
  if (Space == 0x7F) {
    return "FFixedHW (0x7F)";
  }
  return fmt::format("0x{:02X} ({})", Space, Space >= 0x80 ? "OEM-defined" : "reserved");
}

} // namespace

std::vector<PathRegionFinding> FindPathProcessorRegions(std::span<const uint8_t> Table) {
  std::vector<PathRegionFinding> Found;
  std::span<const uint8_t> Bytes = TableBytes(Table);
  // Tries each byte offset instead of parsing the AML. The bound keeps both opcode bytes and the
  // first byte of the name inside the table.
  for (uint64_t At = AcpiTableHeader::Size; At + AmlOpRegion::OpcodeBefore < Bytes.size(); ++At) {
    if (Bytes[At] != AmlEncoding::ExtOpPrefix || Bytes[At + 1] != AmlEncoding::OpRegionOp) {
      continue;
    }
    std::string Prefix;
    std::vector<std::string> Segments;
    if (!ReadNameString(Bytes, At + AmlOpRegion::OpcodeBefore, Prefix, Segments) ||
        (Prefix.empty() && Segments.size() == 1)) {
      continue; // not a name, or the bare segment the driver matches
    }
    bool Holds = false;
    // Segments are joined with dots and the prefix is put in front without one, so the prefix "\"
    // with "_SB_" and "GGGT" gives "\_SB_.GGGT".
    std::string Name = Prefix;
    for (size_t Index = 0; Index < Segments.size(); ++Index) {
      Name += (Index == 0 ? "" : ".") + Segments[Index];
      Holds = Holds || Segments[Index] == "GGGT";
    }
    if (!Holds) {
      continue;
    }
    std::string Why = Segments.size() == 1 ? "GGGT is written with the prefix " + Prefix
                                           : "GGGT is a segment of the longer name path " + Name;
    Found.push_back({At, Name, Why});
  }
  return Found;
}

const char* FateName(RegionFate Fate) {
  switch (Fate) {
  case RegionFate::Patched:
    return "patched";
  case RegionFate::LengthKept:
    return "length kept";
  case RegionFate::LeftAlone:
    return "left alone";
  case RegionFate::Cut:
    return "cut by the table's end";
  }
  return "?";
}

std::vector<RegionFinding> FindProcessorRegions(std::span<const uint8_t> Before,
                                                std::span<const uint8_t> After) {
  std::vector<RegionFinding> Found;
  std::span<const uint8_t> Old = TableBytes(Before);
  std::span<const uint8_t> New = After.empty() ? After : TableBytes(After);
  for (uint64_t Name = AcpiTableHeader::Size; Name + AmlOpRegion::NameSize <= Old.size(); ++Name) {
    if (Old[Name - AmlOpRegion::OpcodeBefore] != AmlEncoding::ExtOpPrefix ||
        Old[Name - 1] != AmlEncoding::OpRegionOp ||
        std::memcmp(&Old[Name], "GGGT", AmlOpRegion::NameSize) != 0) {
      continue;
    }
    const uint64_t OffsetAt = Name + AmlOpRegion::RegionOffset;
    RegionFinding Region;
    Region.TermOffset = Name - AmlOpRegion::OpcodeBefore;
    Region.RegionSpace = host::ByteReader(Old).U8(Name + AmlOpRegion::RegionSpace);
    Region.OldOffset = ReadInteger(Old, OffsetAt);
    Region.NewOffset = ReadInteger(New, OffsetAt);
    uint64_t LengthAt = OffsetAt + Region.OldOffset.Size;
    if (Region.OldOffset.Size != 0) {
      Region.OldLength = ReadInteger(Old, LengthAt);
      Region.NewLength = ReadInteger(New, LengthAt);
    }
    if (!host::ByteReader(Old).Contains(OffsetAt, 1)) {
      Region.Fate = RegionFate::Cut;
      Region.Why = "the table ends before the region offset";
    } else if (Region.RegionSpace != AmlRegionSpace::SystemMemory) {
      Region.Fate = RegionFate::LeftAlone;
      Region.Why = "address space " + RegionSpaceText(Region.RegionSpace) +
                   ", not SystemMemory: the driver points only SystemMemory regions at the area";
    } else if (Region.OldOffset.Prefix != AmlEncoding::DWordPrefix) {
      Region.Fate = RegionFate::LeftAlone;
      Region.Why = "region offset is " + Region.OldOffset.Form +
                   ", not a DWordPrefix constant: the driver writes no shorter form";
    } else if (Region.OldOffset.Size == 0) {
      Region.Fate = RegionFate::Cut;
      Region.Why = "the table ends inside the region offset: nothing written";
    } else if (Region.OldLength.Prefix == AmlEncoding::DWordPrefix ||
               Region.OldLength.Prefix == AmlEncoding::WordPrefix) {
      if (Region.OldLength.Size == 0) {
        Region.Fate = RegionFate::Cut;
        Region.Why = "the table ends inside the region length: only the offset written";
      }
    } else {
      Region.Fate = RegionFate::LengthKept;
      Region.Why = Region.OldLength.Prefix == AmlEncoding::BytePrefix && Region.OldLength.Size != 0
                       ? "region length is a BytePrefix constant, which cannot hold 0x100"
                       : "region length is " + Region.OldLength.Form +
                             ", not a constant the "
                             "driver rewrites";
    }
    Found.push_back(std::move(Region));
  }
  return Found;
}

std::string DescribeSignature(uint32_t Signature) {
  // Intel SDM vol. 2A, CPUID leaf 1: the displayed family and model add the extended fields.
  uint32_t Stepping = Signature & 0xF;
  uint32_t Model = (Signature >> 4) & 0xF;
  uint32_t Family = (Signature >> 8) & 0xF;
  uint32_t ExtendedModel = (Signature >> 16) & 0xF;
  uint32_t ExtendedFamily = (Signature >> 20) & 0xFF;
  // The extended model counts for families 0x6 and 0xF, the extended family for 0xF alone.
  // 0x000906EA has family 6, model 0xE and extended model 9, so the model is 0x90 + 0xE = 0x9E,
  // stepping 10.
  uint32_t DisplayFamily = Family == 0xF ? Family + ExtendedFamily : Family;
  uint32_t DisplayModel = Family == 0x6 || Family == 0xF ? (ExtendedModel << 4) + Model : Model;
  return fmt::format("family 0x{:X}, model 0x{:X}, stepping {}", DisplayFamily, DisplayModel,
                     Stepping);
}

std::vector<std::pair<std::string, std::string>> DescribeArea(std::span<const uint8_t> Area) {
  std::string Signature(Area.begin(), Area.begin() + std::min<size_t>(4, Area.size()));
  host::ByteReader Fields(Area);
  uint32_t ProcessorSignature = Fields.U32(ProcessorInfoArea::ProcessorSignature);
  // The byte between CoresPerPackage and Msr194Flag, and every byte after Msr194Flag, are
  // reserved.
  bool Reserved = Fields.U8(ProcessorInfoArea::CoresPerPackage + 1) == 0;
  for (size_t Index = ProcessorInfoArea::Msr194Flag + 1;
       Index < std::min<size_t>(Area.size(), ProcessorInfoArea::Size); ++Index) {
    Reserved = Reserved && Area[Index] == 0;
  }
  return {
      {"Signature", "\"" + Signature + "\""},
      {"ProcessorSignature",
       fmt::format("0x{:08X} ({})", ProcessorSignature, DescribeSignature(ProcessorSignature))},
      {"ThreadsPerCore", std::to_string(Fields.U8(ProcessorInfoArea::ThreadsPerCore))},
      {"CoresPerPackage", std::to_string(Fields.U8(ProcessorInfoArea::CoresPerPackage))},
      {"Msr194Flag", std::to_string(Fields.U8(ProcessorInfoArea::Msr194Flag))},
      {"reserved bytes", Reserved ? "all zero" : "NOT all zero"},
  };
}

std::string DescribeHeader(std::span<const uint8_t> Table) {
  if (Table.size() < AcpiTableHeader::Size) {
    return "(shorter than an ACPI header)";
  }
  host::ByteReader Fields(Table);
  auto Text = [&](size_t Offset, size_t Size) {
    return "\"" +
           host::PrintableOrDot(
               std::string_view(reinterpret_cast<const char*>(Table.data()) + Offset, Size)) +
           "\"";
  };
  return fmt::format("{} revision {}, OEM {}, table {}, OEM revision 0x{:X}, Length 0x{:X}",
                     Text(AcpiTableHeader::Signature, AcpiTableHeader::SignatureSize),
                     Table[AcpiTableHeader::Revision],
                     Text(AcpiTableHeader::OemId, AcpiTableHeader::OemIdSize),
                     Text(AcpiTableHeader::OemTableId, AcpiTableHeader::OemTableIdSize),
                     host::ByteReader(Table).U32(AcpiTableHeader::OemRevision),
                     host::ByteReader(Table).U32(AcpiTableHeader::Length));
}

uint8_t TableSum(std::span<const uint8_t> Table) {
  uint8_t Sum = 0;
  for (uint8_t Byte : TableBytes(Table)) {
    // The addition is done in int, so the cast brings it back to a byte: 0xF0 + 0x20 = 0x110
    // becomes 0x10.
    Sum = static_cast<uint8_t>(Sum + Byte);
  }
  return Sum;
}

} // namespace publish
