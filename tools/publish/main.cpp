// ssdt-publish: runs the driver's DriverEntry on this machine against the host firmware
// substitute and reports, as a firmware engineer reads it, what the driver did: where it found
// the table, the area it filled, each GGGT region it rewrote or left, the checksum, the install
// and its result. With --image it runs a built .efi image of the driver instead, loaded into
// this process, with the same report; "run" dispatches the driver files of volumes as the DXE
// phase would, and "pack" makes such a volume of a built image and an SSDT. Exit status 0 only
// when the driver returned EFI_SUCCESS; 1 when it returned anything else or the image faulted;
// 2 for bad options or input files.
#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "driver/ssdt_table.h"
#include "host/firmware/volume_file.h"
#include "host/support/guid.h"
#include "host/support/output_file.h"
#include "tools/common/command_line.h"
#include "tools/common/exit_status.h"
#include "tools/common/reporter.h"
#include "tools/common/run_main.h"
#include "tools/publish/aml_volume.h"
#include "tools/publish/example_volume.h"
#include "tools/publish/fail_option.h"
#include "tools/publish/flash_inputs.h"
#include "tools/publish/output_clash.h"
#include "tools/publish/pack.h"
#include "tools/publish/processor_options.h"
#include "tools/publish/publish_run.h"
#include "tools/publish/run_apart.h"
#include "tools/publish/run_json.h"
#include "tools/publish/run_limits.h"
#include "tools/publish/run_report.h"

namespace {

// The driver returned a failure or its image faulted: bad data, in the tools' vocabulary.
constexpr int ExitDriverFailed = tool::ExitBadData;

struct Inputs {
  std::vector<std::string> Volumes;
  std::string Aml;
  std::string TableOut;
  std::string AreaOut;
  std::optional<std::string> Msr;
  std::string Cpu = "host";
  std::vector<std::string> Failures;
  std::string Image;
  std::string MaxInputSizeText = std::to_string(host::DefaultMaxImageFileSize);
  uint64_t MaxInputSize = host::DefaultMaxImageFileSize; // MaxInputSizeText, read
  std::string TimeoutText = std::to_string(publish::DefaultImageTimeout.count());
  std::chrono::seconds Timeout = publish::DefaultImageTimeout; // TimeoutText, read
  bool Json = false;
};

struct PackInputs {
  std::string Driver;
  std::string Aml;
  std::string Name = "ProcessorSsdtDxe";
  std::string Version = "1.0";
  std::string Guid = publish::DefaultDriverFileGuidText;
  std::string Output;
  std::string FfsDir;
  std::string BlockSize = "4096";
  std::string Attributes = fmt::format("0x{:X}", host::VolumeLayout{}.Attributes);
  bool Lzma = false;
  std::string MaxInputSizeText = std::to_string(host::DefaultMaxImageFileSize);
  uint64_t MaxInputSize = host::DefaultMaxImageFileSize; // MaxInputSizeText, read
  bool Json = false;
};

// --json anywhere on the command line: every failure is then the JSON error document.
bool JsonOutput = false;

int Fail(const std::string& Message) {
  return tool::Reporter("ssdt-publish", JsonOutput).Fail(host::Error(Message));
}

// The options of a driver run that the plain command and "run" share.
void AddRunOptions(CLI::App& App, Inputs& In, const std::string& CpuHelp) {
  App.add_option("--table-out", In.TableOut, "write the table as passed to InstallAcpiTable");
  App.add_option("--area-out", In.AreaOut, "write the 256-byte processor information area");
  App.add_option("--msr", In.Msr,
                 "value of MSR 0x194 (default 0), e.g. 0xE0000; the driver reads it "
                 "only on a GenuineIntel processor (see --cpu)")
      ->type_name("UINT64");
  App.add_option("--cpu", In.Cpu, CpuHelp)->type_name("intel|amd|host");
  App.add_option("--fail", In.Failures, publish::FailOptionHelp());
  App.add_option("--timeout", In.TimeoutText,
                 "an image runs in a process of its own: one that faults anywhere ends the run "
                 "with the signal and the address, and one that has not returned after this many "
                 "seconds (1 to 86400) is stopped; either is reported as the result, exit 1. The "
                 "linked-in driver runs in this process")
      ->type_name("SECONDS")
      ->capture_default_str();
  App.add_flag("--json", In.Json,
               "one JSON document on standard output instead of the report: every section's "
               "values, the warnings and the result");
}

void AddMaxInputSize(CLI::App& App, std::string& MaxInputSize, const char* What) {
  App.add_option("--max-input-size", MaxInputSize,
                 std::string("refuse ") + What +
                     " larger than this many bytes (a positive number, decimal or 0x "
                     "hexadecimal)")
      ->type_name("BYTES")
      ->capture_default_str();
}

// --max-input-size read into MaxInputSize; an exit status when it is refused.
std::optional<int> ReadMaxInputSize(const std::string& Text, uint64_t& MaxInputSize) {
  auto Size = publish::ParseInputSize(Text);
  if (!Size) {
    return Fail("--max-input-size " + Text + ": " + Size.Message());
  }
  MaxInputSize = Size.Value();
  return std::nullopt;
}

// The limits of a run read into In; an exit status when one is refused.
std::optional<int> ReadRunLimits(Inputs& In) {
  if (auto Refused = ReadMaxInputSize(In.MaxInputSizeText, In.MaxInputSize)) {
    return Refused;
  }
  auto Seconds = publish::ParseTimeoutSeconds(In.TimeoutText);
  if (!Seconds) {
    return Fail("--timeout " + In.TimeoutText + ": " + Seconds.Message());
  }
  In.Timeout = std::chrono::seconds(Seconds.Value());
  return std::nullopt;
}

// The options checked into Options; an exit status when one is refused. RunsImage: the code that
// runs is a loaded image, which reads CPUID natively.
std::optional<int> ReadRunOptions(const Inputs& In, bool RunsImage, publish::RunOptions& Options) {
  if (In.Msr) {
    auto Msr = publish::ParseMsrValue(*In.Msr);
    if (!Msr) {
      return Fail("--msr " + *In.Msr + ": " + Msr.Message());
    }
    Options.Msr194 = Msr.Value();
  }
  std::optional<host::ProcessorModel> Cpu = host::ProcessorModelNamed(In.Cpu);
  if (!Cpu) {
    return Fail("--cpu " + In.Cpu + ": not a processor the substitute emulates; one of " +
                publish::CpuNames());
  }
  // The emulated CPUID values reach only the linked-in driver, so intel or amd with a loaded image
  // is refused rather than ignored. The message picks its wording by Options.Dispatch, which the
  // caller must therefore set before calling.
  if (*Cpu != host::ProcessorModel::Host && RunsImage) {
    return Fail("--cpu " + In.Cpu + ": the image runs CPUID natively; only --cpu host goes with " +
                (Options.Dispatch ? "run" : "--image"));
  }
  Options.Cpu = *Cpu;
  // Each accepted text adds exactly one entry to Options.Failures and a refused one ends the
  // function, so both lists keep the same order and indexes. The duplicate message below and the
  // warnings in RunAndReport rely on that to get back from a planned failure to its text.
  for (size_t Index = 0; Index < In.Failures.size(); ++Index) {
    const std::string& Text = In.Failures[Index];
    auto Failure = publish::ParseFailOption(Text);
    if (!Failure) {
      return Fail("--fail " + Text + ": " + Failure.Message());
    }
    // The substitute keeps one planned failure per operation: a second would silently replace
    // the first.
    for (size_t Earlier = 0; Earlier < Options.Failures.size(); ++Earlier) {
      // "--fail AllocatePool:1 --fail AllocatePool:3" stops here on the second option: Earlier is
      // 0, the operations match, and the message quotes "AllocatePool:1" as the one already
      // planned.
      if (Options.Failures[Earlier].Operation == Failure->Operation) {
        return Fail("--fail " + Text + ": " + host::RowOf(Failure->Operation).Name +
                    " already fails by --fail " + In.Failures[Earlier] +
                    "; one call per operation can be failed");
      }
    }
    Options.Failures.push_back(Failure.Value());
  }
  return std::nullopt;
}

// A run whose process ended before it could send its record: the result line says how, and no
// output file is written.
int ReportRunWithoutRecord(const Inputs& In, const publish::RunOptions& Options,
                           const std::string& Running, const std::string& Ended) {
  if (In.Json) {
    tool::PrintJson(publish::DescribeRun(Options.Dispatch ? "run" : "publish", Running, Options,
                                         nullptr, nullptr, Ended));
  } else {
    fmt::print("\nresult: {}\n", Ended);
  }
  tool::FlushStandardOutput();
  for (const std::string* Output : {&In.TableOut, &In.AreaOut}) {
    if (!Output->empty()) {
      fmt::print(stderr, "ssdt-publish: {} not written: the run ended without a record\n", *Output);
    }
  }
  return ExitDriverFailed;
}

// Runs what Options names, prints the report and writes the outputs: the exit status.
int RunAndReport(const Inputs& In, publish::RunOptions& Options, const std::string& Running) {
  if (!In.Json) {
    fmt::print("ssdt-publish: {} on this machine against the host firmware substitute\n", Running);
  }
  publish::RunRecord Record;
  if (Options.Image != nullptr || Options.Dispatch) {
    // What was printed goes out once, from this process, whatever the image does.
    tool::FlushStandardOutput();
    auto Apart = publish::RunApart(Options, In.Timeout);
    if (!Apart) {
      return Fail(Apart.Message());
    }
    if (!Apart->Record) {
      return ReportRunWithoutRecord(In, Options, Running, Apart->Ended);
    }
    Record = std::move(*Apart->Record);
  } else {
    Record = publish::RunDriver(Options);
  }
  if (In.Json) {
    const publish::RunReport Report = publish::MakeRunReport(Options, Record);
    tool::PrintJson(publish::DescribeRun(Options.Dispatch ? "run" : "publish", Running, Options,
                                         &Record, &Report));
  } else {
    publish::PrintRunReport(Options, Record);
  }
  // The warnings come after the report, also where both streams go to one file.
  tool::FlushStandardOutput();
  for (size_t Index = 0; Index < Options.Failures.size(); ++Index) {
    const publish::PlannedFailure& Failure = Options.Failures[Index];
    std::string Warning = publish::NeverFiredWarning(
        In.Failures[Index], Failure, Record.Calls[static_cast<size_t>(Failure.Operation)]);
    if (!Warning.empty()) {
      fmt::print(stderr, "ssdt-publish: warning: {}\n", Warning);
    }
  }

  int Exit = Record.Status == EFI_SUCCESS && Record.ImageFault.empty() ? tool::ExitSuccess
                                                                       : ExitDriverFailed;
  if (!In.TableOut.empty()) {
    if (!Record.Install) {
      fmt::print(stderr, "ssdt-publish: {} not written: no table was passed to the install\n",
                 In.TableOut);
      Exit = Exit == tool::ExitSuccess ? ExitDriverFailed : Exit;
    } else if (auto Written = host::WriteOutputFile(In.TableOut, Record.Install->Table); !Written) {
      return Fail(Written.Message());
    }
  }
  if (!In.AreaOut.empty()) {
    if (!Record.Area) {
      fmt::print(stderr, "ssdt-publish: {} not written: the driver kept no area\n", In.AreaOut);
      Exit = Exit == tool::ExitSuccess ? ExitDriverFailed : Exit;
    } else if (auto Written = host::WriteOutputFile(In.AreaOut, Record.Area->Bytes); !Written) {
      return Fail(Written.Message());
    }
  }
  return Exit;
}

// An output that would replace an input or the other output: refused before anything is read.
std::optional<int> RefuseOutputClash(const Inputs& In) {
  std::vector<publish::NamedFile> Read = {{"--aml", In.Aml}, {"--image", In.Image}};
  for (const std::string& Volume : In.Volumes) {
    Read.push_back({"volume", Volume});
  }
  if (auto Clash =
          publish::OutputClash(Read, {{"--table-out", In.TableOut}, {"--area-out", In.AreaOut}})) {
    return Fail(*Clash);
  }
  return std::nullopt;
}

// The plain command: the linked-in driver, or --image, over the volumes, --aml or the example.
int RunPlain(const Inputs& In) {
  publish::RunOptions Options;
  if (auto Refused = ReadRunOptions(In, !In.Image.empty(), Options)) {
    return *Refused;
  }
  if (auto Refused = RefuseOutputClash(In)) {
    return *Refused;
  }
  if (!In.Aml.empty()) {
    auto Bytes = host::ReadImageFile(In.Aml, In.MaxInputSize);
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
    if (auto Added = publish::AddFlashVolumes(Path, In.MaxInputSize, Options); !Added) {
      return Fail(Added.Message());
    }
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
    auto Loaded = host::LoadedImage::LoadFile(In.Image, In.MaxInputSize);
    if (!Loaded) {
      return Fail(Loaded.Message());
    }
    Image = std::move(Loaded).Value();
    Options.Image = Image.get();
  }
  std::string Running = Image ? fmt::format("{}, loaded at 0x{:016X}", In.Image,
                                            reinterpret_cast<uint64_t>(Image->Base()))
                              : std::string("DriverEntry");
  return RunAndReport(In, Options, Running);
}

// "run": the volumes' driver files dispatched.
int RunDispatch(const Inputs& In) {
  publish::RunOptions Options;
  Options.Dispatch = true;
  if (auto Refused = ReadRunOptions(In, true, Options)) {
    return *Refused;
  }
  if (auto Refused = RefuseOutputClash(In)) {
    return *Refused;
  }
  for (const std::string& Path : In.Volumes) {
    if (auto Added = publish::AddFlashVolumes(Path, In.MaxInputSize, Options); !Added) {
      return Fail(Added.Message());
    }
  }
  return RunAndReport(In, Options, "the volumes' driver files");
}

// Text as UCS-2: printable ASCII only, which every firmware's UI shows alike.
std::optional<std::u16string> Ucs2Option(const std::string& Text) {
  std::u16string Out;
  for (char Character : Text) {
    // Bytes from 0x80 up are refused whether char is signed or not: as negative values they fall
    // below 0x20, as positive ones they are above 0x7F. Empty text passes, so a caller that needs
    // some must test for it.
    if (Character < 0x20 || Character >= 0x7F) {
      return std::nullopt;
    }
    Out.push_back(char16_t(Character));
  }
  return Out;
}

std::optional<uint32_t> U32Option(const std::string& Text) {
  // Parsed as 64 bits and then range-checked, so 0x100000000 is refused instead of being cut down
  // to 0.
  auto Value = publish::ParseMsrValue(Text);
  if (!Value || Value.Value() > UINT32_MAX) {
    return std::nullopt;
  }
  return uint32_t(Value.Value());
}

// "pack": the image and the table as a volume or as two .ffs files.
int RunPack(const PackInputs& In) {
  publish::PackOptions Options;
  auto Name = Ucs2Option(In.Name);
  if (!Name || Name->empty()) {
    return Fail("--name " + In.Name + ": not a text of printable ASCII characters");
  }
  auto Version = Ucs2Option(In.Version);
  if (!Version) {
    return Fail("--version " + In.Version + ": not a text of printable ASCII characters");
  }
  auto Guid = host::GuidFromText(In.Guid);
  if (!Guid) {
    return Fail("--guid " + In.Guid + ": not a GUID (8-4-4-4-12 hexadecimal digits)");
  }
  // run and the plain command would find two files of that name and refuse the volume.
  if (host::SameGuid(*Guid, SsdtFileGuid)) {
    return Fail("--guid " + In.Guid + ": the table file's GUID; the driver file needs another");
  }
  auto BlockSize = U32Option(In.BlockSize);
  if (!BlockSize || *BlockSize == 0 || (*BlockSize & (*BlockSize - 1)) != 0) {
    return Fail("--block-size " + In.BlockSize + ": not a power of two of 32 bits");
  }
  if (*BlockSize > publish::MaxPackedVolumeSize) {
    return Fail(fmt::format("--block-size {}: larger than 0x{:X} bytes, the largest volume run "
                            "and the plain command read by default",
                            In.BlockSize, publish::MaxPackedVolumeSize));
  }
  auto Attributes = U32Option(In.Attributes);
  if (!Attributes) {
    return Fail("--attributes " + In.Attributes + ": not a value of 32 bits");
  }
  Options.Name = *Name;
  Options.Version = *Version;
  Options.DriverGuid = *Guid;
  Options.BlockSize = *BlockSize;
  Options.Attributes = *Attributes;
  Options.CompressTable = In.Lzma;

  if (auto Clash = publish::OutputClash({{"--driver", In.Driver}, {"--aml", In.Aml}},
                                        {{"--output", In.Output}})) {
    return Fail(*Clash);
  }
  auto Image = host::ReadImageFile(In.Driver, In.MaxInputSize);
  if (!Image) {
    return Fail(Image.Message());
  }
  if (auto Checked = publish::CheckDriverImage(Image.Value(), In.Driver); !Checked) {
    return Fail(Checked.Message());
  }
  auto AmlBytes = host::ReadImageFile(In.Aml, In.MaxInputSize);
  if (!AmlBytes) {
    return Fail(AmlBytes.Message());
  }
  auto Aml = publish::CheckAmlForPacking(AmlBytes.Value(), In.Aml);
  if (!Aml) {
    return Fail(Aml.Message());
  }
  if (!Aml.Value().Warning.empty()) {
    fmt::print(stderr, "ssdt-publish: warning: {}\n", Aml.Value().Warning);
  }
  publish::PackedFiles Files = publish::PackFiles(Image.Value(), Aml.Value().Bytes, Options);
  // For --json: what was written, as the lines say it.
  tool::json Document = {{"command", "pack"},
                         {"driverFile", host::GuidText(Files.Driver.Name)},
                         {"tableFile", host::GuidText(Files.Table.Name)},
                         {"volume", nullptr},
                         {"volumeBytes", nullptr},
                         {"ffsFiles", tool::json::array()},
                         {"warnings", Aml.Value().Warning.empty()
                                          ? tool::json::array()
                                          : tool::json::array({Aml.Value().Warning})}};

  if (!In.Output.empty()) {
    auto Volume = publish::PackVolume(Files, Options);
    if (!Volume) {
      return Fail(In.Output + ": " + Volume.Message());
    }
    if (Volume.Value().size() > publish::MaxPackedVolumeSize) {
      return Fail(fmt::format("{}: the volume would be 0x{:X} bytes, larger than 0x{:X}, the "
                              "largest run and the plain command read by default",
                              In.Output, Volume.Value().size(), publish::MaxPackedVolumeSize));
    }
    if (auto Written = host::WriteOutputFile(In.Output, Volume.Value()); !Written) {
      return Fail(Written.Message());
    }
    if (In.Json) {
      Document["volume"] = In.Output;
      Document["volumeBytes"] = Volume.Value().size();
      tool::PrintJson(Document);
      return tool::ExitSuccess;
    }
    fmt::print("ssdt-publish: {}: volume of 0x{:X} bytes: driver file {}, table file {}\n",
               In.Output, Volume.Value().size(), host::GuidText(Files.Driver.Name),
               host::GuidText(Files.Table.Name));
    return tool::ExitSuccess;
  }
  std::error_code Failure;
  std::filesystem::create_directories(In.FfsDir, Failure);
  if (Failure) {
    return Fail(In.FfsDir + ": cannot create: " + Failure.message());
  }
  bool ErasePolarity = (Options.Attributes & host::EFI_FVB2_ERASE_POLARITY) != 0;
  for (const host::FileLayout* File : {&Files.Driver, &Files.Table}) {
    auto Bytes = host::BuildFfsFile(*File, ErasePolarity);
    std::string Path = (std::filesystem::path(In.FfsDir) / (host::GuidText(File->Name) + ".ffs"));
    if (!Bytes) {
      return Fail(Path + ": " + Bytes.Message());
    }
    if (auto Written = host::WriteOutputFile(Path, Bytes.Value()); !Written) {
      return Fail(Written.Message());
    }
    if (In.Json) {
      Document["ffsFiles"].push_back({{"path", Path}, {"bytes", Bytes.Value().size()}});
    } else {
      fmt::print("ssdt-publish: {}: file of 0x{:X} bytes\n", Path, Bytes.Value().size());
    }
  }
  if (In.Json) {
    tool::PrintJson(Document);
  }
  return tool::ExitSuccess;
}

int Run(int ArgumentCount, char** Arguments) {
  Inputs In;
  CLI::App App{"Runs the processor SSDT driver's DriverEntry on this machine against the host "
               "firmware substitute and reports what it did. Without volumes or --aml it uses "
               "the bundled example volume.",
               "ssdt-publish"};
  App.add_option("volumes", In.Volumes,
                 "firmware volume images or whole flash images to install, in this order: every "
                 "volume found in a file (by its header, at any 8-byte-aligned offset, and inside "
                 "firmware-volume-image sections, LZMA ones opened) becomes a volume of its own");
  auto* Aml = App.add_option("--aml", In.Aml, "an SSDT (AML) file to wrap into a volume");
  Aml->excludes(App.get_option("volumes"));
  AddRunOptions(App, In,
                "the processor whose CPUID the linked-in driver reads: intel or amd, emulated "
                "with the values listed below, or host, this machine's own (the default); an "
                "--image runs CPUID natively, so only host goes with it");
  App.footer(publish::CpuValuesHelp());
  App.add_option("--image", In.Image,
                 "run this .efi image of the driver (PE32+, x86-64) instead of the linked-in one");
  AddMaxInputSize(App, In.MaxInputSizeText, "a volume, --aml or --image file");
  tool::AddVersionFlag(App, "ssdt-publish");

  Inputs RunIn;
  CLI::App* RunCommand = App.add_subcommand(
      "run", "Installs the volumes, dispatches every driver file (EFI_FV_FILETYPE_DRIVER) whose "
             "dependency expression holds against the protocols installed, loading its PE32 "
             "section and calling its entry point in dependency order, and reports each file "
             "and the table installed.");
  RunCommand
      ->add_option("volumes", RunIn.Volumes,
                   "firmware volume or whole flash images, in this order (every volume "
                   "found in a file is installed, as for the plain command)")
      ->required();
  AddRunOptions(*RunCommand, RunIn,
                "host only (the default): the images run CPUID natively on this machine");
  RunCommand->footer("");
  AddMaxInputSize(*RunCommand, RunIn.MaxInputSizeText, "a volume file");

  PackInputs PackIn;
  CLI::App* PackCommand = App.add_subcommand(
      "pack", "Packs a built driver image and its SSDT as firmware files: the driver file "
              "(EFI_FV_FILETYPE_DRIVER: a dependency on the ACPI table and firmware volume "
              "protocols, the PE32 image, a user-interface and a version section) and the table "
              "file (DEADBEEF-DEAD-DEAD-DEAD-DEADBEEF0000, freeform, one raw section), in one "
              "volume (-o) or as two .ffs files (--ffs-dir).");
  PackCommand
      ->add_option("--driver", PackIn.Driver,
                   "the driver image (PE32+ x86-64 boot-service "
                   "driver, no import table)")
      ->required();
  PackCommand->add_option("--aml", PackIn.Aml, "the SSDT (AML); a wrong checksum is fixed")
      ->required();
  PackCommand->add_option("--name", PackIn.Name, "the driver file's user-interface name")
      ->capture_default_str();
  PackCommand->add_option("--version", PackIn.Version, "the driver file's version text")
      ->capture_default_str();
  PackCommand
      ->add_option("--guid", PackIn.Guid,
                   "the driver file's GUID; not the table file's, "
                   "DEADBEEF-DEAD-DEAD-DEAD-DEADBEEF0000")
      ->capture_default_str();
  auto* Output = PackCommand->add_option("-o,--output", PackIn.Output, "the volume to write");
  auto* FfsDir = PackCommand->add_option("--ffs-dir", PackIn.FfsDir,
                                         "write the two files as <GUID>.ffs in this folder");
  Output->excludes(FfsDir);
  PackCommand
      ->add_option("--block-size", PackIn.BlockSize,
                   "the volume's block size, a power of two up to 0x10000000 (256 MiB); the "
                   "volume is whole blocks and at most 256 MiB, the largest run and the plain "
                   "command read by default")
      ->capture_default_str();
  PackCommand
      ->add_option("--attributes", PackIn.Attributes,
                   "the volume's EFI_FVB_ATTRIBUTES_2 (read enabled and status, memory mapped, "
                   "erase polarity 1, 8-byte alignment); erase polarity also sets the .ffs "
                   "files' state bits")
      ->capture_default_str();
  PackCommand->add_flag("--lzma", PackIn.Lzma,
                        "the table file's raw section inside an LZMA-compressed GUID-defined "
                        "section (EE4E5898-3914-4259-9D6E-DC7BD79403CF), as platform images keep "
                        "their files");
  AddMaxInputSize(*PackCommand, PackIn.MaxInputSizeText, "a --driver or --aml file");
  PackCommand->add_flag("--json", PackIn.Json,
                        "one JSON document on standard output: the files and what was written");
  PackCommand->footer("");
  JsonOutput = tool::AsksForJson(ArgumentCount, Arguments);
  try {
    App.parse(ArgumentCount, Arguments);
  } catch (const CLI::ParseError& Error) {
    return tool::ExitForParseError("ssdt-publish", App, Error, JsonOutput);
  }
  if (*RunCommand) {
    if (auto Refused = ReadRunLimits(RunIn)) {
      return *Refused;
    }
    return RunDispatch(RunIn);
  }
  if (*PackCommand) {
    if (PackIn.Output.empty() && PackIn.FfsDir.empty()) {
      return Fail("pack: -o VOLUME or --ffs-dir DIR is needed");
    }
    if (auto Refused = ReadMaxInputSize(PackIn.MaxInputSizeText, PackIn.MaxInputSize)) {
      return *Refused;
    }
    return RunPack(PackIn);
  }
  if (auto Refused = ReadRunLimits(In)) {
    return *Refused;
  }
  return RunPlain(In);
}
} // namespace

int main(int ArgumentCount, char** Arguments) {
  // A reader that went away (ssdt-publish | head -1) is a failed write, reported and exit 2,
  // rather than a death by SIGPIPE.
  std::signal(SIGPIPE, SIG_IGN);
  return tool::RunMain("ssdt-publish", [&] { return Run(ArgumentCount, Arguments); });
}
