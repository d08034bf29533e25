// The stand-in game's own tables by themselves: no two of its pieces of code or data
// share bytes, no two functions share an offset, and the functions that are the
// stand-in's own stay in its private code (but for the one the game's code jumps to).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "standin/game/layout/bank.h"
#include "standin/game/layout/commands.h"
#include "standin/game/layout/entities.h"
#include "standin/game/layout/image.h"
#include "standin/game/layout/inventory.h"
#include "standin/game/layout/language.h"
#include "standin/game/layout/mod_tick.h"
#include "standin/game/layout/movies.h"
#include "standin/game/layout/pads.h"
#include "standin/game/layout/phone_draw.h"
#include "standin/game/layout/spawning.h"
#include "standin/game/layout/tasks.h"
#include "standin/game/layout/text.h"
#include "standin/game/layout/world.h"

namespace {

namespace sl = standin::layout;

struct Piece {
    std::uint64_t begin, end;
    std::string what;
};

class BindingLayout : public ::testing::Test {
protected:
    static constexpr std::uint64_t kStub = 14, kCommandStub = 22;

    void add(std::uint64_t rva, std::uint64_t bytes, std::string what) {
        pieces_.push_back({rva, rva + bytes, std::move(what)});
    }
    // `private_code`: the stand-in's own functions of the table live in its private code.
    template <typename Table>
    void functions(const Table& table, bool private_code = true) {
        for (const auto& f : table) {
            add(f.rva, kStub, f.name);
            EXPECT_TRUE(function_offsets_.insert(f.rva).second) << f.name;
            if (f.stand_in_only && private_code) {
                EXPECT_GE(f.rva, sl::kPrivateCodeRva) << f.name;
                EXPECT_LT(f.rva, sl::kPrivateCodeEnd) << f.name;
            }
        }
    }
    template <typename Table>
    void commands(const Table& table) {
        for (const auto& c : table)
            add(c.rva, kCommandStub, c.name);
    }
    template <typename Table>
    void data(const Table& table) {
        for (const auto& d : table)
            add(d.rva, d.bytes, "data");
    }

    std::vector<Piece> pieces_;
    std::set<std::uint64_t> function_offsets_;
};

TEST_F(BindingLayout, TheStandInsPiecesDoNotOverlap) {
    functions(sl::entities::kFunctions);
    functions(sl::commands::kFunctions);
    functions(sl::spawning::kFunctions);
    functions(sl::tasks::kFunctions);
    functions(sl::inventory::kFunctions);
    functions(sl::world::kFunctions);
    functions(sl::text::kFunctions);
    functions(sl::language::kFunctions, false); // the apply operation sits where the game's jump lands
    functions(sl::movies::kFunctions);
    functions(sl::phone_draw::kFunctions);
    functions(sl::bank::kFunctions);
    for (const auto& c : sl::commands::kCommands)
        add(c.rva, c.hash ? 0x50 : kCommandStub, c.name);
    commands(sl::tasks::kCommands);
    commands(sl::inventory::kCommands);
    commands(sl::world::kCommands);
    data(sl::entities::kData);
    data(sl::spawning::kData);
    data(sl::tasks::kData);
    data(sl::inventory::kData);
    data(sl::world::kData);
    data(sl::text::kData);
    data(sl::language::kData);
    data(sl::movies::kData);
    data(sl::phone_draw::kData);
    data(sl::bank::kData);
    add(sl::phone_draw::kTlsCallSite, sl::phone_draw::kTlsCallLength, "thread-local call");
    data(sl::mod_tick::kData);
    for (const auto& c : sl::language::kLanguageCode)
        add(c.rva, c.size, "language code");
    data(sl::pads::kData);
    for (const auto& r : sl::pads::kRoutines)
        add(r.rva, r.head_size + 20u, r.name); // the head, the call and the return
    add(sl::pads::kImportDirectoryRva, sl::pads::kImportDirectoryBytes, "import directory");

    std::sort(pieces_.begin(), pieces_.end(), [](const Piece& a, const Piece& b) { return a.begin < b.begin; });
    for (size_t i = 1; i < pieces_.size(); ++i)
        EXPECT_LE(pieces_[i - 1].end, pieces_[i].begin) << pieces_[i - 1].what << " / " << pieces_[i].what;
}

} // namespace
