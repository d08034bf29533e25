/*
 * Carries out the Windows virtual memory calls with mmap, munmap and mprotect, translating
 * protection values in both directions. A reserve records its base and length in a table, and
 * commit and release look the region up there. Queries and protection changes don't use the table
 * but read the kernel's list of mappings, so they also work on memory mapped elsewhere.
 */
#include "standin/system_modules/posix_memory.h"

#include <sys/mman.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

namespace standin::posix_win {

namespace {

constexpr std::uint64_t kPage = 0x1000;
constexpr std::uint32_t kMemCommit = 0x1000;
constexpr std::uint32_t kMemReserve = 0x2000;
constexpr std::uint32_t kMemDecommit = 0x4000;
constexpr std::uint32_t kMemRelease = 0x8000;
constexpr std::uint32_t kMemFree = 0x10000;
constexpr std::uint32_t kMemPrivate = 0x20000;

// Held across the mapping calls as well, so the table and the address space change together.
std::mutex g_mu;
std::map<std::uint64_t, std::uint64_t> g_reservations; // base -> size, made by virtual_alloc

// Both need kPage to be a power of two: 0x1234 goes down to 0x1000 and up to 0x2000, while 0x1000
// stays as it is.
std::uint64_t page_down(std::uint64_t v) { return v & ~(kPage - 1); }
std::uint64_t page_up(std::uint64_t v) { return (v + kPage - 1) & ~(kPage - 1); }

// A value that isn't listed, such as one with modifier bits added, makes the calling function
// fail.
bool prot_of(std::uint32_t protect, int* out) {
    switch (protect) {
    case 0x01: *out = PROT_NONE; return true;
    case 0x02: *out = PROT_READ; return true;
    case 0x04:
    case 0x08: *out = PROT_READ | PROT_WRITE; return true;
    case 0x10:
    case 0x20: *out = PROT_READ | PROT_EXEC; return true;
    case 0x40:
    case 0x80: *out = PROT_READ | PROT_WRITE | PROT_EXEC; return true;
    default: return false;
    }
}

// Gives one value for each group in prot_of, so memory set with 0x80 reads back as 0x40, 0x08 as
// 0x04 and 0x10 as 0x20.
std::uint32_t protect_of(bool r, bool w, bool x) {
    if (x)
        return w ? 0x40 : (r ? 0x20 : 0x10);
    if (w)
        return 0x04;
    return r ? 0x02 : 0x01;
}

struct MapLine {
    std::uint64_t start = 0, end = 0;
    bool r = false, w = false, x = false;
};

// The mapping holding `a`, or the gap around it (found == false, end = next start).
bool find_mapping(std::uint64_t a, MapLine* out, std::uint64_t* gap_end) {
    FILE* f = std::fopen("/proc/self/maps", "r");
    if (!f)
        return false;
    char line[512];
    bool found = false;
    *gap_end = 0x800000000000ull;
    // Lines come in ascending address order, so the first mapping that starts above `a` closes the
    // gap and ends the search.
    while (std::fgets(line, sizeof line, f)) {
        unsigned long long s, e;
        char perms[8] = {};
        if (std::sscanf(line, "%llx-%llx %7s", &s, &e, perms) != 3)
            continue;
        if (a >= s && a < e) {
            *out = {s, e, perms[0] == 'r', perms[1] == 'w', perms[2] == 'x'};
            found = true;
            break;
        }
        if (s > a) {
            *gap_end = s;
            break;
        }
    }
    std::fclose(f);
    return found;
}

} // namespace

void* virtual_alloc(void* address, std::uint64_t size, std::uint32_t type, std::uint32_t protect) {
    int prot;
    if (size == 0 || !(type & (kMemCommit | kMemReserve)) || !prot_of(protect, &prot))
        return nullptr;
    std::lock_guard<std::mutex> g(g_mu);
    if (type & kMemReserve) {
        const std::uint64_t want = page_down(reinterpret_cast<std::uint64_t>(address));
        // An unaligned address widens the range: 0x10010 with size 0x1000 gives want 0x10000 and
        // len 0x2000.
        const std::uint64_t len = page_up(size + (reinterpret_cast<std::uint64_t>(address) - want));
        const int initial = (type & kMemCommit) ? prot : PROT_NONE;
        // Without MAP_FIXED the address is only a hint, so mmap may choose another place; with it,
        // mmap would replace what is already there.
        void* p = mmap(reinterpret_cast<void*>(want), len, initial, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p == MAP_FAILED)
            return nullptr;
        if (want != 0 && reinterpret_cast<std::uint64_t>(p) != want) { // the place asked for is taken
            munmap(p, len);
            return nullptr;
        }
        g_reservations[reinterpret_cast<std::uint64_t>(p)] = len;
        return p;
    }
    // Commit inside a reservation made here.
    const std::uint64_t a = reinterpret_cast<std::uint64_t>(address);
    // The reservation just before the first one above `a` is the only one that can hold `a`.
    auto it = g_reservations.upper_bound(a);
    if (it == g_reservations.begin())
        return nullptr;
    --it;
    // Every page touched is committed: 2 bytes at 0x10FFF cover 0x10000 to 0x12000.
    const std::uint64_t start = page_down(a), end = page_up(a + size);
    if (end > it->first + it->second)
        return nullptr;
    if (mprotect(reinterpret_cast<void*>(start), end - start, prot) != 0)
        return nullptr;
    return reinterpret_cast<void*>(start);
}

std::int32_t virtual_free(void* address, std::uint64_t size, std::uint32_t type) {
    std::lock_guard<std::mutex> g(g_mu);
    const std::uint64_t a = reinterpret_cast<std::uint64_t>(address);
    if (type == kMemRelease) {
        // Release takes a whole reservation: the address must be its exact base and the size 0,
        // since the length comes from the table.
        auto it = g_reservations.find(a);
        if (size != 0 || it == g_reservations.end())
            return 0;
        munmap(address, it->second);
        g_reservations.erase(it);
        return 1;
    }
    if (type == kMemDecommit) {
        const std::uint64_t start = page_down(a), end = page_up(a + size);
        // New anonymous pages mapped over the range drop its contents and access in one step while
        // the addresses stay occupied.
        void* p = mmap(reinterpret_cast<void*>(start), end - start, PROT_NONE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED, -1, 0);
        return p == MAP_FAILED ? 0 : 1;
    }
    return 0;
}

std::int32_t virtual_protect(void* address, std::uint64_t size, std::uint32_t protect, std::uint32_t* old_protect) {
    int prot;
    if (old_protect == nullptr || !prot_of(protect, &prot))
        return 0;
    // Has to run before mprotect, which overwrites the old protection; the answer is that of the
    // page at `address`.
    ormel::win::MemoryBasicInformation info{};
    if (virtual_query(address, &info, sizeof info) == 0 || info.state != kMemCommit)
        return 0;
    const std::uint64_t a = reinterpret_cast<std::uint64_t>(address);
    const std::uint64_t start = page_down(a), end = page_up(a + size);
    if (mprotect(reinterpret_cast<void*>(start), end - start, prot) != 0)
        return 0;
    *old_protect = info.protect;
    return 1;
}

std::uint64_t virtual_query(const void* address, ormel::win::MemoryBasicInformation* info, std::uint64_t length) {
    if (info == nullptr || length < sizeof *info)
        return 0;
    const std::uint64_t a = reinterpret_cast<std::uint64_t>(address);
    MapLine m;
    std::uint64_t gap_end;
    std::memset(info, 0, sizeof *info);
    info->base_address = page_down(a);
    if (!find_mapping(a, &m, &gap_end)) {
        info->region_size = gap_end - info->base_address;
        info->state = kMemFree;
        info->protect = 0x01;
        return sizeof *info;
    }
    info->allocation_base = m.start;
    // Counted from the queried page: 0x11000 in a mapping from 0x10000 to 0x14000 reports 0x3000
    // bytes.
    info->region_size = m.end - info->base_address;
    info->type = kMemPrivate;
    // A range without any access is what a plain reserve or a decommit leaves behind, so it is
    // reported as reserved.
    if (!m.r && !m.w && !m.x) {
        info->state = kMemReserve;
        info->protect = 0;
    } else {
        info->state = kMemCommit;
        info->protect = protect_of(m.r, m.w, m.x);
    }
    info->allocation_protect = info->protect;
    return sizeof *info;
}

} // namespace standin::posix_win
