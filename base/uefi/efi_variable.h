// The firmware's variables and the boot manager's (UEFI 2.10, 3.1.3, 3.3 and 8.2): the global
// variable GUID, the attribute bits SetVariable takes, the Attributes word of a load option and
// the names of the boot manager's variables.
#pragma once

#include "base/uefi/efi_types.h"

// 8BE4DF61-93CA-11D2-AA0D-00E098032B8C: the vendor GUID of the variables UEFI defines.
constexpr EFI_GUID EfiGlobalVariableGuid = {
    0x8BE4DF61, 0x93CA, 0x11D2, {0xAA, 0x0D, 0x00, 0xE0, 0x98, 0x03, 0x2B, 0x8C}};

// Variable attributes (UEFI 2.10, 8.2, SetVariable).
namespace VariableAttribute {
constexpr uint32_t NonVolatile = 0x00000001;
constexpr uint32_t BootserviceAccess = 0x00000002;
constexpr uint32_t RuntimeAccess = 0x00000004;
constexpr uint32_t HardwareErrorRecord = 0x00000008;
constexpr uint32_t AuthenticatedWriteAccess = 0x00000010;
constexpr uint32_t TimeBasedAuthenticatedWriteAccess = 0x00000020;
constexpr uint32_t AppendWrite = 0x00000040;
constexpr uint32_t EnhancedAuthenticatedAccess = 0x00000080;
} // namespace VariableAttribute

// NV+BS+RT: what the boot manager's variables carry.
constexpr uint32_t DefaultVariableAttributes = VariableAttribute::NonVolatile |
                                               VariableAttribute::BootserviceAccess |
                                               VariableAttribute::RuntimeAccess;
static_assert(DefaultVariableAttributes == 0x7, "NV+BS+RT");

// The Attributes word of a load option (UEFI 2.10, 3.1.3).
namespace LoadOptionAttribute {
constexpr uint32_t Active = 0x00000001;
constexpr uint32_t ForceReconnect = 0x00000002;
constexpr uint32_t Hidden = 0x00000008;
constexpr uint32_t CategoryMask = 0x00001F00;
constexpr uint32_t CategoryBoot = 0x00000000;
constexpr uint32_t CategoryApp = 0x00000100;
} // namespace LoadOptionAttribute

// The boot manager's variable names (UEFI 2.10, 3.3). A load option's variable is its prefix and
// LoadOptionNumberDigits upper-case hexadecimal digits: "Boot0001", "Driver000A".
namespace BootVariableName {
constexpr const char BootPrefix[] = "Boot";
constexpr const char DriverPrefix[] = "Driver";
constexpr unsigned LoadOptionNumberDigits = 4;
constexpr const char BootOrder[] = "BootOrder";
constexpr const char DriverOrder[] = "DriverOrder";
constexpr const char BootCurrent[] = "BootCurrent";
constexpr const char BootNext[] = "BootNext";
constexpr const char Timeout[] = "Timeout";
} // namespace BootVariableName
