// The game's import slots: the library's built-in table against the stand-in game's own.
#include "tests/unit/ormel-rt/game_build/compare.h"

#include "ormel-rt/game_build/imports.h"
#include "standin/game/layout/imports.h"

namespace {

namespace gb = ormel::game_build;

TEST(BindingImports, TheBuildsTimeStamp) { EXPECT_EQ(gb::kImportsTimestamp, standin::layout::imports::kTimeStamp); }

TEST(BindingImports, BuiltInImportTableAgreesWithTheStandInGame) {
    for (size_t row = 0; row < std::size(gb::kImports); ++row)
        EXPECT_EQ(gb::kImports[row].slot_rva, standin::layout::imports::kSlots[row]) << gb::kImports[row].function;
}

} // namespace
