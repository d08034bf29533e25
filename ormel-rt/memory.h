// Allocation through the host: every block of the library comes from the host's allocator.
#pragma once

#include "ormel-rt/base.h"

namespace ormel {

// Allocation through the host with the over-alignment rule: up to 16 bytes the
// host's pointer is used as it is; a larger alignment A takes size + A + 8 bytes,
// rounds up inside and keeps the host's pointer in the 8 bytes before the block.
// A refused allocation (or a size that overflows) is fatal.
void* mem_alloc(u64 size, u64 align);
void mem_free(void* p, u64 align);
void* mem_realloc(void* p, u64 old_size, u64 new_size, u64 align);

} // namespace ormel
