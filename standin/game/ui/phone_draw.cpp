// The stand-in game's render thread and the routines it draws UI movies with. Each
// render frame calls whatever the two routine-table entries hold with the draw
// commands of its targets; the game's own drawing fills a target with the stock
// pixel. Images are made, mapped and unmapped on request, the GPU copy moves an
// image's pixels into a render target, and every routine checks what the game relies
// on: its arguments, zeroed records, mapped or unmapped images, the resource states
// and the graphics context's recording byte.
#include "standin/game/ui/phone_draw.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "standin/game/image/game_image.h"
#include "standin/game/game_state.h"

namespace standin {

namespace {

using std::uint16_t;
using std::uint32_t;
using std::uint64_t;
using std::uint8_t;
namespace pd = layout::phone_draw;

// What the game passes its draw routines after the command, and what the first answers.
constexpr uint64_t kDrawArgs[3] = {0xA2, 0xA3, 0xA4};
// XORed with the command's address, so every command has its own answer and draw_one_frame can
// tell whether a table entry passed back the one that belongs to its call.
constexpr uint64_t kDrawAnswer = 0x5EED0000;
// Code that steps through a mapped image by width * 4 instead of the reported pitch falls 64 bytes
// further behind with each row.
constexpr uint32_t kStagingPitch = pd::kPhoneWidth * 4 + 64; // wider than a row, as GPUs pad
// A released image gives its record back, so this bounds the images alive at one time, not the
// number made over a run.
constexpr uint32_t kImageRecords = 16;
constexpr uint32_t kGameTlsIndex = 5;
// Slots 1 to 40 count. Targets and made images draw from one counter that only grows, and a
// release does not give its number back; the three starting targets take 1 to 3.
constexpr uint16_t kStateSlots = 40;

PhoneDrawState& draw_state() { return game_state().phone_draw; }

// Nothing is checked here; an address handed in by a caller of the routines is first matched
// against the targets or the made images.
pd::Image& image_at(uint64_t address) { return *reinterpret_cast<pd::Image*>(address); }

// Takes the lock and logs the call; counts a call from any thread but the render thread.
std::unique_lock<std::mutex> enter(const char* name, std::vector<uint64_t> args) {
    PhoneDrawState& d = draw_state();
    std::unique_lock<std::mutex> guard(d.lock);
    // Until the render thread starts, render_id is the default id, which equals no running
    // thread's, so any call before that counts as foreign.
    if (std::this_thread::get_id() != d.render_id) {
        ++d.foreign_calls;
        std::fprintf(stderr, "stand-in game: %s called from a thread other than the render thread\n", name);
    }
    d.calls.push_back({name, std::move(args)});
    // The caller must keep the returned guard for its whole body; dropping it would unlock at
    // once. The mutex is not recursive, so a routine holding it must not call another that takes
    // it.
    return guard;
}

bool all_zero(const void* p, std::size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    for (std::size_t i = 0; i < n; ++i)
        if (b[i])
            return false;
    return true;
}

// Null means the image is not a target, which set_resource_state uses to go on and look among the
// made images.
TargetState* target_of_image(PhoneDrawState& d, uint64_t image) {
    for (TargetState& t : d.targets)
        if (t.image == image)
            return &t;
    return nullptr;
}

// The target a draw command points at, as the routine finds it.
TargetState& target_of_record(PhoneDrawState& d, uint64_t record) {
    for (TargetState& t : d.targets)
        if (t.record == record)
            return t;
    // No value is returned after this, so the function relies on wrong() not coming back.
    wrong("a draw command whose record is no render target's");
}

bool slot_counts(const Game::State& s, uint16_t slot) {
    // Slot 0 means no slot: 0 - 1 becomes 0xFFFFFFFF once unsigned and fails the comparison. With
    // a count of 40, slot 40 gives 39 and passes, while slot 41 gives 40 and fails.
    return static_cast<uint32_t>(slot - 1) < data_at<uint16_t>(s, pd::Data::StateSlots);
}

void check_context(PhoneDrawState& d, uint64_t context) {
    if (context != d.context)
        wrong("a GPU call with a context that is not the render thread's");
    auto& c = *reinterpret_cast<pd::GraphicsContext*>(context);
    if (c.recording != 1)
        wrong("a GPU call without the context's recording byte set");
    // Both set_resource_state and copy_image come through here, so a state change followed by a
    // copy needs the byte set twice.
    c.recording = 0; // the game clears it: every call must set it again
}

// Overwrites every pixel of the target, so anything copied in before the game's drawing is lost; a
// copy that should stay visible has to follow it.
void game_drawing(TargetState& t) {
    for (std::size_t i = 0; i + 4 <= t.pixels.size(); i += 4)
        std::memcpy(&t.pixels[i], &Game::kStockPixel, 4);
}

// The game draws a target only from the state its views read.
void check_drawable(Game::State& s, PhoneDrawState& d, const TargetState& t) {
    // Runs before the game draws and again after each table entry returns, so whoever moves a
    // target to another state for a copy must move it back before returning. A slot that does not
    // count is not checked.
    const pd::Image& image = image_at(t.image);
    if (slot_counts(s, image.state_slot) && d.states[image.state_slot] != pd::kShaderRead)
        wrong("a render target drawn while it is not in the state the game draws from");
}

ORMEL_MSABI uint64_t draw_movie_a(uint64_t command, uint64_t a2, uint64_t a3, uint64_t a4) {
    auto guard = enter("draw_movie_a", {command});
    Game::State& s = game_state();
    PhoneDrawState& d = s.phone_draw;
    if (a2 != kDrawArgs[0] || a3 != kDrawArgs[1] || a4 != kDrawArgs[2])
        wrong("draw_movie_a: not the arguments the game passed");
    const auto& c = *reinterpret_cast<const pd::DrawCommandA*>(command);
    TargetState& t = target_of_record(d, c.target_record);
    check_drawable(s, d, t);
    // A skipped command leaves the pixels of earlier frames in place, yet still passes the same
    // checks and gives the same answer.
    if (!c.skip)
        game_drawing(t);
    // Parks the render thread inside the first routine, after the target was filled. The wait
    // gives up the lock, so tests can still read held_draws and the pixels. The frame stays posted
    // meanwhile, so wait_render_frames keeps blocking until hold_draws(false) or end_phone_draw
    // clears the flag.
    if (d.hold) {
        ++d.held;
        d.drawn.notify_all();
        d.drawn.wait(guard, [&] { return !d.hold; });
        --d.held;
    }
    return kDrawAnswer ^ command;
}

// Differs from the first routine in that it answers nothing, cannot be held, and draws by the
// command's kind instead of its skip flag: any kind but kMovieDraw leaves the target as it was.
ORMEL_MSABI void draw_movie_b(uint64_t command, uint64_t a2, uint64_t a3, uint64_t a4) {
    auto guard = enter("draw_movie_b", {command});
    Game::State& s = game_state();
    PhoneDrawState& d = s.phone_draw;
    if (a2 != kDrawArgs[0] || a3 != kDrawArgs[1] || a4 != kDrawArgs[2])
        wrong("draw_movie_b: not the arguments the game passed");
    const auto& c = *reinterpret_cast<const pd::DrawCommandB*>(command);
    TargetState& t = target_of_record(d, c.target_record);
    check_drawable(s, d, t);
    if (c.kind == pd::kMovieDraw)
        game_drawing(t);
}

ORMEL_MSABI void init_image_description(pd::ImageDescription* description, uint32_t a, uint32_t b, uint32_t c,
                                        uint32_t e, uint32_t f, uint32_t g, uint32_t h, uint32_t i) {
    auto guard = enter("init_image_description", {a, b, c, e, f, g, h, i});
    const uint32_t args[8] = {a, b, c, e, f, g, h, i};
    if (std::memcmp(args, pd::kDescriptionDefaults, sizeof args) != 0)
        wrong("init_image_description: not the defaults the game's own callers pass");
    // Leaves a 1 by 1 image with every other field zero, so the caller has to fill in the size and
    // format before create_image accepts it.
    std::memset(static_cast<void*>(description), 0, sizeof *description);
    description->width = 1;
    description->height = 1;
    // Only the latest description is remembered, so initialising a second one makes create_image
    // reject the first.
    draw_state().described = reinterpret_cast<uint64_t>(description);
}

ORMEL_MSABI uint64_t create_image(uint64_t zero, const pd::ImageDescription* description, uint32_t usage,
                                  uint32_t access, uint32_t zero_4, uint32_t bind, uint32_t levels,
                                  const uint8_t* record) {
    // Logged ahead of the checks and the scripted refusals, so a refused request still shows up in
    // the log with its size and format.
    auto guard = enter("create_image", {description->width, description->height, description->format});
    PhoneDrawState& d = draw_state();
    if (zero != 0 || usage != pd::kCreateArgs.usage || access != pd::kCreateArgs.access || zero_4 != 0 ||
        bind != pd::kCreateArgs.bind || levels != pd::kCreateArgs.levels)
        wrong("create_image: not the arguments of a CPU-writable image");
    if (reinterpret_cast<uint64_t>(description) != d.described)
        wrong("create_image: a description the initialiser did not fill");
    if (!all_zero(record, pd::kCreateRecordBytes))
        wrong("create_image: the record must be zeroed");
    if (description->width != pd::kPhoneWidth || description->height == 0 || description->height > 4096)
        wrong("create_image: a size the library never asks for");
    if (description->format != pd::kFormatRgba && description->format != pd::kFormatRgbaSrgb)
        wrong("create_image: a format the phone's target does not have");
    // An empty refused_format equals no format. The refusal comes before a record is taken, so the
    // pool and the count of live images stay as they were.
    if (d.refuse_all || d.refused_format == description->format)
        return 0;
    if (d.free_records.empty())
        wrong("create_image: the stand-in ran out of image records (images are not released)");
    // The record released last is handed out first, so a new image may well have the address of
    // one released just before.
    const uint64_t at = d.free_records.back();
    d.free_records.pop_back();
    pd::Image& image = image_at(at);
    std::memset(static_cast<void*>(&image), 0, sizeof image);
    // Gives the image its method table, whose release entry leads to release_image.
    image.methods = d.image_methods;
    image.state_slot = ++d.next_slot;
    image.width = description->width;
    image.height = description->height;
    image.format = description->format;
    // A new image starts in the shader-read state, so it must be moved to the copy-source state
    // before copy_image takes it.
    d.states[image.state_slot] = pd::kShaderRead;
    MadeImage& made = d.images[at];
    // The address may still have an entry from an earlier, released image; resetting it clears the
    // released flag and the old pixels.
    made = MadeImage{};
    // Sized by the padded pitch, not the visible width. The buffer is not resized while the image
    // lives, which keeps the pointer given out by map_image valid.
    made.pixels.assign(std::size_t{kStagingPitch} * description->height, 0);
    made.height = description->height;
    return at;
}

// Released images stay in the map with their flag set, so using one after its release fails just
// like using an unknown address, with the caller's message.
MadeImage& live_image(PhoneDrawState& d, uint64_t image, const char* what) {
    auto it = d.images.find(image);
    if (it == d.images.end() || it->second.released)
        wrong(what);
    return it->second;
}

// Copies the image, data and pitch from the record into an otherwise fixed one and compares all
// the bytes, so a stray value in any other field is caught. The callers judge data and pitch
// themselves.
bool map_record_clean(const pd::MapRecord& r) {
    pd::MapRecord expected{};
    expected.image = r.image;
    expected.level = 0;
    expected.mode = pd::kMapWrite;
    expected.data = r.data;
    expected.pitch = r.pitch;
    return std::memcmp(&expected, &r, sizeof r) == 0;
}

ORMEL_MSABI uint8_t map_image(pd::MapRecord* record) {
    auto guard = enter("map_image", {record->image});
    PhoneDrawState& d = draw_state();
    // Data and pitch are results, so they must be zero on entry; a record left over from an
    // earlier mapping is refused.
    if (record->data || record->pitch || !map_record_clean(*record))
        wrong("map_image: a record that is not zeroed around the image, level 0 and mode 2");
    MadeImage& made = live_image(d, record->image, "map_image: not an image the game made");
    if (made.mapped)
        wrong("map_image: the image is mapped already");
    // The image stays unmapped and the record untouched, so after an answer of 0 the caller must
    // not call unmap_image, which would report the image as not mapped.
    if (d.fail_map)
        return 0;
    made.mapped = true;
    // The caller writes straight into the image's own pixels; unmapping copies nothing.
    record->data = reinterpret_cast<uint64_t>(made.pixels.data());
    record->pitch = kStagingPitch;
    return 1;
}

ORMEL_MSABI void unmap_image(pd::MapRecord* record) {
    auto guard = enter("unmap_image", {record->image});
    PhoneDrawState& d = draw_state();
    // The record must come back as map_image left it, with data and pitch still filled in.
    if (!map_record_clean(*record))
        wrong("unmap_image: not the record the image was mapped with");
    MadeImage& made = live_image(d, record->image, "unmap_image: not an image the game made");
    if (!made.mapped || record->data != reinterpret_cast<uint64_t>(made.pixels.data()))
        wrong("unmap_image: the image is not mapped with this record");
    // Needed before copy_image or release_image, which both refuse a mapped image; a second unmap
    // is refused too.
    made.mapped = false;
}

ORMEL_MSABI void set_resource_state(uint64_t context, uint64_t zero, uint64_t image, const pd::StateRange* range,
                                    uint32_t state) {
    auto guard = enter("set_resource_state", {image, state});
    Game::State& s = game_state();
    PhoneDrawState& d = s.phone_draw;
    check_context(d, context);
    if (zero != 0 || range->range != pd::kAllOfIt || range->zero != 0)
        wrong("set_resource_state: not a move of the whole image");
    // Both sides of a copy change state through this routine, so a target and a made image are
    // equally accepted; a released image is not.
    if (!target_of_image(d, image))
        live_image(d, image, "set_resource_state: neither a render target nor an image the game made");
    const uint16_t slot = image_at(image).state_slot;
    // Stricter than the draw and copy checks, which pass over a slot that does not count: here
    // such an image is an error, so a caller has to test the slot before asking for a state
    // change.
    if (!slot_counts(s, slot))
        wrong("set_resource_state: an image without a resource-state slot");
    // The previous state is not compared; the new one simply replaces it.
    d.states[slot] = state;
}

// Leaves the image field alone, since copy_image looks that up itself among the made images or the
// targets.
bool copy_record_ok(const pd::CopyRecord& r) {
    return r.zero_00 == 0 && r.zero_10 == 0 && r.all_ones == ~uint64_t{0} && all_zero(r.zero_20, sizeof r.zero_20) &&
           r.last == 0xFFFFFFFF;
}

ORMEL_MSABI uint8_t copy_image(uint64_t context, const pd::CopyRecord* destination, const pd::CopyRecord* source,
                               uint32_t subresources) {
    auto guard = enter("copy_image", {destination->image, source->image});
    Game::State& s = game_state();
    PhoneDrawState& d = s.phone_draw;
    check_context(d, context);
    if (!copy_record_ok(*destination) || !copy_record_ok(*source) || subresources != pd::kEverySubresource)
        wrong("copy_image: records not in the form of a whole-image copy");
    MadeImage& from = live_image(d, source->image, "copy_image: the source is not an image the game made");
    TargetState* to = target_of_image(d, destination->image);
    if (!to)
        wrong("copy_image: the destination is not a render target");
    if (from.mapped)
        wrong("copy_image: the source is still mapped");
    const pd::Image& src = image_at(source->image);
    const pd::Image& dst = image_at(destination->image);
    if (slot_counts(s, src.state_slot) && d.states[src.state_slot] != pd::kCopySource)
        wrong("copy_image: the source is not in the copy-source state");
    if (slot_counts(s, dst.state_slot) && d.states[dst.state_slot] != pd::kCopyDestination)
        wrong("copy_image: the destination is not in the copy-destination state");
    // A size mismatch is an ordinary failure and not a misuse: it answers 0 and leaves the
    // target's pixels untouched. It can arise when set_render_target changes a target's size after
    // the image was made.
    if (src.width != dst.width || src.height != dst.height)
        return 0;
    // Target rows are packed while source rows are kStagingPitch apart, so the two offsets drift:
    // row 2 starts 2 * 64 = 128 bytes further into the source than into the target.
    const std::size_t row = std::size_t{dst.width} * 4;
    for (uint32_t y = 0; y < dst.height; ++y)
        std::memcpy(&to->pixels[y * row], &from.pixels[std::size_t{y} * kStagingPitch], row);
    return 1;
}

// Any thread may ask, so this skips enter() and is neither logged nor counted as foreign. Only the
// render thread gets the array that place_context fills.
ORMEL_MSABI uint64_t thread_local_array() {
    PhoneDrawState& d = draw_state();
    std::lock_guard<std::mutex> guard(d.lock);
    return std::this_thread::get_id() == d.render_id ? d.render_tls : d.other_tls;
}

ORMEL_MSABI void release_image(uint64_t image, uint32_t flag) {
    PhoneDrawState& d = draw_state();
    std::lock_guard<std::mutex> guard(d.lock);
    // Logged by hand and not through enter(), so a release from another thread is not counted as a
    // foreign call.
    d.calls.push_back({"release_image", {image, flag}});
    if (flag != 1)
        wrong("release_image: not the release of the image");
    MadeImage& made = live_image(d, image, "release_image: not a live image the game made");
    if (made.mapped)
        wrong("release_image: the image is still mapped");
    // The map entry stays, marked as released, so that live_image can refuse later uses; it is
    // reset when create_image hands the record out again.
    made.released = true;
    d.states.erase(image_at(image).state_slot);
    d.free_records.push_back(image);
}

void draw_one_frame(Game::State& s) {
    PhoneDrawState& d = s.phone_draw;
    std::vector<std::pair<FrameDraw, uint64_t>> draws;
    {
        // The lock covers only the gathering of commands. The routines called below take it
        // themselves, so holding it across them would deadlock. Working from copies also means
        // that set_frame_draws called during a frame affects the next one.
        std::lock_guard<std::mutex> guard(d.lock);
        for (const FrameDraw& f : d.draws) {
            const TargetState& t = d.targets.at(f.target);
            auto& a = *reinterpret_cast<pd::DrawCommandA*>(t.command_a);
            auto& b = *reinterpret_cast<pd::DrawCommandB*>(t.command_b);
            // Skip and kind go into the target's own command records before any draw runs, so two
            // draws of one target in a frame both see the values of the later one.
            a.skip = f.skip ? 1 : 0;
            b.kind = f.kind;
            draws.push_back({f, f.routine == DrawRoutine::A ? t.command_a : t.command_b});
        }
    }
    using DrawA = ORMEL_MSABI uint64_t (*)(uint64_t, uint64_t, uint64_t, uint64_t);
    using DrawB = ORMEL_MSABI void (*)(uint64_t, uint64_t, uint64_t, uint64_t);
    for (const auto& [f, command] : draws) {
        if (f.routine == DrawRoutine::A) {
            // Read afresh for each draw, so a changed table entry takes effect from the next draw
            // on, even within a frame.
            auto entry = data_at<DrawA>(s, pd::Data::DrawEntryA);
            if (entry(command, kDrawArgs[0], kDrawArgs[1], kDrawArgs[2]) != (kDrawAnswer ^ command))
                wrong("the first draw routine's answer did not come back from its table entry");
        } else {
            data_at<DrawB>(s, pd::Data::DrawEntryB)(command, kDrawArgs[0], kDrawArgs[1], kDrawArgs[2]);
        }
        std::lock_guard<std::mutex> guard(d.lock);
        // Looked up by index again because add_render_target may have moved the targets while the
        // lock was free.
        check_drawable(s, d, d.targets.at(f.target));
    }
}

void render_loop(Game::State* s) {
    PhoneDrawState& d = s->phone_draw;
    std::unique_lock<std::mutex> guard(d.lock);
    for (;;) {
        // Stop is tested first once awake, so frames still posted at that moment are not drawn.
        d.wake.wait(guard, [&] { return d.stop || d.posted > 0; });
        if (d.stop)
            return;
        guard.unlock();
        draw_one_frame(*s);
        guard.lock();
        // Counted down after the drawing, so a posted count of zero means that the frames are
        // finished and not merely begun.
        --d.posted;
        d.drawn.notify_all();
    }
}

void start_render_thread(Game::State& s) {
    PhoneDrawState& d = s.phone_draw;
    if (d.render_thread.joinable())
        return;
    // Held while the thread is created: render_loop blocks on this lock until render_id is set, so
    // its first calls are not taken for foreign ones.
    std::lock_guard<std::mutex> guard(d.lock);
    d.render_thread = std::thread(render_loop, &s);
    d.render_id = d.render_thread.get_id();
}

void place_context(PhoneDrawState& d) {
    auto* tls = reinterpret_cast<uint64_t*>(d.render_tls);
    // Clears what an earlier placement left, so moving the block from one entry to another leaves
    // no second copy behind.
    std::memset(tls, 0, 8 * pd::kTlsSlots);
    // For Nowhere the game's block still stands at its index but holds a null context, so a search
    // finds the block and no context in it.
    reinterpret_cast<pd::TlsBlock*>(d.game_block)->context = d.where == TlsContext::Nowhere ? 0 : d.context;
    // Another module's block without a context comes first unless the game's own is there.
    tls[0] = d.where == TlsContext::FirstEntry ? d.game_block : d.foreign_block;
    if (d.where != TlsContext::FirstEntry)
        tls[kGameTlsIndex] = d.game_block;
}

// Gives the function's place in the game's image, not the address of the C++ routine that
// function_target returns.
uint64_t fn_address(const Game::State& s, pd::Fn fn) { return s.base + function_slot(fn).rva; }

// Builds the chain that the draw commands are resolved by: both commands point at one record, and
// the record points at the image. The caller has to add the result to the targets, or
// target_of_record will not find it.
TargetState make_target(Game::State& s, const RenderTargetSpec& spec) {
    PhoneDrawState& d = s.phone_draw;
    TargetState t;
    t.image = s.heap_alloc(sizeof(pd::Image));
    t.record = s.heap_alloc(sizeof(pd::TargetRecord));
    t.command_a = s.heap_alloc(sizeof(pd::DrawCommandA));
    t.command_b = s.heap_alloc(sizeof(pd::DrawCommandB));
    reinterpret_cast<pd::TargetRecord*>(t.record)->target = t.image;
    reinterpret_cast<pd::DrawCommandA*>(t.command_a)->target_record = t.record;
    reinterpret_cast<pd::DrawCommandB*>(t.command_b)->target_record = t.record;
    reinterpret_cast<pd::DrawCommandB*>(t.command_b)->kind = pd::kMovieDraw;
    pd::Image& image = image_at(t.image);
    image.state_slot = ++d.next_slot;
    d.states[image.state_slot] = pd::kShaderRead;
    image.width = spec.width;
    image.height = spec.height;
    image.format = spec.format;
    // Target pixels are packed at width * 4 bytes a row, without the padding of made images.
    t.pixels.assign(std::size_t{spec.width} * spec.height * 4, 0);
    return t;
}

} // namespace

void* function_target(pd::Fn fn) {
    using Fn = pd::Fn;
    switch (fn) {
    case Fn::DrawMovieA: return reinterpret_cast<void*>(&draw_movie_a);
    case Fn::DrawMovieB: return reinterpret_cast<void*>(&draw_movie_b);
    case Fn::InitImageDescription: return reinterpret_cast<void*>(&init_image_description);
    case Fn::CreateImage: return reinterpret_cast<void*>(&create_image);
    case Fn::MapImage: return reinterpret_cast<void*>(&map_image);
    case Fn::UnmapImage: return reinterpret_cast<void*>(&unmap_image);
    case Fn::SetResourceState: return reinterpret_cast<void*>(&set_resource_state);
    case Fn::CopyImage: return reinterpret_cast<void*>(&copy_image);
    case Fn::ThreadLocalArray: return reinterpret_cast<void*>(&thread_local_array);
    case Fn::ReleaseImage: return reinterpret_cast<void*>(&release_image);
    case Fn::Count: break;
    }
    // Reached for Count and for any value outside the enumeration.
    no_simulation(function_name(fn));
}

void init_phone_draw(Game::State& s) {
    commit_data(s, pd::kData);
    PhoneDrawState& d = s.phone_draw;
    data_at<uint64_t>(s, pd::Data::DrawEntryA) = fn_address(s, pd::Fn::DrawMovieA);
    data_at<uint64_t>(s, pd::Data::DrawEntryB) = fn_address(s, pd::Fn::DrawMovieB);
    data_at<uint32_t>(s, pd::Data::TlsIndex) = kGameTlsIndex;
    data_at<uint16_t>(s, pd::Data::StateSlots) = kStateSlots;

    d.image_methods = s.heap_alloc(8 * 4);
    reinterpret_cast<uint64_t*>(d.image_methods)[pd::kImageReleaseEntry / 8] = fn_address(s, pd::Fn::ReleaseImage);
    for (uint32_t i = 0; i < kImageRecords; ++i)
        d.free_records.push_back(s.heap_alloc(sizeof(pd::Image)));

    d.context = s.heap_alloc(sizeof(pd::GraphicsContext));
    d.game_block = s.heap_alloc(sizeof(pd::TlsBlock));
    d.foreign_block = s.heap_alloc(sizeof(pd::TlsBlock));
    d.render_tls = s.heap_alloc(8 * pd::kTlsSlots);
    d.other_tls = s.heap_alloc(8 * pd::kTlsSlots);
    // Must follow the allocations above, since it writes into the render thread's array and the
    // game's block.
    place_context(d);

    d.targets.push_back(make_target(s, {pd::kPhoneWidth, pd::kPhoneHeight, pd::kFormatRgba}));
    d.targets.push_back(make_target(s, {1920, 1080, pd::kFormatRgba}));
    d.targets.push_back(make_target(s, {pd::kPhoneWidth, 768, pd::kFormatRgba}));
    // The numbers are indices into the targets pushed just above, so the order of those pushes
    // matters.
    d.draws = {{DrawRoutine::A, 0}, {DrawRoutine::B, 1}, {DrawRoutine::A, 2}};
}

void end_phone_draw(Game::State& s) {
    PhoneDrawState& d = s.phone_draw;
    {
        std::lock_guard<std::mutex> guard(d.lock);
        d.stop = true;
        // Cleared together with setting stop: a held draw would otherwise never return, and the
        // join below would wait for ever.
        d.hold = false;
    }
    d.wake.notify_all();
    d.drawn.notify_all();
    // The thread exists only once a frame was posted, so there may be nothing to join.
    if (d.render_thread.joinable())
        d.render_thread.join();
}

// ---- Tests' view ---------------------------------------------------------------------------

std::size_t Game::add_render_target(const RenderTargetSpec& spec) {
    TargetState t = make_target(*state_, spec);
    std::lock_guard<std::mutex> guard(state_->phone_draw.lock);
    state_->phone_draw.targets.push_back(std::move(t));
    // Targets are not removed, so the index stays good for set_frame_draws, set_render_target and
    // target_pixels.
    return state_->phone_draw.targets.size() - 1;
}

void Game::set_render_target(std::size_t index, const RenderTargetSpec& spec) {
    PhoneDrawState& d = state_->phone_draw;
    std::lock_guard<std::mutex> guard(d.lock);
    TargetState& t = d.targets.at(index);
    pd::Image& image = image_at(t.image);
    image.width = spec.width;
    image.height = spec.height;
    image.format = spec.format;
    // The pixels restart at zero in the new size, while the record addresses, the slot and its
    // state stay, so existing commands still reach the target.
    t.pixels.assign(std::size_t{spec.width} * spec.height * 4, 0);
}

void Game::set_frame_draws(std::vector<FrameDraw> draws) {
    std::lock_guard<std::mutex> guard(state_->phone_draw.lock);
    state_->phone_draw.draws = std::move(draws);
}

// Starts the thread on first use and returns without waiting, which is what a test needs when it
// wants to catch a held draw.
void Game::post_render_frame() {
    start_render_thread(*state_);
    PhoneDrawState& d = state_->phone_draw;
    {
        std::lock_guard<std::mutex> guard(d.lock);
        ++d.posted;
    }
    d.wake.notify_all();
}

void Game::wait_render_frames() {
    PhoneDrawState& d = state_->phone_draw;
    std::unique_lock<std::mutex> guard(d.lock);
    // Waits for every posted frame, not just the latest. With a draw held it returns only after
    // another thread lets that draw go.
    d.drawn.wait(guard, [&] { return d.posted == 0; });
}

void Game::render_frame() {
    post_render_frame();
    wait_render_frames();
}

void Game::hold_draws(bool hold) {
    PhoneDrawState& d = state_->phone_draw;
    {
        std::lock_guard<std::mutex> guard(d.lock);
        d.hold = hold;
    }
    d.drawn.notify_all();
}

std::uint32_t Game::held_draws() const {
    std::lock_guard<std::mutex> guard(state_->phone_draw.lock);
    return state_->phone_draw.held;
}

std::vector<std::uint8_t> Game::target_pixels(std::size_t index) const {
    std::lock_guard<std::mutex> guard(state_->phone_draw.lock);
    return state_->phone_draw.targets.at(index).pixels;
}

std::vector<GameCall> Game::render_calls_named(std::string_view name) const {
    std::lock_guard<std::mutex> guard(state_->phone_draw.lock);
    std::vector<GameCall> out;
    for (const GameCall& c : state_->phone_draw.calls)
        if (c.name == name)
            out.push_back(c);
    return out;
}

void Game::clear_render_calls() {
    std::lock_guard<std::mutex> guard(state_->phone_draw.lock);
    state_->phone_draw.calls.clear();
}

void Game::fail_image_create(std::optional<std::uint8_t> format) {
    std::lock_guard<std::mutex> guard(state_->phone_draw.lock);
    // Format 0 refuses every image, another value refuses just that format, and an empty optional
    // refuses none, since it does not equal 0.
    state_->phone_draw.refuse_all = format == std::uint8_t{0};
    state_->phone_draw.refused_format = format;
}

void Game::fail_image_map(bool fail) {
    std::lock_guard<std::mutex> guard(state_->phone_draw.lock);
    state_->phone_draw.fail_map = fail;
}

void Game::set_tls_context(TlsContext where) {
    std::lock_guard<std::mutex> guard(state_->phone_draw.lock);
    state_->phone_draw.where = where;
    place_context(state_->phone_draw);
}

void Game::set_tls_call(bool call) {
    std::lock_guard<std::mutex> guard(state_->phone_draw.lock);
    *at<uint8_t>(pd::kTlsCallSite) = call ? pd::kCall : 0x90;
}

std::uint32_t Game::live_images() const {
    std::lock_guard<std::mutex> guard(state_->phone_draw.lock);
    std::uint32_t n = 0;
    for (const auto& [address, image] : state_->phone_draw.images)
        n += image.released ? 0 : 1;
    return n;
}

std::uint64_t Game::foreign_render_calls() const {
    std::lock_guard<std::mutex> guard(state_->phone_draw.lock);
    return state_->phone_draw.foreign_calls;
}

} // namespace standin
