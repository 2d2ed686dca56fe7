// What the boot change commands read of a folder before they plan: the entries of one kind, its
// order, and the steps that rewrite an order or an entry.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/bootvar/boot_entries.h"
#include "host/bootvar/change_plan.h"
#include "host/bootvar/variable_store.h"
#include "host/support/result.h"

namespace devpath {

// What the folder holds of one kind of entry.
struct KindState {
  host::LoadOptionKind Kind = host::LoadOptionKind::Boot;
  std::string OrderName;      // "BootOrder"
  std::set<uint16_t> Entries; // regular files: a symbolic link is no entry
  std::set<uint16_t> Taken;   // numbers whose name any file has
  std::optional<host::StoredVariable> Order;
  std::vector<uint16_t> OrderNumbers;
  std::optional<host::Error> OrderFault;
};

// The Boot#### (or, with Driver, Driver####) entries of Store and their order.
host::Result<KindState> LoadKind(const host::VariableStore& Store, bool Driver);

// What a change of entries starts from: Store's lock taken (waiting up to WaitSeconds for another
// process's change to end; held as long as Store lives), then LoadKind. Fails as whichever fails.
host::Result<KindState> LockAndLoadKind(host::VariableStore& Store, double WaitSeconds,
                                        bool Driver);

// "Boot0003".
std::string EntryName(const KindState& State, uint16_t Number);

// A number whose name a symbolic link or another file that is not a variable has: refused with
// what it is, rather than taken as an entry or as none.
host::Outcome NotAnEntryFile(const host::VariableStore& Store, const KindState& State,
                             uint16_t Number);

// Fails when the order is malformed: an order written over it would drop what the bad byte meant.
host::Outcome OrderUsable(const KindState& State);

// The step that makes the order Numbers: a delete when it would be empty, as firmware takes a
// variable of no data.
host::ChangeStep OrderStep(const KindState& State, const std::vector<uint16_t>& Numbers);

// The step that writes the load option Option as the entry Name.
host::ChangeStep EntryStep(const std::string& Name, uint32_t Attributes,
                           const std::vector<uint8_t>& Option);

// An entry number of 1 to 4 hexadecimal digits; What names the argument in the message.
host::Result<uint16_t> NumberArgument(const std::string& Text, const char* What);

} // namespace devpath
