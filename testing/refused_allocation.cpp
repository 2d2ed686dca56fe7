// The replaced global operator new and delete behind RefuseNthAllocation.
#include "testing/refused_allocation.h"

#include <cstdlib>
#include <new>

namespace {

uint64_t Remaining = 0; // allocations until the refused one; 0 while none is asked for
bool RefusedOne = false;

void* Allocate(std::size_t Size) {
  if (Remaining != 0 && --Remaining == 0) {
    RefusedOne = true;
    throw std::bad_alloc();
  }
  void* Block = std::malloc(Size == 0 ? 1 : Size);
  if (Block == nullptr) {
    throw std::bad_alloc();
  }
  return Block;
}

} // namespace

namespace testing_memory {

RefuseNthAllocation::RefuseNthAllocation(uint64_t Nth) {
  Remaining = Nth;
  RefusedOne = false;
}

RefuseNthAllocation::~RefuseNthAllocation() {
  Remaining = 0;
}

bool RefuseNthAllocation::Refused() const {
  return RefusedOne;
}

} // namespace testing_memory

void* operator new(std::size_t Size) {
  return Allocate(Size);
}
void* operator new[](std::size_t Size) {
  return Allocate(Size);
}
void operator delete(void* Block) noexcept {
  std::free(Block);
}
void operator delete[](void* Block) noexcept {
  std::free(Block);
}
void operator delete(void* Block, std::size_t) noexcept {
  std::free(Block);
}
void operator delete[](void* Block, std::size_t) noexcept {
  std::free(Block);
}
