// Running a piece of work in a child process of its own, so that a fault or a hang in it (code
// loaded from a file, say) ends in an answer for the caller instead of taking the caller down.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/support/result.h"

namespace host {

// The child's side of the pipe to its parent.
class ChildChannel {
public:
  explicit ChildChannel(int Descriptor) : Descriptor(Descriptor) {}
  // Tells the parent what the work is doing now; the parent keeps the last note, so that a fault
  // after it can be placed. False when the parent no longer listens.
  bool Note(std::span<const uint8_t> Bytes);

private:
  int Descriptor;
};

// What the child's last-resort handler saw of the fault that ended it.
struct ChildFault {
  int Signal = 0;
  uint64_t Instruction = 0; // where it happened
  uint64_t Address = 0;     // the address the faulting access used (si_addr)
};

enum class ChildEnding {
  Finished,  // the work returned; Result holds what it returned
  Signalled, // a signal ended the child; Signal, and Fault when the handler saw it
  Exited,    // the child exited before the work returned; ExitStatus
  TimedOut,  // the work had not returned when the time was up: the child was killed
};

struct ChildEnd {
  ChildEnding Ending = ChildEnding::Finished;
  std::vector<uint8_t> Result;
  int Signal = 0;
  std::optional<ChildFault> Fault;
  int ExitStatus = 0;
  std::vector<uint8_t> LastNote; // the child's last note; empty when it made none
};

// Forks; the child runs Work, sends what it returns to the parent and exits at once (no exit
// handlers, no stream flushes: whatever the parent had buffered is the parent's to write). A
// fault in the child (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP) is caught by a handler on a
// stack of its own that passes the signal, the instruction and the address to the parent before
// the child dies of it; handlers the work installs itself take precedence and may defer to it.
// When Work has not returned after Timeout, the child is killed with SIGKILL. The child is
// also killed when the parent dies. Work must not write to the parent's streams. Errors: the
// pipe or the fork could not be made, or the child sent more than MaxResultBytes, or frames the
// parent cannot read.
Result<ChildEnd> RunInChild(const std::function<std::vector<uint8_t>(ChildChannel&)>& Work,
                            std::chrono::milliseconds Timeout, uint64_t MaxResultBytes);

// "SIGSEGV" for SIGSEGV, and so on for the signals a run can end with; "signal N" for others.
std::string SignalName(int Signal);

} // namespace host
