// Locations shown: the JSON shape and the lines of the listing.
#include "tools/devpath/location_report.h"

#include <fmt/format.h>

namespace devpath {
namespace {

using nlohmann::ordered_json;

// An empty string becomes null rather than "", so the key stays in the document and a reader tests
// one value for "nothing known".
ordered_json NullIfEmpty(const std::string& Text) {
  return Text.empty() ? ordered_json(nullptr) : ordered_json(Text);
}

// Three answers stay apart: true, false, and null for a question that was not settled. Writing
// false for an empty optional would claim a check that gave no answer.
ordered_json OptionalBool(const std::optional<bool>& Value) {
  return Value ? ordered_json(*Value) : ordered_json(nullptr);
}

// "/dev/nvme0n1p1: /boot/efi/EFI/debian/shimx64.efi (exists)" and the like.
std::string FoundLine(const machine::LocatedPartition& Match, const std::string& FirmwareFile) {
  std::string Line = Match.Partition;
  if (Match.MountPoint.empty()) {
    // Without a mount point there is no folder to look in, so this case is settled before
    // FileExists is considered, and a path that names a file says that it went unchecked.
    Line +=
        FirmwareFile.empty() ? ": not mounted" : ": not mounted, " + FirmwareFile + " unchecked";
  } else if (Match.FileExists) {
    // The branch test asks whether there is an answer at all; the star then reads the answer. An
    // optional holding false therefore lands here and prints " (missing)".
    Line += ": " + Match.File + (*Match.FileExists ? " (exists)" : " (missing)");
  } else {
    Line += ", mounted on " + Match.MountPoint +
            (FirmwareFile.empty() ? "" : ": " + FirmwareFile + " unchecked");
  }
  // Comparing the optional with false holds only for a stored false. An empty optional, where the
  // nodes were not compared, adds nothing; a plain negation would print the remark for it too.
  if (Match.FullPathMatches == false) {
    Line += "; the nodes above HD() are not this machine's";
  }
  return Line;
}

} // namespace

// Why no partition was found while disks were unread: the first reason and how many more.
std::string NotResolvedReason(const machine::PathLocation& Location) {
  // Call it only with at least one entry in Unreadable, because front() is taken below.
  const size_t Unread = Location.Unreadable.size();
  const auto Disks = [](size_t Count) {
    return std::to_string(Count) + (Count == 1 ? " disk" : " disks");
  };
  // With 2 disks read and 3 unread this gives "HD(...) is on none of the partitions of the 2 disks
  // read; 3 could not be read: ", then the first reason and " (and 2 more)". With none read, the
  // claim about partitions is left out, as nothing was searched.
  std::string Reason = Location.DisksRead == 0
                           ? Disks(Unread) + " could not be read: "
                           : Location.HardDrive + " is on none of the partitions of the " +
                                 Disks(Location.DisksRead) + " read; " + std::to_string(Unread) +
                                 " could not be read: ";
  Reason += Location.Unreadable.front();
  if (Unread > 1) {
    Reason += fmt::format(" (and {} more)", Unread - 1);
  }
  return Reason + (Location.NeedsRoot ? "; reading disks needs root" : "");
}

// The same six keys come out with or without a Location; a null pointer gives null or an empty
// array for what it would have supplied.
ordered_json LocationJson(const std::string& Found, const std::string& Reason,
                          const machine::PathLocation* Location) {
  ordered_json Matches = ordered_json::array();
  if (Location != nullptr) {
    for (const machine::LocatedPartition& Match : Location->Matches) {
      // Each inner pair starts with a string, which is what makes the JSON library build an object
      // from the braces instead of an array.
      Matches.push_back({{"disk", Match.Disk},
                         {"partition", Match.Partition},
                         {"number", Match.Number},
                         {"sysfs", Match.SysfsFolder},
                         {"pciFunction", NullIfEmpty(Match.PciFunction)},
                         {"fullPathMatches", OptionalBool(Match.FullPathMatches)},
                         {"mountPoint", NullIfEmpty(Match.MountPoint)},
                         {"file", NullIfEmpty(Match.File)},
                         {"fileExists", OptionalBool(Match.FileExists)},
                         {"notes", Match.Notes}});
    }
  }
  return {{"found", Found},
          {"reason", NullIfEmpty(Reason)},
          {"hardDrive", Location != nullptr ? ordered_json(Location->HardDrive) : nullptr},
          {"file", Location != nullptr ? ordered_json(Location->FirmwareFile) : nullptr},
          {"matches", Matches},
          {"unreadable",
           Location != nullptr ? ordered_json(Location->Unreadable) : ordered_json::array()}};
}

std::optional<EntryLocation> EntryLocator::Locate(const host::BootEntry& Entry) {
  const std::vector<host::LoadOptionPath>& Paths = Entry.Decoded.FilePaths;
  // The order matters: front() may be taken only once Paths is known not to be empty.
  if (Entry.FileError || Paths.empty() || !Paths.front().Closed) {
    return std::nullopt;
  }
  const std::vector<uint8_t>& Path = Paths.front().Bytes;
  // A path of another kind is answered before any disk is asked for, so DisksAsked stays as it
  // was.
  if (std::optional<std::string> What = machine::NotADiskPath(Path)) {
    return EntryLocation{
        "not a disk path: " + *What, {}, LocationJson("not a disk path", *What, nullptr)};
  }
  // Set before the search, so that Unreadable() also speaks up after a search that failed.
  DisksAsked = true;
  host::Result<machine::PathLocation> Location = machine::LocateDevicePath(Disks, Path);
  if (!Location) {
    return EntryLocation{"not resolved: " + Location.Message(),
                         {},
                         LocationJson("not resolved", Location.Message(), nullptr)};
  }
  const machine::Placement Verdict = machine::PlacementOf(*Location);
  const std::string Found = machine::PlacementName(Verdict);
  EntryLocation Shown;
  std::string Reason;
  switch (Verdict) {
  case machine::Placement::Found: {
    const machine::LocatedPartition& Match = Location->Matches.front();
    Shown.Summary = FoundLine(Match, Location->FirmwareFile);
    Shown.Details.emplace_back("partition", fmt::format("{} of {}", Match.Number, Match.Disk));
    // The last component is kept: "a/0000:00:1d.0" gives "0000:00:1d.0". Without a slash, rfind
    // gives npos, adding 1 wraps to 0, and the whole string stays.
    if (!Match.PciFunction.empty()) {
      Shown.Details.emplace_back(
          "pci function", Match.PciFunction.substr(Match.PciFunction.rfind('/') + 1) +
                              (*Match.FullPathMatches
                                   ? " (the path's nodes above HD() are this machine's)"
                                   : " (the path's nodes above HD() differ from this machine's)"));
    }
    break;
  }
  case machine::Placement::NotOnThisMachine:
    Shown.Summary = "not on this machine";
    break;
  case machine::Placement::Ambiguous: {
    std::string Names;
    for (const machine::LocatedPartition& Match : Location->Matches) {
      Names += (Names.empty() ? "" : ", ") + Match.Partition;
    }
    Shown.Summary = "ambiguous: on " + Names + " (a cloned disk?)";
    break;
  }
  case machine::Placement::NotResolved:
    // Reason is filled in this case alone; for the other placements it stays empty and becomes
    // null in the document.
    Reason = NotResolvedReason(*Location);
    Shown.Summary = "not resolved: " + Reason;
    break;
  }
  // Notes are gathered after the switch, from every match, so an ambiguous entry shows those of
  // each candidate.
  for (const machine::LocatedPartition& Match : Location->Matches) {
    for (const std::string& Note : Match.Notes) {
      Shown.Details.emplace_back("note", Note);
    }
  }
  Shown.Document = LocationJson(Found, Reason, &*Location);
  return Shown;
}

std::vector<std::string> EntryLocator::Unreadable() {
  return DisksAsked ? Disks.Unreadable() : std::vector<std::string>();
}

} // namespace devpath
