// The system table and the boot-services table (UEFI 2.10, 4.3 and 4.4), with every boot
// service at its standard slot. Services this system never calls keep their slot as an opaque
// function pointer so that the layout stays the real one.
#pragma once

#include "base/uefi/efi_types.h"

// UEFI 2.10, 7.2: memory types.
enum EFI_MEMORY_TYPE : uint32_t {
  EfiReservedMemoryType = 0,
  EfiLoaderCode = 1,
  EfiLoaderData = 2,
  EfiBootServicesCode = 3,
  EfiBootServicesData = 4,
  EfiRuntimeServicesCode = 5,
  EfiRuntimeServicesData = 6,
  EfiConventionalMemory = 7,
  EfiUnusableMemory = 8,
  EfiACPIReclaimMemory = 9,
  EfiACPIMemoryNVS = 10,
  EfiMemoryMappedIO = 11,
  EfiMemoryMappedIOPortSpace = 12,
  EfiPalCode = 13,
  EfiPersistentMemory = 14,
  EfiUnacceptedMemoryType = 15,
  // One past the last type, 15, so it is a bound for range checks and not a type to allocate with.
  EfiMaxMemoryType = 16,
};

// UEFI 2.10, 7.2 AllocatePages.
enum EFI_ALLOCATE_TYPE : uint32_t {
  // The choice decides how AllocatePages reads *Memory on entry: not at all here, as the highest
  // acceptable address for AllocateMaxAddress, and as the exact address wanted for
  // AllocateAddress.
  AllocateAnyPages = 0,
  AllocateMaxAddress = 1,
  AllocateAddress = 2,
  MaxAllocateType = 3,
};

// UEFI 2.10, 7.3 LocateHandle.
enum EFI_LOCATE_SEARCH_TYPE : uint32_t {
  AllHandles = 0,
  ByRegisterNotify = 1,
  ByProtocol = 2,
};

// AllocatePages and FreePages count in these units, not in bytes, so a byte size has to be rounded
// up first: 4097 bytes take 2 pages.
constexpr uint64_t EfiPageSize = 4096;

struct EFI_TABLE_HEADER {
  uint64_t Signature;
  uint32_t Revision;
  uint32_t HeaderSize;
  uint32_t CRC32;
  uint32_t Reserved;
};
// The slots of both tables start right after the header, at 0x18, so a change of its size would
// move every one of them.
static_assert(sizeof(EFI_TABLE_HEADER) == 24, "EFI_TABLE_HEADER is 24 bytes");

typedef EFI_STATUS(EFIAPI* EFI_ALLOCATE_PAGES)(EFI_ALLOCATE_TYPE Type, EFI_MEMORY_TYPE MemoryType,
                                               UINTN Pages, EFI_PHYSICAL_ADDRESS* Memory);
// The page count has to be passed again, so whoever owns the pages keeps it beside the address;
// FreePool needs only the pointer.
typedef EFI_STATUS(EFIAPI* EFI_FREE_PAGES)(EFI_PHYSICAL_ADDRESS Memory, UINTN Pages);
typedef EFI_STATUS(EFIAPI* EFI_ALLOCATE_POOL)(EFI_MEMORY_TYPE PoolType, UINTN Size, void** Buffer);
typedef EFI_STATUS(EFIAPI* EFI_FREE_POOL)(void* Buffer);
// Handle is read and written: when *Handle is null the firmware makes a new handle and stores it
// there, otherwise the interface is added to the handle given.
typedef EFI_STATUS(EFIAPI* EFI_INSTALL_PROTOCOL_INTERFACE)(EFI_HANDLE* Handle,
                                                           const EFI_GUID* Protocol,
                                                           uint32_t InterfaceType, void* Interface);
typedef EFI_STATUS(EFIAPI* EFI_HANDLE_PROTOCOL)(EFI_HANDLE Handle, const EFI_GUID* Protocol,
                                                void** Interface);
// The firmware allocates the array it stores in *Buffer from pool, and the caller gives it back
// with FreePool; *NoHandles is the number of entries.
typedef EFI_STATUS(EFIAPI* EFI_LOCATE_HANDLE_BUFFER)(EFI_LOCATE_SEARCH_TYPE SearchType,
                                                     const EFI_GUID* Protocol, void* SearchKey,
                                                     UINTN* NoHandles, EFI_HANDLE** Buffer);
typedef EFI_STATUS(EFIAPI* EFI_LOCATE_PROTOCOL)(const EFI_GUID* Protocol, void* Registration,
                                                void** Interface);
// A slot whose service this system does not call.
typedef EFI_STATUS(EFIAPI* EFI_UNUSED_SERVICE)();

// Callers reach a service by its offset alone, so the order of the members is the interface:
// adding, dropping or moving one makes later calls land in the wrong service. With 8-byte pointers
// slot n, from 0, lies at 0x18 + 8 * n; AllocatePages is slot 2, at 0x28.
struct EFI_BOOT_SERVICES {
  EFI_TABLE_HEADER Hdr;
  EFI_UNUSED_SERVICE RaiseTPL;
  EFI_UNUSED_SERVICE RestoreTPL;
  EFI_ALLOCATE_PAGES AllocatePages;
  EFI_FREE_PAGES FreePages;
  EFI_UNUSED_SERVICE GetMemoryMap;
  EFI_ALLOCATE_POOL AllocatePool;
  EFI_FREE_POOL FreePool;
  EFI_UNUSED_SERVICE CreateEvent;
  EFI_UNUSED_SERVICE SetTimer;
  EFI_UNUSED_SERVICE WaitForEvent;
  EFI_UNUSED_SERVICE SignalEvent;
  EFI_UNUSED_SERVICE CloseEvent;
  EFI_UNUSED_SERVICE CheckEvent;
  EFI_INSTALL_PROTOCOL_INTERFACE InstallProtocolInterface;
  EFI_UNUSED_SERVICE ReinstallProtocolInterface;
  EFI_UNUSED_SERVICE UninstallProtocolInterface;
  EFI_HANDLE_PROTOCOL HandleProtocol;
  // Not a service, but it takes a slot at 0xA0; without it everything from RegisterProtocolNotify
  // on would sit 8 bytes too low.
  void* Reserved;
  EFI_UNUSED_SERVICE RegisterProtocolNotify;
  EFI_UNUSED_SERVICE LocateHandle;
  EFI_UNUSED_SERVICE LocateDevicePath;
  EFI_UNUSED_SERVICE InstallConfigurationTable;
  EFI_UNUSED_SERVICE LoadImage;
  EFI_UNUSED_SERVICE StartImage;
  EFI_UNUSED_SERVICE Exit;
  EFI_UNUSED_SERVICE UnloadImage;
  EFI_UNUSED_SERVICE ExitBootServices;
  EFI_UNUSED_SERVICE GetNextMonotonicCount;
  EFI_UNUSED_SERVICE Stall;
  EFI_UNUSED_SERVICE SetWatchdogTimer;
  EFI_UNUSED_SERVICE ConnectController;
  EFI_UNUSED_SERVICE DisconnectController;
  EFI_UNUSED_SERVICE OpenProtocol;
  EFI_UNUSED_SERVICE CloseProtocol;
  EFI_UNUSED_SERVICE OpenProtocolInformation;
  EFI_UNUSED_SERVICE ProtocolsPerHandle;
  EFI_LOCATE_HANDLE_BUFFER LocateHandleBuffer;
  EFI_LOCATE_PROTOCOL LocateProtocol;
  EFI_UNUSED_SERVICE InstallMultipleProtocolInterfaces;
  EFI_UNUSED_SERVICE UninstallMultipleProtocolInterfaces;
  EFI_UNUSED_SERVICE CalculateCrc32;
  EFI_UNUSED_SERVICE CopyMem;
  EFI_UNUSED_SERVICE SetMem;
  EFI_UNUSED_SERVICE CreateEventEx;
};
// The slots where the firmware has them, with 8-byte pointers. The WebAssembly module has 4-byte
// pointers and tables of its own (only its pool), so there only the order is the same.
constexpr bool EfiFirmwareLayout = sizeof(void*) == 8;
// With 4-byte pointers the left side is already true, so this check and those like it hold
// whatever the offset is.
static_assert(!EfiFirmwareLayout || offsetof(EFI_BOOT_SERVICES, AllocatePages) == 0x28,
              "AllocatePages slot");
static_assert(!EfiFirmwareLayout || offsetof(EFI_BOOT_SERVICES, AllocatePool) == 0x40,
              "AllocatePool slot");
static_assert(!EfiFirmwareLayout || offsetof(EFI_BOOT_SERVICES, FreePool) == 0x48, "FreePool slot");
static_assert(!EfiFirmwareLayout || offsetof(EFI_BOOT_SERVICES, InstallProtocolInterface) == 0x80,
              "Install slot");
static_assert(!EfiFirmwareLayout || offsetof(EFI_BOOT_SERVICES, HandleProtocol) == 0x98,
              "HandleProtocol slot");
static_assert(!EfiFirmwareLayout || offsetof(EFI_BOOT_SERVICES, LocateHandleBuffer) == 0x138,
              "LocateHandleBuffer");
static_assert(!EfiFirmwareLayout || offsetof(EFI_BOOT_SERVICES, LocateProtocol) == 0x140,
              "LocateProtocol slot");
// Catches a slot added or lost after LocateProtocol, which the offset checks can't see: 24 bytes
// of header and 44 slots of 8 make 376, or 0x178.
static_assert(!EfiFirmwareLayout || sizeof(EFI_BOOT_SERVICES) == 0x178, "EFI_BOOT_SERVICES size");

// Written as a little-endian number: the lowest byte, 0x42, is 'B' and comes first in memory, so
// the bytes there read in text order.
constexpr uint64_t EfiBootServicesSignature = 0x56524553544f4f42ULL; // "BOOTSERV"
constexpr uint64_t EfiSystemTableSignature = 0x5453595320494249ULL;  // "IBI SYST"

struct EFI_SYSTEM_TABLE {
  EFI_TABLE_HEADER Hdr;
  CHAR16* FirmwareVendor;
  // With 8-byte pointers the compiler puts 4 bytes of padding after this member, which takes
  // ConsoleInHandle to 0x28 and BootServices to 0x60.
  uint32_t FirmwareRevision;
  EFI_HANDLE ConsoleInHandle;
  void* ConIn;
  EFI_HANDLE ConsoleOutHandle;
  void* ConOut;
  EFI_HANDLE StandardErrorHandle;
  void* StdErr;
  void* RuntimeServices;
  EFI_BOOT_SERVICES* BootServices;
  // The number of entries in the array that ConfigurationTable points to, not a size in bytes.
  UINTN NumberOfTableEntries;
  void* ConfigurationTable;
};
static_assert(!EfiFirmwareLayout || offsetof(EFI_SYSTEM_TABLE, BootServices) == 0x60,
              "BootServices offset");
static_assert(!EfiFirmwareLayout || sizeof(EFI_SYSTEM_TABLE) == 0x78, "EFI_SYSTEM_TABLE size");
