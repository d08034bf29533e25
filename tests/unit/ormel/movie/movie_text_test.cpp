#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ormel/movie/movie_scene.h"
#include "ormel/movie/movie_text.h"

namespace {

using namespace ormel;

// Tabs and newlines separate the fields and rows sent to the movie, so inside a row text they
// become spaces. In the escaped form the pair \r\n leaves a single \n.
TEST(MovieText, RowTextsAndEscapes) {
    EXPECT_EQ(flatten_row_text("a\tb\nc\rd"), "a b c d");
    EXPECT_EQ(flatten_row_text(""), "");
    EXPECT_EQ(escape_for_movie("say \"hi\"\r\nC:\\x"), "say \\\"hi\\\"\\nC:\\\\x");
}

TEST(MovieText, ValueDebugForms) {
    struct Case {
        MovieValue value;
        const char* want;
    };
    const Case cases[] = {
        {MovieValue::undefined(), "Undefined"},     {MovieValue::null(), "Null"},
        {MovieValue::of_bool(true), "Bool(true)"},  {MovieValue::of_int(-3), "Int(-3)"},
        {MovieValue::of_uint(7), "UInt(7)"},        {MovieValue::of_num(1.5), "Num(1.5)"},
        {MovieValue::of_text("ok"), "Str(\"ok\")"}, {MovieValue::other(9), "Other(9)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fmt_movie_value(c.value), c.want);
}

TEST(MovieText, ItemsCompareEveryField) {
    std::vector<MenuItem> a{{"Crew", "3", "your people", MenuItemKind::Submenu}};
    EXPECT_TRUE(menu_items_equal(a, a));
    // Changes one field per pass, so a comparison that skips a field fails with that field's
    // number.
    for (int field = 0; field < 4; ++field) {
        std::vector<MenuItem> b = a;
        if (field == 0)
            b[0].label += "!";
        if (field == 1)
            b[0].value += "!";
        if (field == 2)
            b[0].description += "!";
        if (field == 3)
            b[0].kind = MenuItemKind::Action;
        EXPECT_FALSE(menu_items_equal(a, b)) << field;
    }
    EXPECT_FALSE(menu_items_equal(a, {}));
    std::vector<MenuItem> rows{{"A", "", "", MenuItemKind::Action}, {"B", "", "", MenuItemKind::Action}};
    EXPECT_EQ(item_labels(rows, 4), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(item_labels(rows, 1), (std::vector<std::string>{"A"}));
}

TEST(MovieText, SceneNamesAndNumbers) {
    EXPECT_EQ(menu_scene_name(1, 0, 0), "ormel_menu");
    EXPECT_EQ(menu_scene_name(0, 0, 0), "ormel_menu");
    EXPECT_EQ(menu_scene_name(3, 2, 1), "ormel_menu_2_m1");
    EXPECT_EQ(menu_scene_name(3, 2, 0), "ormel_menu_2");
    EXPECT_EQ(menu_scene_name(1, 0, 2), "ormel_menu_m2");
    // The mod word's low half plus 0x2000 per menu, menus past 7 sharing the last number.
    EXPECT_EQ(menu_scene_number(0x00030002, 1), 0x2002);
    // Menu 9 counts as 7: 7 x 0x2000 = 0xE000, plus the low half 2.
    EXPECT_EQ(menu_scene_number(0x00030002, 9), 0xE002);
    EXPECT_EQ(images_scene_name(2), "ormel_images_2");
    EXPECT_EQ(images_scene_number(2), 258);
}

TEST(MovieText, ImageLayerTextOneLinePerImage) {
    // The second member, 0 and 5 here, does not appear in the text.
    std::vector<ImageEntry> images{{"a.png", 0, 10.0f, 20.5f, 64.0f, 32.0f}, {"b.dds", 5, 0.1f, 0.0f, 1.0f, 2.0f}};
    EXPECT_EQ(image_layer_text(images), "a.png\t10\t20.5\t64\t32\nb.dds\t0.1\t0\t1\t2");
    EXPECT_EQ(image_layer_text({}), "");
}

} // namespace
