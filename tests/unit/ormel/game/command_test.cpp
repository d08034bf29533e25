#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <optional>

#include "tests/unit/ormel/game/fixture_world.h"
#include "tests/unit/ormel/game/non_finite.h"
#include "ormel-rt/cell.h"
#include "ormel-rt/engine/command.h"
#include "ormel-rt/engine/command_hash.h"
#include "ormel-rt/engine/command_table.h"
#include "ormel-rt/game_build/commands.h"
#include "ormel/game/commands.h"
#include "ormel/game/entities/handles.h"
#include "standin/game/layout/commands.h"
#include "standin/game/layout/image.h"
#include "standin/game/layout/mod_commands.h"

namespace {

using namespace ormel;
using standin::Kind;
namespace layout = standin::layout;

// The float's 32 bits widened to 64, so that a test can write bits(y) << 32 for the upper half of
// a word; shifting a u32 by 32 would be undefined.
u64 bits(float f) { return std::bit_cast<u32>(f); }

// ---- Argument block ----------------------------------------------------------

TEST(GameCommandArgs, Packing) {
    struct Case {
        const char* name;
        std::function<void(CommandArgs&)> push;
        std::vector<u64> words;
    };
    // A narrow value takes a whole word with the upper half zero: -1 becomes 0xFFFFFFFF and is not
    // sign-extended to 64 bits. A vector is the exception and packs x and y into one word, with z
    // in the low half of the next. The smallest i32 is written as -2147483647 - 1 because
    // 2147483648 does not fit an int.
    const Case cases[] = {
        {"handle",
         [](CommandArgs& a) {
             a.push(Handle{{0x1234567890ull, 0xFFFFFFFFFFFFFFFFull}});
         },
         {0x1234567890ull, 0xFFFFFFFFFFFFFFFFull}},
        {"vector",
         [](CommandArgs& a) {
             a.push(Vec3{1.5f, -2.0f, 3.25f});
         },
         {bits(1.5f) | bits(-2.0f) << 32, bits(3.25f)}},
        {"negative numbers",
         [](CommandArgs& a) { a.push_i32(-1).push_i32(-2147483647 - 1).push_i32(7); },
         {0xFFFFFFFFull, 0x80000000ull, 7}},
        {"floats",
         [](CommandArgs& a) { a.push_f32(-0.5f).push_f32(-0.0f).push_f32(1e30f); },
         {0xBF000000ull, 0x80000000ull, bits(1e30f)}},
        {"bools", [](CommandArgs& a) { a.push_bool(true).push_bool(false); }, {1, 0}},
        {"hashes and u32",
         [](CommandArgs& a) { a.push_hash(0xFEFAB9B4).push_u32(0xFFFFFFFF); },
         {0xFEFAB9B4ull, 0xFFFFFFFFull}},
        {"in parameter order",
         [](CommandArgs& a) {
             // Two words for the handle, two for the vector and one for each of the other three
             // make the seven expected. The pushes chain, and their order is the order of the
             // words.
             a.push(Handle{{9, 8}}).push(Vec3{0, 1, 2}).push_f32(4).push_i32(-1).push_bool(true);
         },
         {9, 8, bits(1.0f) << 32, bits(2.0f), bits(4.0f), 0xFFFFFFFFull, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandArgs args;
        c.push(args);
        EXPECT_EQ(std::vector<u64>(args.words(), args.words() + args.count()), c.words);
    }
}

TEST(GameCommandArgs, ResultReadings) {
    CommandResults r;
    // The upper half holds 0xDEADBEEF so that a 32-bit reading which took in more than the low
    // half would show.
    r.words[0] = 0xDEADBEEF'FFFFFFFFull;
    // Only bit 32 is set: bool_at looks at the whole word and says true, bool_low_at looks at the
    // low part and says false.
    r.words[1] = 0x1'00000000ull;
    r.words[2] = bits(2.5f) | bits(-1.0f) << 32;
    r.words[3] = bits(8.0f);
    EXPECT_EQ(r.i32_at(0), -1);
    EXPECT_EQ(r.u32_at(0), 0xFFFFFFFFu);
    EXPECT_TRUE(r.bool_at(1));
    EXPECT_FALSE(r.bool_low_at(1));
    EXPECT_EQ(r.f32_at(3), 8.0f);
    // A vector at 2 spans words 2 and 3, laid out as CommandArgs packs one: x low and y high in
    // the first, z low in the second.
    EXPECT_EQ(r.vec3_at(2), (Vec3{2.5f, -1.0f, 8.0f}));
    EXPECT_EQ(r.handle_at(0), (Handle{{r.words[0], r.words[1]}}));
}

class GameCommandFatal : public HostFixture {};

TEST_F(GameCommandFatal, TheThirtyThirdWordIsFatal) {
    CommandArgs args;
    // Thirty-two words are the capacity and must fit without a report.
    for (int i = 0; i < 32; ++i)
        args.push_u32(static_cast<u32>(i));
    EXPECT_EQ(args.count(), 32u);
    auto report = host().expect_fatal([&] { args.push_bool(true); });
    ASSERT_TRUE(report.has_value());
    EXPECT_NE(report->find("too many command arguments"), std::string::npos) << *report;

    // A run of two words that would pass 32 stops before either is taken.
    CommandArgs almost;
    // With 31 words taken, a vector's two would make 33. The count staying at 31 shows that the
    // room is checked for the whole run before anything is stored.
    for (int i = 0; i < 31; ++i)
        almost.push_u32(0);
    report = host().expect_fatal([&] { almost.push(Vec3{1, 2, 3}); });
    ASSERT_TRUE(report.has_value());
    EXPECT_NE(report->find("too many command arguments"), std::string::npos);
    EXPECT_EQ(almost.count(), 31u);
}

TEST(GameCommandHash, JoaatLower) {
    // Also proves that the hash can be computed at compile time.
    static_assert(joaat_lower("") == 0);
    EXPECT_EQ(joaat_lower("a"), 0xCA2E9442u);
    EXPECT_EQ(joaat_lower("A"), 0xCA2E9442u);
    EXPECT_EQ(joaat_lower("PLAYER"), 0x6F0783F5u);
    EXPECT_EQ(joaat_lower("player"), 0x6F0783F5u);
    EXPECT_EQ(joaat_lower("The quick brown fox jumps over the lazy dog"), 0x2D1643CEu);
    // Only ASCII capitals fold; other bytes hash as they are.
    EXPECT_NE(joaat_lower("\xC3\x84"), joaat_lower("\xC3\xA4"));
    // '@' (0x40) and '`' (0x60) are 0x20 apart like a capital and its small letter, but '@' lies
    // just below 'A'. A fold whose range began one too early would make them equal.
    EXPECT_NE(joaat_lower("@"), joaat_lower("`"));
}

// ---- The scan on synthetic code -------------------------------------------------

// A small image in ordinary memory: an exception table at 0x100 and code from
// 0x1000 to 0x8000, everything else nop.
class Synthetic {
public:
    static constexpr u32 kExceptions = 0x100;
    static constexpr u32 kCodeStart = 0x1000;
    static constexpr u32 kCodeEnd = 0x8000;

    // The buffer goes on for 0x1000 bytes past the code end, so a test can lay a handler across
    // that end and still write inside the vector. The filler 0x90 is the one-byte nop.
    Synthetic() : bytes_(0x9000, 0x90) {}

    void put(u32 rva, std::initializer_list<u8> b) { std::memcpy(&bytes_[rva], std::data(b), b.size()); }
    void put_u32(u32 rva, u32 v) { std::memcpy(&bytes_[rva], &v, 4); }
    void put_u64(u32 rva, u64 v) { std::memcpy(&bytes_[rva], &v, 8); }
    // Only remembers the start; view() writes it into the exception table. Code that is laid down
    // but not listed is no function to the scan.
    void list(u32 start) { starts_.push_back(start); }

    // The argument-count test at start + k.
    void count_test(u32 start, u32 k) { put(start + k, {0x83, 0x79, 0x10, 0x00}); }
    // JS with an 8-bit displacement, counted from the end of the two-byte instruction: from 0x2004
    // to 0x2040 it is 0x2040 - 0x2006 = 0x3A. The target must lie within -128 to 127 of that end,
    // as the cast drops higher bits without a word.
    void short_jump(u32 at, u32 target) { put(at, {0x78, static_cast<u8>(static_cast<i8>(target - (at + 2)))}); }
    // JS with a 32-bit displacement, counted from the end of its six bytes: from 0x2004 to 0x2400
    // it is 0x2400 - 0x200A = 0x3F6. The target is an i64 so that a case can aim below the start
    // of the image.
    void long_jump(u32 at, i64 target) {
        put(at, {0x0F, 0x88});
        put_u32(at + 2, static_cast<u32>(static_cast<i32>(target - (i64{at} + 6))));
    }
    // A ten-byte MOV of a 64-bit constant into a register. The defaults 48 B9 load rcx; the cases
    // vary the prefix and opcode to try other registers and instructions that are no such load.
    void hash_load(u32 at, u64 hash, u8 rex = 0x48, u8 opcode = 0xB9) {
        put(at, {rex, opcode});
        put_u64(at + 2, hash);
    }
    // A whole handler: test at k, a short jump at k + 4, the hash at the target.
    void handler(u32 start, u64 hash, u32 k = 0) {
        count_test(start, k);
        short_jump(start + k + 4, start + 0x60);
        hash_load(start + 0x60, hash);
        list(start);
    }

    // Writes the listed starts into the table on each call, one 12-byte entry each with the start
    // in its first four bytes; the other eight keep the filler. The view's base points into this
    // object's buffer, so the view must not outlive it.
    ImageView view() {
        for (usize j = 0; j < starts_.size(); ++j)
            put_u32(kExceptions + static_cast<u32>(12 * j), starts_[j]);
        ImageView v;
        v.base = reinterpret_cast<u64>(bytes_.data());
        v.exception_table = kExceptions;
        v.exception_count = static_cast<u32>(starts_.size());
        v.code_start = kCodeStart;
        v.code_end = kCodeEnd;
        return v;
    }
    std::vector<CommandEntry> scan() { return scan_command_table(view()); }

private:
    std::vector<u8> bytes_;
    std::vector<u32> starts_;
};

constexpr u64 kHashA = 0x1111222233334444ull;
constexpr u64 kHashB = 0x0000AAAABBBBCCCCull;

TEST(GameCommandScan, HandlerShapes) {
    // Far enough into the code that the jumps backward and forward in the cases stay inside the
    // buffer.
    constexpr u32 f = 0x2000;
    struct Case {
        const char* name;
        std::function<void(Synthetic&)> build;
        std::optional<u64> hash;
    };
    // The cases walk the edges of one pattern: the count test at offset 0 to 64 of the function, a
    // jump 4 or 7 bytes after the test's start, and a hash load at offset 0 to 39 of the jump's
    // target. An empty hash means that the function must give no entry.
    const Case cases[] = {
        {"short jump after the test",
         [](Synthetic& s) {
             s.count_test(f, 0);
             s.short_jump(f + 4, f + 0x40);
             s.hash_load(f + 0x40, kHashA);
         },
         kHashA},
        {"short jump three bytes later",
         [](Synthetic& s) {
             s.count_test(f, 0);
             s.short_jump(f + 7, f + 0x40);
             s.hash_load(f + 0x40, kHashA);
         },
         kHashA},
        {"long jump after the test",
         [](Synthetic& s) {
             s.count_test(f, 0);
             s.long_jump(f + 4, f + 0x400);
             s.hash_load(f + 0x400, kHashA);
         },
         kHashA},
        {"long jump three bytes later",
         [](Synthetic& s) {
             s.count_test(f, 0);
             s.long_jump(f + 7, f + 0x400);
             s.hash_load(f + 0x400, kHashA);
         },
         kHashA},
        {"backward jump",
         [](Synthetic& s) {
             s.count_test(f, 0);
             // The displacement is -0x40 - 6 = -70, so the byte has to be read as signed.
             s.short_jump(f + 4, f - 0x40);
             s.hash_load(f - 0x40, kHashA);
         },
         kHashA},
        {"the first place wins",
         [](Synthetic& s) {
             // Both places hold a valid jump, and the two lead to different hashes, so the result
             // shows which one was followed.
             s.count_test(f, 0);
             s.short_jump(f + 4, f + 0x40);
             s.long_jump(f + 7, f + 0x400);
             s.hash_load(f + 0x40, kHashA);
             s.hash_load(f + 0x400, kHashB);
         },
         kHashA},
        {"no jump at either place",
         [](Synthetic& s) {
             s.count_test(f, 0);
             // Offset 5 lies between the two places where a jump is looked for.
             s.short_jump(f + 5, f + 0x40);
             s.hash_load(f + 0x40, kHashA);
         },
         std::nullopt},
        {"test at offset 64, long jump at its end",
         [](Synthetic& s) {
             s.count_test(f, 64);
             // The jump begins at 64 + 7 = 71 and its six bytes end at 77, which is the number of
             // bytes that must be readable at each function start. This is the furthest the
             // pattern reaches.
             s.long_jump(f + 71, f + 0x400);
             s.hash_load(f + 0x400, kHashA);
         },
         kHashA},
        {"test at offset 65",
         [](Synthetic& s) {
             s.count_test(f, 65);
             // The jump sits correctly at 65 + 4, so the test's offset, one past the last allowed,
             // is all that rules the function out.
             s.short_jump(f + 69, f + 0x90);
             s.hash_load(f + 0x90, kHashA);
         },
         std::nullopt},
        {"the first test counts",
         [](Synthetic& s) {
             // The test at 2 has no jump at 6 or 9. The one at 20 would match with its jump at 24,
             // but the search does not go on to it.
             s.count_test(f, 2);
             s.count_test(f, 20);
             s.short_jump(f + 24, f + 0x60);
             s.hash_load(f + 0x60, kHashA);
         },
         std::nullopt},
        {"hash load at offset 39",
         [](Synthetic& s) {
             s.count_test(f, 0);
             s.short_jump(f + 4, f + 0x40);
             // The last offset where a load may begin; one byte further, in the next case, is not
             // looked at.
             s.hash_load(f + 0x40 + 39, kHashA);
         },
         kHashA},
        {"hash load at offset 40",
         [](Synthetic& s) {
             s.count_test(f, 0);
             s.short_jump(f + 4, f + 0x40);
             s.hash_load(f + 0x40 + 40, kHashA);
         },
         std::nullopt},
        {"any register, REX.WB",
         [](Synthetic& s) {
             s.count_test(f, 0);
             s.short_jump(f + 4, f + 0x40);
             // 49 BF loads r15: the prefix bit selects the upper eight registers, and the opcodes
             // B8 to BF count through them.
             s.hash_load(f + 0x40, kHashA, 0x49, 0xBF);
         },
         kHashA},
        {"not a 64-bit load",
         [](Synthetic& s) {
             s.count_test(f, 0);
             s.short_jump(f + 4, f + 0x40);
             // Two near misses: 4A sets a prefix bit that neither accepted form has, and C0 lies
             // outside the opcodes B8 to BF.
             s.hash_load(f + 0x40, kHashA, 0x4A, 0xB9);
             s.hash_load(f + 0x50, kHashB, 0x48, 0xC0);
         },
         std::nullopt},
        {"the first load counts",
         [](Synthetic& s) {
             s.count_test(f, 0);
             s.short_jump(f + 4, f + 0x40);
             s.hash_load(f + 0x44, kHashB);
             s.hash_load(f + 0x50, kHashA);
         },
         kHashB},
        {"target below the image",
         [](Synthetic& s) {
             s.count_test(f, 0);
             // The target lies below RVA 0. Taken as an unsigned 32-bit value it would wrap to
             // 0xFFFFFFF0, so the sign has to be looked at.
             s.long_jump(f + 4, -0x10);
         },
         std::nullopt},
        {"target block past the code end",
         [](Synthetic& s) {
             s.count_test(f, 0);
             // The ten-byte load would fit into the 20 bytes left, but the target's block is read
             // as a whole or not at all.
             s.long_jump(f + 4, Synthetic::kCodeEnd - 20);
             s.hash_load(Synthetic::kCodeEnd - 20, kHashA);
         },
         std::nullopt},
        {"target block at the code end",
         [](Synthetic& s) {
             s.count_test(f, 0);
             // Fifty bytes are left, just the size of the block, and the code end itself is
             // exclusive.
             s.long_jump(f + 4, Synthetic::kCodeEnd - 50);
             s.hash_load(Synthetic::kCodeEnd - 50, kHashA);
         },
         kHashA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Synthetic s;
        c.build(s);
        s.list(f);
        const auto table = s.scan();
        if (c.hash) {
            // The entry holds the function's start, not the jump target where the hash was found.
            EXPECT_EQ(table, (std::vector<CommandEntry>{{*c.hash, f}}));
        } else {
            EXPECT_TRUE(table.empty());
        }
    }
}

TEST(GameCommandScan, FunctionStartsThatAreNotRead) {
    Synthetic s;
    s.handler(0x3000, kHashA);
    s.list(0);                                   // no function
    s.list(Synthetic::kCodeEnd);                 // not below the code end
    // One byte too many: 0x8000 - 76 + 77 = 0x8001. The buffer does hold a complete handler there,
    // so only the bounds keep it out.
    s.handler(Synthetic::kCodeEnd - 76, kHashB); // its 77 bytes pass the code end
    EXPECT_EQ(s.scan(), (std::vector<CommandEntry>{{kHashA, 0x3000}}));
}

TEST(GameCommandScan, DuplicateAndAmbiguousHashes) {
    Synthetic s;
    s.handler(0x3000, kHashA);
    // Neither function may win, so the hash leaves the table altogether.
    s.handler(0x2000, kHashA); // the same hash from another function: ambiguous
    s.handler(0x4000, kHashB);
    s.list(0x4000); // the same function twice: one entry
    s.handler(0x5000, 0x7);
    s.handler(0x6000, 0xFFFFFFFFFFFFFFFFull);
    // Ascending by hash as unsigned numbers; a signed comparison would put the all-ones hash
    // first.
    EXPECT_EQ(s.scan(), (std::vector<CommandEntry>{{0x7, 0x5000}, {kHashB, 0x4000}, {0xFFFFFFFFFFFFFFFFull, 0x6000}}));
}

TEST(GameCommandScan, ReadsStayInsideTheView) {
    Synthetic s;
    ImageView v = s.view();
    // Set by hand since no function was listed: two entries of 12 bytes make 0x18.
    v.exception_count = 2; // table: [0x100, 0x118]
    u8 buf[80];
    EXPECT_TRUE(v.read(Synthetic::kCodeStart, 77, buf));
    EXPECT_TRUE(v.read(Synthetic::kCodeEnd - 77, 77, buf));
    EXPECT_FALSE(v.read(Synthetic::kCodeEnd - 76, 77, buf));
    EXPECT_FALSE(v.read(Synthetic::kCodeStart - 1, 4, buf));
    EXPECT_TRUE(v.read(0x114, 4, buf));
    EXPECT_FALSE(v.read(0x115, 4, buf));
    // In 32 bits 0xFFFFFFFE + 4 wraps to 2, which would look like an end below every limit.
    EXPECT_FALSE(v.read(0xFFFFFFFE, 4, buf)); // would overflow
    ImageView wide = v;
    wide.code_end = 0xFFFFFFFF;
    // The end is 0x100000000, one past the code end; in 32 bits it would wrap to 0 and pass.
    EXPECT_FALSE(wide.read(0xFFFFFFFC, 4, buf));
}

// ---- Choosing the image view -----------------------------------------------------

// A first page of an image with PE headers: one executable ".text" section.
class Headers {
public:
    static constexpr u32 kNt = 0x80;
    static constexpr u32 kImageSize = 0x100000; // as the optional header declares it

    // A little more than a page, so a header read past the first page would find something.
    Headers() : page_(0x1100, 0) {
        // The PE fields a view depends on: the MZ mark, the offset of the PE header at 0x3C, its
        // signature, an optional header of 0xF0 bytes of the 64-bit kind 0x20B, 16 data
        // directories, the image size, and the exception directory's address and size.
        put16(0, 0x5A4D);
        put32(0x3C, kNt);
        put32(kNt, 0x00004550);
        put16(kNt + 0x14, 0xF0);
        put16(kNt + 0x18, 0x20B);
        put32(kNt + 0x84, 16);
        put32(kNt + 0x18 + 0x38, kImageSize);
        put32(kNt + 0xA0, 0x50000);
        // Five bytes more than 1000 whole entries, so the count has to round down.
        put32(kNt + 0xA4, 12 * 1000 + 5);
        section(".text", 0x1000, 0x3000, 0x200, 0x60000020);
    }

    void put16(u32 at, u16 v) { std::memcpy(&page_[at], &v, 2); }
    void put32(u32 at, u32 v) { std::memcpy(&page_[at], &v, 4); }
    // Appends a header after those already there and raises the section count at kNt + 6, so the
    // calls' order is the order in the table.
    void section(const char* name, u32 va, u32 vsize, u32 raw, u32 characteristics) {
        header(section_at(sections_), name, va, vsize, raw, characteristics);
        put16(kNt + 6, static_cast<u16>(++sections_));
    }
    // Writes the 40 bytes of a section header at any offset and leaves the section count alone,
    // which lets a test move the one section it already has.
    void header(u32 h, const char* name, u32 va, u32 vsize, u32 raw, u32 characteristics) {
        std::memset(&page_[h], 0, 40);
        std::memcpy(&page_[h], name, std::strlen(name));
        put32(h + 8, vsize);
        put32(h + 12, va);
        put32(h + 16, raw);
        put32(h + 36, characteristics);
    }
    u32 section_at(u32 i) const { return kNt + 0x18 + 0xF0 + 40 * i; }
    u64 base() const { return reinterpret_cast<u64>(page_.data()); }
    ImageView view(const GameTable* table = nullptr) const { return choose_image_view(base(), table); }

private:
    std::vector<u8> page_;
    u32 sections_ = 0;
};

// Compares the source and all four numbers, so a view put together from two sources cannot pass.
void expect_view(const ImageView& v, ImageView::Source source, u32 code_start, u32 code_end, u32 table, u32 count) {
    EXPECT_EQ(v.source, source);
    EXPECT_EQ(v.code_start, code_start);
    EXPECT_EQ(v.code_end, code_end);
    EXPECT_EQ(v.exception_table, table);
    EXPECT_EQ(v.exception_count, count);
}

void expect_fixed(const ImageView& v) { expect_view(v, ImageView::Source::Fixed, 0x1000, 0x5F40966, 0xABCF000, 299257); }

TEST(GameCommandView, FromTheImageHeaders) {
    Headers h;
    expect_view(h.view(), ImageView::Source::Headers, 0x1000, 0x4000, 0x50000, 1000);

    // Counted in, this section would move the code end to 0xA000.
    h.section(".ormel", 0x9000, 0x1000, 0, 0x60000020);    // the host's own code
    h.section(".data", 0x8000, 0x1000, 0, 0xC0000040);     // not executable
    // Its end is 0x800 + max(0x100, 0x4000) = 0x4800. The code range is a single one, from the
    // lowest start to the highest end of the sections that count.
    h.section(".text2", 0x800, 0x100, 0x4000, 0x60000020); // raw size larger than virtual
    expect_view(h.view(), ImageView::Source::Headers, 0x800, 0x4800, 0x50000, 1000);
    h.section(".big", 0xFFFFF000, 0x2000, 0, 0x20000000); // end saturates
    // The declared size has to grow as well, or the end would be cut to 0x100000 and the
    // saturation would not show.
    h.put32(Headers::kNt + 0x18 + 0x38, 0xFFFFFFFF);
    expect_view(h.view(), ImageView::Source::Headers, 0x800, 0xFFFFFFFF, 0x50000, 1000);
}

TEST(GameCommandView, NothingPastTheImagesDeclaredSizeIsScanned) {
    // Only the declared size of the image is mapped; the last section's raw size (file
    // alignment) or a directory can reach past it.
    struct Case {
        const char* name;
        u32 image_size;
        u32 code_end;   // what the section asks for: 0x1000 + max(virtual, raw)
        u32 table;      // exception directory
        u32 table_size; // in bytes
        ImageView::Source source;
        u32 want_end;
        u32 want_count;
    };
    // What reaches past the declared size is cut: code asked to 0x4000 in an image of 0x3800 ends
    // at 0x3800, and a directory at 0x50000 in an image of 0x60000 keeps 0x10000 / 12 = 5461 whole
    // entries. When nothing usable is left of either, the whole view falls back to the fixed one.
    const Case cases[] = {
        {"all inside", 0x100000, 0x4000, 0x50000, 12 * 1000, ImageView::Source::Headers, 0x4000, 1000},
        {"code past the end", 0x3800, 0x4000, 0x3000, 12 * 10, ImageView::Source::Headers, 0x3800, 10},
        {"a jump target far past the image (fuzz)", 0x1000 + 0x800, 0x1000 + 0x100000, 0xC00, 24,
         ImageView::Source::Headers, 0x1800, 2},
        {"directory past the end (fuzz)", 0x60000, 0x4000, 0x50000, 12 * 100000, ImageView::Source::Headers, 0x4000,
         0x10000 / 12},
        {"directory starting at the end", 0x50000, 0x4000, 0x50000, 12 * 1000, ImageView::Source::Fixed, 0, 0},
        {"room for less than one entry", 0x50000 + 11, 0x4000, 0x50000, 12 * 1000, ImageView::Source::Fixed, 0, 0},
        {"code starting past the end", 0x1000, 0x4000, 0x800, 12, ImageView::Source::Fixed, 0, 0},
        {"no declared size", 0, 0x4000, 0x50000, 12 * 1000, ImageView::Source::Fixed, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Headers h;
        h.put32(Headers::kNt + 0x18 + 0x38, c.image_size);
        // Turns the wanted end back into a virtual size. It is above the raw size of 0x200 in
        // every row, so the virtual size decides.
        h.put32(h.section_at(0) + 8, c.code_end - 0x1000);
        h.put32(h.section_at(0) + 16, 0x200);
        h.put32(Headers::kNt + 0xA0, c.table);
        h.put32(Headers::kNt + 0xA4, c.table_size);
        if (c.source == ImageView::Source::Fixed)
            expect_fixed(h.view());
        else
            expect_view(h.view(), c.source, 0x1000, c.want_end, c.table, c.want_count);
    }
}

TEST(GameCommandView, SectionHeadersAreReadOnlyInsideTheFirstPage) {
    // The one section header moved (by the optional header's size) to 0xFD8 or 0xFE0.
    for (u32 at : {0xFD8u, 0xFE0u}) {
        SCOPED_TRACE(at);
        Headers h;
        h.put16(Headers::kNt + 0x14, static_cast<u16>(at - (Headers::kNt + 0x18)));
        h.header(at, ".text", 0x1000, 0x100, 0, 0x60000020);
        if (at == 0xFD8)
            expect_view(h.view(), ImageView::Source::Headers, 0x1000, 0x1100, 0x50000, 1000);
        else
            expect_fixed(h.view());
    }
}

TEST(GameCommandView, BrokenHeadersFallBackToTheMeasuredBuild) {
    struct Case {
        const char* name;
        std::function<void(Headers&)> brk;
    };
    const u32 nt = Headers::kNt;
    // Each row spoils one field of headers that are otherwise good. A PE header at 0xEF9 would end
    // one byte past the first page, as its first 0x18 bytes and the optional header of 0xF0 take
    // 0x108. Three directories stop short of the exception directory, which is the fourth.
    const Case cases[] = {
        {"no MZ", [](Headers& h) { h.put16(0, 0x4D5A); }},
        {"new header past 0xEF8", [](Headers& h) { h.put32(0x3C, 0xEF9); }},
        {"no PE signature", [nt](Headers& h) { h.put32(nt, 0x00014550); }},
        {"32-bit optional header", [nt](Headers& h) { h.put16(nt + 0x18, 0x10B); }},
        {"three directories", [nt](Headers& h) { h.put32(nt + 0x84, 3); }},
        {"no exception directory", [nt](Headers& h) { h.put32(nt + 0xA0, 0); }},
        {"exception directory under one entry", [nt](Headers& h) { h.put32(nt + 0xA4, 11); }},
        {"no sections", [nt](Headers& h) { h.put16(nt + 6, 0); }},
        {"no executable section", [](Headers& h) { h.put32(h.section_at(0) + 36, 0x40000040); }},
        {"only the host's section",
         [](Headers& h) { std::memcpy(reinterpret_cast<char*>(h.base() + h.section_at(0)), ".ormel", 6); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Headers h;
        c.brk(h);
        expect_fixed(h.view());
    }
    // No image base at all.
    EXPECT_EQ(choose_image_view(0, nullptr).source, ImageView::Source::Fixed);
}

TEST(GameCommandView, FromTheHostsGameTable) {
    Headers h;
    GameTable t{};
    t.code_start_rva = 0x2000;
    t.code_end_rva = 0x9000;
    t.exception_table_rva = 0x7000;
    t.exception_entry_count = 3;
    // The host's table is taken before the headers although these are good too.
    expect_view(h.view(&t), ImageView::Source::GameTable, 0x2000, 0x9000, 0x7000, 3);
    struct Case {
        const char* name;
        std::function<void(GameTable&)> brk;
    };
    const Case unusable[] = {
        {"code start equals code end", [](GameTable& g) { g.code_end_rva = g.code_start_rva; }},
        {"code start after code end", [](GameTable& g) { g.code_start_rva = 0xA000; }},
        {"no exception table", [](GameTable& g) { g.exception_table_rva = 0; }},
        {"no exception entries", [](GameTable& g) { g.exception_entry_count = 0; }},
    };
    for (const Case& c : unusable) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each row, so that one row's damage does not carry over to the next.
        GameTable broken = t;
        c.brk(broken);
        // An unusable table leads to the headers and not straight to the fixed view.
        EXPECT_EQ(h.view(&broken).source, ImageView::Source::Headers);
    }
}

// ---- Against the stand-in game ---------------------------------------------------

class GameCommand : public GameWorld {
protected:
    // The library's calls need no more of a context than its command_table, so a cell of this
    // small struct can stand for the runtime's.
    struct Context {
        CommandTable command_table;
    };
    using ContextCell = BorrowCell<Context>;

    std::vector<CommandEntry> expected_table() {
        std::vector<CommandEntry> t;
        for (const auto& c : layout::commands::kHashedCommands)
            t.push_back({c.hash, static_cast<u32>(game().hashed_handler_rva(c.hash))});
        for (const auto& c : layout::mod_commands::kHashedCommands)
            t.push_back({c.hash, static_cast<u32>(game().hashed_handler_rva(c.hash))});
        for (const auto& c : layout::commands::kCommands)
            if (c.hash)
                t.push_back({c.hash, c.rva});
        std::sort(t.begin(), t.end(), [](auto& a, auto& b) { return a.hash < b.hash; });
        return t;
    }
};

TEST_F(GameCommand, TheStandInsTableThreeWays) {
    const u64 base = game().base();
    // Its own headers.
    const ImageView from_headers = choose_image_view(base, nullptr);
    EXPECT_EQ(from_headers.source, ImageView::Source::Headers);
    EXPECT_EQ(scan_command_table(from_headers), expected_table());

    // The host's game table, here with a code range that takes in the host's section.
    GameTable t{};
    t.code_start_rva = 0x1000;
    t.code_end_rva = layout::kHostSectionRva + layout::kHostSectionSize;
    t.exception_table_rva = layout::commands::kExceptionTableRva;
    // The same entries as before: the host's function is already listed among them, and only the
    // code range of the headers' view kept it out.
    t.exception_entry_count = from_headers.exception_count;
    const auto with_host = scan_command_table(choose_image_view(base, &t));
    auto expected = expected_table();
    expected.push_back({layout::commands::kHostSectionHash, layout::kHostSectionRva});
    std::sort(expected.begin(), expected.end(), [](auto& a, auto& b) { return a.hash < b.hash; });
    EXPECT_EQ(with_host, expected);

    // No usable headers: the measured build's fixed view reads the same table.
    game().at<u8>(0)[0] = 0;
    // The MZ mark is broken by now, and without a host table only the fixed view is left.
    const ImageView fixed = choose_image_view(base, nullptr);
    expect_fixed(fixed);
    EXPECT_EQ(scan_command_table(fixed), expected_table());
}

TEST_F(GameCommand, ProfileValuesByHash) {
    ContextCell cell;
    game().set_profile_stat(0xABCD0001, -42);
    game().clear_calls();
    EXPECT_EQ(read_profile_stat(cell, 0xABCD0001).value(), -42);
    EXPECT_EQ(game().calls().back().name, "read_profile_stat");
    EXPECT_EQ(game().calls().back().args, std::vector<u64>{0xABCD0001});

    // The value travels as the float's bits in one word, and the game then holds it as the whole
    // number 17.
    ASSERT_TRUE(write_profile_stat(cell, 0xABCD0002, 17.0f).is_ok());
    EXPECT_EQ(game().calls().back().args, (std::vector<u64>{0xABCD0002, bits(17.0f)}));
    EXPECT_EQ(game().profile_stat(0xABCD0002), 17);
    // A value that is not a number is refused before the game is asked.
    for (float bad : kNonFinite) {
        SCOPED_TRACE(bad);
        game().clear_calls();
        const Status r = write_profile_stat(cell, 0xABCD0002, bad);
        ASSERT_TRUE(r.is_error());
        EXPECT_EQ(r.error(), Error::invalid_argument("profile values must be finite"));
        EXPECT_TRUE(game().calls().empty());
        EXPECT_EQ(game().profile_stat(0xABCD0002), 17);
    }

    // A hash the game does not have: no call.
    game().clear_calls();
    // The miss still builds the table, as the last check shows. The answer is marked as not found
    // and its first result word is zero, so found is what tells it from a command that returned 0.
    const CommandAnswer answer = call_command_by_hash(cell, 0x0123456789ABCDEFull, CommandArgs{}, 1);
    EXPECT_FALSE(answer.found);
    EXPECT_EQ(answer.results.words[0], 0u);
    EXPECT_TRUE(game().calls().empty());
    EXPECT_TRUE(cell.borrow()->command_table.built());
}

TEST_F(GameCommand, ProfileValuesMissingFromTheBuild) {
    // The stand-in's own hashes: a typo in the library's would otherwise leave out nothing and still pass.
    make_game(
        {.missing_commands = {layout::commands::kHashedCommands[0].hash, layout::commands::kHashedCommands[1].hash}});
    // Made after the game was replaced: a cell keeps the table of the image it first scanned.
    ContextCell cell;
    game().clear_calls();
    EXPECT_EQ(read_profile_stat(cell, 1).error(), Error::not_found());
    EXPECT_EQ(write_profile_stat(cell, 1, 2.0f).error(), Error::not_found());
    EXPECT_TRUE(game().calls().empty());
}

TEST_F(GameCommand, TheTableIsBuiltOnceAnImageIsThereAndKept) {
    const u64 hash = game_build::kHashReadProfileStat;
    // The lookup gives an absolute address, the image base plus the handler's RVA.
    const u64 handler = game().base() + game().hashed_handler_rva(hash);
    ContextCell cell;
    ORMEL_LINK.image_base = 0; // no image yet: nothing found, nothing read, nothing kept
    EXPECT_FALSE(command_handler_by_hash(cell, hash).has_value());
    EXPECT_FALSE(cell.borrow()->command_table.built());
    ORMEL_LINK.image_base = game().base();
    EXPECT_EQ(command_handler_by_hash(cell, hash), handler);
    EXPECT_TRUE(cell.borrow()->command_table.built());

    // Built once: a handler the scan would no longer recognise is still found.
    const u8* code = game().at(game().hashed_handler_rva(hash));
    const u8 count_test[] = {0x83, 0x79, 0x10, 0x00};
    // Searches the 77 bytes the scan reads of a function. The ASSERT after it matters, because
    // patching at the end position would change some other byte.
    const u8* at = std::search(code, code + 77, std::begin(count_test), std::end(count_test));
    ASSERT_NE(at, code + 77);
    game().set_code_byte(static_cast<u32>(at - game().at(0)), 0x90);
    EXPECT_EQ(command_handler_by_hash(cell, hash), handler);
    // A new context has to scan again and no longer finds the handler. That shows the patch did
    // hide it, and that the first cell answered from its kept table.
    ContextCell fresh;
    EXPECT_FALSE(command_handler_by_hash(fresh, hash).has_value());
}

TEST_F(GameCommand, ALookupWhileTheContextIsBorrowedIsFatal) {
    ContextCell cell;
    // Held to the end of the test, so the lookup's own borrow of the cell meets one that is still
    // out.
    auto held = cell.borrow();
    auto report = host().expect_fatal([&] { (void)read_profile_stat(cell, 1); });
    ASSERT_TRUE(report.has_value());
    EXPECT_NE(report->find("already borrowed"), std::string::npos) << *report;
}

TEST_F(GameCommand, RelationshipGroups) {
    auto p = game().spawn(Kind::Ped);
    const Ped ped = GameWorld::ped(p);
    const u32 gang = joaat_lower("gang_ostrel");
    game().clear_calls();
    // The library asks whether the group is known before it makes a handle, so an unknown group
    // costs one call and changes nothing.
    EXPECT_EQ(set_ped_relationship_group(ped, gang).error(), Error::not_found());
    EXPECT_EQ(game().calls().size(), 1u); // only the question
    EXPECT_EQ(game().calls()[0].name, "relationship_group_known");

    game().know_group(gang);
    // Taken before the calls are cleared, because making a handle is itself a call to the game and
    // would shift the positions checked below.
    const Handle h = script_handle(ped).value();
    game().clear_calls();
    ASSERT_TRUE(set_ped_relationship_group(ped, gang).is_ok());
    const std::vector<u64> args = {h.words[0], h.words[1], gang};
    std::vector<std::string> names;
    for (const auto& c : game().calls())
        names.push_back(c.name);
    // The order matters to the checks after it: calls 2 and 3 are the two setters, which get the
    // same handle words and group.
    EXPECT_EQ(names, (std::vector<std::string>{"relationship_group_known", "script_handle_of_object",
                                               "set_ped_relationship_group", "set_ped_default_relationship_group"}));
    EXPECT_EQ(game().calls()[2].args, args);
    EXPECT_EQ(game().calls()[3].args, args);
    EXPECT_EQ(game().group_of(p), gang);
    EXPECT_EQ(game().default_group_of(p), gang);

    // A stale ped reaches nothing of the game.
    game().remove(p);
    game().clear_calls();
    // The ped is checked before anything else: not even the question about the group, which is
    // known by now, is asked.
    EXPECT_EQ(set_ped_relationship_group(ped, gang).error().kind(), ErrorKind::EntityGone);
    EXPECT_TRUE(game().calls().empty());
}

TEST_F(GameCommand, HoldingControlsBack) {
    const u32 jump = joaat_lower("input_jump");
    EXPECT_FALSE(game_control_active(jump));
    game().set_control_active(jump, true);
    EXPECT_TRUE(game_control_active(jump));
    disable_game_control(jump);
    EXPECT_EQ(game().calls_named("disable_control").back().args, (std::vector<u64>{0, jump, 1}));
    EXPECT_EQ(game().calls_named("control_active").back().args, (std::vector<u64>{0, jump}));
    EXPECT_TRUE(game().control_held_back(jump));
    EXPECT_FALSE(game_control_active(jump));
    // Held back for one frame only: there is no release call.
    advance(16);
    EXPECT_TRUE(game_control_active(jump));
    // Checks the library's constant by its effect: the control the game then holds back is the one
    // with this hash.
    disable_game_control(boarding_blocked_control);
    EXPECT_TRUE(game().control_held_back(0xFEFAB9B4));
}

} // namespace
