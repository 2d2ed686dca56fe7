// The dispatcher over driver files it cannot run: dependencies that never hold or are refused,
// a missing or unloadable PE32 section; files of other types are not drivers. (The driver image
// itself is dispatched in tests/efi/pack_run_test.cpp.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/firmware/firmware.h"
#include "host/pe/volume_dispatch.h"
#include "host/support/guid.h"
#include "host/volume/dependency_expression.h"
#include "host/volume/driver_sections.h"
#include "host/volume/volume_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr EFI_GUID Nobody = {0x0BAD0BAD, 0x1, 0x2, {3, 4, 5, 6, 7, 8, 9, 10}};

struct Case {
  const char* Name;
  std::optional<Bytes> Expression; // the DXE_DEPEX data; none for a file without the section
  std::optional<Bytes> Pe32;       // the PE32 data; none for a file without the section
  const char* Dependencies;
  const char* LoadError; // the beginning of it; empty when the file is not loaded at all
};

TEST(VolumeDispatch, ReportsDriverFilesItCannotRun) {
  const Case Cases[] = {
      // A protocol nobody installs.
      {"never ready", host::EncodeAllOf(std::span(&Nobody, 1)), Bytes{'M', 'Z'}, "false", ""},
      // AFTER orders files against each other.
      {"AFTER", Bytes{0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x08}, Bytes{},
       "refused: offset 0x0: AFTER is not dispatched here", ""},
      // AND with one value: refused when evaluated.
      {"AND short of a value", Bytes{0x06, 0x03, 0x08}, Bytes{},
       "refused: offset 0x1: AND needs two values, the stack holds 1", ""},
      // Ready, nothing to load.
      {"no PE32 section", Bytes{0x06, 0x08}, std::nullopt, "true", "no PE32 section"},
      // Ready, and no dependency section either, but the PE32 section is no image.
      {"not an image", std::nullopt, Bytes{'n', 'o', 't', ' ', 'P', 'E'}, "none",
       "PE32 section at image offset 0x"},
  };
  host::VolumeLayout Layout;
  for (size_t Index = 0; Index < std::size(Cases); ++Index) {
    host::FileLayout File;
    File.Name = {uint32_t(0xD0000000 + Index), 0, 0, {}};
    File.Type = host::EFI_FV_FILETYPE_DRIVER;
    if (Cases[Index].Expression) {
      File.Sections.push_back(host::DependencySection(*Cases[Index].Expression));
    }
    if (Cases[Index].Pe32) {
      File.Sections.push_back(host::Pe32Section(*Cases[Index].Pe32));
    }
    File.Sections.push_back(host::UserInterfaceSection(u"Case"));
    Layout.Files.push_back(std::move(File));
  }
  // Not a driver file: not dispatched, not listed.
  host::FileLayout Application;
  Application.Name = Nobody;
  Application.Type = host::EFI_FV_FILETYPE_APPLICATION;
  Application.Sections = {host::Pe32Section(Bytes{'M', 'Z'})};
  Layout.Files.push_back(std::move(Application));
  auto Image = host::BuildVolumeImage(Layout);
  ASSERT_TRUE(Image) << Image.Message();
  auto Volume = host::ParseVolumeImage(Image.Value(), "drivers.fv");
  ASSERT_TRUE(Volume) << Volume.Message();

  host::Firmware Firmware;
  Firmware.InstallVolume(std::move(Volume).Value());
  std::vector<host::DispatchedDriver> Drivers = host::DispatchDrivers(Firmware);
  ASSERT_EQ(Drivers.size(), std::size(Cases));
  for (size_t Index = 0; Index < std::size(Cases); ++Index) {
    const Case& C = Cases[Index];
    SCOPED_TRACE(C.Name);
    const host::DispatchedDriver& Driver = Drivers[Index];
    EXPECT_EQ(Driver.File.Data1, 0xD0000000 + Index);
    EXPECT_EQ(Driver.Volume, 0u);
    EXPECT_EQ(Driver.Name, "Case");
    EXPECT_EQ(Driver.Dependencies.rfind(C.Dependencies, 0), 0u) << Driver.Dependencies;
    EXPECT_EQ(Driver.LoadError.rfind(C.LoadError, 0), 0u) << Driver.LoadError;
    EXPECT_EQ(Driver.LoadError.empty(), std::string(C.LoadError).empty()) << Driver.LoadError;
    EXPECT_FALSE(Driver.Ran);
    EXPECT_EQ(Driver.Order, 0u);
  }
  EXPECT_EQ(Firmware.Leaks(), "");
}

TEST(VolumeDispatch, NoVolumeNoDriver) {
  host::Firmware Firmware;
  EXPECT_TRUE(host::DispatchDrivers(Firmware).empty());
}

} // namespace
