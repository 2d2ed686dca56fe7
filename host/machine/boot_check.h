// The firmware's boot entries checked against themselves and against this machine: entries
// whose partition or loader is gone, duplicates, orders and BootNext naming what is not there,
// names the boot manager does not read as entries, data that does not decode and attributes
// without NV+BS. The findings are data; the caller prints them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/bootvar/boot_entries.h"
#include "host/machine/machine_root.h"
#include "host/support/result.h"

namespace machine {

enum class FindingLevel { Warning, Note };

enum class FindingKind {
#define BOOT_FINDING(Kind, Name, Level) Kind,
#include "host/machine/boot_findings.def"
};

// "partition-missing", and the level every finding of the kind has.
const char* FindingKindName(FindingKind Kind);
FindingLevel LevelOf(FindingKind Kind);
// "warning" or "note".
const char* FindingLevelName(FindingLevel Level);

struct BootFinding {
  FindingKind Kind = FindingKind::DoesNotDecode;
  std::string Variable; // what it is about: "Boot0003", "BootOrder", "Boot000d_BbsIndex"
  std::string Message;  // what is wrong, not repeating Variable
};

struct BootCheck {
  host::BootListing Listing;
  std::vector<BootFinding> Findings;
  // For a fix: the entries whose partition is on no disk while every disk could be read, and
  // the groups of entries holding the same load option byte for byte (in listing order).
  std::vector<host::LoadOptionName> PartitionGone;
  std::vector<std::vector<host::LoadOptionName>> Identical;
};

// Checks the variables of Directory (efivarfs or a copy laid out like it) and resolves each
// entry's partition and loader through Root. A disk that cannot be read (without root, most
// often) leaves the entries it could hold "not resolved", with the reason, and the check goes
// on. Fails only when the folder cannot be read. A host::Firmware must be alive (path texts).
host::Result<BootCheck> CheckBootEntries(const MachineRoot& Root,
                                         const std::filesystem::path& Directory);

bool HasWarning(const BootCheck& Check);

// For a name like an entry's that the boot manager does not read as one ("Boot000d",
// "Boot000D_BbsIndex", "Driver12"), why; nothing for Boot#### and Driver#### themselves and for
// names of no entry (BootOrder, PlatformLang).
std::optional<std::string> NonConformingEntryName(const std::string& Name);

} // namespace machine
