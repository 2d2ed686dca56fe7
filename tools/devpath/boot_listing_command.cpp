// devpath boot: the firmware's load options listed from efivarfs or from files.
#include <fmt/format.h>

#include <optional>
#include <string>
#include <vector>

#include "host/bootvar/boot_entries.h"
#include "tools/devpath/boot_report.h"
#include "tools/devpath/commands.h"
#include "tools/devpath/devpath_reporter.h"

namespace devpath {

using namespace host;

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
  const std::vector<BootEntry>& Shown = Listing ? Listing->Entries : Entries;
  std::vector<EntryReport> Reports;
  for (const BootEntry& Entry : Shown) {
    Reports.push_back(ReportEntry(Entry, Flags));
  }
  bool BadData = Listing && (OrderBad(Listing->BootOrder) || OrderBad(Listing->DriverOrder) ||
                             NumberBad(Listing->BootCurrent) || NumberBad(Listing->BootNext) ||
                             NumberBad(Listing->Timeout));
  bool Unreadable = false;
  for (const EntryReport& Report : Reports) {
    const BootEntry& Entry = Report.Entry;
    BadData = BadData || Report.Fault.has_value();
    // A file named on the command line that cannot be read is bad usage; in a listing, only
    // that entry's fault.
    Unreadable = Unreadable || (!Listing && Entry.FileError && !Entry.FileError->Offset);
  }
  int Exit = Unreadable ? ExitBadUsage : BadData ? ExitBadData : ExitSuccess;

  if (Report.JsonOutput()) {
    json Document = json::object();
    json List = json::array();
    for (const EntryReport& Report : Reports) {
      List.push_back(DescribeEntry(Report));
    }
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
  for (const EntryReport& Report : Reports) {
    if (Options.Verbose) {
      PrintEntry(Report, Listing.has_value());
    } else {
      PrintEntryLine(Report);
    }
  }
  return Exit;
}

} // namespace devpath
