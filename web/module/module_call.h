// What every export of the module shares: the one record a call fills, the input block, and
// the steps at a call's start and end. Every call leaves its outputs in pool until the next
// call, which releases them.
#pragma once

#include <stdint.h>

#define MODULE_EXPORT(Name) extern "C" __attribute__((export_name(#Name)))

// What a call gave. Status is 0 on success; else Fault and Offset say what and where (a byte
// of the input, or a character of a text), and Status is 1 (the library refused), 2 (the input
// is no UTF-8 text a path can have: Offset is its byte) or 3 (the pool refused).
struct ModuleResult {
  uint32_t Status;
  uint32_t Fault;
  uint32_t Offset;
  uint32_t Consumed; // bytes of a binary path up to and including its end node
  uint32_t Output;   // the text's UTF-8 or the path's bytes
  uint32_t OutputSize;
  uint32_t Canonical; // read_path_text: what the canonical reading lost, UTF-8
  uint32_t CanonicalSize;
  uint32_t Extra; // paths_to_text: the records of its paths
  uint32_t ExtraSize;
};

enum : uint32_t { CallDone = 0, CallRefused = 1, CallNotText = 2, CallNoMemory = 3 };

extern ModuleResult CallResult;
extern uint8_t* CallInput;

inline uint32_t Address(const void* Pointer) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(Pointer));
}

// Releases the last call's outputs and empties the record.
ModuleResult* BeginCall();

// Hands Text (pool, released here) to the result as UTF-8 at *Output, its size at *Size.
void TakeText(char16_t* Text, uint32_t* Output, uint32_t* Size);

// The UCS-2 of the Size bytes of the input, or nullptr with the result's status set.
char16_t* InputText(uint32_t Size);
