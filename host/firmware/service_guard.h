// The boundary between an image's code and the substitute's C++: every service entry point an
// image can reach runs its work through GuardService, so that nothing the substitute's containers
// throw unwinds into the image's frames. An image has no handler for it, and a built .efi image,
// compiled for the Microsoft calling convention, has no unwind information the host's unwinder
// reads: an exception there ends the process with no record of the run.
#pragma once

#include <new>
#include <stdexcept>

#include "base/uefi/efi_types.h"

namespace host {

// Returns what Work() returns. An exception Work lets out becomes a status instead:
// std::bad_alloc, and std::length_error (a size no container can hold), NoMemory; any other
// Other. The defaults are what a firmware out of room and a failing device answer; a service
// whose contract names neither (FreePool, FreePages) passes the status it does name.
template <typename Work>
EFI_STATUS GuardService(Work&& Body, EFI_STATUS NoMemory = EFI_OUT_OF_RESOURCES,
                        EFI_STATUS Other = EFI_DEVICE_ERROR) noexcept {
  try {
    return Body();
  } catch (const std::bad_alloc&) {
    return NoMemory;
  } catch (const std::length_error&) {
    return NoMemory;
  } catch (...) {
    return Other;
  }
}

} // namespace host
