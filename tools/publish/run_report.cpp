/*
 * Renders the options and record of one run as text in titled sections, and gathers the warnings
 * and the result line as separate values beside it. One Report object does the work: Make calls
 * the section printers in a fixed order, and they append to the same text. The order matters,
 * because the table section finds the raw section that the region and checksum sections then read.
 * Options and record are only read, so the same pair can be reported again through a new object.
 */
#include "tools/publish/run_report.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "base/uefi/acpi_table_format.h"
#include "driver/ssdt_table.h"
#include "host/support/byte_reader.h"
#include "host/support/guid.h"
#include "host/support/text_encoding.h"
#include "tools/publish/status_names.h"
#include "tools/publish/table_report.h"

namespace publish {
namespace {

class Report {
public:
  Report(const RunOptions& Options, const RunRecord& Record) : Options(Options), Record(Record) {}

  // Text, warnings and result are moved out at the end, which leaves the object spent: one Report
  // serves one call.
  RunReport Make() {
    PrintVolumes();
    if (Options.Dispatch) {
      PrintDrivers();
    }
    PrintTable();
    PrintProcessor();
    PrintArea();
    PrintRegions();
    PrintChecksum();
    PrintInstall();
    PrintPool();
    PrintInjected();
    // Dispatch is tested first because a dispatch has many entry points, and PrintDispatchResult
    // works an image fault into its own line.
    if (Options.Dispatch) {
      PrintDispatchResult();
    } else if (!Record.ImageFault.empty()) {
      Result = "the image's entry point did not return: " + Record.ImageFault;
    } else {
      Result = "DriverEntry returned " + StatusSymbol(Record.Status);
    }
    Print("\nresult: {}\n", Result);
    return {std::move(Out), std::move(Warnings), std::move(Result)};
  }

private:
  // The format string is checked against the argument types when compiled, so text from the record
  // has to go in as an argument and cannot be the format itself.
  template <typename... Values>
  void Print(fmt::format_string<Values...> Format, Values&&... Arguments) {
    Out += fmt::format(Format, std::forward<Values>(Arguments)...);
  }
  void Heading(const char* Title) { Print("\n{}\n", Title); }
  // Puts the same text in two places: in the section being printed, where the reader meets it in
  // context, and in the list returned to the caller.
  void Warn(const std::string& Text) {
    Print("  warning: {}\n", Text);
    Warnings.push_back(Text);
  }
  // The index comes from the record and not from a loop over Options.Volumes, so one past the end
  // gets a placeholder name instead of an invalid access.
  std::string VolumeName(size_t Index) const {
    return Index < Options.Volumes.size() ? Options.Volumes[Index].DisplayName : "(unknown)";
  }

  void PrintVolumes() {
    Heading("volumes");
    for (size_t Index = 0; Index < Options.Volumes.size(); ++Index) {
      const host::ParsedVolume& Volume = Options.Volumes[Index];
      bool Holds = Volume.FindFile(SsdtFileGuid) != nullptr;
      Print("  {}  {}: FvLength 0x{:X}, {} file(s){}\n", Index + 1, Volume.DisplayName,
            Volume.FvLength, Volume.Files.size(), Holds ? ", holds the SSDT file" : "");
      for (const host::VolumeNote& Note : Volume.Notes) {
        Warn(Volume.NoteMessage(Note));
      }
    }
    for (const std::string& Fault : Options.Unread) {
      Warn(Fault);
    }
    // Volumes are recorded from 0 and printed from 1, here and below, to match the numbers in the
    // list above: Probe.Volume 0 is volume 1.
    for (const FileProbe& Probe : Record.Probes) {
      Print("  ReadFile {} on volume {}: {}\n", host::GuidText(SsdtFileGuid), Probe.Volume + 1,
            StatusSymbol(Probe.Status));
    }
    for (const SectionRead& Read : Record.Sections) {
      std::string Detail;
      // Only a successful read has data worth quoting. A section of fewer than four bytes is
      // quoted as far as it goes.
      if (!EFI_ERROR(Read.Status)) {
        std::string Head =
            host::PrintableOrDot(std::string_view(reinterpret_cast<const char*>(Read.Data.data()),
                                                  std::min<size_t>(4, Read.Data.size())));
        Detail = fmt::format(", 0x{:X} bytes beginning \"{}\"", Read.Data.size(), Head);
      }
      Print("  ReadSection raw #{} on volume {}: {}{}\n", Read.Instance, Read.Volume + 1,
            StatusSymbol(Read.Status), Detail);
    }
  }

  void PrintTable() {
    Heading("table");
    // Kept in the member for PrintRegions and PrintChecksum, which take null to mean that there is
    // no table to describe.
    Section = Record.TableSection();
    if (Section == nullptr) {
      const SectionRead* Last = Record.Sections.empty() ? nullptr : &Record.Sections.back();
      // EFI_NOT_FOUND is the ordinary end of the walk, so it falls through to the plain message
      // that no section matched.
      if (Last != nullptr && EFI_ERROR(Last->Status) && Last->Status != EFI_NOT_FOUND) {
        // The walk did not reach the end of the file: a table may lie beyond where it stopped.
        Print("  the section walk stopped at raw section {} with {}; no raw section before "
              "it begins with \"SSDT\"\n",
              Last->Instance, StatusSymbol(Last->Status));
        return;
      }
      Print("  no raw section of {} begins with \"SSDT\"\n", host::GuidText(SsdtFileGuid));
      return;
    }
    Print("  {}, file {}, raw section {}", VolumeName(Section->Volume),
          host::GuidText(SsdtFileGuid), Section->Instance);
    if (Section->ImageOffset) {
      Print(" (section header at image offset 0x{:X})", *Section->ImageOffset);
    } else if (!Section->DecodedPlace.empty()) {
      Print(" (section header at {})", Section->DecodedPlace);
    }
    Print(", 0x{:X} bytes\n  {}\n", Section->Data.size(), DescribeHeader(Section->Data));
    // The Length field must lie wholly inside the section before it is read. A shorter section
    // leaves Length at 0, and the first test below reports it before that 0 is taken for a real
    // value.
    constexpr uint64_t LengthEnd = AcpiTableHeader::Length + 4;
    uint64_t Length = Section->Data.size() >= LengthEnd
                          ? host::ByteReader(Section->Data).U32(AcpiTableHeader::Length)
                          : 0;
    std::string Where =
        fmt::format("{}: raw section {}", VolumeName(Section->Volume), Section->Instance) +
        (Section->ImageOffset ? fmt::format(" at image offset 0x{:X}", *Section->ImageOffset)
         : Section->DecodedPlace.empty() ? std::string()
                                         : " at " + Section->DecodedPlace);
    // The tests run from the least data to the most, and at most one applies. For a section of
    // 0x200 bytes, a Length of 0x20 is under the 36-byte header, 0x240 reaches past the end, and
    // 0x1F0 leaves 0x10 bytes over, which is printed but is no warning.
    if (Section->Data.size() < LengthEnd) {
      Warn(Where + ": the section ends before the table's Length field; not installed");
    } else if (Length < AcpiTableHeader::Size) {
      Warn(fmt::format("{}: table offset 0x4: Length 0x{:X} is shorter than the 36-byte header; "
                       "not installed",
                       Where, Length));
    } else if (Length > Section->Data.size()) {
      Warn(fmt::format("{}: table offset 0x4: Length 0x{:X} reaches past the section's 0x{:X} "
                       "bytes; not installed",
                       Where, Length, Section->Data.size()));
    } else if (Length < Section->Data.size()) {
      Print("  the section is 0x{:X} bytes longer than Length; the install gets the section "
            "size\n",
            Section->Data.size() - Length);
    }
  }

  void PrintProcessor() {
    Heading("processor");
    const ProcessorSummary& Cpu = Record.Processor;
    std::string Emulated;
    // The model is looked up only when one was chosen; for the host's own processor the addition
    // stays empty.
    if (Options.Cpu != host::ProcessorModel::Host) {
      const host::EmulatedProcessor& Model = host::EmulatedProcessorOf(Options.Cpu);
      Emulated = fmt::format(" (--cpu {}, modelled on a {})", Model.Name, Model.Description);
    }
    Print("  vendor \"{}\"{}, highest basic leaf 0x{:X}; CPUID leaf 0xB {}\n", Cpu.Vendor, Emulated,
          Cpu.MaxBasicLeaf,
          Options.Image || Options.Dispatch ? "run natively by the image"
          : Cpu.TopologyRead                ? "read"
                                            : "not read");
    // The value is shown whether or not the driver read it, so the line also says where it came
    // from and, if it went unread, why.
    Print("  MSR 0x194 = 0x{:016X} ({}), {}\n", Cpu.Msr194,
          Options.Msr194 ? "from --msr" : "the substitute's default; set it with --msr",
          Cpu.Msr194Read ? "read by the driver"
                         : "not read by the driver: " + MsrNotRead() + MsrHint());
  }

  // Why the driver did not read MSR 0x194, which it reads only on a GenuineIntel processor and
  // only while it fills an area.
  std::string MsrNotRead() const {
    // The vendor is tested first: on another vendor's processor that is the reason given, even
    // when no area was kept either.
    const ProcessorSummary& Cpu = Record.Processor;
    if (Cpu.Vendor != "GenuineIntel") {
      return fmt::format("the processor is {}, not GenuineIntel",
                         Cpu.Vendor.empty() ? "of no vendor" : Cpu.Vendor);
    }
    return "the driver filled no area";
  }

  // A --msr that the driver did not read, said as plainly; the same for an image and the
  // linked-in driver, whose reports match.
  std::string MsrHint() const {
    // Silent on a GenuineIntel processor, where an unread MSR is put down to the missing area and
    // not to the vendor.
    if (!Options.Msr194 || Record.Processor.Vendor == "GenuineIntel") {
      return {};
    }
    return "; --msr has no effect";
  }

  void PrintArea() {
    Heading("area");
    for (const Allocation& Call : Record.AreaAllocations) {
      std::string Where = EFI_ERROR(Call.Status) ? "" : fmt::format(" at 0x{:016X}", Call.Address);
      // 0xFFFFFFFF is the last address that fits in 32 bits, so a block at 0x100000000 is the
      // first to get this note. A failed allocation has no address to judge and gets neither text.
      std::string Note = !EFI_ERROR(Call.Status) && Call.Address > 0xFFFFFFFF
                             ? ": at or above 4 GiB, given back" + ReleaseFailure(Call)
                             : "";
      Print("  {}(EfiACPIMemoryNVS): {}{}{}\n", Call.Service, StatusSymbol(Call.Status), Where,
            Note);
    }
    if (!Record.Area) {
      Print("  no area kept: the table goes out without one\n");
      return;
    }
    const KeptArea& Area = *Record.Area;
    Print("  0x{:016X}: 0x{:X} bytes of EfiACPIMemoryNVS {}, kept\n", Area.Address, Area.BlockSize,
          Area.Pages ? "pages" : "pool");
    for (const auto& [Name, Value] : DescribeArea(Area.Bytes)) {
      Print("    {:<20} {}\n", Name, Value);
    }
    if (!Record.Processor.Msr194Read) {
      Print("  MSR 0x194 not read: {}; Msr194Flag stays 0\n", MsrNotRead());
    }
    // One kept block is the expected case, being the area itself, so the warning starts at two.
    if (Record.NvsBlocksKept > 1) {
      Warn(std::to_string(Record.NvsBlocksKept) + " ACPI NVS blocks kept; the driver keeps one");
    }
  }

  // A FreePool of the block that failed: said on the block's line, since "given back" alone
  // would hide it.
  static std::string ReleaseFailure(const Allocation& Call) {
    // Both an absent release status and a successful one add nothing; only a recorded error
    // lengthens the line.
    if (!Call.Released || !EFI_ERROR(*Call.Released)) {
      return {};
    }
    return fmt::format(", but FreePool returned {}{}", StatusSymbol(*Call.Released),
                       Call.ReleaseInjected ? " (injected by --fail)" : "");
  }

  // Each failure --fail injected, in the order it fired, and the firmware call that came next:
  // what the driver did about it.
  void PrintInjected() {
    if (Record.Injected.empty()) {
      return;
    }
    Heading("injected failures");
    for (const host::FiredFailure& Fired : Record.Injected) {
      // Next is empty when nothing was called after the failure, and then the way the run ended is
      // the only sign of what the driver did.
      std::string Next = Fired.Next ? fmt::format("the next firmware call was {} (call {})",
                                                  host::RowOf(*Fired.Next).Name, Fired.NextCall)
                                    : "no firmware call came after it" + ReturnedAfter();
      Print("  {} call {} failed with {}; {}\n", host::RowOf(Fired.Operation).Name, Fired.Call,
            StatusSymbol(Fired.Status), Next);
    }
  }

  // A dispatch adds nothing here, as Record.Status speaks for the whole run and not for the driver
  // that met the failure.
  std::string ReturnedAfter() const {
    if (Options.Dispatch) {
      return {};
    }
    if (!Record.ImageFault.empty()) {
      return "; the image faulted";
    }
    return "; DriverEntry returned " + StatusSymbol(Record.Status);
  }

  void PrintRegions() {
    Heading("GGGT regions");
    if (Section == nullptr) {
      Print("  no table\n");
      return;
    }
    const std::vector<uint8_t> None;
    const std::vector<uint8_t>& After = Record.Install ? Record.Install->Table : None;
    auto Regions = FindProcessorRegions(Section->Data, After);
    size_t Patched = 0;
    for (const RegionFinding& Region : Regions) {
      // Without an area, a region that would otherwise have counted as patched or failed is
      // labelled with that cause. Its own warning is dropped too, since the one after the loops
      // covers them all.
      bool Unpatched = !Record.Area && Region.Fate != RegionFate::LeftAlone;
      Print("  OperationRegion at table offset 0x{:X}: {}\n", Region.TermOffset,
            Unpatched ? "not patched: the driver had no area" : FateName(Region.Fate));
      PrintField("offset", Region.OldOffset, Region.NewOffset);
      if (Region.OldOffset.Size != 0) {
        PrintField("length", Region.OldLength, Region.NewLength);
      }
      if (Region.Fate != RegionFate::Patched && !Unpatched) {
        Warn(fmt::format("region at table offset 0x{:X}: {}", Region.TermOffset, Region.Why));
      }
      // Counted by the value found in the table and not by Fate: the offset must have been a DWord
      // and must now equal the low 32 bits of the area's address. With the area at 0x7F001000,
      // only a new offset of 0x7F001000 counts.
      bool OffsetWritten = Region.NewOffset.Value &&
                           Region.OldOffset.Prefix == AmlEncoding::DWordPrefix &&
                           Region.OldOffset.Size != 0 && Record.Area &&
                           *Region.NewOffset.Value == (Record.Area->Address & 0xFFFFFFFF);
      Patched += OffsetWritten;
    }
    // These regions are looked for in the table as read, and they do not add to Patched, so they
    // cannot silence the warnings below.
    for (const PathRegionFinding& Region : FindPathProcessorRegions(Section->Data)) {
      Print("  OperationRegion {} at table offset 0x{:X}: left alone\n", Region.Name,
            Region.TermOffset);
      Warn(fmt::format("region {} at table offset 0x{:X}: {}; the driver patches only a region "
                       "named by the bare segment GGGT and leaves this one alone",
                       Region.Name, Region.TermOffset, Region.Why));
    }
    // At most one of these is given, the most basic cause first: no region, then no area, then
    // regions but none pointing at the area.
    if (Regions.empty()) {
      Warn("the table holds no OperationRegion named GGGT: nothing points at the area");
    } else if (!Record.Area) {
      Warn("the table went out without an area: its GGGT regions keep their placeholders");
    } else if (Patched == 0) {
      Warn("no GGGT region of the table could be patched: nothing points at the area");
    }
  }

  void PrintField(const char* Name, const AmlInteger& Old, const AmlInteger& New) {
    // Size includes the prefix byte, so the digits are two for each byte after it: a DWord of Size
    // 5 prints eight digits, and a term of Size 1 is not padded. A term without a value prints as
    // "-".
    auto Value = [](const AmlInteger& Term) {
      return Term.Value
                 ? fmt::format("0x{:0{}X}", *Term.Value, Term.Size > 1 ? 2 * (Term.Size - 1) : 0)
                 : std::string("-");
    };
    std::string Text = "    " + std::string(Name) + " " + Old.Form + " " + Value(Old);
    // Without an install there is no second table to compare with, so the old value stands alone
    // and is not called unchanged.
    if (Record.Install && New.Value != Old.Value) {
      Text += " -> " + Value(New);
    } else if (Record.Install) {
      Text += " (unchanged)";
    }
    Print("{}\n", Text);
  }

  void PrintChecksum() {
    Heading("checksum");
    // A section that ends at or before the checksum byte is treated like a missing table, which
    // keeps the index below in range.
    if (Section == nullptr || Section->Data.size() <= AcpiTableHeader::Checksum) {
      Print("  no table\n");
      return;
    }
    uint8_t Before = Section->Data[AcpiTableHeader::Checksum];
    Print("  before 0x{:02X} (table sums to 0x{:02X})", Before, TableSum(Section->Data));
    if (Record.Install && Record.Install->Table.size() > AcpiTableHeader::Checksum) {
      uint8_t Sum = TableSum(Record.Install->Table);
      Print(", after 0x{:02X} (table sums to 0x{:02X})\n",
            Record.Install->Table[AcpiTableHeader::Checksum], Sum);
      // The bytes of a valid ACPI table add up to 0 modulo 256: if the others sum to 0x3C, the
      // checksum has to be 0xC4.
      if (Sum != 0) {
        Warn("the installed table's checksum is wrong");
      }
      return;
    }
    Print("\n");
  }

  void PrintInstall() {
    Heading("install");
    if (!Record.Install) {
      Print("  InstallAcpiTable not called\n");
      return;
    }
    Print("  InstallAcpiTable(0x{:X} bytes): {}", Record.Install->SizePassed,
          StatusSymbol(Record.Install->Status));
    // The key is an output of a successful call, so it is left out when the status is an error.
    if (!EFI_ERROR(Record.Install->Status)) {
      Print(", table key {}", Record.Install->Key);
    }
    Print("\n");
  }

  // Each driver file in volume and file order: its name, what its dependencies gave and how its
  // entry point ended, numbered in the order the drivers ran.
  void PrintDrivers() {
    Heading("drivers");
    if (Record.Dispatched.empty()) {
      Warn("no EFI_FV_FILETYPE_DRIVER file in the volumes");
    }
    for (const host::DispatchedDriver& Driver : Record.Dispatched) {
      Print("  {} {} in {}\n", host::GuidText(Driver.File),
            Driver.Name.empty() ? std::string("(no name)") : "\"" + Driver.Name + "\"",
            VolumeName(Driver.Volume));
      Print("    dependencies: {}\n", Driver.Dependencies);
      // The cases go from the earliest stop to the latest: not loaded, not run, run without
      // returning, returned. Order is printed only in the last two, where the driver did run.
      if (!Driver.LoadError.empty()) {
        Print("    not loaded: {}\n", Driver.LoadError);
      } else if (!Driver.Ran) {
        Print("    not run\n");
      } else if (!Driver.Run.Returned) {
        Print("    run {}: the entry point did not return: {}\n", Driver.Order, Driver.Run.Error);
      } else {
        Print("    run {}: returned {}\n", Driver.Order, StatusSymbol(Driver.Run.Status));
      }
    }
  }

  void PrintDispatchResult() {
    size_t Ran = 0;
    for (const host::DispatchedDriver& Driver : Record.Dispatched) {
      // A driver whose entry point did not return still counts as run, in line with PrintDrivers.
      // Three files of which two were started give "2 of 3 driver files run".
      Ran += Driver.Ran ? 1 : 0;
    }
    std::string What = !Record.ImageFault.empty()
                           ? "a driver's entry point did not return: " + Record.ImageFault
                           : StatusSymbol(Record.Status);
    Result = fmt::format("{} of {} driver files run; {}", Ran, Record.Dispatched.size(), What);
  }

  void PrintPool() {
    if (!Record.Leaks.empty()) {
      Heading("pool");
      Warn("blocks left behind besides the area:\n" + Record.Leaks);
    }
    for (const std::string& Problem : Record.Problems) {
      Warn("pool misuse: " + Problem);
    }
    // Calls that could not be recorded make the sections above incomplete, so their number is
    // reported even when nothing else went wrong.
    if (Record.UnrecordedCalls != 0) {
      Warn(fmt::format("{} firmware calls are missing from this report, or shown without their "
                       "bytes: no memory to record them",
                       Record.UnrecordedCalls));
    }
  }

  // References and not copies: the caller's options and record have to stay alive until Make
  // returns.
  const RunOptions& Options;
  const RunRecord& Record;
  const SectionRead* Section = nullptr;
  std::string Out;
  std::vector<std::string> Warnings;
  std::string Result;
};

} // namespace

// The Report is a temporary that lasts until Make returns, and the result holds its own strings,
// moved out of it.
RunReport MakeRunReport(const RunOptions& Options, const RunRecord& Record) {
  return Report(Options, Record).Make();
}

// The text goes in as an argument to "{}", so braces in a volume or driver name are printed and
// not read as format fields.
void PrintRunReport(const RunOptions& Options, const RunRecord& Record) {
  fmt::print("{}", MakeRunReport(Options, Record).Text);
}

} // namespace publish
