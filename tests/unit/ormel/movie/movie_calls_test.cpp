// Calls into a live movie: typed arguments as the game took them, each call under
// the UI lock, the errors before and after the call, and the values read back.
#include <bit>
#include <cstring>

#include "tests/unit/ormel/movie/movie_fixture.h"
#include "ormel-rt/game_build/movies.h"
#include "ormel/movie/movie_game.h"
#include "standin/game/layout/movies.h"
#include "ormel/movie/movie_calls.h"
#include "ormel/movie/movie_text.h"

namespace {

using namespace ormel;
using standin::GfxValue;
namespace gb = game_build;

// One scene is made live before each test of this class, so the tests start at the call itself. It
// is a plain member that a test may damage, as long as later steps in the same test get the right
// values back.
class MovieCalls : public MovieWorld {
protected:
    // The base set-up has to come first: live_scene() creates a scene in the game and advances its
    // frames.
    void SetUp() override {
        MovieWorld::SetUp();
        scene_ = live_scene();
    }
    MovieScene scene_;
};

// The path is one the movie doesn't know, so the call ends in an error, yet the arguments have
// already been handed over by then and can be compared one by one.
TEST_F(MovieCalls, ArgumentsReachTheRootTypedAndTextsLoseTheirNuls) {
    // The length 5 is needed to get the NUL into the string; without it the text would end at
    // "Cr". The uint 0xFFFFFFF0 would read as -16 if it were passed as a signed int, so it tells
    // the two integer types apart.
    const MovieArg args[] = {
        MovieArg::of_text(std::string("Cr\0ew", 5)),
        MovieArg::null(),
        MovieArg::of_int(-7),
        MovieArg::of_uint(0xFFFFFFF0),
        MovieArg::of_num(2.5),
        MovieArg::of_bool(true),
        MovieArg::of_text(""),
    };
    Result<MovieValue> r = call_movie_method(scene_, "root.any_method", args);
    EXPECT_EQ(r.error(), Error::failed("the movie has no such function or variable"));
    ASSERT_EQ(game().movie_calls().size(), 1u);
    const standin::MovieCall& call = game().movie_calls()[0];
    EXPECT_EQ(call.scene, "test_scene");
    EXPECT_EQ(call.path, "root.any_method");
    EXPECT_FALSE(call.get_variable);
    EXPECT_TRUE(call.locked);
    // The NUL is taken out and the text goes on after it: five bytes in, "Crew" out. The empty
    // text stays a text and does not turn into null.
    EXPECT_EQ(call.args, (std::vector<GfxValue>{GfxValue::string("Crew"), GfxValue::null(), GfxValue::int32(-7),
                                                GfxValue::uint32(0xFFFFFFF0), GfxValue::number(2.5),
                                                GfxValue::boolean(true), GfxValue::string("")}));
    // The lock is the UI manager's, taken for the call alone.
    const u64 manager = *reinterpret_cast<u64*>(game().base() + gb::kUiManagerPointer);
    // One take and one release for one call, with the lock's address being a field inside the
    // manager.
    EXPECT_EQ(game().calls_named("take_lock").size(), 1u);
    EXPECT_EQ(game().calls_named("take_lock")[0].args, (std::vector<u64>{manager + gb::kUiManagerLockField}));
    EXPECT_EQ(game().calls_named("release_lock").size(), 1u);
    EXPECT_TRUE(game().unreleased().count("ui lock") == 0);
}

// Follows the eight arguments of root.ormel_set into the drawn panel, then checks that the two
// methods refuse a wrong number of arguments.
TEST_F(MovieCalls, TheFrameworkMovieDrawsWhatOrmelSetIsGiven) {
    // Each row is a mark, a label and a value, split by tabs, with newlines between rows. The mark
    // picks the drawing: 1 gives [x], 0 gives [ ], a gives a plain row, and s adds the arrow at
    // the end.
    const std::string rows = "1\tBackup\t\n0\tFollow\t\na\tMoney\t$1,200\ns\tCrew\t3";
    const MovieArg set[] = {
        MovieArg::of_text("OSTREL"), MovieArg::null(),
        MovieArg::of_text("2/4"),    MovieArg::of_text(rows),
        MovieArg::of_int(1),         MovieArg::of_text("Who walks with you"),
        MovieArg::of_text("Search"), MovieArg::of_text("No matches"),
    };
    EXPECT_EQ(call_movie_method_bool(scene_, "root.ormel_set", set), MovieAnswer::Taken);
    // The selected index counts from zero, so 1 puts the > before Follow. The null in the second
    // place means no search text, which leaves the sub line to "2/4".
    EXPECT_EQ(game().menu_panel_text("test_scene"), "== OSTREL ==\n"
                                                    "   2/4\n"
                                                    "   [x] Backup\n"
                                                    " > [ ] Follow\n"
                                                    "   Money                              $1,200\n"
                                                    "   Crew                                  3 \xE2\x80\xBA\n"
                                                    "   --\n"
                                                    "   Who walks with you\n");
    // A search text shows on the sub line; with no rows the no-matches label stands alone.
    const MovieArg search[] = {
        MovieArg::of_text("OSTREL"), MovieArg::of_text("zz"),
        MovieArg::of_text("0/0"),    MovieArg::of_text(""),
        MovieArg::of_int(-1),        MovieArg::of_text(""),
        MovieArg::of_text("Search"), MovieArg::of_text("No matches"),
    };
    // Here the index is -1 as there is no row to select, and the empty description leaves out both
    // its own line and the -- above it.
    EXPECT_EQ(call_movie_method_bool(scene_, "root.ormel_set", search), MovieAnswer::Taken);
    EXPECT_EQ(game().menu_panel_text("test_scene"), "== OSTREL ==\n   Search zz_\n   No matches\n");
    EXPECT_EQ(call_movie_method_bool(scene_, "root.ormel_hide", {}), MovieAnswer::Taken);
    EXPECT_EQ(game().menu_panel_text("test_scene"), "");
    // The movie does not take its methods with other arguments.
    EXPECT_EQ(call_movie_method_bool(scene_, "root.ormel_set", std::span(set, 7)), MovieAnswer::Failed);
    // Seven of the eight arguments are too few for root.ormel_set, and a single one is too many
    // for root.ormel_hide.
    EXPECT_EQ(call_movie_method_bool(scene_, "root.ormel_hide", std::span(set, 1)), MovieAnswer::Failed);
}

// Keeps two kinds of refusal apart: Failed, when the call was refused, and NotReady, when the
// movie can't be called at present. The image layer relies on this, since it sends a text again
// after NotReady but counts it as sent after Failed.
TEST_F(MovieCalls, ErrorsBeforeTheCallAndWhenItIsNotTaken) {
    // The explicit lengths carry the NUL into the path. Such a path is turned down before the
    // movie is reached, which the empty call list further down confirms.
    EXPECT_EQ(call_movie_method(scene_, std::string_view("root.a\0b", 8), {}).error(),
              Error::invalid_argument("path with a NUL"));
    EXPECT_EQ(get_movie_variable(scene_, std::string_view("root.\0", 6)).error(),
              Error::invalid_argument("path with a NUL"));
    game().script_movie_answer("root.ormel_hide", {false, {}});
    // A scripted answer serves one call, so the same call right after it is taken again.
    EXPECT_EQ(call_movie_method_bool(scene_, "root.ormel_hide", {}), MovieAnswer::Failed);
    EXPECT_EQ(call_movie_method_bool(scene_, "root.ormel_hide", {}), MovieAnswer::Taken);
    EXPECT_EQ(get_movie_variable(scene_, "root.nothing").error(),
              Error::failed("the movie has no such function or variable"));
    EXPECT_TRUE(game().movie_calls_to(std::string_view("root.a\0b", 8)).empty());

    // A movie that is loading again, or whose view or root fails the address check, is not ready.
    game().set_movie_loaded("test_scene", false);
    EXPECT_EQ(call_movie_method_bool(scene_, "root.ormel_hide", {}), MovieAnswer::NotReady);
    EXPECT_EQ(get_movie_variable(scene_, "root.x").error().kind(), ErrorKind::NotReady);
    game().set_movie_loaded("test_scene", true);
    // The root is found by two reads from the view: view to movie instance, then instance to root.
    // The test breaks one link at a time and restores it, so each NotReady has a single cause.
    const u64 view = scene_.view;
    const u64 instance = *reinterpret_cast<u64*>(view + gb::kViewMovieField);
    const u64 root = *reinterpret_cast<u64*>(instance + gb::kMovieRootField);
    *reinterpret_cast<u64*>(instance + gb::kMovieRootField) = root + 4;
    EXPECT_EQ(call_movie_method_bool(scene_, "root.ormel_hide", {}), MovieAnswer::NotReady);
    *reinterpret_cast<u64*>(instance + gb::kMovieRootField) = root;
    // This time the first link is bad, so the call has to stop before it reads anything through
    // the view.
    scene_.view = 0x8;
    EXPECT_EQ(call_movie_method_bool(scene_, "root.ormel_hide", {}), MovieAnswer::NotReady);
    scene_.view = view;
    // With both links restored the call is taken, which shows that the answers before came from
    // the damage and not from a lasting change in the scene.
    EXPECT_EQ(call_movie_method_bool(scene_, "root.ormel_hide", {}), MovieAnswer::Taken);
    // The state alone is enough to stop a call, even while the view's address is still good.
    scene_.state = kSceneReleased;
    EXPECT_EQ(call_movie_method_bool(scene_, "root.ormel_hide", {}), MovieAnswer::NotReady);
    scene_.state = kSceneCreated;

    // A movie of another kind is not called at all.
    game().set_movie_as3(false);
    // The kind is set before this scene is made, and the id is one higher because scene_ still
    // holds kTestId. The call list is then cleared so that the final check speaks of this scene
    // alone.
    MovieScene other = live_scene("other_scene", kTestId + 1);
    game().clear_movie_calls();
    EXPECT_EQ(call_movie_method(other, "root.ormel_hide", {}).error(),
              Error::unsupported("the movie isn't an ActionScript 3 movie"));
    // The unsupported error becomes Failed here, not NotReady.
    EXPECT_EQ(call_movie_method_bool(other, "root.ormel_hide", {}), MovieAnswer::Failed);
    EXPECT_TRUE(game().movie_calls().empty());
}

// Puts each value through both ways back, as a variable and as the result of a call, and expects
// the same conversion from each.
TEST_F(MovieCalls, ValuesReadBackByTypeTextsBoundedAndManagedOnesReleased) {
    struct Case {
        GfxValue given;
        MovieValue want;
    };
    const std::string long_text(5000, 'x');
    // Texts are cut at 4096 bytes. With 4095 bytes of y, the two-byte character would have just
    // its first byte inside the limit, so it is dropped whole and 4095 bytes remain.
    std::string cut_in_char(4095, 'y');
    cut_in_char += "\xC3\xA9zz"; // a two-byte character across the limit
    // A byte that isn't UTF-8 comes back as the replacement character EF BF BD. The literal is
    // split after \xFF because b is a hex digit and would join the escape. A type the library has
    // no form for keeps its raw number, including the 0x40 bit.
    const Case cases[] = {
        {GfxValue::undefined(), MovieValue::undefined()},
        {GfxValue::null(), MovieValue::null()},
        {GfxValue::boolean(true), MovieValue::of_bool(true)},
        {GfxValue::int32(-3), MovieValue::of_int(-3)},
        {GfxValue::uint32(4000000000u), MovieValue::of_uint(4000000000u)},
        {GfxValue::number(-0.25), MovieValue::of_num(-0.25)},
        {GfxValue::string("stage 2"), MovieValue::of_text("stage 2")},
        {GfxValue::string("managed", true), MovieValue::of_text("managed")},
        {GfxValue::string(long_text, true), MovieValue::of_text(std::string(4096, 'x'))},
        {GfxValue::string(cut_in_char), MovieValue::of_text(std::string(4095, 'y'))},
        {GfxValue::string("a\xFF"
                          "b"),
         MovieValue::of_text("a\xEF\xBF\xBD"
                             "b")},
        {GfxValue{9, 0x1234, {}}, MovieValue::other(9)},
        {GfxValue{9 | 0x40, 0, {}}, MovieValue::other(9 | 0x40)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt_movie_value(c.want));
        game().set_movie_variable("root.speech_stage", c.given);
        Result<MovieValue> got = get_movie_variable(scene_, "root.speech_stage");
        ASSERT_TRUE(got.is_ok());
        EXPECT_EQ(got.value(), c.want);
        game().script_movie_answer("root.ormel_hide", {true, c.given});
        EXPECT_EQ(call_movie_method(scene_, "root.ormel_hide", {}).value(), c.want);
        // Checked inside the loop, so a managed value that was not given back is traced to its own
        // case.
        EXPECT_EQ(game().unreleased().count("managed value"), 0u);
    }
    EXPECT_TRUE(game().movie_calls_to("root.speech_stage").back().get_variable);
    EXPECT_TRUE(game().movie_calls_to("root.speech_stage").back().locked);
    // Three of the cases are managed: the two texts marked true and the type with 0x40 set. Each
    // is read twice, once per way back, which makes 3 x 2 = 6 releases.
    EXPECT_EQ(game().calls_named("release_value").size(), 6u);
}

// Calls the root's invoke function directly, without call_movie_method, so the test has to build
// the argument record and take the lock itself.
TEST_F(MovieCalls, TheRootRecordsAManagedTextAsItsText) {
    // The library sends plain texts only; a managed one, as the game's own code sends
    // it, is recorded by its text all the same.
    namespace sm = standin::layout::movies;
    const u64 instance = *reinterpret_cast<u64*>(scene_.view + gb::kViewMovieField);
    const u64 root = *reinterpret_cast<u64*>(instance + gb::kMovieRootField);
    using InvokeFn = bool(ORMEL_MSABI*)(u64, const char*, sm::GfxValueRecord*, const sm::GfxValueRecord*, u32);
    // The first word of the root is the address of its function table, and the invoke function is
    // read from its slot there.
    const auto invoke = *reinterpret_cast<InvokeFn*>(*reinterpret_cast<u64*>(root) + gb::kRootInvokeSlot);
    const char* text = "managed";
    sm::GfxValueRecord arg{}, result{};
    std::memset(arg.marks, 0xFF, sizeof arg.marks);
    arg.type = sm::kText | sm::kManaged;
    // A managed text has one more step than a plain one: data holds the address of the pointer,
    // not of the characters. The variable text must therefore live until the call is over.
    arg.data = reinterpret_cast<u64>(&text);
    const u64 manager = *reinterpret_cast<u64*>(game().base() + gb::kUiManagerPointer);
    game().script_movie_answer("root.game_call", {true, {}});
    {
        // The fixture counts misuse of the UI lock at the end of the test, so the direct call must
        // be made with it held. The inner block gives it back before the checks.
        UiLock lock(manager);
        EXPECT_TRUE(invoke(root, "root.game_call", &result, &arg, 1));
    }
    ASSERT_EQ(game().movie_calls().size(), 1u);
    EXPECT_EQ(game().movie_calls()[0].args, (std::vector<GfxValue>{GfxValue::string("managed", true)}));
}

// Needs no live scene, as the record is converted without a call into the movie.
TEST_F(MovieWorld, ATextWhosePointerFailsTheCheckReadsEmpty) {
    GfxValueRecord record;
    standin::layout::movies::GfxValueRecord r{};
    std::memset(r.marks, 0xFF, sizeof r.marks);
    r.type = 6;
    r.data = 0x10; // below the game's range
    std::memcpy(record.bytes.data(), &r, sizeof r);
    // The type still says text, so the answer is an empty text and not null. The value isn't
    // managed, so there is nothing to release.
    EXPECT_EQ(gfx_value_to_movie_value(record), MovieValue::of_text(""));
    EXPECT_TRUE(game().calls_named("release_value").empty());
}

} // namespace
