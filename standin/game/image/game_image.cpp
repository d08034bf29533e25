/*
 * Reserves one address range for the whole process and makes parts of it usable on demand. The
 * first call of instance() reserves the region with no access, and commit() then opens whole pages
 * at offsets from base_. reset() closes them all again but keeps the range, so base_ stays valid
 * for the life of the process. A failed reservation or commit aborts.
 */
#include "standin/game/image/game_image.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#endif

namespace standin {

namespace {
constexpr std::uint64_t kPage = 0x1000;
std::uint64_t page_down(std::uint64_t v) { return v & ~(kPage - 1); }
// With 4 KiB pages, committing 8 bytes at 0x1ffc runs from page_down 0x1000 to page_up(0x2004) =
// 0x3000, so both pages the range touches are opened.
std::uint64_t page_up(std::uint64_t v) { return (v + kPage - 1) & ~(kPage - 1); }
} // namespace

GameImage& GameImage::instance() {
    static GameImage image;
    return image;
}

GameImage::GameImage() {
#if defined(_WIN32)
    void* p = VirtualAlloc(nullptr, kSize, MEM_RESERVE, PAGE_NOACCESS);
#else
    void* p = mmap(nullptr, kSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED)
        p = nullptr;
#endif
    if (!p) {
        std::fprintf(stderr, "stand-in game: cannot reserve the image region\n");
        std::abort();
    }
    base_ = reinterpret_cast<std::uint64_t>(p);
}

void GameImage::commit(std::uint64_t rva, std::uint64_t size, bool executable) {
    std::uint64_t start = page_down(rva);
    std::uint64_t end = page_up(rva + size);
#if defined(_WIN32)
    DWORD prot = executable ? PAGE_EXECUTE_READWRITE : PAGE_READWRITE;
    if (!VirtualAlloc(reinterpret_cast<void*>(base_ + start), end - start, MEM_COMMIT, prot)) {
        std::fprintf(stderr, "stand-in game: commit of %#llx failed\n", static_cast<unsigned long long>(rva));
        std::abort();
    }
    if (executable) {
        DWORD old;
        VirtualProtect(reinterpret_cast<void*>(base_ + start), end - start, prot, &old);
    }
#else
    int prot = PROT_READ | PROT_WRITE | (executable ? PROT_EXEC : 0);
    if (mprotect(reinterpret_cast<void*>(base_ + start), end - start, prot) != 0) {
        std::fprintf(stderr, "stand-in game: commit of %#llx failed\n", static_cast<unsigned long long>(rva));
        std::abort();
    }
#endif
}

void GameImage::reset() {
#if defined(_WIN32)
    VirtualFree(reinterpret_cast<void*>(base_), kSize, MEM_DECOMMIT);
#else
    // MAP_FIXED replaces the mapping in place, which drops the old contents; pages committed
    // afterwards read as zero.
    mmap(reinterpret_cast<void*>(base_), kSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED, -1,
         0);
#endif
}

} // namespace standin
