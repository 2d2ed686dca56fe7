// The boot manager's variables known by name (entries, orders, BootNext, Timeout): which kind a
// name is, whether its data decodes as that kind, and the one line that says what it holds.
// Paths are rendered, so a host::Firmware must be alive.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/support/result.h"
#include "tools/devpath/efi_variable.h"

namespace devpath {

enum class BootVariableKind { Entry, Order, Next, Timeout, Other };

// Boot#### and Driver####: Entry; BootOrder, DriverOrder: Order; BootNext: Next; Timeout.
BootVariableKind ClassifyBootVariable(const std::string& Name);

// The fault of Data read as Name's kind, at its offset in the data: a load option with a fault,
// an order of odd size, a BootNext or Timeout that is not 2 bytes.
std::optional<host::Error> BootVariableFault(const std::string& Name,
                                             std::span<const uint8_t> Data);

// "0003,0001".
std::string OrderText(std::span<const uint16_t> Numbers);
// "* Linux<TAB>HD(...)/\EFI\..." as a listing line shows an entry ("*" active, " " inactive),
// "0003,0001" for an order, "0003" for BootNext, "5 seconds" for Timeout; a fault in words.
std::string BootVariableSummary(const std::string& Name, std::span<const uint8_t> Data);

// One to four hexadecimal digits, as efibootmgr takes an entry's number.
std::optional<uint16_t> ParseOptionNumber(const std::string& Text);

} // namespace devpath
