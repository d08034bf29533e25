// The store file: the input is store.txt as a player or a crash left it. Load, save,
// load in a fresh start: the second load has every entry of the first, unchanged and
// in order, with no line unreadable; the text form alone reads back the same way.
#include <string>
#include <utility>
#include <vector>

#include "ormel-rt/text/utf8.h"
#include "ormel/store.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_host.h"

using namespace ormel;

namespace {
using Entries = std::vector<std::pair<std::string, std::string>>;
constexpr std::string_view kPath = "mods/fuzz-store/store.txt";
} // namespace

namespace {
void one_input(const uint8_t* data, size_t size) {
    standin::NativeHost& host = fuzz::host();
    std::string_view text = fuzz::text_of(data, size);

    Entries parsed;
    (void)store_parse(utf8_lossy(text), parsed);
    std::string written = store_file_text(parsed);
    Entries back;
    FUZZ_CHECK(store_parse(written, back) == 0, "unreadable lines in {:?}", written);
    FUZZ_CHECK(back == parsed, "{:?} read back differently", written);

    host.write_game_file(kPath, text);
    Store first{std::string("fuzz-store")};
    store_load(first);
    FUZZ_CHECK(*first.entries == parsed, "the file's load differs from its text's");
    FUZZ_CHECK(store_save(first).is_ok(), "save failed");
    FUZZ_CHECK(host.read_game_file(kPath) == written, "saved {:?}", host.read_game_file(kPath));
    Store second{std::string("fuzz-store")};
    store_load(second);
    FUZZ_CHECK(*second.entries == *first.entries, "the second load lost or changed entries");
    FUZZ_CHECK(second.file_bytes == first.file_bytes, "{} bytes became {}", first.file_bytes, second.file_bytes);
    // Every entry can be set again as it is: nothing the reader gives is refused by the writer.
    for (const auto& [key, value] : *second.entries)
        FUZZ_CHECK(store_put(second, 1, key, value).is_ok(), "{:?} = {:?} refused", key, value);
    host.clear_debug();
}
} // namespace

FUZZ_TARGET(one_input)
