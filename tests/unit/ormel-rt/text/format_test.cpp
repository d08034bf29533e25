/*
 * Checks the runtime's text formatter against a table of finished texts. The table calls format as
 * it is built, and the loop at the end compares every result, so a failing row does not hide the
 * ones after it.
 */
#include <gtest/gtest.h>

#include "ormel-rt/text/format.h"

using ormel::format;

// Some rules the rows pin: a placeholder with no argument left is copied as text, so "{} {}" with
// 1 gives "1 {}". Width counts characters, not bytes, so a three-byte character at width 4 gets
// three spaces. The tie -0.25 at one decimal rounds away from zero, to -0.3.
TEST(Format, PlaceholderForms) {
    struct Case {
        std::string got;
        const char* want;
    };
    const Case cases[] = {
        {format("{}", 42), "42"},
        {format("{:02}", 7), "07"},
        {format("{:03}", 1234), "1234"},
        {format("{:>6}", 83), "    83"},
        {format("{:<6}|", "ab"), "ab    |"},
        {format("{:<28}|", "Garage"), "Garage                      |"},
        {format("{:^5}", "x"), "  x  "},
        {format("{:#x}", 0xAB42F70u), "0xab42f70"},
        {format("{:#010x}", 0x1234u), "0x00001234"},
        {format("{:x}", 255), "ff"},
        {format("{:X}", 255), "FF"},
        {format("{}", -5), "-5"},
        {format("{:+}", 5), "+5"},
        {format("{}", 1.5f), "1.5"},
        {format("{}", 3.0f), "3"},
        {format("{}", 0.1f), "0.1"},
        {format("{:.2}", 3.14159), "3.14"},
        {format("{:.1}", -0.25), "-0.3"},
        // Whole parts beyond the scaled digits are exact.
        {format("{:.0}", -3e27f), "-2999999891665487966366597120"},
        {format("{:.1}", 18446744073709555712.0), "18446744073709555712.0"},
        {format("{:.0}", 1e300).substr(0, 24), "100000000000000005250476"},
        {std::to_string(format("{:.0}", 1e300).size()), "301"},
        {format("{}", true), "true"},
        {format("{:?}", "a\"b\n"), "\"a\\\"b\\n\""},
        {format("{{}} {}", 1), "{} 1"},
        {format("plain {}"), "plain {}"},
        {format("{} {}", 1), "1 {}"},
        {format("{:>4}", "\xe2\x80\xba"), "   \xe2\x80\xba"},
        {format("{}", std::uint64_t{18446744073709551615ull}), "18446744073709551615"},
        {format("{}", std::int64_t{-9223372036854775807ll - 1}), "-9223372036854775808"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want);
}
