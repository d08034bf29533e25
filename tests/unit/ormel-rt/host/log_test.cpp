#include <cstring>

#include "tests/unit/host_fixture.h"
#include "ormel-rt/cell.h"
#include "ormel-rt/fatal.h"
#include "ormel-rt/host/host.h"
#include "ormel-rt/memory.h"
#include "ormel-rt/host/log.h"

namespace {

using namespace ormel;

class Log : public HostFixture {};

TEST_F(Log, TimestampField) {
    struct Case {
        u64 elapsed_ms;
        const char* prefix;
    };
    const Case cases[] = {
        {0, "[     0.000] "},           {83'007, "[    83.007] "},         {1'234'567, "[  1234.567] "},
        {123'456'789, "[123456.789] "}, {1'000'000'001, "[1000000.001] "},
    };
    open_log_file(nullptr);
    u64 base = now_ms();
    for (const auto& c : cases) {
        host().clear_debug();
        host().advance_ms(base + c.elapsed_ms - now_ms());
        log_line("x");
        auto lines = host().debug_lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], std::string("ormel: ") + c.prefix + "x\r\n");
    }
}

TEST_F(Log, ClockUses128BitArithmetic) {
    // count * 1e6 overflows 64 bits here; the 128-bit product must not.
    host().set_frequency(3'000'000'000);
    host().advance_us(10'000'000'000'000ull); // ~116 days
    EXPECT_EQ(now_micros(), 10'000'000'000'000ull);
    host().set_frequency(0);
    EXPECT_EQ(now_micros(), 0u);
    open_log_file(nullptr);
    log_line("zero");
    EXPECT_EQ(host().debug_lines().back(), "ormel: [     0.000] zero\r\n");
    host().set_frequency(-5);
    EXPECT_EQ(now_micros(), 0u);
}

TEST(Clock, CounterToMicrosAgreesWithTheWideProduct) {
    // Seconds and remainder taken apart must truncate exactly as count × 10^6 / freq.
    const i64 frequencies[] = {1,
                               3,
                               1'000,
                               3'579'545,
                               10'000'000,
                               3'000'000'000,
                               9'223'372'036'853ll,
                               9'223'372'036'855ll,
                               9'223'372'036'854'775'807ll};
    const i64 counts[] = {0, 1, 2, 999'999, 1'000'000'007, 123'456'789'012'345ll, 9'223'372'036'854'775'807ll};
    for (i64 f : frequencies)
        for (i64 c : counts) {
            const unsigned __int128 wide = static_cast<unsigned __int128>(c) * 1'000'000 / static_cast<u64>(f);
            EXPECT_EQ(counter_to_micros(c, f), static_cast<u64>(wide)) << c << " / " << f;
        }
}

TEST_F(Log, FileGetsWholeLineDebugCopyDropsNul) {
    std::u16string path = std::u16string(standin::kGameFolder) + u"ormel.log";
    open_log_file(path.c_str());
    ASSERT_TRUE(log_file_open());
    host().advance_ms(1500);
    log_line(std::string_view("a\0b", 3));
    EXPECT_EQ(host().read_game_file("ormel.log"), std::string("[     1.500] a\0b\r\n", 18));
    EXPECT_EQ(host().debug_lines().back(), "ormel: [     1.500] ab\r\n");
}

TEST_F(Log, FailedOrShortWriteEndsFileLogging) {
    std::u16string path = std::u16string(standin::kGameFolder) + u"ormel.log";
    open_log_file(path.c_str());
    log_line("one");
    host().short_write_next();
    log_line("two");
    EXPECT_FALSE(log_file_open());
    log_line("three");
    std::string file = host().read_game_file("ormel.log");
    EXPECT_NE(file.find("one"), std::string::npos);
    EXPECT_EQ(file.find("three"), std::string::npos);
    EXPECT_EQ(host().debug_lines().size(), 3u); // the debug copy goes on
    // Opening again (truncating) resumes file logging.
    open_log_file(path.c_str());
    log_line("four");
    EXPECT_EQ(host().read_game_file("ormel.log"), "[     0.000] four\r\n");
}

TEST_F(Log, OpenFailureLeavesNoFile) {
    host().fail_create_matching("ormel.log");
    std::u16string path = std::u16string(standin::kGameFolder) + u"ormel.log";
    open_log_file(path.c_str());
    EXPECT_FALSE(log_file_open());
    log_line("debug only");
    EXPECT_EQ(host().debug_lines().size(), 1u);
}

TEST_F(Log, FatalReportIsCutAt511BytesAndReachesTheFile) {
    std::u16string path = std::u16string(standin::kGameFolder) + u"ormel.log";
    open_log_file(path.c_str());
    std::string long_message(2000, 'm');
    auto report = host().expect_fatal([&] { fatal_stop(long_message, SourcePlace{"lib/x.cpp", 12, 5}); });
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->size(), 511u);
    EXPECT_EQ(report->rfind("ormel: FATAL: panicked at lib/x.cpp:12:5:\nmmm", 0), 0u);
    EXPECT_EQ(host().read_game_file("ormel.log"), *report); // no time prefix

    auto short_report = host().expect_fatal([&] { fatal_stop("boom", SourcePlace{"f.cpp", 1, 2}); });
    EXPECT_EQ(*short_report, "ormel: FATAL: panicked at f.cpp:1:2:\nboom\r\n");
}

TEST_F(Log, FatalWhileThisThreadHoldsTheLogLockDoesNotDeadlock) {
    std::u16string path = std::u16string(standin::kGameFolder) + u"ormel.log";
    open_log_file(path.c_str());
    auto& rec = detail::log_record();
    auto report = host().expect_fatal([&] {
        host::lock(&rec.lock);
        rec.lock_owner = host::thread_id();
        fatal_stop("inside the lock", SourcePlace{"f.cpp", 3, 4});
    });
    ASSERT_TRUE(report.has_value());
    EXPECT_NE(report->find("inside the lock"), std::string::npos);
    rec.lock_owner = 0;
    host::unlock(&rec.lock);
}

TEST_F(Log, NestedBorrowIsFatal) {
    auto ends_with = [](const std::string& s, const std::string& tail) {
        return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
    };
    BorrowCell<int> cell(5);
    auto report = host().expect_fatal([&] {
        auto a = cell.borrow_shared();
        auto b = cell.borrow();
    });
    ASSERT_TRUE(report.has_value());
    EXPECT_TRUE(ends_with(*report, ":\nalready borrowed\r\n")) << *report;
    BorrowCell<int> held(5);
    report = host().expect_fatal([&] {
        auto a = held.borrow();
        auto b = held.borrow_shared();
    });
    ASSERT_TRUE(report.has_value());
    EXPECT_TRUE(ends_with(*report, ":\nalready mutably borrowed\r\n")) << *report;
    BorrowCell<int> other(1);
    {
        auto a = other.borrow();
        *a = 2;
    }
    EXPECT_EQ(*other.borrow(), 2); // released borrows can be taken again
}

class Memory : public HostFixture {};

TEST_F(Memory, OverAlignedBlocksKeepTheHostPointerBeforeThem) {
    for (u64 align : {32u, 64u, 4096u}) {
        u64 live = host().live_allocations();
        void* p = mem_alloc(100, align);
        EXPECT_EQ(reinterpret_cast<u64>(p) % align, 0u);
        std::memset(p, 0xAB, 100);
        p = mem_realloc(p, 100, 5000, align);
        EXPECT_EQ(reinterpret_cast<u64>(p) % align, 0u);
        EXPECT_EQ(static_cast<unsigned char*>(p)[99], 0xAB);
        mem_free(p, align);
        EXPECT_EQ(host().live_allocations(), live);
    }
    void* q = mem_alloc(24, 16);
    EXPECT_EQ(reinterpret_cast<u64>(q) % 16, 0u);
    mem_free(q, 16);
}

TEST_F(Memory, RefusedOrOverflowingAllocationIsFatal) {
    host().fail_allocation_in(1);
    auto refused = host().expect_fatal([] { mem_alloc(64, 16); });
    ASSERT_TRUE(refused.has_value());
    EXPECT_NE(refused->find("memory allocation of 64 bytes failed"), std::string::npos);
    auto overflow = host().expect_fatal([] { mem_alloc(~u64{0} - 8, 64); });
    ASSERT_TRUE(overflow.has_value());
    EXPECT_NE(overflow->find("memory allocation"), std::string::npos);
}

} // namespace
