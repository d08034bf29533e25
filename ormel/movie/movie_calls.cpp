// Calls into a live movie: its root's methods and variables with the game's value
// records, each call alone under the UI lock, and the values it gives back.
#include "ormel/movie/movie_calls.h"

#include <bit>

#include "ormel-rt/engine/engine.h"
#include "ormel-rt/game_build/movies.h"
#include "ormel-rt/text/utf8.h"
#include "ormel/movie/movie_game.h"
#include "ormel/movie/movie_scene.h"

namespace ormel {

namespace gb = game_build;

namespace {

using InvokeFn = bool(ORMEL_MSABI*)(u64 root, const char* path, u8* result, const u8* values, u32 count);
using GetVariableFn = bool(ORMEL_MSABI*)(u64 root, u8* result, const char* path);
using ReleaseValueFn = void(ORMEL_MSABI*)(u8* record);

// Builds the record from nothing: zeros first, then the leading mark bytes, then the type and the
// data word. Narrow values are widened into the 64-bit data word by the callers.
void set_record(GfxValueRecord& r, u32 type, u64 data) {
    r.bytes = {};
    for (u64 i = 0; i < gb::kGfxValueMarkBytes; ++i)
        r.bytes[i] = 0xFF;
    __builtin_memcpy(r.bytes.data() + gb::kGfxValueTypeField, &type, 4);
    __builtin_memcpy(r.bytes.data() + gb::kGfxValueDataField, &data, 8);
}

u32 record_type(const GfxValueRecord& r) {
    u32 type;
    __builtin_memcpy(&type, r.bytes.data() + gb::kGfxValueTypeField, 4);
    return type;
}

// Gives all eight data bytes whatever the type is; the caller narrows them to the width its type
// uses.
u64 record_data(const GfxValueRecord& r) {
    u64 data;
    __builtin_memcpy(&data, r.bytes.data() + gb::kGfxValueDataField, 8);
    return data;
}

// A text of the game's, read up to its NUL and at most the read limit.
std::string read_movie_text(u64 text) {
    if (!game_range_ok(text))
        return {};
    const char* p = reinterpret_cast<const char*>(text);
    // One byte past the limit tells whether the cut falls inside a character; the text
    // goes on at least to its NUL, so that byte is there.
    usize n = 0;
    // With the 4096-byte limit, a text of exactly 4096 bytes stops at its NUL with n = 4096 and
    // loses nothing, while a longer one stops at n = 4097 and is then cut back.
    while (n <= gb::kMovieTextReadMax && p[n] != '\0')
        ++n;
    return utf8_lossy(cut_at_char_boundary(std::string_view(p, n), gb::kMovieTextReadMax));
}

// The movie's root object of a created scene whose movie is loaded.
Result<u64> movie_root(const MovieScene& scene) {
    // Each pointer is checked before anything is read through it. A pointer that fails means
    // NotReady, so the caller may try again later.
    if (!movie_scene_loaded(scene) || !game_address_ok(scene.ui_manager))
        return Error::not_ready();
    const u64 movie = game_read<u64>(scene.view + gb::kViewMovieField);
    if (!game_address_ok(movie))
        return Error::not_ready();
    const u64 root = game_read<u64>(movie + gb::kMovieRootField);
    if (!game_address_ok(root))
        return Error::not_ready();
    // The root's first word is its method table. It is compared relative to the image base, so the
    // test holds wherever the image is loaded. A mismatch is Unsupported, since waiting wouldn't
    // change it.
    if (game_read<u64>(root) != game_image_base() + gb::kAs3RootMethods)
        return Error::unsupported("the movie isn't an ActionScript 3 movie");
    return root;
}

// The path is handed over as a C string, which ends at the first NUL: "root.a\0b" would silently
// name "root.a".
Status check_path(std::string_view path) {
    if (path.find('\0') != std::string_view::npos)
        return Error::invalid_argument("path with a NUL");
    return Status();
}

Error no_such_member() { return Error::failed("the movie has no such function or variable"); }

} // namespace

// Everything is copied out of the record, text included, before a managed value is released; after
// that the text's memory must not be read.
MovieValue gfx_value_to_movie_value(GfxValueRecord& record) {
    const u32 type = record_type(record);
    const u64 data = record_data(record);
    const bool managed = (type & gb::kGfxManagedBit) != 0;
    MovieValue value;
    switch (type & ~gb::kGfxManagedBit) {
    case gb::kGfxUndefined: value = MovieValue::undefined(); break;
    case gb::kGfxNull: value = MovieValue::null(); break;
    // Only the low byte decides, so a data word of 0x100 is false.
    case gb::kGfxBool: value = MovieValue::of_bool((data & 0xFF) != 0); break;
    case gb::kGfxInt: value = MovieValue::of_int(static_cast<i32>(static_cast<u32>(data))); break;
    case gb::kGfxUInt: value = MovieValue::of_uint(static_cast<u32>(data)); break;
    case gb::kGfxNumber: value = MovieValue::of_num(std::bit_cast<double>(data)); break;
    case gb::kGfxText: {
        u64 text = data;
        // A managed text has one more step: the data word points to a word that holds the text's
        // address. An unmanaged one holds the address itself.
        if (managed)
            text = game_address_ok(data) ? game_read<u64>(data) : 0;
        value = MovieValue::of_text(read_movie_text(text));
        break;
    }
    // The type is kept with its managed bit, as the game gave it.
    default: value = MovieValue::other(type); break;
    }
    if (managed)
        game_function<ReleaseValueFn>(gb::kFnReleaseValue)(record.bytes.data());
    return value;
}

Result<MovieValue> call_movie_method(MovieScene& scene, std::string_view path, std::span<const MovieArg> args) {
    const u64 root = TRY(movie_root(scene));
    TRY(check_path(path));
    const std::string c_path(path);

    // Texts go to the movie as copies without their NULs; the copies outlive the call.
    std::vector<std::string> texts;
    // The records keep raw c_str() pointers. Without the reserve, growing the vector could move
    // short strings, whose characters lie inside the string object, and leave earlier records
    // pointing at freed memory.
    texts.reserve(args.size());
    std::vector<GfxValueRecord> values(args.size());
    for (usize i = 0; i < args.size(); ++i) {
        const MovieArg& a = args[i];
        switch (a.tag) {
        case MovieArg::Tag::Text: {
            std::string& t = texts.emplace_back();
            t.reserve(a.text.size());
            // "a\0b" reaches the movie as "ab" instead of ending at "a".
            for (char c : a.text)
                if (c != '\0')
                    t.push_back(c);
            set_record(values[i], gb::kGfxText, reinterpret_cast<u64>(t.c_str()));
            break;
        }
        // The cast through u32 keeps the upper half of the data word zero: -1 becomes
        // 0x00000000FFFFFFFF, which the reading side turns back into -1.
        case MovieArg::Tag::Int: set_record(values[i], gb::kGfxInt, static_cast<u32>(a.int_value)); break;
        case MovieArg::Tag::UInt: set_record(values[i], gb::kGfxUInt, a.uint_value); break;
        case MovieArg::Tag::Num: set_record(values[i], gb::kGfxNumber, std::bit_cast<u64>(a.num)); break;
        case MovieArg::Tag::Bool: set_record(values[i], gb::kGfxBool, a.boolean ? 1 : 0); break;
        case MovieArg::Tag::Null:
        default: set_record(values[i], gb::kGfxNull, 0); break;
        }
    }

    const auto invoke = virtual_function<InvokeFn>(root, gb::kRootInvokeSlot);
    if (!invoke)
        return no_such_member();
    // Starts as undefined, so a call that leaves the record alone reads back as Undefined.
    GfxValueRecord result;
    set_record(result, gb::kGfxUndefined, 0);
    bool taken;
    {
        // The lock spans the call alone; the result is converted after it is given back.
        UiLock lock(scene.ui_manager);
        taken = invoke(root, c_path.c_str(), result.bytes.data(), values.empty() ? nullptr : values[0].bytes.data(),
                       static_cast<u32>(values.size()));
    }
    if (!taken)
        return no_such_member();
    return gfx_value_to_movie_value(result);
}

// Drops the returned value and keeps NotReady apart from the other errors, which all become
// Failed.
MovieAnswer call_movie_method_bool(MovieScene& scene, std::string_view path, std::span<const MovieArg> args) {
    Result<MovieValue> r = call_movie_method(scene, path, args);
    if (r.is_ok())
        return MovieAnswer::Taken;
    return r.error().kind() == ErrorKind::NotReady ? MovieAnswer::NotReady : MovieAnswer::Failed;
}

// Takes the same steps as call_movie_method without arguments, but the game's operation takes the
// result record before the path.
Result<MovieValue> get_movie_variable(MovieScene& scene, std::string_view path) {
    const u64 root = TRY(movie_root(scene));
    TRY(check_path(path));
    const std::string c_path(path);
    const auto get = virtual_function<GetVariableFn>(root, gb::kRootGetVariableSlot);
    if (!get)
        return no_such_member();
    GfxValueRecord result;
    set_record(result, gb::kGfxUndefined, 0);
    bool taken;
    {
        UiLock lock(scene.ui_manager);
        taken = get(root, result.bytes.data(), c_path.c_str());
    }
    if (!taken)
        return no_such_member();
    return gfx_value_to_movie_value(result);
}

} // namespace ormel
