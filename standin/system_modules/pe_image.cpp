/*
 * Builds a small x86-64 DLL image in memory whose export table can be walked like that of a loaded
 * library. The build first assigns every RVA, then fills a byte buffer using them, and last copies
 * the buffer into a fresh mapping. Headers and export data stay writable so that write_bytes can
 * alter them afterwards, while the jump thunks sit on later pages that become executable. The
 * mapping lives as long as the PeImage.
 */
#include "standin/system_modules/pe_image.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>

namespace standin {

namespace {

constexpr std::uint32_t kPage = 0x1000;
constexpr std::uint32_t kNtOffset = 0x80;
// Skips the 4-byte signature and 20-byte file header: 0x80 + 24 = 0x98, which puts the section
// header at 0x188.
constexpr std::uint32_t kOptionalOffset = kNtOffset + 4 + 20;
constexpr std::uint32_t kOptionalSize = 0xF0;
constexpr std::uint32_t kSectionHeaderOffset = kOptionalOffset + kOptionalSize;
constexpr std::uint32_t kThunkSize = 16;

// Rounds up to a whole page: 0x1001 gives 0x2000, while 0x1000 stays.
std::uint32_t page_up(std::uint32_t v) { return (v + kPage - 1) & ~(kPage - 1); }

void put16(std::vector<std::uint8_t>& b, std::uint32_t at, std::uint16_t v) { std::memcpy(&b[at], &v, 2); }
void put32(std::vector<std::uint8_t>& b, std::uint32_t at, std::uint32_t v) { std::memcpy(&b[at], &v, 4); }
void put64(std::vector<std::uint8_t>& b, std::uint32_t at, std::uint64_t v) { std::memcpy(&b[at], &v, 8); }
// Needs size() + 1 bytes at the target, which is why the layout adds 1 for each string.
void put_text(std::vector<std::uint8_t>& b, std::uint32_t at, const std::string& s) {
    std::memcpy(&b[at], s.data(), s.size());
    b[at + s.size()] = 0;
}

} // namespace

std::unique_ptr<PeImage> PeImage::build(const std::string& module_name, const std::vector<PeExport>& exports) {
    const std::uint32_t n = static_cast<std::uint32_t>(exports.size());
    // Export indices in name order, because PE lookups may binary-search the names. The function
    // table keeps the caller's order: "GameInputRedistUninstall", "GameInputCreate" gives {1, 0}.
    std::vector<std::uint32_t> by_name(n);
    std::iota(by_name.begin(), by_name.end(), 0u);
    std::sort(by_name.begin(), by_name.end(), [&](auto a, auto b) { return exports[a].name < exports[b].name; });

    // Export directory page(s): directory, module name, arrays, names, forwarders.
    Layout l{};
    l.nt_offset = kNtOffset;
    l.optional_offset = kOptionalOffset;
    l.export_dir_rva = kPage;
    std::uint32_t at = l.export_dir_rva + 40;
    const std::uint32_t module_name_rva = at;
    at += static_cast<std::uint32_t>(module_name.size()) + 1;
    // Aligns the 32-bit arrays. For "GameInput.dll" the name starts at 0x1028 and ends at 0x1036,
    // so the functions start at 0x1038; with two exports the names follow at 0x1040 and the
    // ordinals at 0x1048.
    at = (at + 3) & ~3u;
    l.functions_rva = at;
    at += 4 * n;
    l.names_rva = at;
    at += 4 * n;
    l.ordinals_rva = at;
    at += 2 * n;
    std::vector<std::uint32_t> name_rva(n), forwarder_rva(n, 0);
    for (std::uint32_t i = 0; i < n; ++i) {
        name_rva[i] = at;
        at += static_cast<std::uint32_t>(exports[i].name.size()) + 1;
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        if (exports[i].forwarder.empty())
            continue;
        forwarder_rva[i] = at;
        if (l.first_forwarder_rva == 0)
            l.first_forwarder_rva = at;
        at += static_cast<std::uint32_t>(exports[i].forwarder.size()) + 1;
    }
    // Covers the forwarder strings but not the thunks: a function RVA inside this range is read as
    // a forwarder, one outside it as code.
    l.export_dir_size = at - l.export_dir_rva;
    // Thunks start on a page of their own because page protection differs from here on; the max
    // below keeps at least one such page when there are no exports.
    const std::uint32_t thunks_rva = page_up(at);
    const std::uint32_t size = page_up(thunks_rva + kThunkSize * std::max<std::uint32_t>(n, 1));

    std::vector<std::uint8_t> b(size, 0);
    // DOS header.
    b[0] = 'M';
    b[1] = 'Z';
    put32(b, 0x3C, kNtOffset);
    // PE signature and file header: x86-64 DLL with one section.
    std::memcpy(&b[kNtOffset], "PE\0\0", 4);
    put16(b, kNtOffset + 4, 0x8664);
    put16(b, kNtOffset + 6, 1);
    put16(b, kNtOffset + 20, kOptionalSize);
    put16(b, kNtOffset + 22, 0x2022);
    // Optional header (PE32+).
    const std::uint32_t o = kOptionalOffset;
    put16(b, o + kOptMagic, 0x20B);
    put32(b, o + 32, kPage); // section alignment
    put32(b, o + 36, 0x200); // file alignment
    put32(b, o + kOptSizeOfImage, size);
    put32(b, o + 60, kPage); // size of headers
    put16(b, o + 68, 3);     // subsystem: console
    put32(b, o + kOptDirectoryCount, 16);
    put32(b, o + kOptExportRva, l.export_dir_rva);
    put32(b, o + kOptExportSize, l.export_dir_size);
    // One section over everything after the headers.
    std::memcpy(&b[kSectionHeaderOffset], ".text\0\0\0", 8);
    put32(b, kSectionHeaderOffset + 8, size - kPage);
    put32(b, kSectionHeaderOffset + 12, kPage);
    put32(b, kSectionHeaderOffset + 36, 0x60000020);
    // Export directory.
    const std::uint32_t d = l.export_dir_rva;
    put32(b, d + 12, module_name_rva);
    put32(b, d + 16, 1); // ordinal base
    put32(b, d + kDirFunctionCount, n);
    put32(b, d + kDirNameCount, n);
    put32(b, d + kDirFunctions, l.functions_rva);
    put32(b, d + kDirNames, l.names_rva);
    put32(b, d + kDirOrdinals, l.ordinals_rva);
    put_text(b, module_name_rva, module_name);
    for (std::uint32_t i = 0; i < n; ++i) {
        put_text(b, name_rva[i], exports[i].name);
        if (forwarder_rva[i] != 0) {
            put_text(b, forwarder_rva[i], exports[i].forwarder);
            put32(b, l.functions_rva + 4 * i, forwarder_rva[i]);
        } else {
            // jmp qword ptr [rip + 0]; dq target
            const std::uint32_t t = thunks_rva + kThunkSize * i;
            // An export entry is a 32-bit offset from the image base, which may not reach the real
            // target, so it names this thunk instead. Bytes 0 to 5 jump through the 8-byte address
            // at 6 to 13; the last two are padding.
            const std::uint8_t jump[6] = {0xFF, 0x25, 0, 0, 0, 0};
            std::memcpy(&b[t], jump, 6);
            put64(b, t + 6, reinterpret_cast<std::uint64_t>(exports[i].target));
            b[t + 14] = b[t + 15] = 0xCC;
            put32(b, l.functions_rva + 4 * i, t);
        }
    }
    for (std::uint32_t k = 0; k < n; ++k) {
        put32(b, l.names_rva + 4 * k, name_rva[by_name[k]]);
        // Holds the plain index into the function table, without the ordinal base of 1 added.
        put16(b, l.ordinals_rva + 2 * k, static_cast<std::uint16_t>(by_name[k]));
    }

    std::unique_ptr<PeImage> image(new PeImage);
    // The extra page stays PROT_NONE, so running past the end of the image faults.
    image->mapped_ = size + kPage;
    void* p = mmap(nullptr, image->mapped_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) {
        std::fprintf(stderr, "stand-in PE image: mmap failed\n");
        std::abort();
    }
    image->base_ = static_cast<std::uint8_t*>(p);
    image->size_ = size;
    image->writable_ = thunks_rva;
    image->layout_ = l;
    // Known only once the mapping exists, and must be set before the buffer is copied.
    put64(b, o + 24, reinterpret_cast<std::uint64_t>(p)); // image base: where it lies
    mprotect(p, size, PROT_READ | PROT_WRITE);
    std::memcpy(p, b.data(), size);
    // Comes after the copy, since it takes write access away from the thunk pages; writable_ marks
    // the same boundary.
    mprotect(image->base_ + thunks_rva, size - thunks_rva, PROT_READ | PROT_EXEC);
    return image;
}

PeImage::~PeImage() {
    if (base_)
        munmap(base_, mapped_);
}

// Aborts with a message if the write would reach the thunk pages; one ending exactly at writable_
// is allowed.
void PeImage::write_bytes(std::uint32_t rva, const void* bytes, std::size_t size) {
    if (rva + size > writable_) {
        std::fprintf(stderr, "stand-in PE image: write at %#x outside the writable pages\n", rva);
        std::abort();
    }
    std::memcpy(base_ + rva, bytes, size);
}
void PeImage::write_u16(std::uint32_t rva, std::uint16_t value) { write_bytes(rva, &value, 2); }
void PeImage::write_u32(std::uint32_t rva, std::uint32_t value) { write_bytes(rva, &value, 4); }
// Uses memcpy so rva need not be aligned; the caller keeps all four bytes inside the image.
std::uint32_t PeImage::read_u32(std::uint32_t rva) const {
    std::uint32_t v;
    std::memcpy(&v, base_ + rva, 4);
    return v;
}

} // namespace standin
