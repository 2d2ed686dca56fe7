#include "tools/publish/table_report.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "host/support/byte_reader.h"

namespace publish {
namespace {

constexpr uint8_t ExtOpPrefix = 0x5B;
constexpr uint8_t OpRegionOp = 0x80;
constexpr uint64_t HeaderSize = 36;

std::string Hex(uint64_t Value, int Digits = 0) {
  char Text[24];
  std::snprintf(Text, sizeof Text, "0x%0*llX", Digits, static_cast<unsigned long long>(Value));
  return Text;
}

// The bytes a report may read: up to the header's Length, and never past the buffer.
std::span<const uint8_t> TableBytes(std::span<const uint8_t> Table) {
  uint64_t Length = host::ByteReader(Table).U32(4);
  return Table.first(std::min<uint64_t>(Length, Table.size()));
}

struct ConstantForm {
  uint8_t Prefix;
  const char* Form;
  uint64_t DataSize; // bytes after the prefix
  std::optional<uint64_t> FixedValue;
};

constexpr ConstantForm ConstantForms[] = {
    {0x00, "ZeroOp", 0, 0},       {0x01, "OneOp", 0, 1},       {0xFF, "OnesOp", 0, ~uint64_t(0)},
    {0x0A, "BytePrefix", 1, {}},  {0x0B, "WordPrefix", 2, {}}, {0x0C, "DWordPrefix", 4, {}},
    {0x0E, "QWordPrefix", 8, {}},
};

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
  Term.Form = "a name or expression (" + Hex(Term.Prefix, 2) + ")";
  return Term;
}

} // namespace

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
  for (uint64_t Name = HeaderSize; Name + 4 <= Old.size(); ++Name) {
    if (Old[Name - 2] != ExtOpPrefix || Old[Name - 1] != OpRegionOp ||
        std::memcmp(&Old[Name], "GGGT", 4) != 0) {
      continue;
    }
    RegionFinding Region;
    Region.TermOffset = Name - 2;
    Region.RegionSpace = host::ByteReader(Old).U8(Name + 4);
    Region.OldOffset = ReadInteger(Old, Name + 5);
    Region.NewOffset = ReadInteger(New, Name + 5);
    uint64_t LengthAt = Name + 5 + Region.OldOffset.Size;
    if (Region.OldOffset.Size != 0) {
      Region.OldLength = ReadInteger(Old, LengthAt);
      Region.NewLength = ReadInteger(New, LengthAt);
    }
    if (!host::ByteReader(Old).Contains(Name + 5, 1)) {
      Region.Fate = RegionFate::Cut;
      Region.Why = "the table ends before the region offset";
    } else if (Region.OldOffset.Prefix != 0x0C) {
      Region.Fate = RegionFate::LeftAlone;
      Region.Why = "region offset is " + Region.OldOffset.Form +
                   ", not a DWordPrefix constant: the driver writes no shorter form";
    } else if (Region.OldOffset.Size == 0) {
      Region.Fate = RegionFate::Cut;
      Region.Why = "the table ends inside the region offset: nothing written";
    } else if (Region.OldLength.Prefix == 0x0C || Region.OldLength.Prefix == 0x0B) {
      if (Region.OldLength.Size == 0) {
        Region.Fate = RegionFate::Cut;
        Region.Why = "the table ends inside the region length: only the offset written";
      }
    } else {
      Region.Fate = RegionFate::LengthKept;
      Region.Why = Region.OldLength.Prefix == 0x0A && Region.OldLength.Size != 0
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
  uint32_t DisplayFamily = Family == 0xF ? Family + ExtendedFamily : Family;
  uint32_t DisplayModel = Family == 0x6 || Family == 0xF ? (ExtendedModel << 4) + Model : Model;
  return "family " + Hex(DisplayFamily) + ", model " + Hex(DisplayModel) + ", stepping " +
         std::to_string(Stepping);
}

std::vector<std::pair<std::string, std::string>> DescribeArea(std::span<const uint8_t> Area) {
  std::string Signature(Area.begin(), Area.begin() + std::min<size_t>(4, Area.size()));
  host::ByteReader Fields(Area);
  uint32_t ProcessorSignature = Fields.U32(4);
  // Byte 10 and bytes 12 to 255 are reserved.
  bool Reserved = Fields.U8(10) == 0;
  for (size_t Index = 12; Index < std::min<size_t>(Area.size(), 256); ++Index) {
    Reserved = Reserved && Area[Index] == 0;
  }
  return {
      {"Signature", "\"" + Signature + "\""},
      {"ProcessorSignature",
       Hex(ProcessorSignature, 8) + " (" + DescribeSignature(ProcessorSignature) + ")"},
      {"ThreadsPerCore", std::to_string(Fields.U8(8))},
      {"CoresPerPackage", std::to_string(Fields.U8(9))},
      {"Msr194Flag", std::to_string(Fields.U8(11))},
      {"reserved bytes", Reserved ? "all zero" : "NOT all zero"},
  };
}

std::string DescribeHeader(std::span<const uint8_t> Table) {
  if (Table.size() < HeaderSize) {
    return "(shorter than an ACPI header)";
  }
  host::ByteReader Fields(Table);
  auto Text = [&](size_t Offset, size_t Size) {
    std::string Out(Table.begin() + Offset, Table.begin() + Offset + Size);
    for (char& Character : Out) {
      Character = Character >= 0x20 && Character < 0x7F ? Character : '.';
    }
    return "\"" + Out + "\"";
  };
  return Text(0, 4) + " revision " + std::to_string(Table[8]) + ", OEM " + Text(10, 6) +
         ", table " + Text(16, 8) + ", OEM revision " + Hex(Fields.U32(24)) + ", Length " +
         Hex(Fields.U32(4));
}

uint8_t TableSum(std::span<const uint8_t> Table) {
  uint8_t Sum = 0;
  for (uint8_t Byte : TableBytes(Table)) {
    Sum = static_cast<uint8_t>(Sum + Byte);
  }
  return Sum;
}

} // namespace publish
