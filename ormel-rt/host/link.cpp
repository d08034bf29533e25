/*
 * Holds the two exported symbols through which the host and the library exchange tables, along
 * with the library's own atomic pointers to them. Start-up code publishes the block with
 * set_link_pointer, and accept_game_table_slot copies the game table slot once its header passes
 * the check. Readers load both pointers with acquire order, which pairs with the release stores.
 */
#include "ormel-rt/host/link.h"

#include <atomic>

extern "C" {
// The library image holds the magic and version; the host fills the rest.
constinit ormel::LinkBlock ORMEL_LINK = {
    {'O', 'R', 'M', 'L', 'L', 'N', 'K', '1'}, ormel::kLinkVersion, 0, 0, 0, 0, 0, 0,
};
constinit const ormel::GameTable* volatile ORMEL_GAME_TABLE = nullptr;
}

namespace ormel {

namespace {
constinit std::atomic<LinkBlock*> g_link{nullptr};
constinit std::atomic<const GameTable*> g_game_table{nullptr};

bool bytes_equal(const char* a, const char* b, usize n) {
    for (usize i = 0; i < n; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}
} // namespace

bool game_table_acceptable(const GameTable* table) {
    return table != nullptr && bytes_equal(table->magic, kGameTableMagic, 8) && table->version == kGameTableVersion;
}

const GameTable* game_table() { return g_game_table.load(std::memory_order_acquire); }

void accept_game_table_slot() {
    // The slot is volatile, so it is read once: the pointer checked is then the very pointer
    // stored.
    const GameTable* t = ORMEL_GAME_TABLE;
    if (game_table_acceptable(t))
        g_game_table.store(t, std::memory_order_release);
}

LinkBlock& link_block_storage() { return ORMEL_LINK; }
LinkBlock* link() { return g_link.load(std::memory_order_acquire); }
void set_link_pointer() { g_link.store(&ORMEL_LINK, std::memory_order_release); }

bool link_ready() {
    // Asked several times a frame: the magic is compared as one word.
    static_assert(sizeof(LinkBlock::magic) == 8);
    LinkBlock* l = link();
    if (l == nullptr)
        return false;
    u64 magic = 0;
    u64 expected = 0;
    __builtin_memcpy(&magic, l->magic, 8);
    __builtin_memcpy(&expected, kLinkMagic, 8);
    // The block carries the right magic from load on, so only a nonzero filled tells that the host
    // has done its part.
    return magic == expected && l->filled != 0;
}

#if ORMEL_TEST_SEAMS
namespace testing_only {
void reset_link_pointers() {
    g_link.store(nullptr);
    g_game_table.store(nullptr);
}
} // namespace testing_only
#endif

} // namespace ormel
