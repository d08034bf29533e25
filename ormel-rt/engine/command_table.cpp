/*
 * Finds the game's script command handlers by searching its loaded image, and answers lookups from
 * a hash to a handler address. The first lookup with a usable image base picks an ImageView, walks
 * its exception table for function starts, and searches the code of each candidate for the hash it
 * loads. Unambiguous pairs are kept sorted by hash, and later lookups are binary searches over
 * them. Positions are offsets from the image base until a lookup adds that base. The scan reads
 * through ImageView::read, which refuses ranges outside the view.
 */
#include "ormel-rt/engine/command_table.h"

#include <algorithm>

#include "ormel-rt/engine/engine.h"
#include "ormel-rt/game_build/commands.h"

namespace ormel {

namespace gb = game_build;

namespace {

// Portable executable header fields the view is read from.
constexpr u64 kNewHeaderOffsetField = 0x3C;
// With the new header at this limit, the last fixed field read ends at 0xEF8 + 0xA8 = 0xFA0, still
// inside the first 0x1000 bytes.
constexpr u32 kNewHeaderLimit = 0xEF8;
constexpr u64 kSectionCountField = 0x06;
constexpr u64 kOptionalHeaderSizeField = 0x14;
constexpr u64 kOptionalHeader = 0x18;
constexpr u16 kPe32PlusMagic = 0x20B;
constexpr u64 kSizeOfImageField = 0x38; // inside the optional header
constexpr u64 kDirectoryCountField = 0x84;
constexpr u64 kExceptionDirectoryField = 0xA0;
constexpr u32 kSectionHeaderBytes = 40;
// An exclusive bound: the last header accepted starts at 0xFD8 and its 40 bytes end exactly at
// 0x1000.
constexpr u64 kSectionHeaderLimit = 0xFD9; // headers are read only inside the first page
constexpr u32 kSectionExecutable = 0x20000000;
// A section the host adds to the game image; its code is not the game's.
constexpr char kHostSectionName[6] = {'.', 'o', 'r', 'm', 'e', 'l'};

ImageView fixed_view(u64 base) {
    ImageView v;
    v.base = base;
    v.code_start = gb::kFallbackCodeStart;
    v.code_end = gb::kFallbackCodeEnd;
    v.exception_table = gb::kFallbackExceptionTable;
    v.exception_count = gb::kFallbackExceptionCount;
    v.source = ImageView::Source::Fixed;
    return v;
}

std::optional<ImageView> view_from_headers(u64 base) {
    auto u16_at = [&](u64 off) { return game_read<u16>(base + off); };
    auto u32_at = [&](u64 off) { return game_read<u32>(base + off); };
    if (u16_at(0) != 0x5A4D) // "MZ"
        return std::nullopt;
    const u32 nt = u32_at(kNewHeaderOffsetField);
    if (nt > kNewHeaderLimit || u32_at(nt) != 0x00004550) // "PE\0\0"
        return std::nullopt;
    // The exception directory is the fourth data directory, so a smaller count means its field
    // holds something else.
    if (u16_at(nt + kOptionalHeader) != kPe32PlusMagic || u32_at(nt + kDirectoryCountField) < 4)
        return std::nullopt;
    const u32 exception_rva = u32_at(nt + kExceptionDirectoryField);
    const u32 exception_size = u32_at(nt + kExceptionDirectoryField + 4);
    const u16 sections = u16_at(nt + kSectionCountField);
    if (exception_rva == 0 || exception_size < gb::kExceptionEntryBytes || sections == 0)
        return std::nullopt;
    // Only the image's declared size is mapped: a section's raw size or an exception
    // directory reaching past it would send the scan into memory that is not there.
    const u32 image_size = u32_at(nt + kOptionalHeader + kSizeOfImageField);
    if (exception_rva >= image_size || image_size - exception_rva < gb::kExceptionEntryBytes)
        return std::nullopt;
    const u32 exception_room = image_size - exception_rva;

    // The range starts inverted, so an image with no accepted executable section fails the start
    // and end test below.
    u32 code_start = 0xFFFFFFFF;
    u32 code_end = 0;
    u64 header = nt + kOptionalHeader + u16_at(nt + kOptionalHeaderSizeField);
    for (u32 i = 0; i < sections && header < kSectionHeaderLimit; ++i, header += kSectionHeaderBytes) {
        const u32 virtual_size = u32_at(header + 8);
        const u32 virtual_address = u32_at(header + 12);
        const u32 raw_size = u32_at(header + 16);
        const u32 characteristics = u32_at(header + 36);
        bool host_section = true;
        for (u32 c = 0; c < sizeof kHostSectionName; ++c)
            host_section = host_section && game_read<char>(base + header + c) == kHostSectionName[c];
        if (!(characteristics & kSectionExecutable) || host_section)
            continue;
        // The larger size counts: address 0x1000 with virtual size 0x2345 and raw size 0x2400 ends
        // at 0x3400. The sum is 64-bit so that it cannot wrap before it is clamped.
        const u64 end = u64{virtual_address} + std::max(virtual_size, raw_size);
        code_start = std::min(code_start, virtual_address);
        code_end = std::max(code_end, static_cast<u32>(std::min<u64>(end, 0xFFFFFFFF)));
    }
    code_end = std::min(code_end, image_size);
    if (code_start >= code_end)
        return std::nullopt;
    ImageView v;
    v.base = base;
    v.code_start = code_start;
    v.code_end = code_end;
    v.exception_table = exception_rva;
    // The division drops a partial last entry. The room check above guarantees that at least one
    // whole entry remains.
    v.exception_count = std::min(exception_size, exception_room) / gb::kExceptionEntryBytes;
    v.source = ImageView::Source::Headers;
    return v;
}

template <usize N>
bool bytes_at(const u8* p, const std::array<u8, N>& want) {
    for (usize i = 0; i < N; ++i)
        if (p[i] != want[i])
            return false;
    return true;
}

u32 read_u32_le(const u8* p) { return u32{p[0]} | u32{p[1]} << 8 | u32{p[2]} << 16 | u32{p[3]} << 24; }

u64 read_u64_le(const u8* p) { return u64{read_u32_le(p)} | u64{read_u32_le(p + 4)} << 32; }

// The hash a handler loads in its negative-count block, or none.
std::optional<u64> handler_hash(const ImageView& view, u32 start) {
    u8 head[gb::kHandlerHeadBytes];
    if (!view.read(start, sizeof head, head))
        return std::nullopt;
    u32 k = 0;
    // The first match wins; leaving the loop with k past the last offset means the test was not
    // found.
    for (; k <= gb::kArgCountTestLastOffset; ++k)
        if (bytes_at(head + k, gb::kArgCountTest))
            break;
    if (k > gb::kArgCountTestLastOffset)
        return std::nullopt;

    std::optional<i64> target;
    for (u32 after : gb::kNegativeJumpPositions) {
        const u32 at = k + after;
        if (head[at] == gb::kShortJumpIfNegative) {
            // A jump displacement is signed and counts from the end of the instruction, here two
            // bytes long. With start 0x1000, at 0x10 and displacement byte 0xF0 (-16), the target
            // is 0x1002.
            target = i64{start} + at + 2 + static_cast<i8>(head[at + 1]);
            break;
        }
        if (head[at] == gb::kLongJumpIfNegative[0] && head[at + 1] == gb::kLongJumpIfNegative[1]) {
            // The long form has two opcode bytes and a four-byte displacement, so it counts from
            // six bytes on.
            target = i64{start} + at + 6 + static_cast<i32>(read_u32_le(head + at + 2));
            break;
        }
    }
    if (!target || *target < 0 || *target >= (i64{1} << 32))
        return std::nullopt;

    u8 block[gb::kHashBlockBytes];
    // The whole block must lie inside the view, so a target too close to the end of a range is
    // rejected.
    if (!view.read(static_cast<u64>(*target), sizeof block, block))
        return std::nullopt;
    // The hash is the eight-byte immediate right after the two matched bytes, and the first such
    // load is taken.
    for (u32 i = 0; i <= gb::kHashLoadLastOffset; ++i)
        if ((block[i] & gb::kHashLoadRexMask) == gb::kHashLoadRex &&
            (block[i + 1] & gb::kHashLoadOpcodeMask) == gb::kHashLoadOpcode)
            return read_u64_le(block + i + 2);
    return std::nullopt;
}

} // namespace

bool ImageView::read(u64 r, u32 n, u8* out) const {
    // The sum may wrap for a huge r, which shows as end below r. A range must also fit wholly in
    // the code or wholly in the exception table; one that straddles both is refused.
    const u64 end = r + n;
    if (end < r || end > 0xFFFFFFFF)
        return false;
    const bool in_code = r >= code_start && end <= code_end;
    const bool in_exceptions = r >= exception_table &&
                               end <= u64{exception_table} + u64{gb::kExceptionEntryBytes} * exception_count;
    if (!in_code && !in_exceptions)
        return false;
    __builtin_memcpy(out, reinterpret_cast<const void*>(base + r), n);
    return true;
}

ImageView choose_image_view(u64 image_base, const GameTable* table) {
    // The table is used only if both its ranges are non-empty; otherwise it is passed over as a
    // whole, so a view does not mix sources.
    if (table && table->code_start_rva < table->code_end_rva && table->exception_table_rva != 0 &&
        table->exception_entry_count != 0) {
        ImageView v;
        v.base = image_base;
        v.code_start = table->code_start_rva;
        v.code_end = table->code_end_rva;
        v.exception_table = table->exception_table_rva;
        v.exception_count = table->exception_entry_count;
        v.source = ImageView::Source::GameTable;
        return v;
    }
    // The headers are read only through an address that can be an image.
    if (game_address_ok(image_base))
        if (auto v = view_from_headers(image_base))
            return *v;
    return fixed_view(image_base);
}

std::vector<CommandEntry> scan_command_table(const ImageView& view) {
    std::vector<CommandEntry> found;
    for (u64 j = 0; j < view.exception_count; ++j) {
        u8 entry[4];
        // Entries lie at rising offsets, so once one cannot be read the later ones cannot either.
        // Only the first four bytes, the function's start offset, are needed.
        if (!view.read(u64{view.exception_table} + gb::kExceptionEntryBytes * j, 4, entry))
            break;
        const u32 start = read_u32_le(entry);
        if (start == 0 || start >= view.code_end)
            continue;
        if (auto hash = handler_hash(view, start))
            found.push_back({*hash, start});
    }

    // Sorting puts equal hashes side by side for the pass below, and the result keeps the hash
    // order that the binary search in CommandTable::handler depends on.
    std::sort(found.begin(), found.end(), [](const CommandEntry& a, const CommandEntry& b) {
        return a.hash != b.hash ? a.hash < b.hash : a.handler < b.handler;
    });
    std::vector<CommandEntry> table;
    for (usize i = 0; i < found.size();) {
        usize run_end = i + 1;
        bool one_handler = true;
        while (run_end < found.size() && found[run_end].hash == found[i].hash) {
            one_handler = one_handler && found[run_end].handler == found[i].handler;
            ++run_end;
        }
        // Repeats of one pair collapse to a single entry, but a hash claimed by different handlers
        // is dropped, since nothing tells which is right. Pairs (7, 0x1000) twice, (9, 0x2000) and
        // (9, 0x3000) leave only (7, 0x1000).
        if (one_handler)
            table.push_back(found[i]);
        i = run_end;
    }
    return table;
}

std::optional<u64> CommandTable::handler(u64 hash) {
    if (!built_) {
        // Before the host fills the image base there is nothing to scan; the table
        // waits for the first lookup that has an image instead of staying empty.
        const u64 base = game_image_base();
        if (!game_address_ok(base))
            return std::nullopt;
        build(base);
    }
    auto it = std::lower_bound(entries_.begin(), entries_.end(), hash,
                               [](const CommandEntry& e, u64 h) { return e.hash < h; });
    if (it == entries_.end() || it->hash != hash)
        return std::nullopt;
    // The result is an absolute address, the form call_command_handler takes, not an offset for
    // call_command_at.
    return base_ + it->handler;
}

void CommandTable::build(u64 base) {
    // Set whatever the scan finds, so an empty table is final too and the image is not scanned
    // again on each lookup.
    built_ = true;
    base_ = base;
    entries_ = scan_command_table(choose_image_view(base_, game_table()));
}

} // namespace ormel
