#include "tools/publish/run_report.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "base/uefi/acpi_table_format.h"
#include "driver/ssdt_table.h"
#include "host/support/byte_access.h"
#include "tools/publish/status_names.h"
#include "tools/publish/table_report.h"

namespace publish {
namespace {

std::string Hex(uint64_t Value, int Digits = 0) {
  char Text[24];
  std::snprintf(Text, sizeof Text, "0x%0*llX", Digits, static_cast<unsigned long long>(Value));
  return Text;
}

class Report {
public:
  Report(const RunOptions& Options, const RunRecord& Record) : Options(Options), Record(Record) {}

  void Print() {
    PrintVolumes();
    PrintTable();
    PrintProcessor();
    PrintArea();
    PrintRegions();
    PrintChecksum();
    PrintInstall();
    PrintPool();
    if (!Record.ImageFault.empty()) {
      std::printf("\nresult: the image's entry point did not return: %s\n",
                  Record.ImageFault.c_str());
      return;
    }
    std::printf("\nresult: DriverEntry returned %s\n", StatusName(Record.Status).c_str());
  }

private:
  void Heading(const char* Title) { std::printf("\n%s\n", Title); }
  void Warn(const std::string& Text) {
    std::printf("  warning: %s\n", Text.c_str());
    ++Warnings;
  }
  std::string VolumeName(size_t Index) const {
    return Index < Options.Volumes.size() ? Options.Volumes[Index].DisplayName : "(unknown)";
  }

  void PrintVolumes() {
    Heading("volumes");
    for (size_t Index = 0; Index < Options.Volumes.size(); ++Index) {
      const host::ParsedVolume& Volume = Options.Volumes[Index];
      bool Holds = Volume.FindFile(SsdtFileGuid) != nullptr;
      std::printf("  %zu  %s: FvLength %s, %zu file(s)%s\n", Index + 1, Volume.DisplayName.c_str(),
                  Hex(Volume.FvLength).c_str(), Volume.Files.size(),
                  Holds ? ", holds the SSDT file" : "");
      for (const host::VolumeNote& Note : Volume.Notes) {
        Warn(Volume.NoteMessage(Note));
      }
    }
    for (const FileProbe& Probe : Record.Probes) {
      std::printf("  ReadFile %s on volume %zu: %s\n", host::GuidText(SsdtFileGuid).c_str(),
                  Probe.Volume + 1, StatusName(Probe.Status).c_str());
    }
    for (const SectionRead& Read : Record.Sections) {
      std::string Detail;
      if (!EFI_ERROR(Read.Status)) {
        std::string Head(Read.Data.begin(),
                         Read.Data.begin() + std::min<size_t>(4, Read.Data.size()));
        for (char& Character : Head) {
          Character = Character >= 0x20 && Character < 0x7F ? Character : '.';
        }
        Detail = ", " + Hex(Read.Data.size()) + " bytes beginning \"" + Head + "\"";
      }
      std::printf("  ReadSection raw #%llu on volume %zu: %s%s\n",
                  static_cast<unsigned long long>(Read.Instance), Read.Volume + 1,
                  StatusName(Read.Status).c_str(), Detail.c_str());
    }
  }

  void PrintTable() {
    Heading("table");
    Section = Record.TableSection();
    if (Section == nullptr) {
      const SectionRead* Last = Record.Sections.empty() ? nullptr : &Record.Sections.back();
      if (Last != nullptr && EFI_ERROR(Last->Status) && Last->Status != EFI_NOT_FOUND) {
        // The walk did not reach the end of the file: a table may lie beyond where it stopped.
        std::printf("  the section walk stopped at raw section %llu with %s; no raw section "
                    "before it begins with \"SSDT\"\n",
                    static_cast<unsigned long long>(Last->Instance),
                    StatusName(Last->Status).c_str());
        return;
      }
      std::printf("  no raw section of %s begins with \"SSDT\"\n",
                  host::GuidText(SsdtFileGuid).c_str());
      return;
    }
    std::printf("  %s, file %s, raw section %llu", VolumeName(Section->Volume).c_str(),
                host::GuidText(SsdtFileGuid).c_str(),
                static_cast<unsigned long long>(Section->Instance));
    if (Section->ImageOffset) {
      std::printf(" (section header at image offset %s)", Hex(*Section->ImageOffset).c_str());
    }
    std::printf(", %s bytes\n  %s\n", Hex(Section->Data.size()).c_str(),
                DescribeHeader(Section->Data).c_str());
    constexpr uint64_t LengthEnd = AcpiTableHeader::Length + 4;
    uint64_t Length = Section->Data.size() >= LengthEnd
                          ? host::LoadU32(Section->Data, AcpiTableHeader::Length)
                          : 0;
    std::string Where =
        VolumeName(Section->Volume) + ": raw section " + std::to_string(Section->Instance) +
        (Section->ImageOffset ? " at image offset " + Hex(*Section->ImageOffset) : std::string());
    if (Section->Data.size() < LengthEnd) {
      Warn(Where + ": the section ends before the table's Length field; not installed");
    } else if (Length < AcpiTableHeader::Size) {
      Warn(Where + ": table offset 0x4: Length " + Hex(Length) +
           " is shorter than the 36-byte header; not installed");
    } else if (Length > Section->Data.size()) {
      Warn(Where + ": table offset 0x4: Length " + Hex(Length) + " reaches past the section's " +
           Hex(Section->Data.size()) + " bytes; not installed");
    } else if (Length < Section->Data.size()) {
      std::printf("  the section is %s bytes longer than Length; the install gets the section "
                  "size\n",
                  Hex(Section->Data.size() - Length).c_str());
    }
  }

  void PrintProcessor() {
    Heading("processor");
    const ProcessorSummary& Cpu = Record.Processor;
    std::printf("  vendor \"%s\", highest basic leaf %s; CPUID leaf 0xB %s\n", Cpu.Vendor.c_str(),
                Hex(Cpu.MaxBasicLeaf).c_str(),
                Options.Image      ? "run natively by the image"
                : Cpu.TopologyRead ? "read"
                                   : "not read");
    std::printf("  MSR 0x194 = %s (%s), %s\n", Hex(Cpu.Msr194, 16).c_str(),
                Options.Msr194 ? "from --msr" : "the substitute's default; set it with --msr",
                Cpu.Msr194Read ? "read by the driver"
                               : "not read by the driver (it reads it on GenuineIntel only)");
  }

  void PrintArea() {
    Heading("area");
    for (const Allocation& Call : Record.AreaAllocations) {
      std::string Where = EFI_ERROR(Call.Status) ? "" : " at " + Hex(Call.Address, 16);
      std::string Note = !EFI_ERROR(Call.Status) && Call.Address > 0xFFFFFFFF
                             ? ": at or above 4 GiB, given back"
                             : "";
      std::printf("  %s(EfiACPIMemoryNVS): %s%s%s\n", Call.Service, StatusName(Call.Status).c_str(),
                  Where.c_str(), Note.c_str());
    }
    if (!Record.Area) {
      std::printf("  no area kept: the table goes out without one\n");
      return;
    }
    const KeptArea& Area = *Record.Area;
    std::printf("  %s: %s bytes of EfiACPIMemoryNVS %s, kept\n", Hex(Area.Address, 16).c_str(),
                Hex(Area.BlockSize).c_str(), Area.Pages ? "pages" : "pool");
    for (const auto& [Name, Value] : DescribeArea(Area.Bytes)) {
      std::printf("    %-20s %s\n", Name.c_str(), Value.c_str());
    }
    if (Record.NvsBlocksKept > 1) {
      Warn(std::to_string(Record.NvsBlocksKept) + " ACPI NVS blocks kept; the driver keeps one");
    }
  }

  void PrintRegions() {
    Heading("GGGT regions");
    if (Section == nullptr) {
      std::printf("  no table\n");
      return;
    }
    const std::vector<uint8_t> None;
    const std::vector<uint8_t>& After = Record.Install ? Record.Install->Table : None;
    auto Regions = FindProcessorRegions(Section->Data, After);
    size_t Patched = 0;
    for (const RegionFinding& Region : Regions) {
      bool Unpatched = !Record.Area && Region.Fate != RegionFate::LeftAlone;
      std::printf("  OperationRegion at table offset %s: %s\n", Hex(Region.TermOffset).c_str(),
                  Unpatched ? "not patched: the driver had no area" : FateName(Region.Fate));
      PrintField("offset", Region.OldOffset, Region.NewOffset);
      if (Region.OldOffset.Size != 0) {
        PrintField("length", Region.OldLength, Region.NewLength);
      }
      if (Region.Fate != RegionFate::Patched && !Unpatched) {
        Warn("region at table offset " + Hex(Region.TermOffset) + ": " + Region.Why);
      }
      bool OffsetWritten = Region.NewOffset.Value &&
                           Region.OldOffset.Prefix == AmlEncoding::DWordPrefix &&
                           Region.OldOffset.Size != 0 && Record.Area &&
                           *Region.NewOffset.Value == (Record.Area->Address & 0xFFFFFFFF);
      Patched += OffsetWritten;
    }
    if (Regions.empty()) {
      Warn("the table holds no OperationRegion named GGGT: nothing points at the area");
    } else if (!Record.Area) {
      Warn("the table went out without an area: its GGGT regions keep their placeholders");
    } else if (Patched == 0) {
      Warn("no GGGT region of the table could be patched: nothing points at the area");
    }
  }

  void PrintField(const char* Name, const AmlInteger& Old, const AmlInteger& New) {
    auto Value = [](const AmlInteger& Term) {
      return Term.Value ? Hex(*Term.Value, Term.Size > 1 ? int(2 * (Term.Size - 1)) : 0)
                        : std::string("-");
    };
    std::string Text = "    " + std::string(Name) + " " + Old.Form + " " + Value(Old);
    if (Record.Install && New.Value != Old.Value) {
      Text += " -> " + Value(New);
    } else if (Record.Install) {
      Text += " (unchanged)";
    }
    std::printf("%s\n", Text.c_str());
  }

  void PrintChecksum() {
    Heading("checksum");
    if (Section == nullptr || Section->Data.size() <= AcpiTableHeader::Checksum) {
      std::printf("  no table\n");
      return;
    }
    uint8_t Before = Section->Data[AcpiTableHeader::Checksum];
    std::printf("  before %s (table sums to %s)", Hex(Before, 2).c_str(),
                Hex(TableSum(Section->Data), 2).c_str());
    if (Record.Install && Record.Install->Table.size() > AcpiTableHeader::Checksum) {
      uint8_t Sum = TableSum(Record.Install->Table);
      std::printf(", after %s (table sums to %s)",
                  Hex(Record.Install->Table[AcpiTableHeader::Checksum], 2).c_str(),
                  Hex(Sum, 2).c_str());
      std::printf("\n");
      if (Sum != 0) {
        Warn("the installed table's checksum is wrong");
      }
      return;
    }
    std::printf("\n");
  }

  void PrintInstall() {
    Heading("install");
    if (!Record.Install) {
      std::printf("  InstallAcpiTable not called\n");
      return;
    }
    std::printf("  InstallAcpiTable(%s bytes): %s", Hex(Record.Install->Table.size()).c_str(),
                StatusName(Record.Install->Status).c_str());
    if (!EFI_ERROR(Record.Install->Status)) {
      std::printf(", table key %llu", static_cast<unsigned long long>(Record.Install->Key));
    }
    std::printf("\n");
  }

  void PrintPool() {
    if (!Record.Leaks.empty()) {
      Heading("pool");
      Warn("blocks left behind besides the area:\n" + Record.Leaks);
    }
    for (const std::string& Problem : Record.Problems) {
      Warn("pool misuse: " + Problem);
    }
  }

  const RunOptions& Options;
  const RunRecord& Record;
  const SectionRead* Section = nullptr;
  int Warnings = 0;
};

} // namespace

void PrintRunReport(const RunOptions& Options, const RunRecord& Record) {
  Report(Options, Record).Print();
}

} // namespace publish
