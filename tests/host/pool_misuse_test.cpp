// The substitute's own diagnostics: each misuse of the pool and page services that a driver can
// commit is refused with its status and lands, once, in the pool's problems list, where the
// fixture and ssdt-publish look for it.
#include <gtest/gtest.h>

#include <sys/mman.h>

#include <string>

#include "base/saved_tables.h"
#include "host/firmware/firmware.h"

namespace {

// A page that belongs to this test and not to the substitute.
class ForeignPage {
public:
  // An anonymous mapping is page-aligned and readable, so the only thing wrong with freeing it is
  // that the pool has no record of it.
  ForeignPage()
      : Page(mmap(nullptr, EfiPageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1,
                  0)) {}
  // The row that uses this returns its status first and unmaps afterwards, so the address is still
  // mapped while FreePages looks at it.
  ~ForeignPage() { munmap(Page, EfiPageSize); }
  EFI_PHYSICAL_ADDRESS Address() const { return reinterpret_cast<EFI_PHYSICAL_ADDRESS>(Page); }

private:
  void* Page;
};

// Goes through the saved services, as a driver does, so a host::Firmware has to be alive. A failed
// allocation is reported here and yields 0.
EFI_PHYSICAL_ADDRESS OnePage() {
  EFI_PHYSICAL_ADDRESS Page = 0;
  EXPECT_EQ(SavedBootServices->AllocatePages(AllocateAnyPages, EfiBootServicesData, 1, &Page),
            EFI_SUCCESS);
  return Page;
}

// The 32 bytes leave room for the row that frees Block + 8, an address inside the block.
void* PoolBlock() {
  void* Block = nullptr;
  EXPECT_EQ(SavedBootServices->AllocatePool(EfiBootServicesData, 32, &Block), EFI_SUCCESS);
  return Block;
}

// One row of the table: Commit runs against a fresh host::Firmware, and its result is held against
// Status and Problem.
struct Misuse {
  const char* Name;
  // Commits the misuse, releases whatever it allocated correctly, and returns the misused
  // service's status.
  EFI_STATUS (*Commit)();
  EFI_STATUS Status;
  const char* Problem; // part of the one line the pool records
};

// Every row is a misuse.
const Misuse Misuses[] = {
    {"FreePool of pages",
     [] {
       // The refused call must leave the page allocated. If it released it, the correct FreePages
       // that follows would be a second misuse and the row would record two problems.
       EFI_PHYSICAL_ADDRESS Page = OnePage();
       EFI_STATUS Status = SavedBootServices->FreePool(reinterpret_cast<void*>(Page));
       SavedBootServices->FreePages(Page, 1);
       return Status;
     },
     EFI_INVALID_PARAMETER, "FreePool of pages at "},
    {"FreePages with a page count other than the allocation's",
     [] {
       EFI_PHYSICAL_ADDRESS Page = OnePage();
       // One page was allocated and two are named. The refusal must not free the first page
       // either, since the next call still frees it with the right count.
       EFI_STATUS Status = SavedBootServices->FreePages(Page, 2);
       SavedBootServices->FreePages(Page, 1);
       return Status;
     },
     EFI_INVALID_PARAMETER, "FreePages with the wrong page count at "},
    {"FreePages of a page the pool never handed out",
     [] {
       ForeignPage Foreign;
       return SavedBootServices->FreePages(Foreign.Address(), 1);
     },
     EFI_NOT_FOUND, "FreePages of memory not from AllocatePages at "},
    {"FreePages of a pool block",
     [] {
       // The status is EFI_NOT_FOUND, not EFI_INVALID_PARAMETER: page and pool allocations are
       // told apart, and the block stays live until FreePool.
       void* Block = PoolBlock();
       EFI_STATUS Status =
           SavedBootServices->FreePages(reinterpret_cast<EFI_PHYSICAL_ADDRESS>(Block), 1);
       SavedBootServices->FreePool(Block);
       return Status;
     },
     EFI_NOT_FOUND, "FreePages of memory not from AllocatePages at "},
    {"FreePages twice",
     [] {
       // After the first call the page is forgotten, so the second gets the same answer as a
       // foreign page. FreePool differs: it reports a repeated free in words of its own.
       EFI_PHYSICAL_ADDRESS Page = OnePage();
       SavedBootServices->FreePages(Page, 1);
       return SavedBootServices->FreePages(Page, 1);
     },
     EFI_NOT_FOUND, "FreePages of memory not from AllocatePages at "},
    {"AllocatePages of any pages without an address to return",
     [] {
       return SavedBootServices->AllocatePages(AllocateAnyPages, EfiBootServicesData, 1, nullptr);
     },
     EFI_INVALID_PARAMETER, "AllocatePages with invalid arguments"},
    {"AllocatePages at an address off a page boundary",
     [] {
       // 0x7E0000000 is a multiple of 4096, so the added 1 is what puts the address off its
       // boundary.
       EFI_PHYSICAL_ADDRESS Address = 0x7E0000001;
       return SavedBootServices->AllocatePages(AllocateAddress, EfiBootServicesData, 1, &Address);
     },
     EFI_INVALID_PARAMETER, "AllocatePages at an address off a page boundary 0x7e0000001"},
    {"AllocatePages of an allocation type past the defined ones",
     [] {
       EFI_PHYSICAL_ADDRESS Address = 0;
       // MaxAllocateType is the enumerator that follows the real allocation types, which makes it
       // the smallest value out of range.
       return SavedBootServices->AllocatePages(MaxAllocateType, EfiBootServicesData, 1, &Address);
     },
     EFI_INVALID_PARAMETER, "AllocatePages with invalid arguments"},
    {"AllocatePages of a memory type in the reserved range",
     [] {
       EFI_PHYSICAL_ADDRESS Address = 0;
       return SavedBootServices->AllocatePages(AllocateAnyPages, EFI_MEMORY_TYPE(0x6FFFFFFF), 1,
                                               &Address);
     },
     EFI_INVALID_PARAMETER, "AllocatePages with invalid arguments"},
    {"AllocatePool without a buffer pointer",
     [] { return SavedBootServices->AllocatePool(EfiBootServicesData, 16, nullptr); },
     EFI_INVALID_PARAMETER, "AllocatePool without a buffer pointer"},
    {"AllocatePool of conventional memory",
     [] {
       void* Block = nullptr;
       return SavedBootServices->AllocatePool(EfiConventionalMemory, 16, &Block);
     },
     EFI_INVALID_PARAMETER, "AllocatePool of EfiConventionalMemory"},
    {"AllocatePool of persistent memory",
     [] {
       void* Block = nullptr;
       return SavedBootServices->AllocatePool(EfiPersistentMemory, 16, &Block);
     },
     EFI_INVALID_PARAMETER, "AllocatePool of EfiPersistentMemory"},
    {"AllocatePool of a memory type in the reserved range",
     [] {
       void* Block = nullptr;
       return SavedBootServices->AllocatePool(EFI_MEMORY_TYPE(0x6FFFFFFF), 16, &Block);
     },
     EFI_INVALID_PARAMETER, "AllocatePool of (invalid memory type)"},
    {"FreePool twice",
     [] {
       void* Block = PoolBlock();
       SavedBootServices->FreePool(Block);
       return SavedBootServices->FreePool(Block);
     },
     EFI_INVALID_PARAMETER, "double FreePool of "},
    {"FreePool of a pointer the pool never handed out",
     [] {
       // A static has an address for the whole run that no allocation can share.
       static int NotFromThePool;
       return SavedBootServices->FreePool(&NotFromThePool);
     },
     EFI_INVALID_PARAMETER, "FreePool of foreign pointer "},
    {"FreePool inside a block",
     [] {
       // Only the start of a block identifies it, so an address 8 bytes in counts as foreign. The
       // block is then freed by its start, or Leaks would name it.
       auto* Block = static_cast<uint8_t*>(PoolBlock());
       EFI_STATUS Status = SavedBootServices->FreePool(Block + 8);
       SavedBootServices->FreePool(Block);
       return Status;
     },
     EFI_INVALID_PARAMETER, "FreePool of foreign pointer "},
};

TEST(PoolMisuse, EachIsRefusedAndRecordedOnce) {
  for (const Misuse& Row : Misuses) {
    SCOPED_TRACE(Row.Name);
    // A new Firmware for each row starts with an empty problems list, so the count of one below
    // belongs to this row alone.
    host::Firmware Firmware;
    EXPECT_EQ(Row.Commit(), Row.Status);
    const std::vector<std::string>& Problems = Firmware.Pool().Problems();
    // Problems[0] is read next, so a wrong count has to stop the test here.
    ASSERT_EQ(Problems.size(), 1u);
    EXPECT_NE(Problems[0].find(Row.Problem), std::string::npos) << Problems[0];
    EXPECT_EQ(Firmware.Leaks(), "") << "the misuse left a block behind";
  }
}

// The correct uses next to the misuses above record nothing.
TEST(PoolMisuse, CorrectUsesRecordNothing) {
  // Uses the same two helpers as the rows above, which shows that the helpers themselves add no
  // problem to the count.
  host::Firmware Firmware;
  EFI_PHYSICAL_ADDRESS Page = OnePage();
  EXPECT_EQ(SavedBootServices->FreePages(Page, 1), EFI_SUCCESS);
  void* Block = PoolBlock();
  EXPECT_EQ(SavedBootServices->FreePool(Block), EFI_SUCCESS);
  EXPECT_TRUE(Firmware.Pool().Problems().empty());
  EXPECT_EQ(Firmware.Leaks(), "");
}

} // namespace
