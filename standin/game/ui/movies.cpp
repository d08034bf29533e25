// The stand-in game's UI movie store. Scenes are made the way the game makes them:
// a movie loaded from an in-memory path, a store slot for its name, a view built
// from the slot's render-target descriptor, a scene object set up and added to the
// UI manager; the movie then loads some frames later and its ActionScript 3 root
// takes method calls and variable reads under the UI lock. Each step checks what the
// game relies on, and every check the library makes can be failed on its own.
#include "standin/game/ui/movies.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "standin/game/image/game_image.h"
#include "standin/game/game_state.h"

namespace standin {

namespace {

using std::uint32_t;
using std::uint64_t;
using std::uint8_t;
namespace mv = layout::movies;

constexpr uint32_t kSlotNumbers = 0x00C00010; // high bits the render-target id masks off
// Added to a slot's masked number to form its render-target id. init_movies stores the same value
// in the store, so the ids a caller derives from it agree with the check in construct_view.
constexpr std::int32_t kTargetBase = 0x1200;
// Counts live slots, so freeing one makes room for another reservation.
constexpr uint32_t kSlotCapacity = 32;

mv::MovieStoreObject& store(Game::State& s) { return data_at<mv::MovieStoreObject>(s, mv::Data::MovieStore); }
uint64_t store_address(Game::State& s) { return data_address(s, mv::Data::MovieStore); }

// Gives the function's address inside the game's image, not that of the C++ function here, so
// method tables filled with it look like the game's own.
uint64_t fn_address(Game::State& s, mv::Fn fn) { return s.base + function_slot(fn).rva; }

// Creation and release run without the UI lock.
void unlocked_step(Game::State& s) {
    // Counted rather than fatal, so a test can finish and then read the total through
    // ui_lock_faults.
    if (s.movies.lock_depth)
        ++s.movies.lock_faults;
}

SceneState* scene_of_root(Game::State& s, uint64_t root) {
    // A scene has no root until it loads. Without the test for a non-zero root, asking for 0 would
    // match the first scene that isn't loaded.
    for (auto& [object, scene] : s.movies.scenes)
        if (scene.root == root && root)
            return &scene;
    return nullptr;
}

// Sees scenes that are in the UI: added or foreign, and not on their way out. A scene that was
// merely set up stays invisible, which lets add_scene look for its own id without finding itself.
SceneState* scene_of_id(Game::State& s, uint32_t id) {
    for (auto& [object, scene] : s.movies.scenes)
        if (scene.id == id && (scene.added || scene.foreign) && !scene.unloading)
            return &scene;
    return nullptr;
}

// A one-at-a-time hash over the name with ASCII capitals lowered, so "A" and "a" give the same
// value, 0xCA2E9442. An empty name gives 0. Views, slots and descriptors are matched by this
// value.
uint32_t name_hash(const char* name) {
    uint32_t h = 0;
    for (const char* p = name; *p; ++p) {
        char c = *p >= 'A' && *p <= 'Z' ? static_cast<char>(*p | 0x20) : *p;
        // The cast keeps bytes from 0x80 up positive; as signed chars they would be subtracted and
        // change the hash.
        h += static_cast<uint8_t>(c);
        h += h << 10;
        h ^= h >> 6;
    }
    h += h << 3;
    h ^= h >> 11;
    h += h << 15;
    return h;
}

// Gives the scene its movie instance and root, then marks the view as loaded. It writes through
// scene.view, so a view must be attached.
void load_now(Game::State& s, SceneState& scene) {
    scene.loaded = true;
    scene.instance = s.heap_alloc(sizeof(mv::MovieInstance));
    // The first word of the root is its method table. It shows whether this is an ActionScript 3
    // root, which a caller has to find out before using it, because root_scene aborts on the other
    // kind.
    scene.root = s.heap_alloc(0x40);
    *reinterpret_cast<uint64_t*>(scene.root) = scene.as3 ? data_address(s, mv::Data::As3RootMethods)
                                                         : s.movies.other_root_methods;
    reinterpret_cast<mv::MovieInstance*>(scene.instance)->root = scene.root;
    auto* view = reinterpret_cast<mv::MovieView*>(scene.view);
    view->loaded = 1;
    view->movie = scene.instance;
}

// ---- Values ---------------------------------------------------------------------------

GfxValue read_value(const mv::GfxValueRecord& r) {
    // The marks must all be 0xFF, as write_value leaves them, so a record that was zeroed and not
    // finished is caught here.
    for (uint8_t m : r.marks)
        if (m != 0xFF)
            wrong("movie call: a value record without its marks");
    if (r.zero_10 || r.zero_1c || r.zero_28)
        wrong("movie call: a value record with bytes that must be zero");
    GfxValue v;
    v.type = r.type;
    // Numbers and booleans travel as raw bits and are kept that way, while texts are copied out,
    // so the result doesn't depend on the caller's memory.
    switch (r.type) {
    case mv::kUndefined:
    case mv::kNull: break;
    case mv::kBool:
    case mv::kInt:
    case mv::kUInt:
    case mv::kNumber: v.bits = r.data; break;
    case mv::kText:
        if (!r.data)
            wrong("movie call: a text value without its text");
        v.text = read_text(r.data);
        break;
    case mv::kText | mv::kManaged:
        // A managed text has one more step than a plain one: data points to a cell, and the cell
        // holds the text's address. Both must be non-zero.
        if (!r.data || !*reinterpret_cast<const uint64_t*>(r.data))
            wrong("movie call: a managed text without its text");
        v.text = read_text(*reinterpret_cast<const uint64_t*>(r.data));
        break;
    default: wrong("movie call: a value of a type the library never sends");
    }
    return v;
}

// Builds the whole record anew. What it held before is dropped without a release, so a managed
// value in it must have been released by then.
void write_value(Game::State& s, mv::GfxValueRecord& r, const GfxValue& v) {
    std::memset(&r, 0, sizeof r);
    std::memset(r.marks, 0xFF, sizeof r.marks);
    r.type = v.type;
    // The managed bit is masked off, so a managed text gets its text on the heap just like a plain
    // one.
    r.data = (v.type & ~mv::kManaged) == mv::kText ? heap_text(s, v.text) : v.bits;
    // A managed value's data is a cell the game gives back when the value is released.
    if (v.type & mv::kManaged) {
        // Wraps the data in a cell, the form read_value expects for managed texts. The entry in
        // outstanding stays until release_value gives the cell back.
        const uint64_t cell = s.heap_alloc(8);
        *reinterpret_cast<uint64_t*>(cell) = r.data;
        s.outstanding[cell] = "managed value";
        r.data = cell;
    }
}

// ---- What the framework's movie does with its methods ---------------------------------

bool is_text(const GfxValue& v) { return v.type == mv::kText; }

// Draws the call into the scene when it is one of the movie's methods with the
// arguments it takes; false when the movie would not take it.
bool framework_method(SceneState& scene, const std::string& path, const std::vector<GfxValue>& a) {
    if (path == "root.ormel_set") {
        // The number, order and types of the arguments must all match. The second may be null,
        // which means no search; a managed text does not count as a text here.
        if (a.size() != 8 || !is_text(a[0]) || !(is_text(a[1]) || a[1].type == mv::kNull) || !is_text(a[2]) ||
            !is_text(a[3]) || a[4].type != mv::kInt || !is_text(a[5]) || !is_text(a[6]) || !is_text(a[7]))
            return false;
        MenuPanelState& p = scene.panel;
        p.visible = true;
        p.title = a[0].text;
        // Keeps no search apart from an empty search: the first shows the position line, the
        // second the search label with nothing typed yet.
        p.search = is_text(a[1]) ? std::optional<std::string>(a[1].text) : std::nullopt;
        p.position = a[2].text;
        p.rows = a[3].text;
        // Takes the low 32 bits as a signed number, so 0xFFFFFFFF becomes -1, which matches no row
        // in render_panel.
        p.selected = static_cast<std::int32_t>(static_cast<uint32_t>(a[4].bits));
        p.description = a[5].text;
        p.search_label = a[6].text;
        p.no_matches = a[7].text;
        return true;
    }
    if (path == "root.ormel_hide") {
        if (!a.empty())
            return false;
        // The texts stay in the panel; the visible flag alone keeps it from being drawn.
        scene.panel.visible = false;
        return true;
    }
    if (path == "root.ormel_images") {
        if (a.size() != 1 || !is_text(a[0]))
            return false;
        scene.images = a[0].text;
        scene.images_shown = true;
        // Also kept outside the scene, so shown_images still answers after the scene has gone.
        game_state().movies.images = a[0].text;
        return true;
    }
    return false;
}

// The speech movie's frame: each line 11 TAB-separated fields; it answers the lines
// drawn, or -1 with the reason in speech_error for a frame it cannot draw.
GfxValue speech_frame(SceneState& scene, const std::vector<GfxValue>& a) {
    // A refused frame sets speech_error and is not recorded. An accepted one clears the error and
    // is stored whole, so the list holds just the frames that could be drawn.
    if (a.size() != 1 || !is_text(a[0])) {
        scene.speech_error = "speech_frame takes one text";
        return GfxValue::int32(-1);
    }
    const std::string& text = a[0].text;
    std::int32_t lines = 0;
    // An empty text is a valid frame of 0 lines. The condition start <= size means that a line
    // break at the end opens one more, empty line, which then fails the field count.
    for (std::size_t start = 0; !text.empty() && start <= text.size(); ++lines) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        // Eleven fields have ten TABs between them. Empty fields count, so a line of ten TABs
        // alone passes.
        if (std::count(text.begin() + static_cast<std::ptrdiff_t>(start),
                       text.begin() + static_cast<std::ptrdiff_t>(end), '\t') != 10) {
            // lines counts the lines already accepted, so one is added to name the failing line
            // starting from 1.
            scene.speech_error = "line " + std::to_string(lines + 1) + " hasn't 11 fields";
            return GfxValue::int32(-1);
        }
        start = end + 1;
    }
    scene.speech_error.clear();
    scene.speech_frames.push_back(text);
    return GfxValue::int32(lines);
}

// rfind from position 0 can match just at the start, which makes this a prefix test.
bool is_speech_scene(const SceneState& scene) { return scene.name.rfind("ormel_movie_", 0) == 0; }

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx). The arrow E2 80 BA is three
// bytes but one column, so padding by bytes would leave its row two columns short.
std::size_t columns(std::string_view text) {
    std::size_t n = 0;
    for (char c : text)
        if ((static_cast<uint8_t>(c) & 0xC0) != 0x80)
            ++n;
    return n;
}

// Draws the panel as plain text: title, then search or position, up to ten rows, and a description
// if there is one. It reads just the panel state, so equal panels give equal text.
std::string render_panel(const MenuPanelState& p) {
    constexpr std::size_t kWidth = 44;
    std::string out = "== " + p.title + " ==\n";
    // A running search takes the place of the position and ends in an underscore.
    out += "   " + (p.search ? p.search_label + " " + *p.search + "_" : p.position) + "\n";
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The separate test for empty rows is needed because the split would otherwise turn an empty
    // text into one empty row.
    while (!p.rows.empty() && start <= p.rows.size()) {
        std::size_t end = p.rows.find('\n', start);
        if (end == std::string::npos)
            end = p.rows.size();
        lines.push_back(p.rows.substr(start, end - start));
        start = end + 1;
    }
    // Later rows are cut off, so a selected index of 10 or more leaves no row marked.
    if (lines.size() > 10)
        lines.resize(10);
    // Shown for a search without results; an empty list without a search prints nothing here.
    if (lines.empty() && p.search)
        out += "   " + p.no_matches + "\n";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        std::string left = static_cast<std::int32_t>(i) == p.selected ? " > " : "   ";
        const std::size_t t1 = line.find('\t');
        // Without this guard a missing first TAB would make t1 + 1 wrap to 0 and search the line
        // from its start.
        const std::size_t t2 = t1 == std::string::npos ? t1 : line.find('\t', t1 + 1);
        // A row is one kind character, a label and a right-hand text, with exactly two TABs.
        // Others are printed with question marks instead of being dropped, so a bad row shows up
        // in the text.
        if (t1 != 1 || t2 == std::string::npos || line.find('\t', t2 + 1) != std::string::npos) {
            out += left + "?? " + line + "\n";
            continue;
        }
        const char kind = line[0];
        // In "1\tFly\tOn" the TABs are at 1 and 5: the label is the 3 characters from position 2,
        // and the right-hand text starts at 6.
        const std::string label = line.substr(2, t2 - 2);
        std::string right = line.substr(t2 + 1);
        // The kind picks what is added: a box for '0' and '1', an arrow after the right-hand text
        // for 's', nothing for 'a'.
        switch (kind) {
        case '0': left += "[ ] "; break;
        case '1': left += "[x] "; break;
        case 'a': break;
        case 's': right += right.empty() ? "\xE2\x80\xBA" : " \xE2\x80\xBA"; break;
        default: left += "?? "; break;
        }
        left += label;
        if (!right.empty()) {
            const std::size_t used = columns(left) + columns(right);
            // Pads so the right-hand text ends at column 44, with at least two spaces between. A
            // left part of 10 and a right part of 2 columns get 32 spaces; 30 and 14 get 2, and
            // the line grows to 46.
            left += std::string(used + 2 < kWidth ? kWidth - used : 2, ' ');
            left += right;
        }
        out += left + "\n";
    }
    if (!p.description.empty())
        out += "   --\n   " + p.description + "\n";
    return out;
}

// ---- The store and its loader ---------------------------------------------------------

ORMEL_MSABI uint64_t find_scene(uint64_t manager, uint32_t id) {
    auto& s = game_state();
    s.enter("find_scene", {manager, id});
    unlocked_step(s);
    if (manager != s.movies.manager)
        wrong("find_scene: not the UI manager");
    // A fault set by a test replaces the answer, after the arguments were checked.
    if (const std::optional<uint64_t> answer = s.fault_answer("find_scene"))
        return *answer;
    for (const auto& [object, scene] : s.movies.scenes)
        if (scene.id == id && (scene.added || scene.foreign) && !scene.unloading)
            return object;
    // A missing scene isn't answered with 0 but with the address of the manager's own not_found
    // field, so callers have to compare with that address.
    return manager + offsetof(mv::UiManager, not_found);
}

ORMEL_MSABI void write_movie_path(char* buffer, uint64_t capacity, const uint8_t* bytes, uint64_t length, uint64_t zero,
                                  const char* name) {
    auto& s = game_state();
    s.enter("write_movie_path", {capacity, length, zero});
    unlocked_step(s);
    if (capacity != 256 || zero != 0 || !bytes || !name)
        wrong("write_movie_path: unexpected arguments");
    // On a fault the buffer is left as it was, so the caller can notice only by what it put there
    // before.
    if (s.fault("write_movie_path") != Fault::None)
        return;
    // Address and length are written in hex: 32 bytes at 0x1000 named x give
    // "memory:1000:20/x.gfx". load_movie reads this form back, so the two formats must change
    // together.
    std::snprintf(buffer, capacity, "memory:%" PRIx64 ":%" PRIx64 "/%s.gfx", reinterpret_cast<uint64_t>(bytes), length,
                  name);
}

ORMEL_MSABI uint64_t load_movie(uint64_t word_a, uint64_t word_b, const char* path) {
    auto& s = game_state();
    s.enter("load_movie", {word_a, word_b});
    unlocked_step(s);
    // The two words come from the loader object that the store points to; the caller has to pass
    // them on unchanged.
    const auto& loader = *reinterpret_cast<const mv::MovieLoader*>(s.movies.loader);
    if (word_a != loader.word_a || word_b != loader.word_b)
        wrong("load_movie: not the loader's words");
    if (const std::optional<uint64_t> answer = s.fault_answer("load_movie"))
        return *answer;
    uint64_t bytes = 0, length = 0;
    int name_at = 0;
    // %n isn't counted in sscanf's result, so two numbers can be read without the slash having
    // matched. name_at is still 0 then, which is why it is tested as well.
    if (std::sscanf(path, "memory:%" SCNx64 ":%" SCNx64 "/%n", &bytes, &length, &name_at) != 2 || !name_at)
        return 0;
    // The game takes only its own movie format: "GFX", version 10, the length in the header.
    const auto* b = reinterpret_cast<const uint8_t*>(bytes);
    uint32_t header_length = 0;
    // The length is tested first, because the lines below read the first 8 bytes of the movie.
    if (length < 8 || std::memcmp(b, "GFX", 3) != 0 || b[3] != 10)
        return 0;
    std::memcpy(&header_length, b + 4, 4);
    if (header_length != length)
        return 0;
    std::string name(path + name_at);
    // Removes the four characters of ".gfx" that write_movie_path added. The rest becomes the
    // scene's name, by which tests find it.
    if (name.size() > 4)
        name.resize(name.size() - 4);
    const uint64_t movie = s.heap_alloc(0x40);
    // Keeps the address and length of the bytes, not a copy. The movie counts as outstanding until
    // its slot is freed or the object is released.
    s.movies.loaded[movie] = {name, bytes, length};
    s.outstanding[movie] = "loaded movie";
    return movie;
}

ORMEL_MSABI uint32_t hash_name(uint32_t one, const char* name) {
    auto& s = game_state();
    s.enter("hash_name", {one});
    unlocked_step(s);
    if (one != 1 || !name)
        wrong("hash_name: unexpected arguments");
    return name_hash(name);
}

ORMEL_MSABI void reserve_store_slot(uint64_t store_object, uint32_t* slot, uint32_t hash, uint64_t zero) {
    auto& s = game_state();
    s.enter("reserve_store_slot", {store_object, hash, zero});
    unlocked_step(s);
    if (store_object != store_address(s) || zero != 0 || !slot)
        wrong("reserve_store_slot: unexpected arguments");
    // A fault or a full store returns without writing the slot number, so the caller must start
    // with a value it can recognise as no slot.
    if (s.fault("reserve_store_slot") != Fault::None || s.movies.slots.size() >= kSlotCapacity)
        return;
    // next_slot goes up with each reservation and isn't lowered when a slot is freed, so an old
    // number isn't handed out again.
    const uint32_t number = kSlotNumbers + s.movies.next_slot++;
    StoreSlotState& st = s.movies.slots[number];
    st.hash = hash;
    st.entry = s.heap_alloc(sizeof(mv::StoreEntry));
    reinterpret_cast<mv::StoreEntry*>(st.entry)->hash = hash;
    s.outstanding[st.entry] = "store slot";
    *slot = number;
}

ORMEL_MSABI uint64_t store_slot_entry(uint64_t store_object, uint32_t slot) {
    auto& s = game_state();
    s.enter("store_slot_entry", {store_object, slot});
    unlocked_step(s);
    if (store_object != store_address(s))
        wrong("store_slot_entry: not the store");
    if (const std::optional<uint64_t> answer = s.fault_answer("store_slot_entry"))
        return *answer;
    auto it = s.movies.slots.find(slot);
    // An unknown slot aborts here, whereas free_store_slot just counts it as a bad release.
    if (it == s.movies.slots.end())
        wrong("store_slot_entry: no such slot");
    return it->second.entry;
}

ORMEL_MSABI void free_store_slot(uint64_t store_object, uint32_t slot) {
    auto& s = game_state();
    s.enter("free_store_slot", {store_object, slot});
    unlocked_step(s);
    if (store_object != store_address(s))
        wrong("free_store_slot: not the store");
    auto it = s.movies.slots.find(slot);
    if (it == s.movies.slots.end()) {
        // Freeing a slot twice ends up here as well, because the first call removed it from the
        // map.
        ++s.bad_releases["store slot never handed out"];
        return;
    }
    // Read before the entry is given back. The caller puts the loaded movie's address there; 0
    // means the slot never got a movie and there is nothing more to release.
    const uint64_t movie = reinterpret_cast<mv::StoreEntry*>(it->second.entry)->movie;
    // Scenes showing the movie must be gone first. unload_movie alone isn't enough, since the
    // scene stays in the map until the next step.
    for (const auto& [object, scene] : s.movies.scenes)
        if (scene.movie == movie && movie && !scene.foreign)
            wrong("free_store_slot: a scene in the UI still shows the slot's movie");
    if (movie) {
        give_back(s, movie, "loaded movie");
        s.movies.loaded.erase(movie);
    }
    give_back(s, it->second.entry, "store slot");
    s.movies.slots.erase(it);
}

// ---- Views, scenes and players --------------------------------------------------------

ORMEL_MSABI void construct_view(uint64_t view, const uint64_t* descriptor_pair, const mv::ViewParams* params) {
    auto& s = game_state();
    s.enter("construct_view", {view});
    unlocked_step(s);
    // The memory must come from movie_object_alloc, which noted it as a movie view by its size.
    auto it = s.outstanding.find(view);
    if (it == s.outstanding.end() || it->second != "movie view")
        wrong("construct_view: not a movie view's memory from the game's allocator");
    if (descriptor_pair[1] != 0 || !descriptor_pair[0])
        wrong("construct_view: the descriptor pair is not {descriptor, 0}");
    const auto& d = *reinterpret_cast<const mv::RenderTargetDescriptor*>(descriptor_pair[0]);
    const StoreSlotState* slot = nullptr;
    uint32_t number = 0;
    // The descriptor carries a name hash and no slot number, so the slot is looked up by hash.
    // There is no break: among slots with the same hash the last one counts.
    for (const auto& [n, st] : s.movies.slots)
        if (st.hash == d.name_hash) {
            slot = &st;
            number = n;
        }
    if (!slot || d.kind != mv::kTargetKind ||
        d.target_id != (((number & mv::kTargetSlotMask) + static_cast<uint32_t>(kTargetBase)) | mv::kTargetTag))
        wrong("construct_view: the descriptor does not name a reserved slot's render target");
    // The size is the largest of the UI's views.
    const auto& m = *reinterpret_cast<const mv::UiManager*>(s.movies.manager);
    // Chooses the view with the largest area, skipping sizes that are not finite, below 1 or above
    // 16384. The comparison is strict, so of two equal areas the first is kept, and without a
    // usable view 0 by 0 is expected.
    float w = 0, h = 0;
    for (uint32_t i = 0; i < m.view_count; ++i) {
        const auto* v = reinterpret_cast<const mv::UiView* const*>(m.views)[i];
        const auto* r = reinterpret_cast<const mv::SizeRecord*>(v->size_record);
        if (std::isfinite(r->width) && std::isfinite(r->height) && r->width >= 1 && r->height >= 1 &&
            r->width <= 16384 && r->height <= 16384 && r->width * r->height > w * h) {
            w = r->width;
            h = r->height;
        }
    }
    // The sizes are compared exactly, which works because the caller should pass the values from
    // the same size records on without calculating.
    if (params->zero_00 || params->zero_08 || params->width != w || params->height != h || params->width_again != w ||
        params->height_again != h || params->name_hash != d.name_hash || params->tag != mv::kViewTag ||
        params->flags != mv::kViewFlags)
        wrong("construct_view: the view parameters are not the UI size, the name hash, 134 and 0x100000001");
    auto& v = *reinterpret_cast<mv::MovieView*>(view);
    std::memset(&v, 0, sizeof v);
    v.methods = s.movies.view_methods;
    // Stores the descriptor's address, not its contents, so the descriptor must outlive the view;
    // step_movies reads it on every step.
    v.descriptor = descriptor_pair[0];
    s.movies.views[view] = {true, d.name_hash};
}

ORMEL_MSABI void destroy_view(uint64_t view, uint32_t one) {
    auto& s = game_state();
    s.enter("destroy_view", {view, one});
    unlocked_step(s);
    if (one != 1)
        wrong("destroy_view: unexpected argument");
    // The scene must let go of the view first, through attach_view with 0 or by leaving the map in
    // step_movies.
    for (const auto& [object, scene] : s.movies.scenes)
        if (scene.view == view)
            wrong("destroy_view: the view is still attached to a scene");
    // Leaves the list of views before its memory is given back, so step_movies no longer reads it.
    s.movies.views.erase(view);
    give_back(s, view, "movie view");
}

ORMEL_MSABI void set_up_scene(uint64_t scene_object, uint64_t word, uint32_t id, uint32_t mode) {
    auto& s = game_state();
    s.enter("set_up_scene", {scene_object, word, id, mode});
    unlocked_step(s);
    auto it = s.outstanding.find(scene_object);
    if (it == s.outstanding.end() || it->second != "scene object")
        wrong("set_up_scene: not a scene object's memory from the game's allocator");
    const auto& m = *reinterpret_cast<const mv::UiManager*>(s.movies.manager);
    if (word != m.scene_word || mode != mv::kSetUpMode)
        wrong("set_up_scene: not the manager's scene word and mode 2");
    // The scene's state is created here, under the object's address; the calls that follow find it
    // by that address.
    SceneState& scene = s.movies.scenes[scene_object];
    scene.id = id;
    scene.set_up = true;
}

ORMEL_MSABI void attach_view(uint64_t scene_object, uint64_t view) {
    auto& s = game_state();
    s.enter("attach_view", {scene_object, view});
    auto it = s.movies.scenes.find(scene_object);
    if (it == s.movies.scenes.end() || !it->second.set_up)
        wrong("attach_view: not a scene object that was set up");
    SceneState& scene = it->second;
    // Passing 0 detaches the view, and the lock rule depends on the scene: once added it must be
    // changed with the lock held, before that without it. Either mistake adds one lock fault.
    if (view == 0) {
        // A scene in the UI is changed under the UI lock only.
        if (scene.added && !s.movies.lock_depth)
            ++s.movies.lock_faults;
        if (!scene.added)
            unlocked_step(s);
        // The view is kept in the scene's state and in the object's own memory; both are cleared
        // so that they agree.
        scene.view = 0;
        *reinterpret_cast<uint64_t*>(scene_object + layout::speech::kSceneViewAt) = 0;
        return;
    }
    unlocked_step(s);
    // Nothing here writes the kind, so the caller must do so after set_up_scene and before
    // attaching a view.
    if (reinterpret_cast<const mv::SceneObject*>(scene_object)->kind != mv::kSceneKind)
        wrong("attach_view: the scene object's kind was not written first");
    auto v = s.movies.views.find(view);
    if (v == s.movies.views.end() || !v->second.constructed)
        wrong("attach_view: not a constructed view");
    scene.view = view;
    *reinterpret_cast<uint64_t*>(scene_object + layout::speech::kSceneViewAt) = view;
}

// Links the scene to its movie and puts it into the UI. A false answer leaves the scene object
// with the caller, still noted as a scene object and so still releasable.
ORMEL_MSABI bool add_scene(uint64_t manager, uint64_t scene_object) {
    auto& s = game_state();
    s.enter("add_scene", {manager, scene_object});
    unlocked_step(s);
    if (manager != s.movies.manager)
        wrong("add_scene: not the UI manager");
    auto it = s.movies.scenes.find(scene_object);
    if (it == s.movies.scenes.end() || !it->second.view)
        wrong("add_scene: a scene without its view");
    SceneState& scene = it->second;
    if (s.fault("add_scene") != Fault::None)
        return false;
    // Works once: the flag is cleared, a foreign scene takes the same id, and this one is refused,
    // as if the game had been faster. find_scene then finds the foreign scene.
    if (s.movies.race) {
        s.movies.race = false;
        Game::current()->add_foreign_scene(scene.id);
        return false;
    }
    if (scene_of_id(s, scene.id))
        return false;
    // The way to the movie goes from the view to its name hash, then to the slot with that hash,
    // then to the movie in the slot's entry. The caller must have stored the movie there before
    // adding the scene.
    const uint32_t hash = s.movies.views.at(scene.view).hash;
    for (const auto& [n, slot] : s.movies.slots)
        if (slot.hash == hash)
            scene.movie = reinterpret_cast<const mv::StoreEntry*>(slot.entry)->movie;
    auto loaded = s.movies.loaded.find(scene.movie);
    if (loaded == s.movies.loaded.end())
        wrong("add_scene: the view's store slot holds no loaded movie");
    scene.name = loaded->second.name;
    scene.added = true;
    // The movie's kind and its loading time are taken over now, so changing those settings later
    // affects just the scenes added afterwards.
    scene.as3 = s.movies.as3;
    scene.frames_left = s.movies.load_frames;
    // The UI owns the scene object from here on.
    s.outstanding[scene_object] = "movie scene";
    // With 0 load frames the movie is ready before this call returns; otherwise step_movies counts
    // down.
    if (scene.frames_left == 0)
        load_now(s, scene);
    return true;
}

// Fills the player with 0x5A bytes instead of zeros. start_player checks several fields, so one
// that the caller forgot still holds 0x5A and is reported.
ORMEL_MSABI void construct_player(uint64_t player) {
    auto& s = game_state();
    s.enter("construct_player", {player});
    unlocked_step(s);
    auto it = s.outstanding.find(player);
    if (it == s.outstanding.end() || it->second != "movie player")
        wrong("construct_player: not a player's memory from the game's allocator");
    // What the constructor leaves behind that the caller must overwrite.
    auto& p = *reinterpret_cast<mv::MoviePlayer*>(player);
    std::memset(&p, 0x5A, sizeof p);
}

ORMEL_MSABI void start_player(uint64_t player, uint64_t zero) {
    auto& s = game_state();
    s.enter("start_player", {player, zero});
    unlocked_step(s);
    const auto& p = *reinterpret_cast<const mv::MoviePlayer*>(player);
    if (zero != 0 || p.mode != mv::kPlayerMode || p.field_80 != 0 || p.state != mv::kPlayerState || p.zero_cd[0] ||
        p.zero_cd[1] || p.zero_cd[2])
        wrong("start_player: the player's fields are not set");
    // The player names its view, and the scene is found through it. That scene must be loaded and
    // may have one player at a time.
    for (auto& [object, scene] : s.movies.scenes)
        if (scene.view == p.view && scene.view) {
            if (!scene.loaded)
                wrong("start_player: the scene's movie is not loaded yet");
            if (scene.player)
                wrong("start_player: the scene already has a player");
            scene.player = player;
            return;
        }
    wrong("start_player: the player's view is no scene's view");
}

// Marks the scene and leaves its removal to the next step. Lookups by id skip it from now on; an
// unknown id is ignored.
ORMEL_MSABI void unload_movie(uint32_t id) {
    auto& s = game_state();
    s.enter("unload_movie", {id});
    unlocked_step(s);
    if (SceneState* scene = scene_of_id(s, id))
        scene->unloading = true;
}

// Gives back the cell that write_value made. There is no lock check, so it may run with or without
// the UI lock. The record isn't cleared and must not be released again.
ORMEL_MSABI void release_value(mv::GfxValueRecord* record) {
    auto& s = game_state();
    s.enter("release_value", {record->type, record->data});
    if (!(record->type & mv::kManaged))
        wrong("release_value: not a managed value");
    give_back(s, record->data, "managed value");
}

// ---- The root ---------------------------------------------------------------------------

// Takes the call in the root's scene: scripted answer first, else the movie's own.
bool answer_call(Game::State& s, SceneState& scene, const std::string& path, bool get_variable,
                 std::vector<GfxValue> args, mv::GfxValueRecord* result) {
    // Logged before it is decided whether the movie takes the call, so refused calls appear too,
    // along with whether the lock was held.
    s.movies.calls.push_back({scene.name, path, get_variable, args, s.movies.lock_depth > 0});
    // The opposite of the creation steps: calls to a root need the UI lock.
    if (!s.movies.lock_depth)
        ++s.movies.lock_faults;
    auto scripted = s.movies.answers.find(path);
    if (scripted != s.movies.answers.end() && !scripted->second.empty()) {
        // Copied before the pop, which destroys the queue's front element. Each scripted answer is
        // used once, in the order given.
        MovieAnswerSpec a = scripted->second.front();
        scripted->second.pop_front();
        if (a.taken) {
            // A scripted failure draws nothing.
            const bool refused = a.value.type == mv::kInt && static_cast<std::int32_t>(a.value.bits) < 0;
            // A scripted success still lets the movie process the call, so its frames or panel
            // change, but its own result is dropped in favour of the scripted value. With a
            // negative whole number a speech frame isn't recorded.
            if (!get_variable && path == "root.speech_frame" && !refused)
                speech_frame(scene, args);
            else if (!get_variable)
                framework_method(scene, path, args);
            write_value(s, *result, a.value);
        }
        // When the answer says the call isn't taken, result is left unwritten.
        return a.taken;
    }
    if (get_variable) {
        // Variables set by a test come before the built-in ones and stay in place however often
        // they are read.
        auto v = s.movies.variables.find(path);
        if (v != s.movies.variables.end()) {
            write_value(s, *result, v->second);
            return true;
        }
        if (is_speech_scene(scene) && (path == "root.speech_stage" || path == "root.speech_error")) {
            write_value(s, *result,
                        GfxValue::string(path == "root.speech_stage" ? "speech movie 1; fonts embedded; stage 1920x1080"
                                                                     : scene.speech_error));
            return true;
        }
        return false;
    }
    // Not limited to speech scenes, and counted as taken even when the frame is refused; the
    // refusal is the -1 in the result.
    if (path == "root.speech_frame") {
        write_value(s, *result, speech_frame(scene, args));
        return true;
    }
    if (!framework_method(scene, path, args))
        return false;
    write_value(s, *result, GfxValue::undefined());
    return true;
}

// Aborts unless the root belongs to a loaded ActionScript 3 movie, so a caller that didn't look at
// the root's method table first is stopped here.
SceneState& root_scene(Game::State& s, uint64_t root, const char* what) {
    SceneState* scene = scene_of_root(s, root);
    if (!scene || !scene->as3)
        wrong(what);
    return *scene;
}

ORMEL_MSABI bool root_invoke(uint64_t root, const char* path, mv::GfxValueRecord* result,
                             const mv::GfxValueRecord* values, uint32_t count) {
    auto& s = game_state();
    s.enter("root_invoke", {root, count});
    SceneState& scene = root_scene(s, root, "root_invoke: not the root of a loaded ActionScript 3 movie");
    // A fault returns before the call is logged, so it won't appear in movie_calls.
    if (s.fault("root_invoke") != Fault::None)
        return false;
    std::vector<GfxValue> args;
    // Reads and checks the values before anything is answered. The log then holds copies that
    // don't depend on the caller's records.
    for (uint32_t i = 0; i < count; ++i)
        args.push_back(read_value(values[i]));
    return answer_call(s, scene, path, false, std::move(args), result);
}

// Shares answer_call with root_invoke, passing no arguments. Note that result comes before path
// here, the other way round from root_invoke.
ORMEL_MSABI bool root_get_variable(uint64_t root, mv::GfxValueRecord* result, const char* path) {
    auto& s = game_state();
    s.enter("root_get_variable", {root});
    SceneState& scene = root_scene(s, root, "root_get_variable: not the root of a loaded ActionScript 3 movie");
    if (s.fault("root_get_variable") != Fault::None)
        return false;
    return answer_call(s, scene, path, true, {}, result);
}

} // namespace

void* function_target(mv::Fn fn) {
    using Fn = mv::Fn;
    switch (fn) {
    case Fn::FindScene: return reinterpret_cast<void*>(&find_scene);
    case Fn::WriteMoviePath: return reinterpret_cast<void*>(&write_movie_path);
    case Fn::LoadMovie: return reinterpret_cast<void*>(&load_movie);
    case Fn::HashName: return reinterpret_cast<void*>(&hash_name);
    case Fn::ReserveStoreSlot: return reinterpret_cast<void*>(&reserve_store_slot);
    case Fn::StoreSlotEntry: return reinterpret_cast<void*>(&store_slot_entry);
    case Fn::ConstructView: return reinterpret_cast<void*>(&construct_view);
    case Fn::SetUpScene: return reinterpret_cast<void*>(&set_up_scene);
    case Fn::AttachView: return reinterpret_cast<void*>(&attach_view);
    case Fn::AddScene: return reinterpret_cast<void*>(&add_scene);
    case Fn::ConstructPlayer: return reinterpret_cast<void*>(&construct_player);
    case Fn::StartPlayer: return reinterpret_cast<void*>(&start_player);
    case Fn::ReleaseValue: return reinterpret_cast<void*>(&release_value);
    case Fn::UnloadMovie: return reinterpret_cast<void*>(&unload_movie);
    case Fn::FreeStoreSlot: return reinterpret_cast<void*>(&free_store_slot);
    case Fn::DestroyView: return reinterpret_cast<void*>(&destroy_view);
    case Fn::RootGetVariable: return reinterpret_cast<void*>(&root_get_variable);
    case Fn::RootInvoke: return reinterpret_cast<void*>(&root_invoke);
    // Count is no function; like an unknown value it falls through to no_simulation.
    case Fn::Count: break;
    }
    no_simulation(function_name(fn));
}

// Tells movie objects from other allocations by their size alone, so the three types must keep
// sizes of their own.
bool movie_object_size(uint64_t size) {
    return size == sizeof(mv::MovieView) || size == sizeof(mv::SceneObject) || size == sizeof(mv::MoviePlayer);
}

uint64_t movie_object_alloc(Game::State& s, uint64_t size) {
    unlocked_step(s);
    // Answers 0 for the sizes a test made fail, and notes nothing as outstanding.
    if (s.movies.failing_sizes.count(size))
        return 0;
    const uint64_t at = s.heap_alloc(size);
    // The name noted here is what construct_view, set_up_scene and construct_player look for, so
    // each accepts just memory of its own size.
    s.outstanding[at] = size == sizeof(mv::MovieView)     ? "movie view"
                        : size == sizeof(mv::SceneObject) ? "scene object"
                                                          : "movie player";
    return at;
}

// Answers false when the address isn't the UI lock, leaving it to the caller. The lock may be
// taken repeatedly: after two takes and one release the depth is 1 and it still counts as
// outstanding.
bool take_movie_lock(Game::State& s, uint64_t lock) {
    if (!s.movies.manager || lock != s.movies.manager + offsetof(mv::UiManager, lock))
        return false;
    if (s.movies.lock_depth++ == 0)
        s.outstanding[lock] = "ui lock";
    return true;
}

bool release_movie_lock(Game::State& s, uint64_t lock) {
    if (!s.movies.manager || lock != s.movies.manager + offsetof(mv::UiManager, lock))
        return false;
    if (s.movies.lock_depth == 0)
        wrong("release_lock: the UI lock is not held");
    // The entry goes with the last release, so a lock left held shows up among the outstanding
    // things.
    if (--s.movies.lock_depth == 0)
        s.outstanding.erase(lock);
    return true;
}

// Releases players, scene objects not yet added and loaded movies. For anything else it answers
// false, which includes views, which go through destroy_view, and added scenes, which belong to
// the UI.
bool release_movie_object(Game::State& s, uint64_t object) {
    auto it = s.outstanding.find(object);
    if (it == s.outstanding.end())
        return false;
    if (it->second == "movie player") {
        unlocked_step(s);
        // The scene forgets the player, so start_player can give it a new one.
        for (auto& [o, scene] : s.movies.scenes)
            if (scene.player == object)
                scene.player = 0;
    } else if (it->second == "scene object") {
        unlocked_step(s);
        auto scene = s.movies.scenes.find(object);
        if (scene != s.movies.scenes.end()) {
            // The view must be detached first, or its scene would vanish while the view still
            // counted as in use.
            if (scene->second.view)
                wrong("release_game_object: a scene object with its view still attached");
            s.movies.scenes.erase(scene);
        }
    } else if (it->second == "loaded movie") {
        unlocked_step(s);
        s.movies.loaded.erase(object);
    } else {
        return false;
    }
    s.outstanding.erase(it);
    return true;
}

void init_movies(Game::State& s) {
    // Comes first, because the lines below write into the movie data.
    commit_data(s, mv::kData);
    MoviesState& m = s.movies;
    auto& st = store(s);
    // This table's address doubles as the store's marker, which set_movie_store_marker can
    // replace.
    st.methods = data_address(s, mv::Data::StoreMethods);
    st.target_base = kTargetBase;
    *reinterpret_cast<uint64_t*>(st.methods + mv::kStoreFreeSlotEntry) = fn_address(s, mv::Fn::FreeStoreSlot);
    m.loader = s.heap_alloc(sizeof(mv::MovieLoader));
    auto& loader = *reinterpret_cast<mv::MovieLoader*>(m.loader);
    // Two separate addresses that load_movie compares with its arguments; their contents aren't
    // used here.
    loader.word_a = s.heap_alloc(0x10);
    loader.word_b = s.heap_alloc(0x10);
    st.loader = m.loader;

    m.manager = s.heap_alloc(sizeof(mv::UiManager));
    reinterpret_cast<mv::UiManager*>(m.manager)->scene_word = s.heap_alloc(0x10);
    data_at<uint64_t>(s, mv::Data::UiManager) = m.manager;

    const uint64_t as3 = data_address(s, mv::Data::As3RootMethods);
    *reinterpret_cast<uint64_t*>(as3 + mv::kRootGetVariableEntry) = fn_address(s, mv::Fn::RootGetVariable);
    *reinterpret_cast<uint64_t*>(as3 + mv::kRootInvokeEntry) = fn_address(s, mv::Fn::RootInvoke);
    // Another kind of root: its table leads nowhere the library may go.
    m.other_root_methods = s.heap_alloc(58 * 8);
    // The table construct_view puts into each view. Its destroy entry leads to destroy_view.
    m.view_methods = s.heap_alloc(0x40);
    *reinterpret_cast<uint64_t*>(m.view_methods + mv::kViewDestroyEntry) = fn_address(s, mv::Fn::DestroyView);

    // Needs the manager made above, since the view list is stored in it.
    Game::current()->set_ui_views({{1920, 1080}});
}

// One game frame: first the descriptors of all views are checked, then scenes are removed or moved
// on towards loaded.
void step_movies(Game::State& s) {
    // The game draws every view it still has each frame, reading its render target
    // through the descriptor the view was built with.
    for (const auto& [address, view] : s.movies.views) {
        const auto& v = *reinterpret_cast<const mv::MovieView*>(address);
        const auto& d = *reinterpret_cast<const mv::RenderTargetDescriptor*>(v.descriptor);
        // Catches a descriptor that was changed or freed while its view still exists.
        if (d.name_hash != view.hash || d.kind != mv::kTargetKind)
            wrong("a movie view's render-target descriptor no longer holds what it was built with");
    }
    for (auto it = s.movies.scenes.begin(); it != s.movies.scenes.end();) {
        SceneState& scene = it->second;
        if (scene.unloading) {
            // The game lets go of the scene object; the view stays the library's.
            s.outstanding.erase(it->first);
            // erase returns the next scene, so the loop continues without its own increment, which
            // would skip one.
            it = s.movies.scenes.erase(it);
            continue;
        }
        // Scenes set to kNever, already loaded or without a view don't count down. Foreign scenes
        // aren't added and so never load.
        if (scene.added && !scene.loaded && scene.frames_left != kNever && scene.view) {
            if (scene.frames_left > 0)
                --scene.frames_left;
            // With frames_left at 2, the first step leaves 1 and the second reaches 0 and loads
            // the movie.
            if (scene.frames_left == 0)
                load_now(s, scene);
        }
        ++it;
    }
}

void end_movies(Game::State& s) {
#if defined(__SANITIZE_ADDRESS__)
    // The process ends with these views: what they point at was the game's to keep.
    for (const auto& [address, view] : s.movies.views)
        __lsan_ignore_object(reinterpret_cast<const void*>(reinterpret_cast<const mv::MovieView*>(address)->descriptor));
#else
    (void)s;
#endif
}

// ---- Tests' view ---------------------------------------------------------------------------

GfxValue GfxValue::number(double v) { return {5, std::bit_cast<uint64_t>(v), {}}; }

// Blanks or restores the published pointer; the manager and its scenes stay as they are.
void Game::set_ui_manager(bool present) {
    data_at<uint64_t>(*state_, mv::Data::UiManager) = present ? state_->movies.manager : 0;
}

// The wrong marker is the address of another real table, so reading through it works and just the
// comparison fails.
void Game::set_movie_store_marker(bool right) {
    store(*state_).methods = right ? data_address(*state_, mv::Data::StoreMethods) : state_->movies.view_methods;
}

// Sets the mark in the store object. reserve_store_slot goes by the number of live slots and
// doesn't look at it.
void Game::set_movie_store_full(bool full) { store(*state_).full_mark = full ? mv::kStoreFull : 0; }

void Game::set_movie_loader(bool present) { store(*state_).loader = present ? state_->movies.loader : 0; }

void Game::set_ui_views(const std::vector<UiViewSize>& sizes) {
    State& s = *state_;
    auto& m = *reinterpret_cast<mv::UiManager*>(s.movies.manager);
    // One spare element gives an empty list an address too. construct_view works out its expected
    // size from this list on each call.
    m.views = s.heap_alloc(8 * (sizes.size() + 1));
    m.view_count = static_cast<uint32_t>(sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const uint64_t view = s.heap_alloc(sizeof(mv::UiView));
        const uint64_t record = s.heap_alloc(sizeof(mv::SizeRecord));
        reinterpret_cast<mv::SizeRecord*>(record)->width = sizes[i].width;
        reinterpret_cast<mv::SizeRecord*>(record)->height = sizes[i].height;
        reinterpret_cast<mv::UiView*>(view)->size_record = record;
        reinterpret_cast<uint64_t*>(m.views)[i] = view;
    }
}

// Applies to every allocation of exactly this size until it is switched off again.
void Game::fail_game_alloc(uint64_t size, bool fail) {
    if (fail)
        state_->movies.failing_sizes.insert(size);
    else
        state_->movies.failing_sizes.erase(size);
}

void Game::set_scene_race(bool race) { state_->movies.race = race; }

// Adds a scene as the game itself would own it: found by its id, but without a view, movie or
// root. It therefore blocks the id for add_scene.
void Game::add_foreign_scene(uint32_t movie_id) {
    State& s = *state_;
    const uint64_t object = s.heap_alloc(sizeof(mv::SceneObject));
    SceneState& scene = s.movies.scenes[object];
    scene.id = movie_id;
    scene.foreign = true;
    scene.name = "game scene";
}

void Game::set_movie_load_frames(uint32_t frames) { state_->movies.load_frames = frames; }

void Game::set_movie_as3(bool as3) { state_->movies.as3 = as3; }

void Game::set_movie_loaded(std::string_view name, bool loaded) {
    for (auto& [object, scene] : state_->movies.scenes) {
        if (scene.name != name || !scene.added)
            continue;
        // The first load builds the instance and the root. After that just the view's flag
        // changes, so a movie marked as not loaded keeps its root and can be marked as loaded
        // again.
        if (loaded && !scene.loaded)
            load_now(*state_, scene);
        else
            reinterpret_cast<mv::MovieView*>(scene.view)->loaded = loaded ? 1 : 0;
        return;
    }
    wrong("set_movie_loaded: no such scene");
}

// Answers for one path queue up and are used in the order added; once they run out, the movie's
// own behaviour returns.
void Game::script_movie_answer(std::string_view path, MovieAnswerSpec answer) {
    auto it = state_->movies.answers.find(path);
    if (it == state_->movies.answers.end())
        it = state_->movies.answers.emplace(std::string(path), std::deque<MovieAnswerSpec>{}).first;
    it->second.push_back(std::move(answer));
}

void Game::set_movie_variable(std::string_view path, GfxValue value) {
    state_->movies.variables[std::string(path)] = std::move(value);
}

const std::vector<MovieCall>& Game::movie_calls() const { return state_->movies.calls; }

// Returns copies, which stay usable after clear_movie_calls, unlike the reference from
// movie_calls.
std::vector<MovieCall> Game::movie_calls_to(std::string_view path) const {
    std::vector<MovieCall> out;
    for (const MovieCall& c : state_->movies.calls)
        if (c.path == path)
            out.push_back(c);
    return out;
}

void Game::clear_movie_calls() { state_->movies.calls.clear(); }

std::vector<MovieSceneInfo> Game::movie_scenes() const {
    std::vector<MovieSceneInfo> out;
    for (const auto& [object, scene] : state_->movies.scenes)
        out.push_back({scene.name, scene.id, scene.foreign, scene.loaded, scene.player != 0, scene.view != 0, scene.view,
                       scene.root});
    return out;
}

std::string Game::menu_panel_text(std::string_view name) const {
    for (const auto& [object, scene] : state_->movies.scenes) {
        // Without a name the first visible menu scene is meant; with a name the scene must match
        // exactly and may be hidden, which gives an empty text.
        const bool wanted = name.empty() ? scene.name.rfind("ormel_menu", 0) == 0 && scene.panel.visible
                                         : scene.name == name;
        if (wanted)
            return scene.panel.visible && scene.view ? render_panel(scene.panel) : std::string();
    }
    return {};
}

std::string Game::shown_images() const { return state_->movies.images; }

std::vector<std::string> Game::speech_frames(std::string_view name) const {
    std::vector<std::string> out;
    // Without a name the frames of all speech scenes are joined, scene after scene.
    for (const auto& [object, scene] : state_->movies.scenes)
        if (name.empty() ? is_speech_scene(scene) : scene.name == name)
            out.insert(out.end(), scene.speech_frames.begin(), scene.speech_frames.end());
    return out;
}

// from is the number of frames already read. With from at 3 and 5 frames in total, the frames with
// index 3 and 4 are returned and from becomes 5, ready for the next call.
std::vector<std::string> Game::speech_frames_from(std::size_t& from) const {
    std::vector<std::string> out;
    std::size_t index = 0;
    for (const auto& [object, scene] : state_->movies.scenes)
        if (is_speech_scene(scene))
            for (const std::string& frame : scene.speech_frames)
                if (index++ >= from)
                    out.push_back(frame);
    from = index;
    return out;
}

// Counts both kinds of mistake: creation steps made with the lock held and root calls or changes
// to an added scene made without it.
uint32_t Game::ui_lock_faults() const { return state_->movies.lock_faults; }

} // namespace standin
