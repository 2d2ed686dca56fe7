// ssdt-publish: runs the driver's DriverEntry on this machine against the host firmware
// substitute and reports, as a firmware engineer reads it, what the driver did: where it found
// the table, the area it filled, each GGGT region it rewrote or left, the checksum, the install
// and its result. With --image it runs a built .efi image of the driver instead, loaded into
// this process, with the same report. Exit status 0 only when the driver returned EFI_SUCCESS;
// 1 when it returned anything else or the image faulted; 2 for bad options or input files.
#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "driver/ssdt_table.h"
#include "host/firmware/volume_file.h"
#include "tools/common/output_file.h"
#include "tools/common/tool_main.h"
#include "tools/publish/aml_volume.h"
#include "tools/publish/example_volume.h"
#include "tools/publish/fail_option.h"
#include "tools/publish/flash_inputs.h"
#include "tools/publish/processor_options.h"
#include "tools/publish/publish_run.h"
#include "tools/publish/run_report.h"

namespace {

constexpr int ExitDriverFailed = 1;
constexpr int ExitBadInput = 2;

struct Inputs {
  std::vector<std::string> Volumes;
  std::string Aml;
  std::string TableOut;
  std::string AreaOut;
  std::optional<std::string> Msr;
  std::string Cpu = "host";
  std::vector<std::string> Failures;
  std::string Image;
  uint64_t MaxInputSize = host::DefaultMaxImageFileSize;
};

int Fail(const std::string& Message) {
  fmt::print(stderr, "ssdt-publish: {}\n", Message);
  return ExitBadInput;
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
  App.add_option("--table-out", In.TableOut, "write the table as passed to InstallAcpiTable");
  App.add_option("--area-out", In.AreaOut, "write the 256-byte processor information area");
  App.add_option("--msr", In.Msr,
                 "value of MSR 0x194 (default 0), e.g. 0xE0000; the driver reads it "
                 "only on a GenuineIntel processor (see --cpu)")
      ->type_name("UINT64");
  App.add_option("--cpu", In.Cpu,
                 "the processor whose CPUID the linked-in driver reads: intel or amd, emulated "
                 "with the values listed below, or host, this machine's own (the default); an "
                 "--image runs CPUID natively, so only host goes with it")
      ->type_name("intel|amd|host");
  App.footer(publish::CpuValuesHelp());
  App.add_option("--fail", In.Failures, publish::FailOptionHelp());
  App.add_option("--image", In.Image,
                 "run this .efi image of the driver (PE32+, x86-64) instead of the linked-in one");
  App.add_option("--max-input-size", In.MaxInputSize,
                 "refuse a volume, --aml or --image file larger than this many bytes")
      ->capture_default_str();
  App.set_version_flag("--version", std::string("ssdt-publish ") + tool_io::Version());
  try {
    App.parse(ArgumentCount, Arguments);
  } catch (const CLI::ParseError& Error) {
    return tool_io::ExitForParseError("ssdt-publish", App, Error, false);
  }

  publish::RunOptions Options;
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
  if (*Cpu != host::ProcessorModel::Host && !In.Image.empty()) {
    return Fail("--cpu " + In.Cpu +
                ": the image runs CPUID natively; only --cpu host goes with "
                "--image");
  }
  Options.Cpu = *Cpu;
  for (const std::string& Text : In.Failures) {
    auto Failure = publish::ParseFailOption(Text);
    if (!Failure) {
      return Fail("--fail " + Text + ": " + Failure.Message());
    }
    Options.Failures.push_back(Failure.Value());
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
  fmt::print("ssdt-publish: {} on this machine against the host firmware substitute\n", Running);
  publish::RunRecord Record = publish::RunDriver(Options);
  publish::PrintRunReport(Options, Record);
  // The warnings come after the report, also where both streams go to one file.
  tool_io::FlushStandardOutput();
  for (size_t Index = 0; Index < Options.Failures.size(); ++Index) {
    const publish::PlannedFailure& Failure = Options.Failures[Index];
    std::string Warning = publish::NeverFiredWarning(
        In.Failures[Index], Failure, Record.Calls[static_cast<size_t>(Failure.Operation)]);
    if (!Warning.empty()) {
      fmt::print(stderr, "ssdt-publish: warning: {}\n", Warning);
    }
  }

  int Exit = Record.Status == EFI_SUCCESS && Record.ImageFault.empty() ? 0 : ExitDriverFailed;
  if (!In.TableOut.empty()) {
    if (!Record.Install) {
      fmt::print(stderr, "ssdt-publish: {} not written: no table was passed to the install\n",
                 In.TableOut);
      Exit = Exit == 0 ? ExitDriverFailed : Exit;
    } else if (auto Written = tool_io::WriteOutputFile(In.TableOut, Record.Install->Table);
               !Written) {
      return Fail(Written.Message());
    }
  }
  if (!In.AreaOut.empty()) {
    if (!Record.Area) {
      fmt::print(stderr, "ssdt-publish: {} not written: the driver kept no area\n", In.AreaOut);
      Exit = Exit == 0 ? ExitDriverFailed : Exit;
    } else if (auto Written = tool_io::WriteOutputFile(In.AreaOut, Record.Area->Bytes); !Written) {
      return Fail(Written.Message());
    }
  }
  return Exit;
}
} // namespace

int main(int ArgumentCount, char** Arguments) {
  return tool_io::RunMain("ssdt-publish", [&] { return Run(ArgumentCount, Arguments); });
}
