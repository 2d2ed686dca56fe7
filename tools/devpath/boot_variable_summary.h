// The one line that says what a boot variable holds, as listings and change plans show it.
// Paths are rendered, so a host::Firmware must be alive.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace devpath {

// "0003,0001".
std::string OrderText(std::span<const uint16_t> Numbers);
// "* Linux<TAB>HD(...)/\EFI\..." as a listing line shows an entry ("*" active, " " inactive),
// "0003,0001" for an order, "0003" for BootNext, "5 seconds" for Timeout; a fault in words.
std::string BootVariableSummary(const std::string& Name, std::span<const uint8_t> Data);

} // namespace devpath
