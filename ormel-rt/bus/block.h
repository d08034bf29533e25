// Finding, creating and locking the mods' bus block, and the process-wide cell
// that holds its address for code that has no context at hand.
#pragma once

#include <string_view>

#include "ormel-rt/base.h"
#include "ormel-rt/bus/layout.h"
#include "ormel-rt/host/host.h"
#include "ormel-rt/windows/win32.h"

namespace ormel {

// The block's address once found or created (acquire load), else null.
bus::Block* bus_block();
void remember_bus_block(bus::Block* block);

// The address when a valid block exists at one of the four places (cached after
// the first success), else null. Never creates one.
bus::Block* find_bus_block();

// A region can hold the block at `candidate`: committed, no guard page, writable,
// starting at the candidate and at least a block long.
bool region_fits_block(const MemoryRegion& region, u64 candidate);

// A complete header of this layout: magic, version, size and the ready flag.
bool bus_header_valid(const bus::Block& block);

enum class BusOpenFailure : u8 { NoImports, NoAddress };
std::string_view bus_open_failure_name(BusOpenFailure reason);

struct BusOpen {
    bus::Block* block = nullptr;
    BusOpenFailure failure = BusOpenFailure::NoAddress;
};

// Creates the block at the first free place, or takes the first valid block a
// copy made (waiting up to 50 ms for one still being written). A foreign or broken
// header sends it to the next place. Caches the address on success.
BusOpen open_bus_block();

// The bus lock, through the host's lock functions on the block's lock word.
class BusLock {
public:
    explicit BusLock(bus::Block* block) : guard_(&block->lock) {}

private:
    host::LockGuard guard_;
};

#if ORMEL_TEST_SEAMS
namespace testing_only {
// Forgets the cached address (the block itself stays mapped).
void forget_bus_block();
} // namespace testing_only
#endif

} // namespace ormel
