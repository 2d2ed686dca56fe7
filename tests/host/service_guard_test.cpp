// The boundary between an image and the substitute: every service an image reaches through the
// substitute's tables, called with what a damaged image passes (sizes near SIZE_MAX and
// UINT32_MAX, absent pointers, a pool at its cap) and with this process's own allocations
// refused one by one. Each answers a status; no exception comes back, nothing leaks, and the
// pool still knows every block it handed out.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>
#include <vector>

#include "base/saved_tables.h"
#include "base/uefi/efi_acpi_table.h"
#include "host/firmware/acpi_table_recorder.h"
#include "host/firmware/firmware.h"
#include "host/firmware/handle_database.h"
#include "host/firmware/service_guard.h"
#include "host/firmware/volume_protocol.h"
#include "testing/refused_allocation.h"
#include "volume_test_support.h"

namespace {

using namespace volume_test;

constexpr EFI_GUID SomeProtocol = {0x12345678, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr UINTN NoSize = SIZE_MAX;

std::vector<uint8_t> Table(uint32_t Length) {
  std::vector<uint8_t> Bytes(Length, 0);
  for (int Index = 0; Index < 4; ++Index) {
    Bytes[Index] = uint8_t("SSDT"[Index]);
    Bytes[4 + Index] = uint8_t(Length >> (8 * Index));
  }
  return Bytes;
}

// A fresh substitute with one volume (FileA: one raw section) and the ACPI table protocol.
struct Machine {
  Machine() {
    std::vector<uint8_t> Image = Build({File(FileA, {host::SectionLayout::Raw("table")})});
    host::Result<host::HostVolume*> Installed = host::InstallVolumeImage(Firmware, Image, "g.fv");
    EXPECT_TRUE(Installed.Ok()) << Installed.Message();
    Fv = Installed.Ok() ? Installed.Value()->Protocol() : nullptr;
    Acpi = Firmware.InstallAcpiTableProtocol().Protocol();
  }
  host::Firmware Firmware;
  EFI_FIRMWARE_VOLUME2_PROTOCOL* Fv = nullptr;
  EFI_ACPI_TABLE_PROTOCOL* Acpi = nullptr;
};

EFI_BOOT_SERVICES& Boot() {
  return *SavedBootServices;
}

EFI_STATUS ReadFileInto(Machine& M, const EFI_GUID* Name, void** Buffer, UINTN* Size) {
  EFI_FV_FILETYPE Type = 0;
  EFI_FV_FILE_ATTRIBUTES Attributes = 0;
  uint32_t Authentication = 0;
  return M.Fv->ReadFile(M.Fv, Name, Buffer, Size, &Type, &Attributes, &Authentication);
}

EFI_STATUS ReadSectionInto(Machine& M, UINTN Instance, void** Buffer, UINTN* Size) {
  uint32_t Authentication = 0;
  return M.Fv->ReadSection(M.Fv, &FileA, EFI_SECTION_RAW, Instance, Buffer, Size, &Authentication);
}

TEST(ServiceGuard, AnswersEachEscapingExceptionWithAStatus) {
  struct Case {
    const char* Name;
    EFI_STATUS (*Work)();
    EFI_STATUS Status; // with the default statuses
    EFI_STATUS Named;  // with FreePool's: EFI_INVALID_PARAMETER for both
  } const Cases[] = {
      {"no exception", [] { return EFI_WARN_BUFFER_TOO_SMALL; }, EFI_WARN_BUFFER_TOO_SMALL,
       EFI_WARN_BUFFER_TOO_SMALL},
      {"no memory", []() -> EFI_STATUS { throw std::bad_alloc(); }, EFI_OUT_OF_RESOURCES,
       EFI_INVALID_PARAMETER},
      {"a size no container holds",
       []() -> EFI_STATUS {
         std::vector<uint64_t> Words;
         Words.reserve(Words.max_size() + 1);
         return EFI_SUCCESS;
       },
       EFI_OUT_OF_RESOURCES, EFI_INVALID_PARAMETER},
      {"a library's own failure", []() -> EFI_STATUS { throw std::runtime_error("broken"); },
       EFI_DEVICE_ERROR, EFI_INVALID_PARAMETER},
      {"something not an exception class", []() -> EFI_STATUS { throw 7; }, EFI_DEVICE_ERROR,
       EFI_INVALID_PARAMETER},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(host::GuardService(C.Work), C.Status);
    EXPECT_EQ(host::GuardService(C.Work, EFI_INVALID_PARAMETER, EFI_INVALID_PARAMETER), C.Named);
  }
}

// Arguments no sound image passes: refused with the service's status, nothing taken.
TEST(ServiceGuard, RefusesHostileArgumentsBeforeTakingAnything) {
  struct Case {
    const char* Name;
    EFI_STATUS (*Call)(Machine&);
    EFI_STATUS Status;
    bool Problem; // the pool records the call as a misuse
  } const Cases[] = {
      {"AllocatePool of SIZE_MAX bytes",
       [](Machine&) {
         void* Block = nullptr;
         return Boot().AllocatePool(EfiBootServicesData, NoSize, &Block);
       },
       EFI_OUT_OF_RESOURCES, false},
      {"AllocatePool of UINT32_MAX bytes past a 1 MiB cap",
       [](Machine& M) {
         M.Firmware.Pool().SetCapacity(1 << 20);
         void* Block = nullptr;
         return Boot().AllocatePool(EfiBootServicesData, UINT32_MAX, &Block);
       },
       EFI_OUT_OF_RESOURCES, false},
      {"AllocatePool of one byte from a pool at its cap",
       [](Machine& M) {
         M.Firmware.Pool().SetCapacity(M.Firmware.Pool().LiveBytes());
         void* Block = nullptr;
         return Boot().AllocatePool(EfiBootServicesData, 1, &Block);
       },
       EFI_OUT_OF_RESOURCES, false},
      {"AllocatePages of SIZE_MAX pages",
       [](Machine&) {
         EFI_PHYSICAL_ADDRESS Memory = 0;
         return Boot().AllocatePages(AllocateAnyPages, EfiBootServicesData, NoSize, &Memory);
       },
       EFI_OUT_OF_RESOURCES, false},
      // A count whose byte size wraps around 64 bits to one page.
      {"AllocatePages of a count that wraps to one page",
       [](Machine&) {
         EFI_PHYSICAL_ADDRESS Memory = 0;
         return Boot().AllocatePages(AllocateAnyPages, EfiBootServicesData, (UINTN(1) << 52) + 1,
                                     &Memory);
       },
       EFI_OUT_OF_RESOURCES, false},
      {"AllocatePages at the last page of the address space",
       [](Machine&) {
         EFI_PHYSICAL_ADDRESS Memory = UINT64_MAX & ~uint64_t(EfiPageSize - 1);
         return Boot().AllocatePages(AllocateAddress, EfiBootServicesData, 1, &Memory);
       },
       EFI_NOT_FOUND, false},
      {"AllocatePages below address 0",
       [](Machine&) {
         EFI_PHYSICAL_ADDRESS Memory = 0;
         return Boot().AllocatePages(AllocateMaxAddress, EfiBootServicesData, 1, &Memory);
       },
       EFI_NOT_FOUND, false},
      // The page stays allocated: the count names no allocation.
      {"FreePages with a count that wraps to the allocation's size",
       [](Machine&) {
         EFI_PHYSICAL_ADDRESS Memory = 0;
         EXPECT_EQ(Boot().AllocatePages(AllocateAnyPages, EfiBootServicesData, 1, &Memory),
                   EFI_SUCCESS);
         EFI_STATUS Status = Boot().FreePages(Memory, (UINTN(1) << 52) + 1);
         EXPECT_EQ(Boot().FreePages(Memory, 1), EFI_SUCCESS);
         return Status;
       },
       EFI_INVALID_PARAMETER, true},
      {"FreePages of the last page of the address space",
       [](Machine&) { return Boot().FreePages(UINT64_MAX & ~uint64_t(EfiPageSize - 1), NoSize); },
       EFI_NOT_FOUND, true},
      {"FreePool of nothing", [](Machine&) { return Boot().FreePool(nullptr); },
       EFI_INVALID_PARAMETER, true},
      {"FreePool of the highest address",
       [](Machine&) { return Boot().FreePool(reinterpret_cast<void*>(UINTPTR_MAX)); },
       EFI_INVALID_PARAMETER, true},
      {"InstallProtocolInterface without a handle pointer",
       [](Machine&) {
         static int Interface;
         return Boot().InstallProtocolInterface(nullptr, &SomeProtocol, 0, &Interface);
       },
       EFI_INVALID_PARAMETER, false},
      {"InstallProtocolInterface of an interface type past the defined one",
       [](Machine&) {
         EFI_HANDLE Handle = nullptr;
         static int Interface;
         return Boot().InstallProtocolInterface(&Handle, &SomeProtocol, UINT32_MAX, &Interface);
       },
       EFI_INVALID_PARAMETER, false},
      {"InstallProtocolInterface on more handles than a platform holds",
       [](Machine& M) {
         static int Interface;
         EFI_STATUS Status = EFI_SUCCESS;
         while (Status == EFI_SUCCESS) {
           EFI_HANDLE Handle = nullptr;
           Status = Boot().InstallProtocolInterface(&Handle, &SomeProtocol, 0, &Interface);
         }
         EXPECT_EQ(M.Firmware.Handles().Handles().size(), host::HandleDatabase::MaxHandles);
         return Status;
       },
       EFI_OUT_OF_RESOURCES, false},
      {"InstallProtocolInterface of more protocols on a handle than a platform holds",
       [](Machine&) {
         static int Interface;
         EFI_HANDLE Handle = nullptr;
         EFI_GUID Protocol = SomeProtocol;
         EFI_STATUS Status = EFI_SUCCESS;
         for (size_t Count = 0; Status == EFI_SUCCESS; ++Count) {
           Protocol.Data1 = uint32_t(Count);
           Status = Boot().InstallProtocolInterface(&Handle, &Protocol, 0, &Interface);
           EXPECT_EQ(Status == EFI_SUCCESS, Count < host::HandleDatabase::MaxProtocolsPerHandle);
         }
         return Status;
       },
       EFI_OUT_OF_RESOURCES, false},
      {"HandleProtocol on the highest address as a handle",
       [](Machine&) {
         void* Interface = nullptr;
         return Boot().HandleProtocol(reinterpret_cast<EFI_HANDLE>(UINTPTR_MAX), &SomeProtocol,
                                      &Interface);
       },
       EFI_INVALID_PARAMETER, false},
      {"LocateHandleBuffer by protocol without one",
       [](Machine&) {
         UINTN Count = 0;
         EFI_HANDLE* Handles = nullptr;
         return Boot().LocateHandleBuffer(ByProtocol, nullptr, nullptr, &Count, &Handles);
       },
       EFI_INVALID_PARAMETER, false},
      {"LocateHandleBuffer of a search type past the defined ones",
       [](Machine&) {
         UINTN Count = 0;
         EFI_HANDLE* Handles = nullptr;
         return Boot().LocateHandleBuffer(EFI_LOCATE_SEARCH_TYPE(UINT32_MAX), &SomeProtocol,
                                          nullptr, &Count, &Handles);
       },
       EFI_INVALID_PARAMETER, false},
      {"LocateProtocol without an interface pointer",
       [](Machine&) { return Boot().LocateProtocol(&SomeProtocol, nullptr, nullptr); },
       EFI_INVALID_PARAMETER, false},
      {"ReadFile without a name",
       [](Machine& M) {
         UINTN Size = 0;
         return ReadFileInto(M, nullptr, nullptr, &Size);
       },
       EFI_INVALID_PARAMETER, false},
      {"ReadSection of instance SIZE_MAX",
       [](Machine& M) {
         void* Buffer = nullptr;
         UINTN Size = 0;
         return ReadSectionInto(M, NoSize, &Buffer, &Size);
       },
       EFI_NOT_FOUND, false},
      {"ReadSection into pool at its cap",
       [](Machine& M) {
         M.Firmware.Pool().SetCapacity(M.Firmware.Pool().LiveBytes());
         void* Buffer = nullptr;
         UINTN Size = 0;
         return ReadSectionInto(M, 0, &Buffer, &Size);
       },
       EFI_OUT_OF_RESOURCES, false},
      {"InstallAcpiTable of SIZE_MAX bytes",
       [](Machine& M) {
         std::vector<uint8_t> Bytes = Table(36);
         UINTN Key = 0;
         return M.Acpi->InstallAcpiTable(M.Acpi, Bytes.data(), NoSize, &Key);
       },
       EFI_OUT_OF_RESOURCES, false},
      {"InstallAcpiTable of UINT32_MAX + 1 bytes",
       [](Machine& M) {
         std::vector<uint8_t> Bytes = Table(36);
         UINTN Key = 0;
         return M.Acpi->InstallAcpiTable(M.Acpi, Bytes.data(), UINTN(UINT32_MAX) + 1, &Key);
       },
       EFI_OUT_OF_RESOURCES, false},
      // Read as stated, 4 GiB from a 36-byte table: refused before any copy.
      {"InstallAcpiTable of UINT32_MAX bytes",
       [](Machine& M) {
         std::vector<uint8_t> Bytes = Table(36);
         UINTN Key = 0;
         return M.Acpi->InstallAcpiTable(M.Acpi, Bytes.data(), UINT32_MAX, &Key);
       },
       EFI_OUT_OF_RESOURCES, false},
      {"InstallAcpiTable past the room the tables installed leave",
       [](Machine& M) {
         M.Firmware.AcpiTables()->SetCapacity(100);
         std::vector<uint8_t> Bytes = Table(64);
         UINTN Kept = 0;
         UINTN Key = 0;
         EXPECT_EQ(M.Acpi->InstallAcpiTable(M.Acpi, Bytes.data(), Bytes.size(), &Kept),
                   EFI_SUCCESS);
         EFI_STATUS Status = M.Acpi->InstallAcpiTable(M.Acpi, Bytes.data(), Bytes.size(), &Key);
         EXPECT_EQ(M.Acpi->UninstallAcpiTable(M.Acpi, Kept), EFI_SUCCESS);
         EXPECT_EQ(M.Acpi->InstallAcpiTable(M.Acpi, Bytes.data(), Bytes.size(), &Kept), EFI_SUCCESS)
             << "an uninstalled table gives its room back";
         EXPECT_EQ(M.Acpi->UninstallAcpiTable(M.Acpi, Kept), EFI_SUCCESS);
         return Status;
       },
       EFI_OUT_OF_RESOURCES, false},
      {"InstallAcpiTable without a key pointer",
       [](Machine& M) {
         std::vector<uint8_t> Bytes = Table(36);
         return M.Acpi->InstallAcpiTable(M.Acpi, Bytes.data(), Bytes.size(), nullptr);
       },
       EFI_INVALID_PARAMETER, false},
      // The table lies in a 64-byte pool block; a size past it would read what lies beyond.
      {"InstallAcpiTable of 1 MiB from a 64-byte pool block",
       [](Machine& M) {
         void* Block = nullptr;
         EXPECT_EQ(Boot().AllocatePool(EfiBootServicesData, 64, &Block), EFI_SUCCESS);
         std::vector<uint8_t> Bytes = Table(64);
         std::memcpy(Block, Bytes.data(), Bytes.size());
         UINTN Key = 0;
         EFI_STATUS Status = M.Acpi->InstallAcpiTable(M.Acpi, Block, 1 << 20, &Key);
         Boot().FreePool(Block);
         return Status;
       },
       EFI_INVALID_PARAMETER, true},
      {"ReadSection into a 2-byte pool block stated as SIZE_MAX bytes",
       [](Machine& M) {
         void* Block = nullptr;
         EXPECT_EQ(Boot().AllocatePool(EfiBootServicesData, 2, &Block), EFI_SUCCESS);
         void* Buffer = Block;
         UINTN Size = NoSize;
         EFI_STATUS Status = ReadSectionInto(M, 0, &Buffer, &Size);
         Boot().FreePool(Block);
         return Status;
       },
       EFI_INVALID_PARAMETER, true},
      {"UninstallAcpiTable of key SIZE_MAX",
       [](Machine& M) { return M.Acpi->UninstallAcpiTable(M.Acpi, NoSize); }, EFI_NOT_FOUND, false},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    Machine M;
    EXPECT_EQ(C.Call(M), C.Status);
    EXPECT_EQ(M.Firmware.Leaks(), "");
    EXPECT_EQ(M.Firmware.Pool().LiveBytes(), 0u);
    EXPECT_EQ(M.Firmware.Pool().Problems().empty(), !C.Problem);
    EXPECT_TRUE(M.Firmware.AcpiTables()->Tables().empty());
  }
}

// Each service called soundly while the Nth C++ allocation of the call is refused, for every N
// until the call makes all it needs: a refusal is answered with the service's status, and the
// blocks the call got before it are all released again by the pool that handed them out.
TEST(ServiceGuard, AnswersARefusedHostAllocationWithAStatus) {
  struct Case {
    const char* Name;
    void (*Prepare)(Machine&); // before the refusals begin, or nullptr
    // Makes its calls, releases what they gave, and returns the first failing status.
    EFI_STATUS (*Call)(Machine&);
    EFI_STATUS Made;    // when no allocation was refused
    EFI_STATUS Refused; // when one was
    bool Allocates;     // some allocation of the call can be refused
  } const Cases[] = {
      // Forty blocks make the pool's own record of its blocks grow several times.
      {"AllocatePool of forty blocks", nullptr,
       [](Machine&) {
         void* Blocks[40] = {};
         EFI_STATUS Status = EFI_SUCCESS;
         size_t Got = 0;
         for (; Got < 40; ++Got) {
           Status = Boot().AllocatePool(EfiBootServicesData, 16, &Blocks[Got]);
           if (Status != EFI_SUCCESS) {
             break;
           }
         }
         for (size_t Index = 0; Index < Got; ++Index) {
           EXPECT_EQ(Boot().FreePool(Blocks[Index]), EFI_SUCCESS) << "block " << Index;
         }
         return Status;
       },
       EFI_SUCCESS, EFI_OUT_OF_RESOURCES, true},
      {"AllocatePages of forty pages", nullptr,
       [](Machine&) {
         EFI_PHYSICAL_ADDRESS Pages[40] = {};
         EFI_STATUS Status = EFI_SUCCESS;
         size_t Got = 0;
         for (; Got < 40; ++Got) {
           Status = Boot().AllocatePages(AllocateAnyPages, EfiBootServicesData, 1, &Pages[Got]);
           if (Status != EFI_SUCCESS) {
             break;
           }
         }
         for (size_t Index = 0; Index < Got; ++Index) {
           EXPECT_EQ(Boot().FreePages(Pages[Index], 1), EFI_SUCCESS) << "page " << Index;
         }
         return Status;
       },
       EFI_SUCCESS, EFI_OUT_OF_RESOURCES, true},
      {"InstallProtocolInterface on a new handle", nullptr,
       [](Machine&) {
         EFI_HANDLE Handle = nullptr;
         static int Interface;
         return Boot().InstallProtocolInterface(&Handle, &SomeProtocol, 0, &Interface);
       },
       EFI_SUCCESS, EFI_OUT_OF_RESOURCES, true},
      {"LocateHandleBuffer of every handle", nullptr,
       [](Machine&) {
         UINTN Count = 0;
         EFI_HANDLE* Handles = nullptr;
         EFI_STATUS Status =
             Boot().LocateHandleBuffer(AllHandles, nullptr, nullptr, &Count, &Handles);
         if (Status == EFI_SUCCESS) {
           EXPECT_EQ(Count, 2u);
           EXPECT_EQ(Boot().FreePool(Handles), EFI_SUCCESS);
         }
         return Status;
       },
       EFI_SUCCESS, EFI_OUT_OF_RESOURCES, true},
      {"ReadFile into pool", nullptr,
       [](Machine& M) {
         void* Buffer = nullptr;
         UINTN Size = 0;
         EFI_STATUS Status = ReadFileInto(M, &FileA, &Buffer, &Size);
         if (Status == EFI_SUCCESS) {
           EXPECT_EQ(Boot().FreePool(Buffer), EFI_SUCCESS);
         }
         return Status;
       },
       EFI_SUCCESS, EFI_OUT_OF_RESOURCES, true},
      {"ReadSection into pool", nullptr,
       [](Machine& M) {
         void* Buffer = nullptr;
         UINTN Size = 0;
         EFI_STATUS Status = ReadSectionInto(M, 0, &Buffer, &Size);
         if (Status == EFI_SUCCESS) {
           EXPECT_EQ(Size, 5u);
           EXPECT_EQ(Boot().FreePool(Buffer), EFI_SUCCESS);
         }
         return Status;
       },
       EFI_SUCCESS, EFI_OUT_OF_RESOURCES, true},
      {"InstallAcpiTable", nullptr,
       [](Machine& M) {
         const uint8_t Bytes[64] = {'S', 'S', 'D', 'T', 64}; // Length 64, made without the heap
         UINTN Key = 0;
         EFI_STATUS Status = M.Acpi->InstallAcpiTable(M.Acpi, Bytes, sizeof Bytes, &Key);
         EXPECT_EQ(M.Firmware.AcpiTables()->Tables().size(), Status == EFI_SUCCESS ? 1u : 0u);
         EXPECT_EQ(Key != 0, Status == EFI_SUCCESS) << "a key only for a table kept";
         return Status;
       },
       EFI_SUCCESS, EFI_OUT_OF_RESOURCES, true},
      // A misuse's record takes memory; the misuse is refused all the same.
      {"FreePool of a foreign pointer", nullptr,
       [](Machine&) {
         static int Foreign;
         return Boot().FreePool(&Foreign);
       },
       EFI_INVALID_PARAMETER, EFI_INVALID_PARAMETER, true},
      {"FreePages of a foreign page", nullptr,
       [](Machine&) { return Boot().FreePages(0x10000, 1); }, EFI_NOT_FOUND, EFI_INVALID_PARAMETER,
       true},
      // The injector's room for failures that fire is taken when they are planned.
      {"a planned LocateProtocol failure",
       [](Machine& M) {
         M.Firmware.Injector().Fail(host::FailableOperation::LocateProtocol, 1, EFI_ACCESS_DENIED);
       },
       [](Machine&) {
         void* Interface = nullptr;
         return Boot().LocateProtocol(&EfiAcpiTableProtocolGuid, nullptr, &Interface);
       },
       EFI_ACCESS_DENIED, EFI_ACCESS_DENIED, false},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    uint64_t Refusals = 0;
    for (uint64_t Nth = 1;; ++Nth) {
      SCOPED_TRACE("allocation " + std::to_string(Nth) + " refused");
      Machine M;
      if (C.Prepare != nullptr) {
        C.Prepare(M);
      }
      EFI_STATUS Status = EFI_SUCCESS;
      bool Refused = false;
      {
        testing_memory::RefuseNthAllocation Refusal(Nth);
        Status = C.Call(M);
        Refused = Refusal.Refused();
      }
      EXPECT_EQ(M.Firmware.Leaks(), "");
      EXPECT_EQ(M.Firmware.Pool().LiveBytes(), 0u);
      if (!Refused) {
        EXPECT_EQ(Status, C.Made);
        break;
      }
      ++Refusals;
      EXPECT_EQ(Status, C.Refused);
    }
    EXPECT_EQ(Refusals != 0, C.Allocates) << Refusals << " allocations refused";
  }
}

} // namespace
