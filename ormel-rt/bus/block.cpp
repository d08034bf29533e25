/*
 * Finds or creates the shared bus block at one of a few fixed addresses and keeps its address in
 * one process-wide atomic. find_bus_block only looks, while open_bus_block also commits memory and
 * writes the header. Both walk the candidates in the same ascending order, which lets copies in
 * one process meet at the same block. A region's state and bounds are checked before its header is
 * read, and the address is remembered only once the header is written or found valid.
 */
#include "ormel-rt/bus/block.h"

#include <atomic>

namespace ormel {

namespace {

// Zero means no block is known yet. The release store pairs with the acquire load, so a thread
// that sees the address also sees the header written before it.
constinit std::atomic<u64> g_block{0};

constexpr u32 kReadyWaits = 50;

// Null when neither source has the function; open_bus_block can then still join an existing block
// but not create one.
win::VirtualAllocFn virtual_alloc() {
    if (auto f = game_function<win::VirtualAllocFn>(GameImport::VirtualAlloc))
        return f;
    const Win32Table* w = win32_table();
    return w ? w->virtual_alloc : nullptr;
}

// Writes the header of a block this mod just committed; the ready flag goes last.
void write_header(bus::Block* b) {
    bus::store(b->magic, bus::kMagicWord);
    bus::store(b->version, bus::kVersion);
    bus::store(b->size, static_cast<u32>(bus::kBlockSize));
    bus::store(b->event_counter, u64{1});
    // Release order makes the fields above visible to a reader that loads ready as 1 with acquire.
    __atomic_store_n(&b->ready, 1u, __ATOMIC_RELEASE);
}

u64 magic_of(const bus::Block& b) { return bus::load(b.magic); }

enum class Wait : u8 { Valid, Foreign };

// Reads the header of a mapped candidate until it is complete or 50 reads pass.
Wait await_header(const bus::Block& b) {
    for (u32 read = 1;; ++read) {
        u64 magic = magic_of(b);
        u32 ready = __atomic_load_n(&b.ready, __ATOMIC_ACQUIRE);
        // A zero magic may belong to a block still being written, so it is worth waiting for;
        // another nonzero value is rejected at once.
        if (magic != 0 && magic != bus::kMagicWord)
            return Wait::Foreign;
        if (magic == bus::kMagicWord && ready == 1)
            return bus_header_valid(b) ? Wait::Valid : Wait::Foreign;
        // Tested before the sleep, so 50 reads have at most 49 sleeps between them. Without a host
        // sleep function the reads follow each other directly.
        if (read == kReadyWaits)
            return Wait::Foreign;
        if (host::has(ORMEL_LINK.sleep))
            host::sleep_ms(1);
    }
}

} // namespace

bus::Block* bus_block() { return reinterpret_cast<bus::Block*>(g_block.load(std::memory_order_acquire)); }

void remember_bus_block(bus::Block* block) { g_block.store(reinterpret_cast<u64>(block), std::memory_order_release); }

bool region_fits_block(const MemoryRegion& r, u64 candidate) {
    return region_writable(r) && r.base == candidate && r.size >= bus::kBlockSize;
}

bool bus_header_valid(const bus::Block& b) {
    return magic_of(b) == bus::kMagicWord && __atomic_load_n(&b.ready, __ATOMIC_ACQUIRE) == 1 &&
           bus::load(b.version) == bus::kVersion && bus::load(b.size) == bus::kBlockSize;
}

bus::Block* find_bus_block() {
    if (bus::Block* cached = bus_block())
        return cached;
    for (u32 k = 0; k < bus::kCandidates; ++k) {
        const u64 candidate = bus::candidate_address(k);
        MemoryRegion r = memory_region(reinterpret_cast<const void*>(candidate));
        // Without a known region state the header must not be touched, so the search ends here.
        if (r.state == RegionState::Unknown)
            return nullptr;
        auto* b = reinterpret_cast<bus::Block*>(candidate);
        if (region_fits_block(r, candidate) && bus_header_valid(*b)) {
            remember_bus_block(b);
            return b;
        }
    }
    return nullptr;
}

std::string_view bus_open_failure_name(BusOpenFailure reason) {
    return reason == BusOpenFailure::NoImports ? "NoImports" : "NoAddress";
}

BusOpen open_bus_block() {
    win::VirtualAllocFn alloc = virtual_alloc();
    for (u32 k = 0; k < bus::kCandidates; ++k) {
        const u64 candidate = bus::candidate_address(k);
        auto* b = reinterpret_cast<bus::Block*>(candidate);
        if (alloc) {
            void* got = alloc(b, bus::kBlockSize, win::kMemCommit | win::kMemReserve, win::kPageReadWrite);
            // Reserving fails on a range that is already reserved, so one caller at most gets this
            // address and writes the header.
            if (reinterpret_cast<u64>(got) == candidate) {
                write_header(b);
                remember_bus_block(b);
                return {b, {}};
            }
        }
        // The place was not obtained, so it may hold another copy's block: check the mapping
        // first, then wait for its header.
        MemoryRegion r = memory_region(b);
        if (r.state == RegionState::Unknown)
            return {nullptr, BusOpenFailure::NoImports};
        if (!region_fits_block(r, candidate))
            continue;
        if (await_header(*b) == Wait::Valid) {
            remember_bus_block(b);
            return {b, {}};
        }
    }
    return {nullptr, BusOpenFailure::NoAddress};
}

#if ORMEL_TEST_SEAMS
namespace testing_only {
void forget_bus_block() { g_block.store(0); }
} // namespace testing_only
#endif

} // namespace ormel
