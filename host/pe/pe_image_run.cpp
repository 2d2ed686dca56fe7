// Running a loaded image's entry point, with the fault handler that emulates RDMSR and turns
// every other fault inside the image into an error.
#include <signal.h>
#include <ucontext.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/firmware/firmware.h"
#include "host/pe/pe_format.h"
#include "host/pe/pe_image.h"
#include "host/support/child_run.h"

namespace host {
namespace {

typedef EFI_STATUS(EFIAPI* ImageEntryPoint)(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE* SystemTable);

constexpr int FaultSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP};
constexpr size_t FaultSignalCount = sizeof FaultSignals / sizeof FaultSignals[0];
// The handler runs on a stack of its own, so that a stack overflow in the image is reported too.
constexpr size_t HandlerStackSize = 256 * 1024;

// RDMSR: 0F 32. ECX selects the register, EDX:EAX receive it.
constexpr uint8_t RdmsrBytes[] = {0x0F, 0x32};

// The run in progress: what the handler needs, and what it found.
struct ActiveRun {
  const uint8_t* Base = nullptr;
  uint64_t Size = 0;
  const PeHeaders* Headers = nullptr;
  const MsrReader* Msrs = nullptr; // RDMSR is emulated when it holds a function
  sigjmp_buf Escape;
  EFI_STATUS Status = 0;
  int Signal = 0;
  uint64_t Offset = 0;
  uint64_t FaultAddress = 0;
  uint64_t MsrReads = 0;
  struct sigaction Previous[FaultSignalCount];
};

ActiveRun* volatile Active = nullptr;

const PeSection* SectionAt(const PeHeaders& Headers, uint64_t Rva) {
  for (const PeSection& Section : Headers.Sections) {
    if (Rva >= Section.VirtualAddress && Rva - Section.VirtualAddress < Section.VirtualSpan) {
      return &Section;
    }
  }
  return nullptr;
}

// True when the two bytes at Offset are RDMSR and lie in an executable, hence readable, section.
bool IsRdmsr(const ActiveRun& Run, uint64_t Offset) {
  const PeSection* Section = SectionAt(*Run.Headers, Offset);
  if (Section == nullptr || (Section->Characteristics & pe::SectionMemExecute) == 0 ||
      Section->VirtualAddress + uint64_t(Section->VirtualSpan) - Offset < sizeof RdmsrBytes) {
    return false;
  }
  return std::memcmp(Run.Base + Offset, RdmsrBytes, sizeof RdmsrBytes) == 0;
}

void RestoreHandlers(ActiveRun& Run) {
  for (size_t Index = 0; Index < FaultSignalCount; ++Index) {
    sigaction(FaultSignals[Index], &Run.Previous[Index], nullptr);
  }
}

void OnFault(int Signal, siginfo_t* Info, void* Context) {
  ActiveRun* Run = Active;
  greg_t* Registers = static_cast<ucontext_t*>(Context)->uc_mcontext.gregs;
  uint64_t Rip = static_cast<uint64_t>(Registers[REG_RIP]);
  uint64_t Base = reinterpret_cast<uint64_t>(Run == nullptr ? nullptr : Run->Base);
  if (Run == nullptr || Rip < Base || Rip - Base >= Run->Size) {
    // Not the image's fault: put back the handlers that were there and let it happen again.
    if (Run != nullptr) {
      RestoreHandlers(*Run);
    }
    return;
  }
  uint64_t Offset = Rip - Base;
  if ((Signal == SIGSEGV || Signal == SIGILL) && *Run->Msrs && IsRdmsr(*Run, Offset)) {
    uint32_t Index = static_cast<uint32_t>(Registers[REG_RCX]);
    uint64_t Value = (*Run->Msrs)(Index);
    Registers[REG_RAX] = static_cast<greg_t>(Value & 0xFFFFFFFF);
    Registers[REG_RDX] = static_cast<greg_t>(Value >> 32);
    Registers[REG_RIP] = static_cast<greg_t>(Rip + sizeof RdmsrBytes);
    ++Run->MsrReads;
    return;
  }
  Run->Signal = Signal;
  Run->Offset = Offset;
  Run->FaultAddress = reinterpret_cast<uint64_t>(Info->si_addr);
  siglongjmp(Run->Escape, 1);
}

// Apart from Run, so that nothing of the caller's is live across the jump. True when the entry
// point returned.
bool CallEntryPoint(ActiveRun& Run, ImageEntryPoint Entry, EFI_HANDLE ImageHandle,
                    EFI_SYSTEM_TABLE* SystemTable) {
  if (sigsetjmp(Run.Escape, 1) != 0) {
    return false;
  }
  Run.Status = Entry(ImageHandle, SystemTable);
  return true;
}

std::string DescribeFault(const ActiveRun& Run) {
  const PeSection* Section = SectionAt(*Run.Headers, Run.Offset);
  std::string Where = Section ? " (section " + Section->Name + ")" : std::string();
  char Text[160];
  std::snprintf(Text, sizeof Text, "the image faulted: %s at image offset 0x%llX",
                SignalName(Run.Signal).c_str(), static_cast<unsigned long long>(Run.Offset));
  std::string Message = Text + Where;
  if (Run.Signal == SIGSEGV || Run.Signal == SIGBUS) {
    std::snprintf(Text, sizeof Text, ", address 0x%llX",
                  static_cast<unsigned long long>(Run.FaultAddress));
    Message += Text;
  }
  return Message;
}

} // namespace

ImageRun LoadedImage::Run(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE* SystemTable,
                          const MsrReader& Msrs) const {
  ImageRun Result;
  if (Active != nullptr) {
    Result.Error = "another image is running";
    return Result;
  }
  ActiveRun State;
  State.Base = Memory;
  State.Size = MappedSize;
  State.Headers = &Parsed;
  State.Msrs = &Msrs;

  std::vector<uint8_t> HandlerStack(HandlerStackSize);
  stack_t Stack{};
  Stack.ss_sp = HandlerStack.data();
  Stack.ss_size = HandlerStack.size();
  stack_t PreviousStack{};
  sigaltstack(&Stack, &PreviousStack);
  struct sigaction Handler {};
  Handler.sa_sigaction = OnFault;
  Handler.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&Handler.sa_mask);
  for (size_t Index = 0; Index < FaultSignalCount; ++Index) {
    sigaction(FaultSignals[Index], &Handler, &State.Previous[Index]);
  }
  Active = &State;

  auto Entry = reinterpret_cast<ImageEntryPoint>(Memory + Parsed.EntryPoint);
  Result.Returned = CallEntryPoint(State, Entry, ImageHandle, SystemTable);

  Active = nullptr;
  RestoreHandlers(State);
  sigaltstack(&PreviousStack, nullptr);
  Result.Status = State.Status;
  Result.EmulatedMsrReads = State.MsrReads;
  if (!Result.Returned) {
    Result.Error = DescribeFault(State);
  }
  return Result;
}

ImageRun LoadedImage::Run(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE* SystemTable) const {
  Firmware* Current = Firmware::Current();
  if (Current == nullptr) {
    std::fprintf(stderr, "host firmware: an image was run with no firmware alive\n");
    std::abort();
  }
  HostProcessor& Processor = Current->Processor();
  return Run(ImageHandle, SystemTable,
             [&Processor](uint32_t Index) { return Processor.ReadMsr(Index); });
}

} // namespace host
