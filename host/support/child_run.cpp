// The fork, the child's fault handler, and the parent's reading of the pipe under a deadline.
//
// Frames on the pipe: one tag byte, a 64-bit little-endian length, then that many bytes.
#include "host/support/child_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/support/byte_reader.h"

namespace host {
namespace {

constexpr uint8_t NoteTag = 'N';
constexpr uint8_t ResultTag = 'R';
constexpr uint8_t FaultTag = 'F';
constexpr uint64_t FrameHeaderSize = 9;
constexpr uint64_t FaultPayloadSize = 4 + 8 + 8;
// The child exits with this when its work threw: nothing was sent.
constexpr int WorkThrewStatus = 70;

constexpr int CaughtSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP};
// The handler runs on a stack of its own, so that a stack overflow is reported too.
constexpr size_t FaultStackSize = 64 * 1024;
alignas(16) char FaultStack[FaultStackSize];
int FaultDescriptor = -1;

// write() until all is written; only async-signal-safe calls, for the fault handler.
bool WriteAll(int Descriptor, const uint8_t* Data, size_t Size) {
  while (Size > 0) {
    ssize_t Written = write(Descriptor, Data, Size);
    if (Written < 0 && errno == EINTR) {
      continue;
    }
    if (Written <= 0) {
      return false;
    }
    Data += Written;
    Size -= static_cast<size_t>(Written);
  }
  return true;
}

void PutLe(uint8_t* Out, uint64_t Value, int Width) {
  for (int Index = 0; Index < Width; ++Index) {
    Out[Index] = static_cast<uint8_t>(Value >> (8 * Index));
  }
}

bool SendFrame(int Descriptor, uint8_t Tag, std::span<const uint8_t> Payload) {
  uint8_t Header[FrameHeaderSize];
  Header[0] = Tag;
  PutLe(Header + 1, Payload.size(), 8);
  return WriteAll(Descriptor, Header, sizeof Header) &&
         WriteAll(Descriptor, Payload.data(), Payload.size());
}

void OnChildFault(int Signal, siginfo_t* Info, void* Context) {
  const greg_t* Registers = static_cast<ucontext_t*>(Context)->uc_mcontext.gregs;
  uint8_t Frame[FrameHeaderSize + FaultPayloadSize];
  Frame[0] = FaultTag;
  PutLe(Frame + 1, FaultPayloadSize, 8);
  PutLe(Frame + FrameHeaderSize, static_cast<uint32_t>(Signal), 4);
  PutLe(Frame + FrameHeaderSize + 4, static_cast<uint64_t>(Registers[REG_RIP]), 8);
  PutLe(Frame + FrameHeaderSize + 12, reinterpret_cast<uint64_t>(Info->si_addr), 8);
  WriteAll(FaultDescriptor, Frame, sizeof Frame);
  // Dies of the signal itself, once this handler returns, so that the parent sees which.
  struct sigaction Default {};
  Default.sa_handler = SIG_DFL;
  sigemptyset(&Default.sa_mask);
  sigaction(Signal, &Default, nullptr);
  raise(Signal);
}

void InstallFaultHandlers(int Descriptor) {
  FaultDescriptor = Descriptor;
  stack_t Stack{};
  Stack.ss_sp = FaultStack;
  Stack.ss_size = sizeof FaultStack;
  sigaltstack(&Stack, nullptr);
  struct sigaction Handler {};
  Handler.sa_sigaction = OnChildFault;
  Handler.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&Handler.sa_mask);
  for (int Signal : CaughtSignals) {
    sigaction(Signal, &Handler, nullptr);
  }
  // A fault is reported to the parent; a core file of it is nobody's.
  rlimit NoCore{0, 0};
  setrlimit(RLIMIT_CORE, &NoCore);
}

[[noreturn]] void RunChild(const std::function<std::vector<uint8_t>(ChildChannel&)>& Work,
                           int Descriptor, pid_t Parent) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != Parent) {
    _exit(1);
  }
  InstallFaultHandlers(Descriptor);
  ChildChannel Channel(Descriptor);
  int Status = 0;
  try {
    std::vector<uint8_t> Out = Work(Channel);
    Status = SendFrame(Descriptor, ResultTag, Out) ? 0 : 1;
  } catch (...) {
    Status = WorkThrewStatus;
  }
  _exit(Status);
}

using Clock = std::chrono::steady_clock;

int MillisecondsLeft(Clock::time_point Deadline) {
  auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - Clock::now());
  return Left.count() <= 0 ? 0 : static_cast<int>(std::min<int64_t>(Left.count(), 1000));
}

// Reads Descriptor to its end into Received. False when the deadline passed first; an Error
// when the child sent more than Cap bytes or the pipe failed.
Result<bool> ReadUntil(int Descriptor, Clock::time_point Deadline, uint64_t Cap,
                       std::vector<uint8_t>& Received) {
  uint8_t Chunk[64 * 1024];
  for (;;) {
    if (Clock::now() >= Deadline) {
      return false;
    }
    pollfd Wait{Descriptor, POLLIN, 0};
    int Ready = poll(&Wait, 1, MillisecondsLeft(Deadline));
    if (Ready < 0 && errno != EINTR) {
      return Error(std::string("cannot wait for the child process: ") + std::strerror(errno));
    }
    if (Ready <= 0) {
      continue;
    }
    ssize_t Read = read(Descriptor, Chunk, sizeof Chunk);
    if (Read < 0 && errno == EINTR) {
      continue;
    }
    if (Read < 0) {
      return Error(std::string("cannot read from the child process: ") + std::strerror(errno));
    }
    if (Read == 0) {
      return true;
    }
    if (Received.size() + static_cast<uint64_t>(Read) > Cap) {
      return Error("the child process sent more than " + std::to_string(Cap) + " bytes");
    }
    Received.insert(Received.end(), Chunk, Chunk + Read);
  }
}

// Waits for the child to end until the deadline; false when it had not ended by then.
bool WaitUntil(pid_t Child, Clock::time_point Deadline, int& WaitStatus) {
  for (;;) {
    pid_t Ended = waitpid(Child, &WaitStatus, WNOHANG);
    if (Ended == Child || (Ended < 0 && errno != EINTR)) {
      return true;
    }
    if (Clock::now() >= Deadline) {
      return false;
    }
    usleep(1000);
  }
}

// The frames of Received into End; an Error for bytes that are not frames.
Outcome ReadFrames(std::span<const uint8_t> Received, ChildEnd& End, bool& HasResult) {
  ByteReader Frames(Received);
  for (uint64_t At = 0; At < Received.size();) {
    uint8_t Tag = Frames.U8(At);
    uint64_t Length = Frames.U64(At + 1);
    std::span<const uint8_t> Payload = Frames.Bytes(At + FrameHeaderSize, Length);
    if (Frames.Failed()) {
      return Error("the child process sent a frame cut off at byte " + std::to_string(At));
    }
    if (Tag == NoteTag) {
      End.LastNote.assign(Payload.begin(), Payload.end());
    } else if (Tag == ResultTag) {
      End.Result.assign(Payload.begin(), Payload.end());
      HasResult = true;
    } else if (Tag == FaultTag && Length == FaultPayloadSize) {
      ByteReader Fault(Payload);
      End.Fault = ChildFault{static_cast<int>(Fault.U32(0)), Fault.U64(4), Fault.U64(12)};
    } else {
      return Error("the child process sent an unknown frame at byte " + std::to_string(At));
    }
    At += FrameHeaderSize + Length;
  }
  return Done{};
}

} // namespace

bool ChildChannel::Note(std::span<const uint8_t> Bytes) {
  return SendFrame(Descriptor, NoteTag, Bytes);
}

Result<ChildEnd> RunInChild(const std::function<std::vector<uint8_t>(ChildChannel&)>& Work,
                            std::chrono::milliseconds Timeout, uint64_t MaxResultBytes) {
  int Pipe[2];
  if (pipe2(Pipe, O_CLOEXEC) != 0) {
    return Error(std::string("cannot make a pipe for the child process: ") + std::strerror(errno));
  }
  pid_t Parent = getpid();
  pid_t Child = fork();
  if (Child < 0) {
    int Reason = errno;
    close(Pipe[0]);
    close(Pipe[1]);
    return Error(std::string("cannot start a child process: ") + std::strerror(Reason));
  }
  if (Child == 0) {
    close(Pipe[0]);
    RunChild(Work, Pipe[1], Parent);
  }
  close(Pipe[1]);

  Clock::time_point Deadline = Clock::now() + Timeout;
  std::vector<uint8_t> Received;
  Result<bool> Read = ReadUntil(Pipe[0], Deadline, MaxResultBytes + 4096, Received);
  close(Pipe[0]);
  int WaitStatus = 0;
  bool Ended = Read && *Read && WaitUntil(Child, Deadline, WaitStatus);
  if (!Ended) {
    kill(Child, SIGKILL);
    while (waitpid(Child, &WaitStatus, 0) < 0 && errno == EINTR) {
    }
  }
  if (!Read) {
    return Read.Failure();
  }

  ChildEnd End;
  bool HasResult = false;
  if (Outcome Frames = ReadFrames(Received, End, HasResult); !Frames) {
    return Frames.Failure();
  }
  if (!Ended) {
    End.Ending = ChildEnding::TimedOut;
  } else if (WIFSIGNALED(WaitStatus)) {
    End.Ending = ChildEnding::Signalled;
    End.Signal = WTERMSIG(WaitStatus);
  } else if (!HasResult || !WIFEXITED(WaitStatus) || WEXITSTATUS(WaitStatus) != 0) {
    End.Ending = ChildEnding::Exited;
    End.ExitStatus = WIFEXITED(WaitStatus) ? WEXITSTATUS(WaitStatus) : -1;
  } else if (End.Result.size() > MaxResultBytes) {
    return Error("the child process sent more than " + std::to_string(MaxResultBytes) + " bytes");
  }
  if (End.Ending != ChildEnding::Signalled) {
    End.Fault.reset();
  }
  if (End.Ending != ChildEnding::Finished) {
    End.Result.clear();
  }
  return End;
}

std::string SignalName(int Signal) {
  switch (Signal) {
  case SIGSEGV:
    return "SIGSEGV";
  case SIGBUS:
    return "SIGBUS";
  case SIGILL:
    return "SIGILL";
  case SIGFPE:
    return "SIGFPE";
  case SIGTRAP:
    return "SIGTRAP";
  case SIGABRT:
    return "SIGABRT";
  case SIGKILL:
    return "SIGKILL";
  case SIGTERM:
    return "SIGTERM";
  case SIGINT:
    return "SIGINT";
  case SIGPIPE:
    return "SIGPIPE";
  case SIGSYS:
    return "SIGSYS";
  case SIGXCPU:
    return "SIGXCPU";
  default:
    return "signal " + std::to_string(Signal);
  }
}

} // namespace host
