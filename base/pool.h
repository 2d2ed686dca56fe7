// Boot-services pool helpers. Every block they return is EfiBootServicesData pool owned by the
// caller, who releases it with SavedBootServices->FreePool.
#pragma once

#include <stdint.h>

// A new uninitialised block of AllocationSize bytes, or nullptr when the pool refuses.
void* PoolAlloc(uint64_t AllocationSize);

// A new block holding a copy of AllocationSize bytes of Source, or nullptr. Source is not read
// when AllocationSize is 0.
void* PoolAllocCopy(uint64_t AllocationSize, const void* Source);

// A new zero-filled block of NewSize bytes that starts with the first min(OldSize, NewSize)
// bytes of OldBuffer; OldBuffer (optional) is released. On failure returns nullptr and
// OldBuffer is untouched and still the caller's.
void* PoolRealloc(uint64_t OldSize, uint64_t NewSize, void* OldBuffer);
