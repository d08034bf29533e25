// The shared words outside the lock: the menu-open time and the forwarded pad buttons.
#include "tests/bus/bus_fixture.h"
#include "ormel-rt/bus/words.h"

namespace {

using namespace ormel;
using namespace bus_test;

class BusWords : public BusFixture {
protected:
    void SetUp() override {
        BusFixture::SetUp();
        b = map_region(0);
        write_header(b);
    }
    bus::Block* b = nullptr;
};

TEST_F(BusWords, TheMenuOpenTimeIsNeverLowered) {
    bus_raise_menu_open_until(b, 1350);
    bus_raise_menu_open_until(b, 900); // another mod's menu closed earlier
    EXPECT_EQ(b->menu_open_until, 1350u);
    EXPECT_TRUE(bus_menu_open(b, 1349));
    EXPECT_FALSE(bus_menu_open(b, 1350));
    bus_raise_menu_open_until(b, 2000);
    EXPECT_EQ(b->menu_open_until, 2000u);
    EXPECT_FALSE(bus_menu_open(nullptr, 0));
    bus_raise_menu_open_until(nullptr, 5); // no block: nothing to raise
}

TEST_F(BusWords, PadButtonsCountForAQuarterSecond) {
    EXPECT_EQ(bus_pad_buttons(b, 0), std::nullopt); // never written
    struct Case {
        u64 written;
        u64 now;
        std::optional<u16> buttons;
    };
    const u64 wrap = u64{1} << 48;
    const Case cases[] = {
        {1000, 1000, 0x1022},
        {1000, 1250, 0x1022},
        {1000, 1251, std::nullopt},
        {1000, 999, std::nullopt},        // written in the reader's future
        {wrap - 100, wrap + 100, 0x1022}, // the writer's low 48 bits wrapped meanwhile
        {wrap + 5, 5 + 250, 0x1022},      // only the low 48 bits of either time count
    };
    for (const Case& c : cases) {
        bus_store_pad_word(b, c.written, 0x1022);
        EXPECT_EQ(bus_pad_buttons(b, c.now), c.buttons) << c.written << " " << c.now;
    }
    bus_store_pad_word(b, 7000, 0);
    EXPECT_EQ(b->pad_word, 7000u << 16);
    EXPECT_EQ(bus_pad_buttons(b, 7100), u16{0}); // the last store after a forward: no buttons
}

} // namespace
