// The one shape of a host operation that can fail: a value, or an Error that carries what a
// message needs, its text and, where the fault has a place, the offset in the input and its unit
// ("fv.bin: offset 0x48: file header checksum mismatch", or a character of a path text). Host
// library code and the tools return these; a command turns a failed one into its message and its
// exit status in one place, at its edge.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace host {

// What an Error's Offset counts.
enum class OffsetUnit { Byte, Character };

// "byte" or "character".
constexpr const char* OffsetUnitName(OffsetUnit Unit) {
  return Unit == OffsetUnit::Byte ? "byte" : "character";
}

// The failing side of a Result; converts into any Result<T>. Without an Offset the Message says
// all (it names the input itself, as a file that cannot be read does); with one, Offset places
// the fault in an input that the caller names. A Message may also name its offset in its own
// words (the PE loader's: "at file offset 0x40"); whoever writes Offset in front of a message does
// so only for errors whose messages leave it out.
struct Error {
  explicit Error(std::string Message) : Message(std::move(Message)) {}
  // A fault at Offset bytes, or characters, into the input.
  Error(uint64_t Offset, std::string Message, OffsetUnit Unit = OffsetUnit::Byte)
      : Message(std::move(Message)), Offset(Offset), Unit(Unit) {}

  std::string Message;
  std::optional<uint64_t> Offset;
  OffsetUnit Unit = OffsetUnit::Byte;
};

template <typename T>
class [[nodiscard]] Result {
public:
  Result(T Value) : State(std::in_place_index<0>, std::move(Value)) {}
  Result(Error Failure) : State(std::in_place_index<1>, std::move(Failure)) {}

  bool Ok() const { return State.index() == 0; }
  explicit operator bool() const { return Ok(); }

  // The value; asking a failed result for its value is a programming error and aborts with the
  // message, so a test that forgot to check shows why.
  T& Value() & { return Checked(); }
  const T& Value() const& { return const_cast<Result*>(this)->Checked(); }
  T&& Value() && { return std::move(Checked()); }
  T* operator->() { return &Checked(); }
  const T* operator->() const { return &const_cast<Result*>(this)->Checked(); }
  T& operator*() & { return Checked(); }
  const T& operator*() const& { return const_cast<Result*>(this)->Checked(); }

  // The failure; asking a successful result for one aborts, as Value does the other way.
  const Error& Failure() const {
    if (Ok()) {
      std::fprintf(stderr, "host: failure of a successful result\n");
      std::abort();
    }
    return std::get<1>(State);
  }

  // The message; empty for a successful result.
  const std::string& Message() const {
    static const std::string None;
    return Ok() ? None : std::get<1>(State).Message;
  }

private:
  T& Checked() {
    if (!Ok()) {
      std::fprintf(stderr, "host: value of a failed result: %s\n", Message().c_str());
      std::abort();
    }
    return std::get<0>(State);
  }

  std::variant<T, Error> State;
};

// What an operation without a value returns: Done{} or an Error.
struct Done {};
using Outcome = Result<Done>;

} // namespace host

// Ends the enclosing function, which returns a Result or an Outcome, with the failure of
// Expression (a Result or an Outcome) when it failed; goes on when it succeeded.
#define HOST_TRY(Expression)                                                                       \
  do {                                                                                             \
    if (auto HostTryResult = (Expression); !HostTryResult) {                                       \
      return HostTryResult.Failure();                                                              \
    }                                                                                              \
  } while (false)

namespace host {} // namespace host
