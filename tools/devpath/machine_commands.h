// devpath device and devpath locate: this machine's disks, files and network cards to their
// device paths, and a device path back to the partition and file it names here.
#pragma once

#include <CLI/CLI.hpp>

#include <optional>
#include <string>

namespace devpath {

struct DeviceOptions {
  std::string Object;
  bool Full = false;
  bool Ipv6 = false;
  std::optional<std::string> Uri;
  std::string Root = "/";
  bool Json = false;
};
int RunDevice(const DeviceOptions& Options);

struct LocateOptions {
  std::string Text; // a path text, or an entry's number (1 to 4 hexadecimal digits) in Directory
  std::string Directory = "/sys/firmware/efi/efivars";
  std::string Dialect = "auto";
  std::string Root = "/";
  bool Json = false;
};
int RunLocate(const LocateOptions& Options);

class MachineCommandLine {
public:
  // Adds device and locate to App; this object holds their options and must outlive parsing.
  void Add(CLI::App* App);
  // The exit status of the command given, or none when neither was given.
  std::optional<int> Run() const;

private:
  DeviceOptions Device;
  LocateOptions Locate;
  CLI::App* DeviceCommand = nullptr;
  CLI::App* LocateCommand = nullptr;
};

} // namespace devpath
