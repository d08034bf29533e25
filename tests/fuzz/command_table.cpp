// The command-table scan on an arbitrary exception table and code range. The input is
// the image. Its first 16 bytes give the game table's code start, code end, exception
// table and entry count, brought inside the image; the scan then reads nothing outside
// the image (the sanitizer's red zones lie around it) and answers one handler per hash,
// sorted, each inside the code range. The image's own headers are tried too, with the
// image size they declare set to the buffer's, as a loaded image has it.
#include <cstring>
#include <vector>

#include "ormel-rt/engine/command_table.h"
#include "tests/fuzz/fuzz_check.h"

using namespace ormel;

namespace {
constexpr size_t kPage = 0x1000;

u32 word(const std::vector<u8>& image, usize at) {
    u32 v = 0;
    std::memcpy(&v, image.data() + at, 4);
    return v;
}

void check_table(const ImageView& view, const std::vector<CommandEntry>& table) {
    for (usize i = 0; i < table.size(); ++i) {
        FUZZ_CHECK(table[i].handler != 0 && table[i].handler < view.code_end, "handler {} past {}", table[i].handler,
                   view.code_end);
        if (i > 0)
            FUZZ_CHECK(table[i - 1].hash < table[i].hash, "hashes {} and {} out of order", table[i - 1].hash,
                       table[i].hash);
    }
}

void one_input(const uint8_t* data, size_t size) {
    // Heap memory of exactly the image's size: a read past either end is a red-zone hit.
    std::vector<u8> image(size < kPage ? kPage : size, 0);
    if (size != 0)
        std::memcpy(image.data(), data, size);
    const u32 bytes = static_cast<u32>(image.size());
    const u64 base = reinterpret_cast<u64>(image.data());

    GameTable table{};
    table.code_start_rva = word(image, 0) % bytes;
    table.code_end_rva = word(image, 4) % (bytes + 1);
    table.exception_table_rva = word(image, 8) % bytes;
    const u32 room = (bytes - table.exception_table_rva) / 12;
    table.exception_entry_count = room == 0 ? 0 : word(image, 12) % (room + 1);
    // Without a usable table or headers the view is the measured build's fixed one, which
    // only the game's own image holds: not scanned here.
    ImageView given = choose_image_view(base, &table);
    if (given.source == ImageView::Source::GameTable)
        check_table(given, scan_command_table(given));

    // From the headers: the size they declare is the buffer's.
    const u32 nt = word(image, 0x3C);
    if (nt <= kPage - (24 + 0x3C + 4))
        std::memcpy(image.data() + nt + 24 + 0x38, &bytes, 4);
    ImageView own = choose_image_view(base, nullptr);
    if (own.source == ImageView::Source::Headers)
        check_table(own, scan_command_table(own));
}
} // namespace

FUZZ_TARGET(one_input)
