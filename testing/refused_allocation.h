// Refuses one of this process's C++ allocations on request, as a host out of memory would: the
// program that links refused_allocation.cpp has its own global operator new, which throws
// std::bad_alloc for the allocation asked for. Link it into one test program only; every other
// allocation goes to malloc as usual.
#pragma once

#include <cstdint>

namespace testing_memory {

// While it lives, the Nth allocation through operator new from its construction on (counting
// from 1) is refused; the others, before and after it, are made.
class RefuseNthAllocation {
public:
  explicit RefuseNthAllocation(uint64_t Nth);
  ~RefuseNthAllocation();
  RefuseNthAllocation(const RefuseNthAllocation&) = delete;
  RefuseNthAllocation& operator=(const RefuseNthAllocation&) = delete;

  // Whether the Nth allocation came, and was refused.
  bool Refused() const;
};

} // namespace testing_memory
