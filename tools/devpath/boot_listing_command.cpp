// devpath boot: the firmware's load options listed from efivarfs or from files.
#include <fmt/format.h>

#include <optional>
#include <string>
#include <vector>

#include "host/bootvar/boot_entries.h"
#include "tools/devpath/boot_report.h"
#include "tools/devpath/commands.h"
#include "tools/devpath/devpath_reporter.h"
#include "tools/devpath/location_report.h"

namespace devpath {

using namespace host;

// Without file arguments Listing owns the entries; with them Entries does. From there both sources
// share one path, in which Shown, Reports and Locations run in parallel and one index means the
// same entry in each. A listing that fails as a whole ends the command at once, while faults of
// single entries are still shown and merely shape the exit status.
int RunBoot(const BootOptions& Options) {
  Reporter Report(Options.Json);
  RenderFlags Flags{Options.DisplayOnly, Options.AllowShortcuts};
  std::vector<BootEntry> Entries;
  std::optional<BootListing> Listing;
  if (Options.Files.empty()) {
    host::Result<BootListing> Found = ListBootEntries(Options.Directory);
    if (!Found) {
      return Report.Fail(Found.Failure());
    }
    Listing = std::move(*Found);
  } else {
    for (const std::string& File : Options.Files) {
      Entries.push_back(ReadLoadOptionFile(File, Options.Raw));
    }
  }
  // A reference, not a copy: Listing and Entries must stay untouched while Shown is in use. The
  // choice rests on Listing being set, so a folder without entries still counts as a listing.
  const std::vector<BootEntry>& Shown = Listing ? Listing->Entries : Entries;
  std::vector<EntryReport> Reports;
  for (const BootEntry& Entry : Shown) {
    Reports.push_back(ReportEntry(Entry, Flags));
  }
  // Where each entry points; the machine's disks read once for all of them. It changes no exit
  // status: boot check is the command that judges entries.
  const bool Resolving = Options.Resolve || Options.Verbose;
  // Sized even when nothing is resolved, so the loops below can index it; an empty slot means no
  // location.
  std::vector<std::optional<EntryLocation>> Locations(Shown.size());
  std::vector<std::string> Unread;
  if (Resolving) {
    EntryLocator Locator(Options.Root);
    for (size_t Index = 0; Index < Shown.size(); ++Index) {
      Locations[Index] = Locator.Locate(Shown[Index]);
    }
    Unread = Locator.Unreadable();
  }
  bool BadData = Listing && (OrderBad(Listing->BootOrder) || OrderBad(Listing->DriverOrder) ||
                             NumberBad(Listing->BootCurrent) || NumberBad(Listing->BootNext) ||
                             NumberBad(Listing->Timeout));
  bool Unreadable = false;
  // In this loop Report is an entry's report and hides the Reporter of the same name.
  for (const EntryReport& Report : Reports) {
    const BootEntry& Entry = Report.Entry;
    BadData = BadData || Report.Fault.has_value();
    // A file named on the command line that cannot be read is bad usage; in a listing, only
    // that entry's fault.
    Unreadable = Unreadable || (!Listing && Entry.FileError && !Entry.FileError->Offset);
  }
  // An unreadable file also sets BadData through its Fault, so it has to be tested first;
  // otherwise its ExitBadUsage would be lost.
  int Exit = Unreadable ? ExitBadUsage : BadData ? ExitBadData : ExitSuccess;

  if (Report.JsonOutput()) {
    json Document = json::object();
    json List = json::array();
    for (size_t Index = 0; Index < Reports.size(); ++Index) {
      json Described = DescribeEntry(Reports[Index]);
      // A missing "location" member means that it was not asked for, null that the locator gave
      // none.
      if (Resolving) {
        Described["location"] = Locations[Index] ? Locations[Index]->Document : json();
      }
      List.push_back(std::move(Described));
    }
    // These members are there in both modes. For files given by name they are null, except
    // "notes", which is an empty array.
    Document["directory"] = Listing ? json(Listing->Directory) : json();
    Document["bootOrder"] = Listing ? DescribeOrder(Listing->BootOrder) : json();
    Document["driverOrder"] = Listing ? DescribeOrder(Listing->DriverOrder) : json();
    Document["entries"] = List;
    Document["notes"] = Listing ? json(Listing->Notes) : json::array();
    Document["bootCurrent"] = Listing ? DescribeNumber(Listing->BootCurrent) : json();
    Document["bootNext"] = Listing ? DescribeNumber(Listing->BootNext) : json();
    Document["timeout"] = Listing ? DescribeNumber(Listing->Timeout) : json();
    Report.PrintJson(Document);
    return Exit;
  }
  if (Listing) {
    if (Options.Verbose) {
      fmt::print("{}\n", Listing->Directory);
    }
    // In efibootmgr's order, which Linux users know.
    PrintNumber(Listing->BootNext);
    PrintNumber(Listing->BootCurrent);
    PrintNumber(Listing->Timeout);
    PrintOrder(Listing->BootOrder);
    PrintOrder(Listing->DriverOrder);
    for (const std::string& Note : Listing->Notes) {
      fmt::print("note: {}\n", Note);
    }
    if (Shown.empty()) {
      fmt::print("no Boot#### or Driver#### variables\n");
    }
  }
  for (size_t Index = 0; Index < Reports.size(); ++Index) {
    // A null pointer makes the printers leave the location out.
    const EntryLocation* Location = Locations[Index] ? &*Locations[Index] : nullptr;
    if (Options.Verbose) {
      PrintEntry(Reports[Index], Listing.has_value(), Location);
    } else {
      PrintEntryLine(Reports[Index], Location);
    }
  }
  for (const std::string& Disk : Unread) {
    fmt::print(stderr, "devpath: not read: {}\n", Disk);
  }
  return Exit;
}

} // namespace devpath
