// The result of a host operation that can fail: a value, or a message that names the input and,
// where there is one, the offset of the fault ("fv.bin: offset 0x48: file header checksum
// mismatch"). Host library code returns these; tools turn a failed one into an exception or an
// exit status.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <variant>

namespace host {

// The failing side of a Result; converts into any Result<T>.
struct Error {
  std::string Message;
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
