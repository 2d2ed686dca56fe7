// Boot entries checked: each rule a short routine adding its findings, over one listing.
#include "host/machine/boot_check.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "host/bootvar/variable_store.h"
#include "host/machine/path_location.h"
#include "host/support/text_encoding.h"

namespace machine {
namespace {

using host::BootEntry;
using host::LoadOptionKind;
using host::LoadOptionName;

// Runs a set of rules over one listing of the boot variables and collects what they find as data.
// CheckBootEntries reads the listing and the folder's names, then lets a Checker append findings
// to the BootCheck it holds by reference. The listing has to be moved into that BootCheck before
// the first rule runs, since the rules read it from there. Entries that decode are looked up on
// the disks and compared with the ones before them, which also fills PartitionGone and Identical,
// the lists PlanBootFix turns into deletions. A finding's name and level come from a table indexed
// by its kind.
struct KindRow {
  FindingKind Kind;
  const char* Name;
  FindingLevel Level;
};

// The rows and the enumerators of FindingKind come from the same list, so a kind's value is the
// index of its row.
constexpr KindRow KindRows[] = {
#define BOOT_FINDING(Kind, Name, Level) {FindingKind::Kind, Name, FindingLevel::Level},
#include "host/machine/boot_findings.def"
};

// The count is taken from Attributes, which therefore has to stay the last kind of the list: a
// kind put after it makes the table longer than this sum and stops the build.
static_assert(sizeof(KindRows) / sizeof(KindRows[0]) ==
                  static_cast<size_t>(FindingKind::Attributes) + 1,
              "a row for every kind, in the enumeration's order");

const KindRow& RowOf(FindingKind Kind) {
  return KindRows[static_cast<size_t>(Kind)];
}

// Takes the low four bits at a time and puts each digit in front: 0x1F gives F, then 1. The loop
// body runs once even for zero, which so becomes 0x0 and not a bare 0x.
std::string Hex(uint64_t Value) {
  std::string Digits;
  do {
    Digits.insert(Digits.begin(), "0123456789ABCDEF"[Value & 0xF]);
    Value >>= 4;
  } while (Value != 0);
  return "0x" + Digits;
}

// What a fault says, with the offset in the variable's file when it has one.
std::string FaultText(const host::Error& Fault, uint64_t Base) {
  // Offset counts within the decoded data and Base is where that data starts in the file: offset 2
  // behind four attribute bytes reads as byte 0x6.
  return Fault.Offset ? "byte " + Hex(Base + *Fault.Offset) + ": " + Fault.Message : Fault.Message;
}

// Keeps references to the machine and to the result, so both must outlive it, and the listing must
// not change while a rule runs.
class Checker {
public:
  Checker(const MachineRoot& Root, BootCheck& Check) : Root(Root), Check(Check) {}

  void Add(FindingKind Kind, const std::string& Variable, const std::string& Message) {
    Check.Findings.push_back(BootFinding{Kind, Variable, Message});
  }

  // Tests these two bits and no other. With NV as 1 and BS as 2, attributes 0x7 pass and 0x6 are
  // reported as lacking NV.
  void CheckAttributes(const std::string& Variable, uint32_t Attributes) {
    const bool Nv = (Attributes & VariableAttribute::NonVolatile) != 0;
    const bool Bs = (Attributes & VariableAttribute::BootserviceAccess) != 0;
    if (Nv && Bs) {
      return;
    }
    std::string Lacking = !Nv && !Bs ? "NV (non-volatile) and BS (boot services)"
                          : !Nv      ? "NV (non-volatile): it is gone after a restart"
                                     : "BS (boot services): the boot manager cannot read it";
    Add(FindingKind::Attributes, Variable, "attributes " + Hex(Attributes) + " lack " + Lacking);
  }

  // BootOrder or DriverOrder: its data, then the numbers it names.
  void CheckOrder(const std::optional<host::OrderVariable>& Order,
                  const std::set<uint16_t>& Present, LoadOptionKind Kind) {
    // A machine without this variable is no finding.
    if (!Order) {
      return;
    }
    if (Order->FileError) {
      Add(FindingKind::DoesNotDecode, Order->Name, FaultText(*Order->FileError, 0));
      return;
    }
    CheckAttributes(Order->Name, Order->VariableAttributes);
    // There is no return here: the numbers that did decode are still checked below. The 4 is the
    // attribute word that efivarfs puts before a variable's data.
    if (Order->Order.Error) {
      Add(FindingKind::DoesNotDecode, Order->Name, FaultText(*Order->Order.Error, 4));
    }
    // Counting comes first and reporting second, so a repeated number gets one finding and not one
    // for each time it occurs. The order 3,1,3,3 leaves Seen as 3,1, in order of first appearance,
    // and 3 is reported once as named 3 times.
    std::map<uint16_t, size_t> Times;
    std::vector<uint16_t> Seen;
    for (uint16_t Number : Order->Order.Numbers) {
      if (Times[Number]++ == 0) {
        Seen.push_back(Number);
      }
    }
    for (uint16_t Number : Seen) {
      const std::string Name = host::LoadOptionVariableName({Kind, Number});
      if (Present.count(Number) == 0) {
        Add(FindingKind::OrderNamesMissing, Order->Name, "names " + Name + ", which is not there");
      }
      if (Times[Number] > 1) {
        Add(FindingKind::OrderRepeats, Order->Name,
            "names " + Name + " " + std::to_string(Times[Number]) + " times");
      }
    }
  }

  // Present has to be the set of Boot numbers, because BootNext cannot name a Driver entry.
  void CheckNext(const std::set<uint16_t>& Present) {
    const std::optional<host::NumberVariable>& Next = Check.Listing.BootNext;
    if (!Next) {
      return;
    }
    if (Next->FileError) {
      Add(FindingKind::DoesNotDecode, Next->Name, FaultText(*Next->FileError, 0));
      return;
    }
    CheckAttributes(Next->Name, Next->VariableAttributes);
    if (Next->Number.Error) {
      Add(FindingKind::DoesNotDecode, Next->Name, FaultText(*Next->Number.Error, 4));
    }
    if (Next->Number.Value && Present.count(*Next->Number.Value) == 0) {
      Add(FindingKind::NextNamesMissing, Next->Name,
          "names " + host::LoadOptionVariableName({LoadOptionKind::Boot, *Next->Number.Value}) +
              ", which is not there");
    }
  }

  // Where the entry's first path points on this machine.
  void CheckPlace(const BootEntry& Entry) {
    const std::vector<host::LoadOptionPath>& Paths = Entry.Decoded.FilePaths;
    // Only the first path is looked up, and only when it is marked Closed.
    if (Paths.empty() || !Paths.front().Closed) {
      return;
    }
    // A path without HD() (a network or firmware-volume entry) names nothing to look for.
    // The disks are read once, for the first entry that needs them, not once an entry.
    if (!Disks) {
      Disks = ReadMachineDisks(Root);
    }
    host::Result<PathLocation> Location = LocateDevicePath(Root, *Disks, Paths.front().Bytes);
    if (!Location) {
      return;
    }
    if (Location->Matches.empty()) {
      // Absence is certain only when no disk was left unread. This is the one place that fills
      // PartitionGone, from which PlanBootFix may delete entries, so an unreadable disk must lead
      // to NotResolved below instead.
      if (Location->Unreadable.empty()) {
        Add(FindingKind::PartitionMissing, Entry.Name,
            "its partition " + Location->HardDrive + " is not on this machine");
        Check.PartitionGone.push_back(*Entry.Number);
        return;
      }
      std::string Reasons;
      bool Denied = false;
      for (const std::string& Disk : Location->Unreadable) {
        Reasons += (Reasons.empty() ? "" : "; ") + Disk;
        // The first letter is left out so that both "Permission denied" and "permission denied"
        // match.
        Denied = Denied || Disk.find("ermission denied") != std::string::npos;
      }
      Add(FindingKind::NotResolved, Entry.Name,
          "not resolved: " + Location->HardDrive + " is on none of the disks read, and " +
              std::to_string(Location->Unreadable.size()) + " could not be read (" + Reasons + ")" +
              (Denied ? "; reading disks needs root" : ""));
      return;
    }
    // With several candidates there is no single partition whose path or loader could be checked,
    // so the entry ends here.
    if (Location->Matches.size() > 1) {
      std::string Names;
      for (const LocatedPartition& Match : Location->Matches) {
        Names += (Names.empty() ? "" : ", ") + Match.Partition;
      }
      Add(FindingKind::Ambiguous, Entry.Name,
          Location->HardDrive + " is on " + std::to_string(Location->Matches.size()) +
              " partitions (a cloned disk?): " + Names);
      return;
    }
    const LocatedPartition& Match = Location->Matches.front();
    // This test and the next are independent: one entry can get both findings.
    if (Match.FullPathMatches == false) {
      Add(FindingKind::OtherPrefix, Entry.Name,
          "the nodes above HD() are not this machine's path to " + Match.Partition);
    }
    if (Match.FileExists == false) {
      Add(FindingKind::LoaderMissing, Entry.Name,
          "its loader " + Location->FirmwareFile + " is missing from " + Match.Partition +
              ", mounted on " + Match.MountPoint);
    }
  }

  void CheckEntries() {
    // Earlier entries of each kind: for duplicates (same paths and data) and labels.
    std::vector<const BootEntry*> Earlier;
    for (const BootEntry& Entry : Check.Listing.Entries) {
      if (Entry.FileError) {
        Add(FindingKind::DoesNotDecode, Entry.Name, FaultText(*Entry.FileError, 0));
        // An entry that cannot be read or decoded is skipped before it reaches Earlier, so later
        // entries are not compared with it.
        continue;
      }
      CheckAttributes(Entry.Name, Entry.VariableAttributes);
      if (Entry.Decoded.Error) {
        Add(FindingKind::DoesNotDecode, Entry.Name,
            FaultText(*Entry.Decoded.Error, Entry.DataOffset));
        continue;
      }
      if (!Entry.InOrder) {
        const char* Order =
            Entry.Number->Kind == LoadOptionKind::Boot ? "BootOrder" : "DriverOrder";
        Add(FindingKind::NotInOrder, Entry.Name, std::string("no ") + Order + " names it");
      }
      CheckPlace(Entry);
      CheckAgainstEarlier(Entry, Earlier);
      // Added after the comparison, so an entry never meets itself. The pointers lead into
      // Listing.Entries and stay valid because that vector is not changed during the loop.
      Earlier.push_back(&Entry);
    }
  }

  static bool SamePaths(const BootEntry& Left, const BootEntry& Right) {
    const auto& A = Left.Decoded.FilePaths;
    const auto& B = Right.Decoded.FilePaths;
    // The sizes are compared first because this form of std::equal has no end for B and would read
    // past a shorter list. The order of the paths counts too.
    return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(),
                                              [](auto& X, auto& Y) { return X.Bytes == Y.Bytes; });
  }

  // Stops at the earliest entry of the same kind with equal paths and data, so an entry gets at
  // most one Duplicate finding and then no SameLabel. If Boot0001, Boot0002 and Boot0003 are
  // alike, both later ones are reported against Boot0001.
  void CheckAgainstEarlier(const BootEntry& Entry, const std::vector<const BootEntry*>& Earlier) {
    const BootEntry* Label = nullptr;
    for (const BootEntry* Other : Earlier) {
      if (Other->Number->Kind != Entry.Number->Kind) {
        continue;
      }
      if (SamePaths(*Other, Entry) && Other->Decoded.OptionalData == Entry.Decoded.OptionalData) {
        Add(FindingKind::Duplicate, Entry.Name,
            "the same path and optional data as " + Other->Name);
        NoteIdentical(*Other, Entry);
        return;
      }
      // Remembers the first entry with this label but keeps looking, since a real duplicate
      // further on takes precedence.
      if (Label == nullptr && Other->Decoded.Description == Entry.Decoded.Description) {
        Label = Other;
      }
    }
    // Against the first of its label only: the same path with other data is a variant of it.
    if (Label != nullptr && !SamePaths(*Label, Entry)) {
      Add(FindingKind::SameLabel, Entry.Name,
          "labelled \"" + host::Ucs2ToUtf8(Entry.Decoded.Description) + "\" as " + Label->Name +
              " is, with another path");
    }
  }

  // Same bytes: attributes, description, paths and data.
  void NoteIdentical(const BootEntry& First, const BootEntry& Entry) {
    // The caller has already found paths and optional data equal; these two fields are what
    // remains to be compared.
    if (First.Decoded.Attributes != Entry.Decoded.Attributes ||
        First.Decoded.Description != Entry.Decoded.Description) {
      return;
    }
    // Looking at a group's front is enough: the caller passes the earliest match as First, and a
    // group starts with that entry. A third equal entry so joins the pair made by the second.
    for (std::vector<LoadOptionName>& Group : Check.Identical) {
      if (Group.front().Kind == First.Number->Kind &&
          Group.front().Number == First.Number->Number) {
        Group.push_back(*Entry.Number);
        return;
      }
    }
    Check.Identical.push_back({*First.Number, *Entry.Number});
  }

  void CheckNames(const std::vector<std::string>& Names) {
    for (const std::string& Name : Names) {
      if (std::optional<std::string> Why = NonConformingEntryName(Name)) {
        Add(FindingKind::NonConformingName, Name,
            *Why + "; the boot manager does not read it as an entry; boot delete --name " + Name +
                " removes it");
      }
    }
  }

private:
  const MachineRoot& Root;
  std::optional<MachineDisks> Disks;
  BootCheck& Check;
};

} // namespace

const char* FindingKindName(FindingKind Kind) {
  return RowOf(Kind).Name;
}
FindingLevel LevelOf(FindingKind Kind) {
  return RowOf(Kind).Level;
}
const char* FindingLevelName(FindingLevel Level) {
  return Level == FindingLevel::Warning ? "warning" : "note";
}

host::Result<BootCheck> CheckBootEntries(const MachineRoot& Root,
                                         const std::filesystem::path& Directory) {
  host::Result<host::BootListing> Listing = host::ListBootEntries(Directory);
  if (!Listing) {
    // Both reads happen before any rule, so a failure returns no half-filled check.
    return Listing.Failure();
  }
  host::Result<std::vector<std::string>> Names = host::VariableStore(Directory.string()).Names();
  if (!Names) {
    return Names.Failure();
  }
  BootCheck Check;
  Check.Listing = std::move(*Listing);
  // Boot0001 and Driver0001 share the number 1, hence two sets. Entries that do not decode are
  // included: an order naming one names something that is there.
  std::set<uint16_t> Boot;
  std::set<uint16_t> Driver;
  for (const BootEntry& Entry : Check.Listing.Entries) {
    (Entry.Number->Kind == LoadOptionKind::Boot ? Boot : Driver).insert(Entry.Number->Number);
  }
  // The rules append in this order, which is the order of the findings.
  Checker Rules(Root, Check);
  Rules.CheckNext(Boot);
  Rules.CheckOrder(Check.Listing.BootOrder, Boot, LoadOptionKind::Boot);
  Rules.CheckOrder(Check.Listing.DriverOrder, Driver, LoadOptionKind::Driver);
  Rules.CheckEntries();
  Rules.CheckNames(*Names);
  return Check;
}

std::optional<std::string> NonConformingEntryName(const std::string& Name) {
  // BootCurrent has to be listed: its C is a hexadecimal digit, so the code below would otherwise
  // report it as having 1 digit.
  static const std::set<std::string> Known = {"BootOrder", "BootNext", "BootCurrent",
                                              "BootOptionSupport", "DriverOrder"};
  if (host::ParseLoadOptionName(Name) || Known.count(Name) != 0) {
    return std::nullopt;
  }
  const std::string Prefix = Name.rfind("Boot", 0) == 0     ? "Boot"
                             : Name.rfind("Driver", 0) == 0 ? "Driver"
                                                            : "";
  // Without a hexadecimal digit right after the prefix the name does not resemble an entry's and
  // is left alone.
  if (Prefix.empty() || Name.size() == Prefix.size() ||
      !std::isxdigit(static_cast<unsigned char>(Name[Prefix.size()]))) {
    return std::nullopt;
  }
  // Counts the run of hexadecimal digits, then gives one reason, lower case first: Boot000d has 4
  // digits but a small d, Driver12 has 2 digits, and Boot000D_BbsIndex has 4 good ones with text
  // behind them.
  size_t Digits = 0;
  bool Lower = false;
  while (Prefix.size() + Digits < Name.size() &&
         std::isxdigit(static_cast<unsigned char>(Name[Prefix.size() + Digits]))) {
    Lower = Lower || std::islower(static_cast<unsigned char>(Name[Prefix.size() + Digits]));
    ++Digits;
  }
  return "not an entry's name (" + Prefix + " and four upper-case hexadecimal digits): " +
         (Lower         ? "lower-case hexadecimal digits"
          : Digits != 4 ? std::to_string(Digits) + " digits, not 4"
                        : "something after its number");
}

// Findings of level Note do not count, and a check without findings gives false.
bool HasWarning(const BootCheck& Check) {
  return std::any_of(Check.Findings.begin(), Check.Findings.end(), [](const BootFinding& Finding) {
    return LevelOf(Finding.Kind) == FindingLevel::Warning;
  });
}

} // namespace machine
