// Zero fill and overlap-safe copy, the bottom layer of the image.
#pragma once

#include <stdint.h>

// Writes Length zero bytes from Buffer on and returns Buffer. The range must be writable.
void* MemZero(void* Buffer, uint64_t Length);

// Copies Length bytes so that Destination ends up holding what Source held before the call,
// also when the ranges overlap. Returns Destination.
void* MemMove(void* Destination, const void* Source, uint64_t Length);
