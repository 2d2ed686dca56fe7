// Planning the removal of dead boot entries and references from a boot check.
#include "host/machine/boot_fix.h"

#include <algorithm>
#include <map>
#include <set>

namespace machine {
namespace {

using host::ChangeStep;
using host::LoadOptionKind;
using host::LoadOptionName;

// Turns the findings of a boot check into an ordered list of change steps without carrying any of
// them out. PlanBootFix first decides for each kind which entries go and which entry stands in for
// each, then has FixedOrder rewrite the orders by those decisions. The decisions must be complete
// before the first order is computed. Steps are added as BootNext, orders, entries, so that a plan
// stopped halfway leaves no order naming an entry it has deleted.
std::string NumberText(uint16_t Number) {
  std::string Text = host::LoadOptionVariableName({LoadOptionKind::Boot, Number});
  // Cuts off the four letters of Boot, so 10 becomes 000A. Orders of Driver entries can use it
  // too, since just the digits remain.
  return Text.substr(4);
}

std::string ByteText(uint64_t Offset) {
  std::string Digits;
  do {
    Digits.insert(Digits.begin(), "0123456789ABCDEF"[Offset & 0xF]);
    Offset >>= 4;
  } while (Offset != 0);
  return "0x" + Digits;
}

// For the step's text: 3 and 1 give 0003,0001.
std::string OrderSummary(const std::vector<uint16_t>& Numbers) {
  std::string Text;
  for (uint16_t Number : Numbers) {
    Text += (Text.empty() ? "" : ",") + NumberText(Number);
  }
  return Text.empty() ? "(empty)" : Text;
}

// The decisions for one kind, Boot or Driver, whose numbers are independent of each other. Present
// also holds the entries about to go. Removed and Why get the same keys; an entry that goes
// without a replacement is mapped to itself.
struct KindFix {
  std::set<uint16_t> Present;
  std::map<uint16_t, uint16_t> Removed; // entry -> the one that stands in for it in the order
  std::map<uint16_t, std::string> Why;  // entry -> why it goes
};

// The order with dead numbers dropped, repeats dropped, and a removed duplicate replaced by
// the entry kept in its place.
std::vector<uint16_t> FixedOrder(const std::vector<uint16_t>& Order, const KindFix& Fix) {
  std::vector<uint16_t> Fixed;
  for (uint16_t Number : Order) {
    if (Fix.Present.count(Number) == 0) {
      continue;
    }
    auto Removed = Fix.Removed.find(Number);
    uint16_t Kept = Removed == Fix.Removed.end() ? Number : Removed->second;
    if (Fix.Removed.count(Kept) != 0 ||
        std::find(Fixed.begin(), Fixed.end(), Kept) != Fixed.end()) {
      continue;
    }
    Fixed.push_back(Kept);
  }
  return Fixed;
}

} // namespace

host::Result<host::ChangePlan> PlanBootFix(const BootCheck& Check, const FixChoice& Choice) {
  const host::BootListing& Listing = Check.Listing;
  std::map<LoadOptionKind, KindFix> Fixes;
  for (const host::BootEntry& Entry : Listing.Entries) {
    Fixes[Entry.Number->Kind].Present.insert(Entry.Number->Number);
  }
  std::optional<uint16_t> Current;
  if (Listing.BootCurrent && !Listing.BootCurrent->FileError) {
    Current = Listing.BootCurrent->Number.Value;
  }
  std::optional<uint16_t> Next;
  if (Listing.BootNext && !Listing.BootNext->FileError) {
    Next = Listing.BootNext->Number.Value;
  }
  // An entry that this boot started from, or that the next one starts from, stays.
  auto Named = [&](LoadOptionName Name) {
    // An empty optional equals no number, so without BootCurrent and BootNext nothing is held back
    // here. Driver entries are not covered by either variable.
    return Name.Kind == LoadOptionKind::Boot && (Name.Number == Current || Name.Number == Next);
  };
  host::ChangePlan Plan;
  for (const std::vector<LoadOptionName>& Group : Check.Identical) {
    auto Keeper =
        std::find_if(Group.begin(), Group.end(), [&](LoadOptionName Name) { return Named(Name); });
    // In a group 1,4,6 with BootCurrent 4, entry 4 is kept and 1 and 6 go. If BootNext names 6,
    // that one stays as well.
    const LoadOptionName Kept = Keeper == Group.end() ? Group.front() : *Keeper;
    for (LoadOptionName Name : Group) {
      // Comparing numbers is enough because the check groups entries of one kind only.
      if (Name.Number == Kept.Number || Named(Name)) {
        continue;
      }
      KindFix& Fix = Fixes[Name.Kind];
      Fix.Removed[Name.Number] = Kept.Number;
      Fix.Why[Name.Number] = "the same as " + host::LoadOptionVariableName(Kept);
    }
  }
  if (Choice.RemoveStale) {
    for (LoadOptionName Name : Check.PartitionGone) {
      KindFix& Fix = Fixes[Name.Kind];
      if (Fix.Removed.count(Name.Number) != 0) {
        continue;
      }
      if (Named(Name)) {
        Plan.Notes.push_back(host::LoadOptionVariableName(Name) +
                             "'s partition is gone, but BootCurrent or BootNext names it: kept");
        continue;
      }
      Fix.Removed[Name.Number] = Name.Number;
      Fix.Why[Name.Number] = "its partition is not on this machine";
    }
  }

  if (Next && Fixes[LoadOptionKind::Boot].Present.count(*Next) == 0) {
    Plan.Steps.push_back(ChangeStep{ChangeStep::Action::Delete,
                                    "BootNext",
                                    0,
                                    {},
                                    "it names Boot" + NumberText(*Next) + ", which is not there"});
  }
  for (const auto* Order : {&Listing.BootOrder, &Listing.DriverOrder}) {
    const LoadOptionKind Kind =
        Order == &Listing.BootOrder ? LoadOptionKind::Boot : LoadOptionKind::Driver;
    if (!*Order) {
      continue;
    }
    const host::OrderVariable& Variable = **Order;
    if (Variable.FileError) {
      // An order that cannot be read blocks the plan only if entries of its kind are to be
      // deleted; otherwise it is passed over.
      if (!Fixes[Kind].Removed.empty()) {
        return host::Error(Variable.Name + ": " + Variable.FileError->Message +
                           "; nothing fixed: an entry it may name would be deleted");
      }
      continue;
    }
    std::vector<uint16_t> Fixed = FixedOrder(Variable.Order.Numbers, Fixes[Kind]);
    // Tested before the decoding fault, so a damaged order that needs no change does not stop the
    // rest of the plan.
    if (Fixed == Variable.Order.Numbers) {
      continue;
    }
    if (Variable.Order.Error) {
      const host::Error& Fault = *Variable.Order.Error;
      return host::Error(Variable.Name + ": byte " + ByteText(4 + Fault.Offset.value_or(0)) + ": " +
                         Fault.Message +
                         "; nothing fixed: boot order NUMBERS (or --delete) rewrites it");
    }
    // An order left without numbers is deleted rather than written empty; a rewritten one keeps
    // the attributes it had.
    Plan.Steps.push_back(
        Fixed.empty()
            ? ChangeStep{ChangeStep::Action::Delete, Variable.Name, 0, {}, "it would be empty"}
            : ChangeStep{ChangeStep::Action::Write, Variable.Name, Variable.VariableAttributes,
                         host::EncodeOptionOrder(Fixed), OrderSummary(Fixed)});
  }
  for (LoadOptionKind Kind : {LoadOptionKind::Boot, LoadOptionKind::Driver}) {
    // Why is a sorted map, so the deletions come in ascending number, Boot entries before Driver
    // entries.
    for (const auto& [Number, Why] : Fixes[Kind].Why) {
      Plan.Steps.push_back(ChangeStep{
          ChangeStep::Action::Delete, host::LoadOptionVariableName({Kind, Number}), 0, {}, Why});
    }
  }
  if (Plan.Steps.empty()) {
    Plan.Notes.push_back("nothing plainly dead to remove");
  }
  return Plan;
}

} // namespace machine
