#include "ormel-rt/windows/pe_exports.h"

#include "ormel-rt/windows/modules.h"
#include "ormel-rt/text/utf8.h"

namespace ormel {

namespace {

constexpr u64 kHeaderPage = 0x1000;
// "PE\0\0", the file header and the optional header up to the end of the export
// directory entry.
constexpr u64 kNtHeadersRead = 4 + 20 + 0x70 + 8;
constexpr u64 kExportDirectorySize = 40;
constexpr u16 kPe32PlusMagic = 0x20B;

u16 load16(const u8* p) { return static_cast<u16>(p[0] | (p[1] << 8)); }
u32 load32(const u8* p) { return u32{p[0]} | (u32{p[1]} << 8) | (u32{p[2]} << 16) | (u32{p[3]} << 24); }

// The image as far as its declared size reaches.
struct Image {
    const u8* base;
    u64 size;
    bool holds(u64 rva, u64 len) const { return rva <= size && len <= size - rva; }
};

bool name_at(const Image& image, u32 rva, std::string_view name) {
    if (!image.holds(rva, name.size() + 1))
        return false;
    const u8* p = image.base + rva;
    for (usize i = 0; i < name.size(); ++i)
        if (p[i] != static_cast<u8>(name[i]))
            return false;
    return p[name.size()] == 0;
}

bool ends_with(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

} // namespace

void* find_export(const void* image_ptr, std::string_view name, u32 depth) {
    if (depth >= kMaxExportDepth || image_ptr == nullptr || name.empty() || name.find('\0') != std::string_view::npos)
        return nullptr;
    const u8* base = static_cast<const u8*>(image_ptr);
    if (base[0] != 'M' || base[1] != 'Z')
        return nullptr;
    const u32 nt_offset = load32(base + 0x3C);
    if (nt_offset > kHeaderPage - kNtHeadersRead)
        return nullptr;
    const u8* nt = base + nt_offset;
    if (nt[0] != 'P' || nt[1] != 'E' || nt[2] != 0 || nt[3] != 0)
        return nullptr;
    const u8* optional = nt + 24;
    if (load16(optional) != kPe32PlusMagic)
        return nullptr;
    const Image image{base, load32(optional + 0x38)};
    if (!image.holds(nt_offset, kNtHeadersRead))
        return nullptr;
    if (load32(optional + 0x6C) == 0) // number of data directories
        return nullptr;
    const u32 dir_rva = load32(optional + 0x70);
    const u32 dir_size = load32(optional + 0x74);
    if (dir_rva == 0 || dir_size == 0 || !image.holds(dir_rva, kExportDirectorySize) || !image.holds(dir_rva, dir_size))
        return nullptr;

    const u8* dir = base + dir_rva;
    const u32 function_count = load32(dir + 20);
    const u32 name_count = load32(dir + 24);
    const u32 functions_rva = load32(dir + 28);
    const u32 names_rva = load32(dir + 32);
    const u32 ordinals_rva = load32(dir + 36);
    if (function_count == 0 || name_count == 0 || functions_rva == 0 || names_rva == 0 || ordinals_rva == 0)
        return nullptr;
    if (!image.holds(functions_rva, u64{function_count} * 4) || !image.holds(names_rva, u64{name_count} * 4) ||
        !image.holds(ordinals_rva, u64{name_count} * 2))
        return nullptr;

    for (u32 i = 0; i < name_count; ++i) {
        if (!name_at(image, load32(base + names_rva + u64{i} * 4), name))
            continue;
        // The first match decides; a broken entry is not looked past.
        const u16 ordinal = load16(base + ordinals_rva + u64{i} * 2);
        if (ordinal >= function_count)
            return nullptr;
        const u32 rva = load32(base + functions_rva + u64{ordinal} * 4);
        if (rva == 0 || rva >= image.size)
            return nullptr;
        if (rva >= dir_rva && rva - dir_rva < dir_size) {
            const u64 room = image.size - rva;
            const usize len = static_cast<usize>(room < kMaxForwarderBytes + 1 ? room : kMaxForwarderBytes + 1);
            return follow_forwarder(std::string_view(reinterpret_cast<const char*>(base + rva), len), depth + 1);
        }
        return const_cast<u8*>(base + rva);
    }
    return nullptr;
}

void* find_export_either(const void* first, const void* second, std::string_view name) {
    if (first != nullptr)
        if (void* f = find_export(first, name, 0))
            return f;
    return find_export(second, name, 0);
}

void* follow_forwarder(std::string_view text, u32 depth) {
    const usize nul = text.find('\0');
    if (nul != std::string_view::npos)
        text = text.substr(0, nul);
    if (text.size() > kMaxForwarderBytes || !valid_utf8(text))
        return nullptr;
    const usize dot = text.rfind('.');
    if (dot == std::string_view::npos)
        return nullptr;
    const std::string_view module = text.substr(0, dot);
    const std::string_view function = text.substr(dot + 1);
    if (module.empty() || function.empty() || function[0] == '#')
        return nullptr;

    char module_name[kMaxForwarderBytes + 4];
    usize len = 0;
    for (char c : module)
        module_name[len++] = c;
    if (!ends_with(module, ".dll") && !ends_with(module, ".DLL"))
        for (char c : std::string_view(".dll"))
            module_name[len++] = c;
    void* target = find_loaded_module(std::string_view(module_name, len));
    if (target == nullptr)
        return nullptr;
    return find_export(target, function, depth);
}

} // namespace ormel
