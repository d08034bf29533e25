/*
 * Checks the two JSON helpers of the surface: one escapes text for use inside a string value, the
 * other picks an integer out of a message by its key, giving nullopt when there is no usable
 * number.
 */
#include <gtest/gtest.h>

#include "ormel-rt/surface/json.h"

namespace {

using namespace ormel;

TEST(SurfaceJson, EscapeGivesAStringValueForAnyText) {
    EXPECT_EQ(json_escape("a\tb\nc\rd\"e\\f"), "a\\tb\\nc\\rd\\\"e\\\\f");
    // The length is passed because the text starts with a NUL, which would otherwise end it at
    // once.
    EXPECT_EQ(json_escape(std::string_view("\x00\x01\x1f\x7f", 4)), "\\u0000\\u0001\\u001f\x7f");
    EXPECT_EQ(json_escape("Gr\xC3\xBC\xC3\x9F / <ok>"), "Gr\xC3\xBC\xC3\x9F / <ok>");
}

TEST(SurfaceJson, FieldReadsTheFirstIntegerOfTheKey) {
    // The key must match whole, a repeated key gives its first value, and a number beyond 64 bits
    // gives nullopt instead of wrapping.
    struct Case {
        const char* json;
        const char* key;
        std::optional<i64> value;
    } cases[] = {
        {R"({"action":"x","id":-12})", "id", -12},
        {R"({"action":"x","id":-12})", "idx", std::nullopt},
        {R"({"idx":  7,"idx":9})", "idx", 7},
        {R"({"idx":"7"})", "idx", std::nullopt},
        {R"({"idx":-})", "idx", std::nullopt},
        {R"({"idx":1-2})", "idx", std::nullopt},
        {R"({"idx" 5})", "idx", std::nullopt},
        {R"({"idx":9223372036854775807})", "idx", INT64_MAX},
        {R"({"idx":-9223372036854775808})", "idx", INT64_MIN},
        {R"({"idx":9223372036854775808})", "idx", std::nullopt},
        {R"({"idx":99999999999999999999999})", "idx", std::nullopt},
        {R"({"idx":0012})", "idx", 12},
    };
    for (const Case& c : cases)
        EXPECT_EQ(json_field(c.json, c.key), c.value) << c.json;
}

} // namespace
