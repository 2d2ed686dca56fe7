// Work in a child process: what it returns comes back, and a fault, an exit or a hang in it
// ends in an answer naming what happened, never in the caller's end.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <string>

#include "host/support/child_run.h"

namespace {

using host::ChildEnding;
using Work = std::function<std::vector<uint8_t>(host::ChildChannel&)>;

uint8_t* volatile WildPointer = reinterpret_cast<uint8_t*>(0x10);

struct Case {
  const char* Name;
  Work Body;
  ChildEnding Ending;
  std::vector<uint8_t> Result;
  int Signal;
  std::vector<uint8_t> LastNote;
};

TEST(ChildRun, EndsInAnAnswerWhateverTheWorkDoes) {
  const Case Cases[] = {
      {"returns",
       [](host::ChildChannel&) {
         return std::vector<uint8_t>{1, 2, 3};
       },
       ChildEnding::Finished,
       {1, 2, 3},
       0,
       {}},
      {"returns nothing",
       [](host::ChildChannel&) { return std::vector<uint8_t>{}; },
       ChildEnding::Finished,
       {},
       0,
       {}},
      // The fault comes back with its address, after the note made before it.
      {"faults",
       [](host::ChildChannel& Channel) {
         Channel.Note(std::vector<uint8_t>{7});
         Channel.Note(std::vector<uint8_t>{8, 9});
         *WildPointer = 1;
         return std::vector<uint8_t>{};
       },
       ChildEnding::Signalled,
       {},
       SIGSEGV,
       {8, 9}},
      {"exits",
       [](host::ChildChannel&) -> std::vector<uint8_t> { _exit(3); },
       ChildEnding::Exited,
       {},
       0,
       {}},
      {"throws",
       [](host::ChildChannel&) -> std::vector<uint8_t> { throw std::runtime_error("no"); },
       ChildEnding::Exited,
       {},
       0,
       {}},
      {"never returns",
       [](host::ChildChannel&) -> std::vector<uint8_t> {
         for (;;) {
           pause();
         }
       },
       ChildEnding::TimedOut,
       {},
       0,
       {}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    auto End = host::RunInChild(C.Body, std::chrono::milliseconds(300), 1024);
    ASSERT_TRUE(End) << End.Message();
    EXPECT_EQ(End->Ending, C.Ending);
    EXPECT_EQ(End->Result, C.Result);
    EXPECT_EQ(End->LastNote, C.LastNote);
    if (C.Ending == ChildEnding::Signalled) {
      EXPECT_EQ(End->Signal, C.Signal);
      ASSERT_TRUE(End->Fault);
      EXPECT_EQ(End->Fault->Signal, C.Signal);
      EXPECT_EQ(End->Fault->Address, 0x10u);
    }
    if (C.Ending == ChildEnding::Exited) {
      EXPECT_NE(End->ExitStatus, 0);
    }
  }
}

TEST(ChildRun, RefusesAResultPastItsCap) {
  auto End = host::RunInChild([](host::ChildChannel&) { return std::vector<uint8_t>(10000, 0xAA); },
                              std::chrono::seconds(10), 100);
  ASSERT_FALSE(End);
  EXPECT_NE(End.Message().find("more than"), std::string::npos) << End.Message();
}

TEST(ChildRun, NamesTheSignals) {
  EXPECT_EQ(host::SignalName(SIGSEGV), "SIGSEGV");
  EXPECT_EQ(host::SignalName(SIGILL), "SIGILL");
  EXPECT_EQ(host::SignalName(SIGKILL), "SIGKILL");
  EXPECT_EQ(host::SignalName(63), "signal 63");
}

} // namespace
