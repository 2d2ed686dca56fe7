// Where a path points on this machine, shown: the locate document and the listing's "location"
// member (one JSON shape for both), the listing's line for each entry and its --verbose lines.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/bootvar/boot_entries.h"
#include "host/machine/machine_disks.h"
#include "host/machine/path_location.h"

namespace devpath {

// {"found", "reason", "hardDrive", "file", "matches", "unreadable"}: Found is a
// machine::PlacementName or "not a disk path", Reason says why for "not resolved" and "not a
// disk path" (null otherwise); hardDrive and file are null without a location.
nlohmann::ordered_json LocationJson(const std::string& Found, const std::string& Reason,
                                    const machine::PathLocation* Location);

// Why a location with no match but unread disks is not known: "HD(...) is on none of the 2
// disks read; 1 could not be read: ...; reading disks needs root".
std::string NotResolvedReason(const machine::PathLocation& Location);

// Where one entry's first path points, as the listing shows it.
struct EntryLocation {
  std::string Summary; // "/dev/nvme0n1p1: /boot/efi/EFI/debian/shimx64.efi (exists)"
  // For --verbose: {"partition", "1 of /dev/nvme0n1, mounted on /boot/efi"}, PCI function, notes.
  std::vector<std::pair<std::string, std::string>> Details;
  nlohmann::ordered_json Document;
};

// The entries of one listing located over one reading of the machine's disks.
class EntryLocator {
public:
  explicit EntryLocator(const std::string& Root) : Disks(machine::MachineRoot(Root)) {}
  // Nothing for an entry with no complete first path (one that does not decode, or has none).
  std::optional<EntryLocation> Locate(const host::BootEntry& Entry);
  // The disks that could not be read, once any entry was looked for on them.
  std::vector<std::string> Unreadable();

private:
  machine::MachineDisks Disks;
  bool DisksAsked = false;
};

} // namespace devpath
