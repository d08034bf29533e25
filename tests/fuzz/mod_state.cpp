// The mod's persisted state read from a store another session, a crash or a player's
// hand left: the input is store.txt. Load the state, write it, load that, write again:
// what the library wrote loads with no record skipped, and the second write gives the
// same 32 values byte for byte. No set of the writer is refused.
#include <string>
#include <utility>
#include <vector>

#include "ormel-rt/text/utf8.h"
#include "ormel/store.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_host.h"
#include "vellmark/state/mod_state.h"
#include "vellmark/state/persisted_state.h"

using namespace ormel;

namespace {

// A store held in memory (no file behind it): the text read as store_load reads a file.
Store store_of(std::string_view text) {
    Store store{std::string("fuzz-state")};
    store.entries.emplace();
    (void)store_parse(utf8_lossy(text), *store.entries, store.index);
    return store;
}

std::vector<std::pair<std::string, std::string>> persisted(Store& store) {
    std::vector<std::pair<std::string, std::string>> out;
    for (std::string_view key : kPersistedKeys) {
        const std::string* value = store_find(store, key);
        out.emplace_back(std::string(key), value ? *value : std::string("(absent)"));
    }
    return out;
}

void one_input(const uint8_t* data, size_t size) {
    (void)fuzz::host();
    Store input = store_of(fuzz::text_of(data, size));
    ModState first;
    (void)load_persisted_values(input, first);

    Store written = store_of("");
    Status put = put_persisted_state(written, 1, first);
    FUZZ_CHECK(put.is_ok(), "the writer's own set was refused: {}", put.error().display());
    const auto once = persisted(written);

    Store again = store_of(store_file_text(*written.entries));
    ModState second;
    PersistedLoad load = load_persisted_values(again, second);
    FUZZ_CHECK(load.skipped_records == 0, "{} records of the library's own writing skipped", load.skipped_records);
    Store rewritten = store_of("");
    FUZZ_CHECK(put_persisted_state(rewritten, 1, second).is_ok(), "second write refused");
    const auto twice = persisted(rewritten);
    for (usize i = 0; i < once.size(); ++i)
        FUZZ_CHECK(once[i] == twice[i], "{}: {:?} written again as {:?}", once[i].first, once[i].second,
                   twice[i].second);
    // The lines this input logged go now: kept, they would read as a leak of this input.
    fuzz::host().clear_debug();
}
} // namespace

FUZZ_TARGET(one_input)
