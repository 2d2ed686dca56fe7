// AddressTable: the tracked pool's record of every address it handed out, open-addressed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace host {

// Records by address. A lookup is a multiply and a short probe, where std::unordered_map divides
// by its prime bucket count on every lookup: the pool looks an address up for each block it
// hands out and each it takes back. Records are never removed (the pool keeps a released
// block's record until the address is handed out again), so probing needs no tombstones. The
// absent address is never a key.
template <typename Record>
class AddressTable {
public:
  // The record of Address, or nullptr.
  Record* Find(const void* Address) {
    if (Address == nullptr || Slots.empty()) {
      return nullptr;
    }
    for (size_t Index = Home(Address);; Index = (Index + 1) & Mask()) {
      if (Slots[Index].Address == Address) {
        return &Slots[Index].Value;
      }
      if (Slots[Index].Address == nullptr) {
        return nullptr;
      }
    }
  }
  const Record* Find(const void* Address) const {
    return const_cast<AddressTable*>(this)->Find(Address);
  }

  // Makes Value the record of Address (not absent), replacing any record it had.
  void Assign(const void* Address, const Record& Value) { Slot(Address) = Value; }

  // The record of Address (not absent), a value-initialised one when it had none, for the
  // caller to fill in field by field: a record built whole on the stack and copied in is read
  // back before its stores have landed.
  Record& Slot(const void* Address) {
    ReserveOne();
    size_t Index = Home(Address);
    while (Slots[Index].Address != nullptr && Slots[Index].Address != Address) {
      Index = (Index + 1) & Mask();
    }
    if (Slots[Index].Address == nullptr) {
      Slots[Index].Address = Address;
      ++Used;
    }
    return Slots[Index].Value;
  }

  // Makes room for one more address, so that the next Slot cannot throw: a caller that must not
  // be left half done (memory taken, no record of it) asks first. Throws std::bad_alloc with the
  // table unchanged.
  void ReserveOne() {
    if (2 * (Used + 1) > Slots.size()) {
      Grow();
    }
  }

  // Calls Visit(Address, Record) for every address, in no particular order.
  template <typename Visitor>
  void ForEach(Visitor&& Visit) const {
    for (const Entry& Held : Slots) {
      if (Held.Address != nullptr) {
        Visit(Held.Address, Held.Value);
      }
    }
  }

private:
  struct Entry {
    const void* Address = nullptr;
    Record Value{};
  };

  size_t Mask() const { return Slots.size() - 1; }

  // Fibonacci hashing: the high bits of the product, so that block addresses, which share their
  // low bits, spread over the table.
  size_t Home(const void* Address) const {
    return static_cast<size_t>((reinterpret_cast<uintptr_t>(Address) * 0x9E3779B97F4A7C15ull) >>
                               Shift);
  }

  // Doubles the slots (at least 16), keeping the table at most half full. The larger slots are
  // taken before anything changes, so a refused allocation leaves every record in place.
  void Grow() {
    const size_t Size = Slots.empty() ? 16 : 2 * Slots.size();
    std::vector<Entry> Old(Size);
    Old.swap(Slots); // the empty larger slots in place, the records in Old
    Shift = 64;
    for (size_t Bits = Size; Bits > 1; Bits >>= 1) {
      --Shift;
    }
    Used = 0;
    for (const Entry& Held : Old) {
      if (Held.Address != nullptr) {
        Assign(Held.Address, Held.Value);
      }
    }
  }

  std::vector<Entry> Slots;
  size_t Used = 0;
  unsigned Shift = 64;
};

} // namespace host
