// Dispatch passes over the installed volumes' driver files.
#include "host/pe/volume_dispatch.h"

#include "host/firmware/dependency_evaluator.h"
#include "host/firmware/volume_protocol.h"
#include "host/support/hex_text.h"

namespace host {
namespace {

// Dispatch runs in two phases. The first walks the volumes once, adds one result per driver file
// and queues a candidate with its decoded dependency steps; a file whose expression cannot be
// decoded gets a result but is not queued. The second sweeps the queue, evaluates expressions
// against the current handle database and hands ready drivers to RunOne, so a protocol one driver
// installs can release a later one in the same sweep. Candidates point into the parsed volumes,
// which must therefore stay in place throughout.
std::string Ucs2Text(std::span<const uint8_t> Data) {
  std::string Text;
  // The Index + 1 bound ignores an odd trailing byte, and an empty section gives an empty name.
  for (size_t Index = 0; Index + 1 < Data.size(); Index += 2) {
    char16_t Unit = char16_t(Data[Index] | (Data[Index + 1] << 8));
    if (Unit == 0) {
      break;
    }
    Text += Unit >= 0x20 && Unit < 0x7F ? char(Unit) : '?';
  }
  return Text;
}

struct Pending {
  // An index, not a pointer: the result vector still grows while candidates are collected and may
  // reallocate.
  size_t Index; // into the result
  const HostVolume* Volume;
  const ParsedFile* File;
  std::optional<std::vector<DependencyStep>> Steps; // none: no dependency section
};

// Images stay mapped in Loaded for the whole dispatch: what one driver installs may point into
// its image, and a later driver may call it.
void RunOne(Firmware& Target, const Pending& Candidate, DispatchedDriver& Driver, size_t Order,
            std::vector<std::unique_ptr<LoadedImage>>& Loaded, const BeforeDriverRun& BeforeRun) {
  const ParsedVolume& Parsed = Candidate.Volume->Volume();
  const ParsedSection* Pe32 =
      Candidate.Volume->FindSection(*Candidate.File, EFI_SECTION_PE32, 0).Found;
  if (Pe32 == nullptr) {
    Driver.LoadError = "no PE32 section";
    return;
  }
  auto Image = LoadedImage::Load(Parsed.Data(*Pe32));
  if (!Image) {
    Driver.LoadError =
        "PE32 section at image offset " + HexText(Pe32->Offset) + ": " + Image.Message();
    return;
  }
  Loaded.push_back(std::move(Image).Value());
  Driver.Ran = true;
  Driver.Order = Order;
  if (BeforeRun) {
    BeforeRun(Driver, *Loaded.back());
  }
  Driver.Run = Loaded.back()->Run(Target.Handles().CreateHandle(), Target.SystemTable());
}

} // namespace

std::vector<DispatchedDriver> DispatchDrivers(Firmware& Target, const BeforeDriverRun& BeforeRun) {
  std::vector<DispatchedDriver> Drivers;
  std::vector<Pending> Waiting;
  const auto& Volumes = Target.Volumes();
  for (size_t VolumeIndex = 0; VolumeIndex < Volumes.size(); ++VolumeIndex) {
    const HostVolume& Volume = *Volumes[VolumeIndex];
    for (const ParsedFile& File : Volume.Volume().Files) {
      if (File.Type != EFI_FV_FILETYPE_DRIVER) {
        continue;
      }
      DispatchedDriver Driver;
      Driver.Volume = VolumeIndex;
      Driver.File = File.Name;
      if (const ParsedSection* Ui = Volume.FindSection(File, EFI_SECTION_USER_INTERFACE, 0).Found) {
        Driver.Name = Ucs2Text(Volume.Volume().Data(*Ui));
      }
      Pending Candidate{Drivers.size(), &Volume, &File, std::nullopt};
      if (const ParsedSection* Depex = Volume.FindSection(File, EFI_SECTION_DXE_DEPEX, 0).Found) {
        auto Steps = DecodeDependencyExpression(Volume.Volume().Data(*Depex));
        if (!Steps) {
          Driver.Dependencies = "refused: " + Steps.Message();
          Drivers.push_back(std::move(Driver));
          continue;
        }
        Candidate.Steps = std::move(Steps).Value();
      } else {
        Driver.Dependencies = "none";
      }
      Drivers.push_back(std::move(Driver));
      Waiting.push_back(std::move(Candidate));
    }
  }

  size_t Order = 0;
  std::vector<std::unique_ptr<LoadedImage>> Loaded;
  for (bool Progress = true; Progress;) {
    Progress = false;
    for (auto Candidate = Waiting.begin(); Candidate != Waiting.end();) {
      DispatchedDriver& Driver = Drivers[Candidate->Index];
      if (Candidate->Steps) {
        auto Holds = EvaluateDependencies(*Candidate->Steps, Target.Handles());
        if (!Holds) {
          Driver.Dependencies = "refused: " + Holds.Message();
          Candidate = Waiting.erase(Candidate);
          continue;
        }
        if (!Holds.Value()) {
          Driver.Dependencies = "false";
          ++Candidate;
          continue;
        }
        Driver.Dependencies = "true";
      }
      RunOne(Target, *Candidate, Driver, Order + 1, Loaded, BeforeRun);
      Order += Driver.Ran ? 1 : 0;
      Candidate = Waiting.erase(Candidate);
      Progress = true;
    }
  }
  return Drivers;
}

} // namespace host
