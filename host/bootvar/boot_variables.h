// The boot manager's variables known by name (entries, orders, BootNext, Timeout): which kind a
// name is and whether its data decodes as that kind.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/bootvar/efi_variable.h"
#include "host/support/result.h"

namespace host {

enum class BootVariableKind { Entry, Order, Next, Timeout, Other };

// Boot#### and Driver####: Entry; BootOrder, DriverOrder: Order; BootNext: Next; Timeout.
BootVariableKind ClassifyBootVariable(const std::string& Name);

// Whether Data decodes as Name's kind; else the fault at its offset in the data: a load option
// with a fault, an order of odd size, a BootNext or Timeout that is not 2 bytes, or a name of no
// boot variable (without offset).
host::Outcome CheckBootVariable(const std::string& Name, std::span<const uint8_t> Data);

// One to four hexadecimal digits, as efibootmgr takes an entry's number.
std::optional<uint16_t> ParseOptionNumber(const std::string& Text);

} // namespace host
