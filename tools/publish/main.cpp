// ssdt-publish: runs the driver's DriverEntry on this machine against the host firmware
// substitute and reports, as a firmware engineer reads it, what the driver did: where it found
// the table, the area it filled, each GGGT region it rewrote or left, the checksum, the install
// and its result. With --image it runs a built .efi image of the driver instead, loaded into
// this process, with the same report. Exit status 0 only when the driver returned EFI_SUCCESS;
// 1 when it returned anything else or the image faulted; 2 for bad options or input files.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "driver/ssdt_table.h"
#include "host/byte_access.h"
#include "host/volume_file.h"
#include "tools/publish/aml_volume.h"
#include "tools/publish/example_volume.h"
#include "tools/publish/publish_run.h"
#include "tools/publish/status_names.h"
#include "tools/publish/table_report.h"

namespace {

constexpr int ExitDriverFailed = 1;
constexpr int ExitBadInput = 2;

std::string Hex(uint64_t Value, int Digits = 0) {
  char Text[24];
  std::snprintf(Text, sizeof Text, "0x%0*llX", Digits, static_cast<unsigned long long>(Value));
  return Text;
}

struct DefaultFailure {
  const char* Operation;
  EFI_STATUS Status;
};
// What each failable operation fails with when --fail names no status.
constexpr DefaultFailure DefaultFailures[] = {
    {"LocateHandleBuffer", EFI_NOT_FOUND},
    {"HandleProtocol", EFI_UNSUPPORTED},
    {"ReadFile", EFI_NOT_FOUND},
    {"ReadSection", EFI_NOT_FOUND},
    {"LocateProtocol", EFI_NOT_FOUND},
    {"AllocatePool", EFI_OUT_OF_RESOURCES},
    {"AllocatePages", EFI_OUT_OF_RESOURCES},
    {"FreePool", EFI_INVALID_PARAMETER},
    {"InstallAcpiTable", EFI_OUT_OF_RESOURCES},
};

// "Operation:N[:STATUS]".
std::optional<publish::PlannedFailure> ParseFailure(const std::string& Text, std::string& Why) {
  size_t First = Text.find(':');
  if (First == std::string::npos) {
    Why = "expected OPERATION:N[:STATUS]";
    return std::nullopt;
  }
  publish::PlannedFailure Failure;
  Failure.Operation = Text.substr(0, First);
  const DefaultFailure* Known = nullptr;
  for (const DefaultFailure& Row : DefaultFailures) {
    Known = Failure.Operation == Row.Operation ? &Row : Known;
  }
  if (Known == nullptr) {
    Why = "unknown operation \"" + Failure.Operation + "\"; the driver calls:";
    for (const std::string& Name : publish::FailableOperations()) {
      Why += " " + Name;
    }
    return std::nullopt;
  }
  size_t Second = Text.find(':', First + 1);
  std::string Count =
      Text.substr(First + 1, Second == std::string::npos ? Second : Second - First - 1);
  auto Nth = publish::StatusFromText(Count);
  if (!Nth || *Nth == 0) {
    Why = "call number \"" + Count + "\" is not a number from 1";
    return std::nullopt;
  }
  Failure.Nth = *Nth;
  Failure.Status = Known->Status;
  if (Second != std::string::npos) {
    auto Status = publish::StatusFromText(Text.substr(Second + 1));
    if (!Status) {
      Why = "status \"" + Text.substr(Second + 1) + "\" is neither an EFI status name nor a number";
      return std::nullopt;
    }
    Failure.Status = *Status;
  }
  return Failure;
}

struct Inputs {
  std::vector<std::string> Volumes;
  std::string Aml;
  std::string TableOut;
  std::string AreaOut;
  std::optional<uint64_t> Msr;
  std::vector<std::string> Failures;
  std::string Image;
};

class Report {
public:
  Report(const publish::RunOptions& Options, const publish::RunRecord& Record)
      : Options(Options), Record(Record) {}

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
    std::printf("\nresult: DriverEntry returned %s\n", publish::StatusName(Record.Status).c_str());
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
    }
    for (const publish::FileProbe& Probe : Record.Probes) {
      std::printf("  ReadFile %s on volume %zu: %s\n", host::GuidText(SsdtFileGuid).c_str(),
                  Probe.Volume + 1, publish::StatusName(Probe.Status).c_str());
    }
    for (const publish::SectionRead& Read : Record.Sections) {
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
                  publish::StatusName(Read.Status).c_str(), Detail.c_str());
    }
  }

  void PrintTable() {
    Heading("table");
    Section = Record.TableSection();
    if (Section == nullptr) {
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
                publish::DescribeHeader(Section->Data).c_str());
    uint64_t Length = Section->Data.size() >= 8 ? host::LoadU32(Section->Data, 4) : 0;
    std::string Where =
        VolumeName(Section->Volume) + ": raw section " + std::to_string(Section->Instance) +
        (Section->ImageOffset ? " at image offset " + Hex(*Section->ImageOffset) : std::string());
    if (Section->Data.size() < 8) {
      Warn(Where + ": the section ends before the table's Length field; not installed");
    } else if (Length < 36) {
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
    const publish::ProcessorSummary& Cpu = Record.Processor;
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
    for (const publish::Allocation& Call : Record.AreaAllocations) {
      std::string Where = EFI_ERROR(Call.Status) ? "" : " at " + Hex(Call.Address, 16);
      std::string Note = !EFI_ERROR(Call.Status) && Call.Address > 0xFFFFFFFF
                             ? ": at or above 4 GiB, given back"
                             : "";
      std::printf("  %s(EfiACPIMemoryNVS): %s%s%s\n", Call.Service,
                  publish::StatusName(Call.Status).c_str(), Where.c_str(), Note.c_str());
    }
    if (!Record.Area) {
      std::printf("  no area kept: the table goes out without one\n");
      return;
    }
    const publish::KeptArea& Area = *Record.Area;
    std::printf("  %s: %s bytes of EfiACPIMemoryNVS %s, kept\n", Hex(Area.Address, 16).c_str(),
                Hex(Area.BlockSize).c_str(), Area.Pages ? "pages" : "pool");
    for (const auto& [Name, Value] : publish::DescribeArea(Area.Bytes)) {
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
    auto Regions = publish::FindProcessorRegions(Section->Data, After);
    size_t Patched = 0;
    for (const publish::RegionFinding& Region : Regions) {
      bool Unpatched = !Record.Area && Region.Fate != publish::RegionFate::LeftAlone;
      std::printf("  OperationRegion at table offset %s: %s\n", Hex(Region.TermOffset).c_str(),
                  Unpatched ? "not patched: the driver had no area"
                            : publish::FateName(Region.Fate));
      PrintField("offset", Region.OldOffset, Region.NewOffset);
      if (Region.OldOffset.Size != 0) {
        PrintField("length", Region.OldLength, Region.NewLength);
      }
      if (Region.Fate != publish::RegionFate::Patched && !Unpatched) {
        Warn("region at table offset " + Hex(Region.TermOffset) + ": " + Region.Why);
      }
      bool OffsetWritten = Region.NewOffset.Value && Region.OldOffset.Prefix == 0x0C &&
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

  void PrintField(const char* Name, const publish::AmlInteger& Old,
                  const publish::AmlInteger& New) {
    auto Value = [](const publish::AmlInteger& Term) {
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
    if (Section == nullptr || Section->Data.size() < 10) {
      std::printf("  no table\n");
      return;
    }
    uint8_t Before = Section->Data[9];
    std::printf("  before %s (table sums to %s)", Hex(Before, 2).c_str(),
                Hex(publish::TableSum(Section->Data), 2).c_str());
    if (Record.Install && Record.Install->Table.size() >= 10) {
      uint8_t Sum = publish::TableSum(Record.Install->Table);
      std::printf(", after %s (table sums to %s)", Hex(Record.Install->Table[9], 2).c_str(),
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
                publish::StatusName(Record.Install->Status).c_str());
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

  const publish::RunOptions& Options;
  const publish::RunRecord& Record;
  const publish::SectionRead* Section = nullptr;
  int Warnings = 0;
};

int Fail(const std::string& Message) {
  std::fprintf(stderr, "ssdt-publish: %s\n", Message.c_str());
  return ExitBadInput;
}

} // namespace

int main(int ArgumentCount, char** Arguments) {
  Inputs In;
  CLI::App App{"Runs the processor SSDT driver's DriverEntry on this machine against the host "
               "firmware substitute and reports what it did. Without volumes or --aml it uses "
               "the bundled example volume.",
               "ssdt-publish"};
  App.add_option("volumes", In.Volumes, "firmware volume images to install, in this order");
  auto* Aml = App.add_option("--aml", In.Aml, "an SSDT (AML) file to wrap into a volume");
  Aml->excludes(App.get_option("volumes"));
  App.add_option("--table-out", In.TableOut, "write the table as passed to InstallAcpiTable");
  App.add_option("--area-out", In.AreaOut, "write the 256-byte processor information area");
  App.add_option("--msr", In.Msr, "value of MSR 0x194 (default 0), e.g. 0xE0000");
  App.add_option("--fail", In.Failures,
                 "fail call N of a firmware operation, OPERATION:N[:STATUS], e.g. "
                 "AllocatePool:1 or InstallAcpiTable:1:EFI_DEVICE_ERROR");
  App.add_option("--image", In.Image,
                 "run this .efi image of the driver (PE32+, x86-64) instead of the linked-in one");
  try {
    App.parse(ArgumentCount, Arguments);
  } catch (const CLI::ParseError& Error) {
    // --help is a success; every usage error exits as bad input.
    return App.exit(Error) == 0 ? 0 : ExitBadInput;
  }

  publish::RunOptions Options;
  Options.Msr194 = In.Msr;
  for (const std::string& Text : In.Failures) {
    std::string Why;
    auto Failure = ParseFailure(Text, Why);
    if (!Failure) {
      return Fail("--fail " + Text + ": " + Why);
    }
    Options.Failures.push_back(*Failure);
  }
  if (!In.Aml.empty()) {
    auto Bytes = host::ReadImageFile(In.Aml);
    if (!Bytes) {
      return Fail(Bytes.Message());
    }
    if (auto Checked = publish::CheckSsdtFile(Bytes.Value(), In.Aml); !Checked) {
      return Fail(Checked.Message());
    }
    auto Image = publish::WrapAmlInVolume(Bytes.Value(), u"ProcessorSsdt");
    if (!Image) {
      return Fail(In.Aml + ": " + Image.Message());
    }
    auto Volume = host::ParseVolumeImage(Image.Value(), In.Aml + " (wrapped in a volume)");
    if (!Volume) {
      return Fail(Volume.Message());
    }
    Options.Volumes.push_back(std::move(Volume).Value());
  }
  for (const std::string& Path : In.Volumes) {
    auto Volume = host::LoadVolumeFile(Path);
    if (!Volume) {
      return Fail(Volume.Message());
    }
    Options.Volumes.push_back(std::move(Volume).Value());
  }
  if (Options.Volumes.empty()) {
    auto Volume = host::ParseVolumeImage(publish::ExampleVolume(), "example volume (built in)");
    if (!Volume) {
      return Fail(Volume.Message());
    }
    Options.Volumes.push_back(std::move(Volume).Value());
  }

  std::unique_ptr<host::LoadedImage> Image;
  if (!In.Image.empty()) {
    std::string Error;
    Image = host::LoadedImage::LoadFile(In.Image, Error);
    if (Image == nullptr) {
      return Fail(Error);
    }
    Options.Image = Image.get();
  }

  std::string Running =
      Image ? In.Image + ", loaded at " + Hex(reinterpret_cast<uint64_t>(Image->Base()), 16)
            : std::string("DriverEntry");
  std::printf("ssdt-publish: %s on this machine against the host firmware substitute\n",
              Running.c_str());
  publish::RunRecord Record = publish::RunDriver(Options);
  Report(Options, Record).Print();

  int Exit = Record.Status == EFI_SUCCESS && Record.ImageFault.empty() ? 0 : ExitDriverFailed;
  if (!In.TableOut.empty()) {
    if (!Record.Install) {
      std::fprintf(stderr, "ssdt-publish: %s not written: no table was passed to the install\n",
                   In.TableOut.c_str());
      Exit = Exit == 0 ? ExitDriverFailed : Exit;
    } else if (auto Written = host::WriteImageFile(In.TableOut, Record.Install->Table); !Written) {
      return Fail(Written.Message());
    }
  }
  if (!In.AreaOut.empty()) {
    if (!Record.Area) {
      std::fprintf(stderr, "ssdt-publish: %s not written: the driver kept no area\n",
                   In.AreaOut.c_str());
      Exit = Exit == 0 ? ExitDriverFailed : Exit;
    } else if (auto Written = host::WriteImageFile(In.AreaOut, Record.Area->Bytes); !Written) {
      return Fail(Written.Message());
    }
  }
  return Exit;
}
