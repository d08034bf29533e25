// The tests' own readers and body checks must report the faults they look for: small hand-made
// fixtures, each with one fault, and sound variants to show that good input passes.

#include "abc_reader.h"
#include "movie_reader.h"

#include <gtest/gtest.h>

using namespace movietest;

namespace {

// One method (this + one parameter), a public name "x" and a run-time name.
Abc fixture_file() {
    // The bytecode counts pool entries from 1, so operand 1 names the first multiname and operand
    // 2 the second. The second one's last field is its number of run-time parts: getproperty on it
    // pops two values instead of one, which is why the body 0xD0, 0x66, 0x02 pops an empty stack.
    Abc abc;
    abc.strings = {"x"};
    abc.namespaces = {{0x16, 0}};
    abc.ns_sets = {{1}};
    abc.multinames = {{0x07, 1, 1, 0, 0}, {0x1B, 0, 0, 1, 1}};
    abc.methods.resize(1);
    abc.methods[0].param_count = 1;
    return abc;
}

// Fields are filled by position, so a new one must keep this order or every row below has to
// change. The scope room a body gets is max_scope minus init_scope: 3 and 4 leave room for one
// pushscope, 3 and 3 for none.
struct BodyCase {
    const char* what;
    std::vector<std::uint8_t> code;
    std::uint32_t max_stack, locals, init_scope, max_scope;
    std::vector<AbcException> exceptions;
    // A part of the expected message, not the whole text, so the byte position at the end of a
    // message may change without breaking the case.
    const char* error; // "" for a sound body
};

// GoogleTest finds this function by argument-dependent lookup; without it a failing case would be
// printed as the raw bytes of the struct.
void PrintTo(const BodyCase& c, std::ostream* os) { *os << c.what; }

class CheckerFixture : public ::testing::TestWithParam<BodyCase> {};

} // namespace

TEST_P(CheckerFixture, ReportsTheFault) {
    const BodyCase& c = GetParam();
    Abc abc = fixture_file();
    // The method index is left at its default. It has to be 0, since the fixture has a single
    // method and verify_body refuses an index outside the table before anything else.
    AbcBody body;
    body.code = c.code;
    body.max_stack = c.max_stack;
    body.local_count = c.locals;
    body.init_scope_depth = c.init_scope;
    body.max_scope_depth = c.max_scope;
    body.exceptions = c.exceptions;
    std::string error = verify_body(abc, body);
    // Sound bodies need their own comparison: searching for an empty string succeeds in any text,
    // so the other branch would accept every error.
    if (std::string(c.error).empty())
        EXPECT_EQ(error, "") << c.what;
    else
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": got \"" << error << "\"";
}

// Branch offsets are three bytes, low byte first, counted from the end of the instruction. In the
// label case the jump at byte 1 ends at byte 5, and 0xFB 0xFF 0xFF is -5, so it lands on the label
// at byte 0. In the join case iffalse reaches byte 6 with an empty stack, while falling through
// pushtrue reaches it with one value.
INSTANTIATE_TEST_SUITE_P(
    Bodies, CheckerFixture,
    ::testing::Values(
        BodyCase{"sound body", {0xD0, 0x30, 0xD1, 0x48}, 1, 2, 3, 4, {}, ""},
        BodyCase{"stack above max_stack", {0xD0, 0xD1, 0xA0, 0x48}, 1, 2, 0, 0, {}, "above max_stack"},
        BodyCase{"scope above the declared room", {0xD0, 0x30, 0x47}, 1, 2, 3, 3, {}, "above the declared room"},
        BodyCase{"popscope with nothing pushed", {0x1D, 0x47}, 1, 2, 0, 1, {}, "empty scope stack"},
        BodyCase{"branch into an operand",
                 {0x10, 0x01, 0x00, 0x00, 0x24, 0x05, 0x29, 0x47},
                 1,
                 2,
                 0,
                 0,
                 {},
                 "not an instruction"},
        BodyCase{"backward branch onto a plain instruction",
                 {0xD0, 0x29, 0x10, 0xFA, 0xFF, 0xFF},
                 1,
                 2,
                 0,
                 0,
                 {},
                 "backward"},
        BodyCase{"backward branch onto a label", {0x09, 0x10, 0xFB, 0xFF, 0xFF}, 1, 2, 0, 0, {}, ""},
        BodyCase{"heights differ at a join", {0x26, 0x12, 0x01, 0x00, 0x00, 0x26, 0x47}, 1, 2, 0, 0, {}, "meet"},
        BodyCase{"name index outside the pool", {0xD0, 0x66, 0x09, 0x48}, 1, 2, 0, 0, {}, "outside the pool"},
        BodyCase{"getlex with a run-time name", {0x60, 0x02, 0x48}, 1, 2, 0, 0, {}, "run-time name"},
        BodyCase{"run-time name takes its stack value", {0xD0, 0x66, 0x02, 0x48}, 2, 2, 0, 0, {}, "pops an empty stack"},
        BodyCase{"string index outside the pool", {0x2C, 0x05, 0x48}, 1, 2, 0, 0, {}, "string index"},
        BodyCase{"pop of an empty stack", {0xA0, 0x48}, 1, 2, 0, 0, {}, "pops an empty stack"},
        BodyCase{"falls off the end", {0xD0, 0x29}, 1, 2, 0, 0, {}, "falls off the end"},
        BodyCase{"register beyond the locals", {0x62, 0x05, 0x48}, 1, 2, 0, 0, {}, "register 5"},
        BodyCase{"fewer locals than parameters", {0x47}, 0, 1, 0, 0, {}, "fewer locals"},
        BodyCase{"sound exception handler", {0xD0, 0x29, 0x47, 0x29, 0x47}, 1, 2, 0, 0, {{0, 2, 3, 0, 0}}, ""},
        BodyCase{"handler without room for the exception",
                 {0x47, 0x29, 0x47},
                 0,
                 2,
                 0,
                 0,
                 {{0, 1, 1, 0, 0}},
                 "room for the exception"},
        BodyCase{
            "reversed exception range", {0xD0, 0x29, 0x47, 0x29, 0x47}, 1, 2, 0, 0, {{2, 1, 3, 0, 0}}, "out of order"},
        BodyCase{"handler inside an instruction",
                 {0x24, 0x01, 0x29, 0x47},
                 1,
                 2,
                 0,
                 0,
                 {{0, 2, 1, 0, 0}},
                 "handler is not an instruction"},
        BodyCase{"handler with the wrong stack",
                 {0xD0, 0x29, 0x10, 0x00, 0x00, 0x00, 0x47},
                 1,
                 2,
                 0,
                 0,
                 {{0, 2, 6, 0, 0}},
                 "meet"}),
    [](const auto& info) {
        // GoogleTest takes only letters, digits and underscores in a case name, so "sound body"
        // becomes sound_body. The names must also stay distinct after this replacement.
        std::string name;
        for (const char* p = info.param.what; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

namespace {

// A minimal movie: header with an empty stage rectangle, one ShowFrame, End.
Bytes tiny_movie() {
    // The last four bytes are the length field, filled in once the size is known. The finished
    // movie has 17 bytes, so writing the low byte is enough; that holds up to 255.
    Bytes b = {'G', 'F', 'X', 10, 0, 0, 0, 0};
    b.push_back(0x00);                           // rectangle with 0-bit fields
    b.insert(b.end(), {0x00, 0x1E, 0x01, 0x00}); // 30 fps, 1 frame
    // A short tag header is the code shifted left by six plus the body length, low byte first:
    // 0x0040 is code 1 with length 0.
    b.insert(b.end(), {0x40, 0x00});             // ShowFrame
    b.insert(b.end(), {0x00, 0x00});             // End
    b[4] = static_cast<std::uint8_t>(b.size());
    return b;
}

} // namespace

TEST(MovieReader, ReportsBrokenContainers) {
    Movie m;
    ASSERT_EQ(read_movie(tiny_movie(), m), "");
    // The end tag is counted as well as ShowFrame.
    EXPECT_EQ(m.tags.size(), 2u);

    struct Case {
        const char* what;
        void (*damage)(Bytes&);
        const char* error;
    };
    // Each damage must leave the checks before the intended one satisfied. In the second case the
    // ShowFrame header becomes 0x45, a length of 5 with two bytes left. The cases that add or
    // remove bytes after the header also adjust b[4], or the header length would be reported
    // instead.
    const Case cases[] = {
        {"length field", [](Bytes& b) { b[4] += 1; }, "header length"},
        {"tag past the end", [](Bytes& b) { b[b.size() - 4] = 0x45; }, "runs past the end"},
        {"bytes after end",
         [](Bytes& b) {
             b.push_back(0);
             b[4] += 1;
         },
         "after the end tag"},
        {"no end tag",
         [](Bytes& b) {
             b.resize(b.size() - 2);
             b[4] -= 2;
         },
         "no end tag"},
        {"short header", [](Bytes& b) { b.resize(5); }, "shorter than its header"},
    };
    for (const auto& c : cases) {
        // A fresh movie for each case, as the damage is done in place and must not add up.
        Bytes b = tiny_movie();
        c.damage(b);
        std::string error = read_movie(b, m);
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": got \"" << error << "\"";
    }
}

namespace {

// One font tag with a single glyph (an empty shape for 'A') and the given advance.
Bytes one_glyph_font(std::int16_t advance) {
    Bytes b = {0x01, 0x00, 0x84, 0x01, 0x01, 'F', 0x01, 0x00}; // id 1, layout + wide codes, name "F", 1 glyph
    // Both offsets count from the start of this offset table at byte 8: the shape lies at 8 + 4 =
    // 12 and the code table at 8 + 6 = 14. A change in the size of the shape must move the second
    // offset too.
    b.insert(b.end(), {0x04, 0x00, 0x06, 0x00});               // shape offset, code table offset
    b.insert(b.end(), {0x10, 0x00});                           // one fill bit, no line bits, end record
    b.insert(b.end(), {'A', 0x00});                            // code table
    b.insert(b.end(), {0x00, 0x40, 0x00, 0x10, 0x00, 0x00});   // ascent, descent, leading
    // Low byte first: -29996 has the bit pattern 0x8AD4 and is written as 0xD4, 0x8A.
    b.push_back(static_cast<std::uint8_t>(advance));
    b.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(advance) >> 8));
    b.push_back(0x00);               // bounds: rectangle with 0-bit fields
    b.insert(b.end(), {0x00, 0x00}); // no kerning
    return b;
}

} // namespace

TEST(MovieReader, RefusesANegativeGlyphAdvance) {
    // 35,540 units written into the signed 16-bit field comes back as -29,996.
    const std::pair<std::int16_t, const char*> cases[] = {{12550, ""}, {0, ""}, {-29996, "negative advance -29996"}};
    for (const auto& [advance, error] : cases) {
        Bytes b = one_glyph_font(advance);
        Font f;
        // The tag is made by hand to span the whole buffer from offset 0, so no movie container is
        // needed around the font.
        std::string got = read_define_font3(b, Tag{75, 0, b.size()}, f);
        if (std::string(error).empty()) {
            EXPECT_EQ(got, "") << advance;
            EXPECT_EQ(f.advances, std::vector<std::int16_t>{advance});
        } else {
            EXPECT_NE(got.find(error), std::string::npos) << advance << ": got \"" << got << "\"";
            // The message must also name the character, here 'A' from the code table, so that a
            // bad glyph can be found in a large font.
            EXPECT_NE(got.find("U+0041"), std::string::npos) << got;
        }
    }
}
