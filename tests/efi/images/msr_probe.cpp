// A test image that executes RDMSR: its entry point returns the value of the model-specific
// register whose index is the low 32 bits of the image handle. The read goes through a constant
// table of function pointers, so the image works only once its DIR64 relocations are applied.
#include "base/uefi/efi_system_table.h"

extern "C" __attribute__((noinline)) uint64_t ReadMsrInstruction(uint32_t Index) {
  uint32_t Low;
  uint32_t High;
  __asm__ volatile("rdmsr" : "=a"(Low), "=d"(High) : "c"(Index));
  return (static_cast<uint64_t>(High) << 32) | Low;
}

struct MsrReader {
  uint64_t (*Read)(uint32_t Index);
};
extern "C" constexpr MsrReader MsrReaders[] = {{&ReadMsrInstruction}};
// Read through a volatile pointer, so that the compiler cannot call the reader directly.
extern "C" const MsrReader* volatile MsrReaderTable = MsrReaders;

extern "C" EFI_STATUS EFIAPI MsrProbeEntry(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE* /*Table*/) {
  return MsrReaderTable[0].Read(static_cast<uint32_t>(reinterpret_cast<uint64_t>(ImageHandle)));
}
