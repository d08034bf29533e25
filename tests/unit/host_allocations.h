// The native build keeps the C++ runtime's allocator, so the library's containers
// never reach the host's allocator there; in the DLL every allocation does, and one
// the host refuses is a fatal stop. This lets a test send the next allocation of one
// size on this thread to the host and have it refused, as the DLL would see it.
#pragma once

#include <cstddef>

namespace host_allocations {

// The next allocation of exactly `bytes` on this thread stops the library with
// "memory allocation of N bytes failed" (inside the host's expect_fatal).
void refuse_next_of_size(std::size_t bytes);

} // namespace host_allocations
