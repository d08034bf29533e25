/*
 * Maps a file that is shared with the host, writes the wanted size and visibility into its header,
 * and passes commands and messages through its rings. surface_open fills the cells and sets
 * `active` last; the other calls fetch the live region anew each time and do nothing useful
 * without one. In each ring the writer stores data first and its write count after, and the reader
 * copies data out before it moves the read count. surface_close takes the cells back and gives the
 * view and handles to Windows.
 */
#include "ormel-rt/surface/surface.h"

#include <atomic>

#include "ormel-rt/host/files.h"
#include "ormel-rt/host/log.h"
#include "ormel-rt/surface/cells.h"
#include "ormel-rt/text/utf8.h"
#include "ormel-rt/windows/win32.h"
#include "surface-protocol/ring.h"

namespace ormel {

namespace {

using namespace surface;

// Read, write and delete sharing together (1 + 2 + 4), so that the host can have the same file
// open.
constexpr u32 kShareReadWriteDelete = 7;
constexpr u32 kOpenAlways = 4;
constexpr u32 kFileMapAllAccess = 0xF001F;
// CreateFileW reports failure with an all-ones handle, not with null. This is a function because
// such a cast is not allowed in a constant.
void* invalid_handle() { return reinterpret_cast<void*>(~uintptr_t{0}); }

// A ring that had to be resynchronised is logged once per process.
constinit std::atomic<bool> g_resync_logged{false};

struct Kernel32 {
    win::CreateFileWFn create_file;
    win::CreateFileMappingWFn create_mapping;
    win::MapViewOfFileFn map_view;
    win::UnmapViewOfFileFn unmap_view;
    win::CloseHandleFn close_handle;
};

// unmap_view is left out of the test, so a successful answer does not promise it and callers check
// it before use. surface_close ignores the answer and tests each pointer it needs.
bool kernel32(Kernel32& k) {
    k.create_file = reinterpret_cast<win::CreateFileWFn>(kernel32_function("CreateFileW"));
    k.create_mapping = reinterpret_cast<win::CreateFileMappingWFn>(kernel32_function("CreateFileMappingW"));
    k.map_view = reinterpret_cast<win::MapViewOfFileFn>(kernel32_function("MapViewOfFile"));
    k.unmap_view = reinterpret_cast<win::UnmapViewOfFileFn>(kernel32_function("UnmapViewOfFile"));
    k.close_handle = reinterpret_cast<win::CloseHandleFn>(kernel32_function("CloseHandle"));
    return k.create_file && k.create_mapping && k.map_view && k.close_handle;
}

SurfaceRegion* live(u64& mapped) { return surface_live_region_mut(mapped); }

// The result points into the mapped view, so it must not be kept past surface_close.
u8* data_of(SurfaceRegion* r, RingIndex ring) { return reinterpret_cast<u8*>(r) + kRingPlaces[ring].offset; }

} // namespace

Status surface_init_region(void* region, u64 mapped) {
    if (!init_region(region, mapped))
        return Error::invalid_argument("mapping under the region's size");
    return Status();
}

CheckResult surface_check_region(const void* region, u64 mapped) { return check_region(region, mapped); }

// Does nothing when already open. Each failure gives back what was acquired so far, in reverse
// order, and leaves the cells untouched, so a later call can try again.
void surface_open(const std::u16string& folder, u32 wanted_width, u32 wanted_height, u64 now) {
    SurfaceCells& cells = surface_cells();
    if (cells.active.load())
        return;
    Kernel32 k{};
    if (!kernel32(k)) {
        log_line("ormel::surface: kernel32.dll not found");
        return;
    }
    const std::u16string path = wide_path(folder, kSurfaceFileName);
    void* file = k.create_file(path.c_str(), win::kGenericRead | win::kGenericWrite, kShareReadWriteDelete, nullptr,
                               kOpenAlways, win::kFileAttributeNormal, nullptr);
    if (file == nullptr || file == invalid_handle()) {
        log_fmt("ormel::surface: CreateFileW({}) failed", kSurfaceFileName);
        return;
    }
    // The size goes in as two 32-bit halves, high half first. Windows extends a shorter file to
    // this size, which lets a file just created by kOpenAlways be mapped.
    void* mapping = k.create_mapping(file, nullptr, win::kPageReadWrite, static_cast<u32>(kRegionSize >> 32),
                                     static_cast<u32>(kRegionSize), nullptr);
    if (mapping == nullptr) {
        k.close_handle(file);
        log_line("ormel::surface: CreateFileMappingW failed");
        return;
    }
    void* view = k.map_view(mapping, kFileMapAllAccess, 0, 0, kRegionSize);
    if (view == nullptr) {
        k.close_handle(mapping);
        k.close_handle(file);
        log_line("ormel::surface: MapViewOfFile failed");
        return;
    }
    auto* region = static_cast<SurfaceRegion*>(view);
    // A region that passes the check keeps its contents and ring counts, so data already exchanged
    // with the host survives; only one that fails is initialised.
    if (check_region(region, kRegionSize).ok()) {
        log_fmt("ormel::surface: opened existing {} ({} bytes, seq={})", kSurfaceFileName, kRegionSize,
                shared_load(region->host_sequence));
    } else if (surface_init_region(region, kRegionSize).is_error()) {
        if (k.unmap_view)
            k.unmap_view(view);
        k.close_handle(mapping);
        k.close_handle(file);
        log_line("ormel::surface: Region::init failed");
        return;
    } else {
        log_fmt("ormel::surface: initialized {} ({}x{}, {} bytes)", kSurfaceFileName, kFrameSide, kFrameSide,
                kRegionSize);
    }
    // The cells are filled before `active` is stored with release order, so a thread that reads it
    // as true with acquire order also sees the region and its size. The header is written last
    // because it goes through the live region.
    cells.file.store(file);
    cells.mapping.store(mapping);
    cells.mapped_size.store(kRegionSize);
    cells.region.store(static_cast<u8*>(view));
    cells.active.store(true, std::memory_order_release);
    surface_write_header(wanted_width, wanted_height, true, now);
}

// `active` is cleared before anything is unmapped, and each exchange takes a pointer out of its
// cell so that it is given back once. Nothing here waits for a caller that already holds the
// region, so draws in flight must have ended first.
void surface_close() {
    SurfaceCells& cells = surface_cells();
    if (!cells.active.load())
        return;
    cells.active.store(false, std::memory_order_release);
    u8* view = cells.region.exchange(nullptr);
    cells.mapped_size.store(0);
    void* mapping = cells.mapping.exchange(nullptr);
    void* file = cells.file.exchange(nullptr);
    Kernel32 k{};
    kernel32(k);
    if (k.unmap_view && view)
        k.unmap_view(view);
    if (k.close_handle) {
        if (mapping)
            k.close_handle(mapping);
        if (file)
            k.close_handle(file);
    }
}

// Either a nonzero host word or a nonzero frame sequence is enough; without a live region the
// answer is false.
bool surface_host_up() {
    u64 mapped = 0;
    const SurfaceRegion* r = surface_live_region(mapped);
    return r != nullptr && (shared_load(r->host_word) != 0 || shared_load(r->host_sequence) != 0);
}

// Sizes pass through clamp_wanted before they are shared. Both visibility words get the same 0 or
// 1, and the time is stored after the values it stamps.
void surface_write_header(u32 wanted_width, u32 wanted_height, bool visible, u64 now) {
    u64 mapped = 0;
    SurfaceRegion* r = live(mapped);
    if (r == nullptr)
        return;
    shared_store(r->wanted_width, clamp_wanted(wanted_width));
    shared_store(r->wanted_height, clamp_wanted(wanted_height));
    shared_store(r->visible, u32{visible});
    shared_store(r->visible_copy, u32{visible});
    shared_store(r->header_time_ms, now);
}

void surface_push_command(const SurfaceCommand& command) {
    u64 mapped = 0;
    SurfaceRegion* r = live(mapped);
    if (r == nullptr)
        return;
    SurfaceRing& ring = r->rings[kCommandRing];
    const u32 write = shared_load(ring.write_count);
    const u32 read = shared_load(ring.read_count);
    auto* records = reinterpret_cast<SurfaceCommand*>(data_of(r, kCommandRing));
    // The record is in place before the count moves, so the count does not cover an unwritten
    // record. When command_put refuses, the count stays and the command is dropped without a
    // report.
    if (command_put(records, kCommandRingRecords, write, read, command))
        shared_store(ring.write_count, write + 1);
}

void surface_push_navigation(u32 code, u64 now) {
    surface_push_command(SurfaceCommand{kCommandNavigate, 0, code, 0, 0, now});
}

// A text longer than kMaxMessage, a surface that is not open or a refused put each drop the
// message silently. Messages vary in length, so message_put works out the new write count itself,
// where a command just adds 1.
void surface_send_message(std::string_view text) {
    if (text.size() > kMaxMessage)
        return;
    u64 mapped = 0;
    SurfaceRegion* r = live(mapped);
    if (r == nullptr)
        return;
    SurfaceRing& ring = r->rings[kToPageRing];
    const u32 write = shared_load(ring.write_count);
    const u32 read = shared_load(ring.read_count);
    u32 new_write = write;
    if (message_put(data_of(r, kToPageRing), kMessageRingBytes, write, read, text.data(), static_cast<u32>(text.size()),
                    new_write))
        shared_store(ring.write_count, new_write);
}

// An empty result means that there is nothing to read. Every other step returns a PageMessage and
// moves the read count, so a caller that loops until the empty result also gets past broken and
// oversized entries.
std::optional<PageMessage> surface_next_page_message() {
    u64 mapped = 0;
    SurfaceRegion* r = live(mapped);
    if (r == nullptr)
        return std::nullopt;
    SurfaceRing& ring = r->rings[kFromPageRing];
    const u32 write = shared_load(ring.write_count);
    const u32 read = shared_load(ring.read_count);
    const u8* data = data_of(r, kFromPageRing);
    const MessageAt at = message_next(data, kMessageRingBytes, write, read);
    PageMessage out;
    switch (at.step) {
    case MessageStep::Empty: return std::nullopt;
    case MessageStep::Broken:
        if (!g_resync_logged.exchange(true))
            log_fmt("ormel::surface: page ring out of step (read={}, write={}); skipped to the write count", read,
                    write);
        break;
    case MessageStep::Oversized: break;
    case MessageStep::Message:
        out.text.resize(at.length);
        ring_get(data, kMessageRingBytes, at.text_at, out.text.data(), at.length);
        // Text that is not valid UTF-8 is emptied and marked as not taken, but its place in the
        // ring is still consumed.
        out.taken = valid_utf8(out.text);
        if (!out.taken)
            out.text.clear();
        break;
    }
    // Stored only after the text has been copied out, because moving the read count lets the
    // writer reuse those bytes.
    shared_store(ring.read_count, at.new_read);
    return out;
}

#if ORMEL_TEST_SEAMS
namespace testing_only {
void reset_surface_logs() { g_resync_logged = false; }
} // namespace testing_only
#endif

} // namespace ormel
