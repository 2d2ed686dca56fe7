// The host's DXE dispatcher: every driver file of the installed volumes whose dependency
// expression holds against the protocols installed is loaded from its PE32 section and its entry
// point called, pass after pass, until a pass dispatches nothing more.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/firmware/firmware.h"
#include "host/pe/pe_image.h"

namespace host {

struct DispatchedDriver {
  size_t Volume = 0; // index into Firmware::Volumes()
  EFI_GUID File{};
  std::string Name; // the user-interface section's text; empty without one
  // "true", "false" (never held, so not dispatched), "none" (no dependency section: dispatched
  // as TRUE), or why the expression was refused.
  std::string Dependencies;
  bool Ran = false;      // its entry point was called; Run says how that ended
  ImageRun Run;          // valid when Ran
  std::string LoadError; // the file had no PE32 section, or the loader refused it
  size_t Order = 0;      // 1 for the first driver run, 0 for one never run
};

// Dispatches the EFI_FV_FILETYPE_DRIVER files of Target's volumes in dependency order (volume
// order, then file order, among those ready in one pass) and returns every driver file in volume
// and file order. Each image runs on a new handle with Target's system table and processor, and
// stays mapped until the dispatch ends. BeforeRun, when set, is called with each driver and its
// loaded image just before its entry point is (Driver.Order already set), so that a caller can
// say which driver was running should the run never come back.
using BeforeDriverRun =
    std::function<void(const DispatchedDriver& Driver, const LoadedImage& Image)>;
std::vector<DispatchedDriver> DispatchDrivers(Firmware& Target,
                                              const BeforeDriverRun& BeforeRun = {});

} // namespace host
