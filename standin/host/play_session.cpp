#include "standin/host/play_session.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>

#include "standin/game/layout/pads.h"
#include "standin/host/debug_capture.h"
#include "standin/host/player_view.h"
#include "surface-protocol/ring.h"

namespace standin {

namespace {

namespace s = ormel::surface;
namespace pad = layout::pads::button;

constexpr std::uint64_t kFrameMs = 16;
// The session starts an hour after boot, as the game's own clock would be.
constexpr std::uint64_t kBootMs = 3'600'000;
// With --phone-up the player picks the mod's app with Tab once the phone shows.
constexpr std::uint64_t kPhoneAppPickMs = 200;
constexpr std::uint8_t kVkTab = 0x09;
constexpr std::string_view kPhoneRegionFile = "phone_surface.shm";

// The game's pad record bits of the buttons a player can press, by their XInput bit.
constexpr std::pair<std::uint16_t, std::uint32_t> kPadRecordBits[] = {
    {0x0001, pad::Up},
    {0x0002, pad::Down},
    {0x0004, pad::Left},
    {0x0008, pad::Right},
    {0x0010, pad::Menu},
    {0x0020, pad::View},
    {0x0040, pad::LeftStick},
    {0x0080, pad::RightStick},
    {0x0100, pad::LeftShoulder},
    {0x0200, pad::RightShoulder},
    {0x1000, pad::A},
    {0x2000, pad::B},
    {0x4000, pad::X},
    {0x8000, pad::Y},
};

// Bits missing from the table are dropped. 0x1001 holds 0x0001 and 0x1000, so it gives Up and A.
std::uint32_t record_bits(std::uint16_t xinput) {
    std::uint32_t out = 0;
    for (const auto& [bit, record] : kPadRecordBits)
        if (xinput & bit)
            out |= record;
    return out;
}

// Prints one line per event with the session's time; lines from the library's threads
// come one at a time.
class Printer {
public:
    explicit Printer(const std::atomic<std::uint64_t>& now_ms) : now_ms_(now_ms) {}

    void line(const std::string& text) {
        std::lock_guard<std::mutex> g(mu_);
        // The time is read under the lock; read before it, a waiting thread could print an earlier
        // time after a later one. 12345 ms prints as 12.345.
        const std::uint64_t ms = now_ms_.load();
        std::printf("[%6llu.%03llu] %s\n", static_cast<unsigned long long>(ms / 1000),
                    static_cast<unsigned long long>(ms % 1000), text.c_str());
        std::fflush(stdout);
    }
    // Every line of a text of several, each with the time.
    void lines(const std::string& text) {
        // The bound is <= so that an empty text still prints one line; a text that ends in a
        // newline prints an empty last line. find answers npos for the last piece, which min cuts
        // to the size.
        for (std::size_t from = 0; from <= text.size();) {
            const std::size_t end = std::min(text.find('\n', from), text.size());
            line(text.substr(from, end - from));
            from = end + 1;
        }
    }

private:
    const std::atomic<std::uint64_t>& now_ms_;
    std::mutex mu_;
};

std::string where(const Vec& v) {
    char text[64];
    std::snprintf(text, sizeof text, "(%.1f, %.1f, %.1f)", v.x, v.y, v.z);
    return text;
}

std::string dollars(std::int64_t amount) {
    return (amount < 0 ? "-$" : "$") + std::to_string(amount < 0 ? -amount : amount);
}

const char* kind_name(Kind kind) {
    switch (kind) {
    case Kind::Ped: return "ped";
    case Kind::Vehicle: return "vehicle";
    case Kind::Object: return "object";
    case Kind::Building: return "building";
    }
    return "entity";
}

// The entities the mod put into the world, and the world's own peds it holds to its orders.
std::vector<std::string> mod_entities(const Game& game, const PlayWorld& world) {
    // world.placed holds the peds that stood there before the mod first ran, and an id outside it
    // counts as the mod's. set_up_play_world spawns nothing but peds, so live vehicles and objects
    // are counted as the mod's too.
    std::set<std::uint32_t> placed;
    for (const EntityRef& e : world.placed)
        placed.insert(e.id);
    std::vector<std::string> out;
    for (Kind kind : {Kind::Ped, Kind::Vehicle, Kind::Object}) {
        for (const EntityRef& e : game.live(kind)) {
            const bool ours = !placed.count(e.id);
            const bool held = kind == Kind::Ped && game.held_to_orders(e);
            if (!ours && !held)
                continue;
            char model[32];
            std::snprintf(model, sizeof model, "0x%llx", static_cast<unsigned long long>(game.model_of(e)));
            std::string text = std::string(ours ? "the mod's " : "the world's ") + kind_name(kind) + " (model " + model +
                               ") at " + where(game.position(e));
            if (kind == Kind::Ped && game.group_of(e) == kPlayerGroup)
                text += ", in the boss's group";
            if (held)
                text += ", held to the mod's orders";
            out.push_back(text);
        }
    }
    return out;
}

} // namespace

// ---- The phone surface's region ------------------------------------------------------------

PhoneWatch::PhoneWatch(std::filesystem::path region_file) : file_(std::move(region_file)) {}

PhoneWatch::~PhoneWatch() {
    if (!base_)
        return;
    // The mark lives in the mapping, so it is cleared before the unmap.
    s::shared_store(static_cast<s::SurfaceRegion*>(base_)->host_word, std::uint64_t{0});
#if defined(_WIN32)
    UnmapViewOfFile(base_);
    CloseHandle(reinterpret_cast<HANDLE>(handle_));
#else
    munmap(base_, size_);
    close(static_cast<int>(handle_));
#endif
}

void PhoneWatch::try_map() {
    std::error_code ec;
    const std::uint64_t size = std::filesystem::file_size(file_, ec);
    // Neither a missing file nor one still too short is an error: base_ stays null and the next
    // take_messages tries again. Mapping a short file would let reads past its end fault.
    if (ec || size < s::kRegionSize)
        return;
#if defined(_WIN32)
    HANDLE file = CreateFileW(file_.wstring().c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READWRITE, 0, 0, nullptr);
    // The mapping object keeps the file open by itself.
    CloseHandle(file);
    if (!mapping)
        return;
    void* base = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0);
    if (!base) {
        CloseHandle(mapping);
        return;
    }
    handle_ = reinterpret_cast<std::uintptr_t>(mapping);
#else
    const int fd = open(file_.c_str(), O_RDWR);
    if (fd < 0)
        return;
    void* base = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (base == MAP_FAILED) {
        close(fd);
        return;
    }
    handle_ = static_cast<std::uintptr_t>(fd);
#endif
    base_ = base;
    size_ = size;
    // A region the framework has not laid out yet is looked at again on the next call.
    if (s::check_region(base_, size_).ok())
        s::shared_store(static_cast<s::SurfaceRegion*>(base_)->host_word, std::uint64_t{1});
}

std::vector<std::string> PhoneWatch::take_messages() {
    std::vector<std::string> out;
    if (!base_)
        try_map();
    if (!base_ || !s::check_region(base_, size_).ok())
        return out;
    auto& region = *static_cast<s::SurfaceRegion*>(base_);
    // Marks the host up in a region that wasn't ready when try_map ran, or whose word has gone
    // back to 0 since.
    if (s::shared_load(region.host_word) == 0)
        s::shared_store(region.host_word, std::uint64_t{1});
    s::SurfaceRing& ring = region.rings[s::kToPageRing];
    const auto* data = static_cast<const std::uint8_t*>(base_) + s::kToPageRingOffset;
    for (;;) {
        // Both counts are read anew each round, so messages written during the drain are taken
        // too.
        const std::uint32_t write = s::shared_load(ring.write_count);
        const std::uint32_t read = s::shared_load(ring.read_count);
        const s::MessageAt at = s::message_next(data, s::kMessageRingBytes, write, read);
        if (at.step == s::MessageStep::Empty)
            break;
        if (at.step == s::MessageStep::Message) {
            std::string text(at.length, '\0');
            s::ring_get(data, s::kMessageRingBytes, at.text_at, text.data(), at.length);
            out.push_back(std::move(text));
        } else {
            out.push_back(at.step == s::MessageStep::Oversized ? "(a message over 65536 bytes, skipped)"
                                                               : "(the ring out of step)");
        }
        // Stored after the text is copied out, because moving read_count hands the space back to
        // the writer. The cases without a message store it too, so the next round starts at the
        // position message_next gave.
        s::shared_store(ring.read_count, at.new_read);
    }
    return out;
}

// ---- The session ---------------------------------------------------------------------------

int play_session(const PlayOptions& options, const PlayHost& host, Game& game, const PlayWorld& world) {
    std::atomic<std::uint64_t> now_ms{0};
    std::atomic<bool> fatal{false};
    Printer print(now_ms);
    // FATAL is looked for in the raw line, not in what log_message makes of it. The loop looks at
    // the flag between frames, so the frame in progress still finishes.
    host.set_debug_sink([&](const std::string& line) {
        const std::string message = log_message(line);
        fatal = fatal || line.find("FATAL") != std::string::npos;
        print.line("log: " + message);
    });

    std::vector<TimedInput> inputs = options.inputs;
    if (options.phone_up) {
        TimedInput pick;
        pick.name = "Tab";
        pick.key_codes = {kVkTab};
        // A session shorter than the usual moment still gets its Tab: 150 ms of play puts it at
        // 149. The parser refuses a length of 0, so the subtraction can't wrap.
        pick.at_ms = std::min(kPhoneAppPickMs, options.length_ms - 1);
        inputs.push_back(pick);
    }
    std::set<std::uint8_t> codes; // every key code some input holds
    bool any_pad = false;
    for (const TimedInput& in : inputs) {
        codes.insert(in.key_codes.begin(), in.key_codes.end());
        any_pad = any_pad || in.kind == TimedInput::Kind::Pad;
    }
    if (any_pad)
        game.set_pad_record(0, GamePadRecord{}); // a pad is plugged in from the start
    std::optional<PhoneWatch> phone;
    if (options.phone_up) {
        game.set_frame_draws({{DrawRoutine::A, 0}}); // the phone's screen alone
        phone.emplace(host.game_path(kPhoneRegionFile));
    }

    print.line("play: the boss stands at " + where(game.position(world.boss)) + " with " +
               dollars(game.item_count(world.boss, kCashItem)) + " in his wallet and " +
               dollars(game.currency(world.boss, kBankCurrency)) + " in the bank; " +
               std::to_string(options.length_ms / 1000) + "." + std::to_string(options.length_ms % 1000 / 100) +
               " s of play" + (options.phone_up ? ", the phone up" : ""));
    // The boot time goes to the host's clock alone; now_ms stays at 0, so printed times and the
    // inputs' times count from the session's start.
    host.advance_ms(kBootMs);
    std::vector<bool> told(inputs.size(), false);
    PlayerView view(game);
    while (now_ms < options.length_ms && !fatal) {
        // The last frame is cut to fit: 100 ms of play is six frames of 16 and one of 4.
        const std::uint64_t step = std::min(kFrameMs, options.length_ms - now_ms);
        now_ms += step;
        const std::uint64_t t = now_ms;
        std::map<std::uint8_t, bool> keys;
        // Each frame starts with the scripted keys up and then puts down those held now. Two
        // inputs may share a code, such as Ctrl, and the end of one must not release it under the
        // other.
        for (std::uint8_t code : codes)
            keys[code] = false;
        std::uint16_t buttons = 0;
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            const TimedInput& in = inputs[i];
            // The frame's time is its end, and the hold's end is excluded. An input at 100 for 100
            // ms is down in the frames at 112 to 192 and up again at 208.
            if (t < in.at_ms || t >= in.at_ms + in.hold_ms)
                continue;
            if (!told[i]) {
                told[i] = true;
                print.line(std::string(in.kind == TimedInput::Kind::Key ? "key " : "pad ") + in.name + " held " +
                           std::to_string(in.hold_ms) + " ms");
            }
            for (std::uint8_t code : in.key_codes)
                keys[code] = true;
            buttons |= in.pad_bit;
        }
        for (const auto& [code, down] : keys)
            game.set_key(code, down);
        if (any_pad)
            game.set_pad_record(0, GamePadRecord{record_bits(buttons)});

        // The clock and the world move first, so the mod's hook runs with this frame's time, keys
        // and positions. The camera is set after the step because the boss may have moved in it.
        host.advance_ms(step);
        game.step(step);
        camera_behind(game, world.boss);
        if (phone)
            game.render_frame(); // the game draws its phone every frame while it is up
        host.game_input();

        if (phone)
            for (const std::string& m : phone->take_messages())
                print.line("phone document: " + m);
        for (const Seen& seen : view.look())
            print.lines(describe(seen));
    }

    // The older bank kinds are added up as one balance; the unified currency is named apart, and
    // only when it isn't zero.
    std::int64_t bank = 0;
    for (std::uint32_t kind : layout::bank::kOlder)
        bank += game.currency(world.boss, kind);
    std::string money = "end: wallet " + dollars(game.item_count(world.boss, kCashItem)) + ", bank " + dollars(bank);
    if (const std::int64_t unified = game.currency(world.boss, layout::bank::kUnified))
        money += ", unified currency " + dollars(unified);
    print.line(money);
    const std::vector<std::string> before = mod_entities(game, world);
    if (before.empty())
        print.line("end: the mod has nothing in the world");
    for (const std::string& e : before)
        print.line("end: " + e);
    print.line("end: the host unloads the mod");
    // The answer is printed but doesn't change the exit code.
    const int unloaded = host.unload();
    print.line("end: ormel_unload() = " + std::to_string(unloaded));
    for (const Seen& seen : view.look())
        print.lines("end: " + describe(seen));
    // Read after the unload, so anything saved during it is shown. A missing key and an empty
    // value both print as 0.
    const std::string safe = store_value(host.read_game_file(kStoreFile), "ostrel.safe");
    print.line("end: Ostrel Safe $" + (safe.empty() ? std::string("0") : safe) + " (the store as saved)");
    const std::vector<std::string> after = mod_entities(game, world);
    if (after.empty())
        print.line("end: nothing of the mod's is left in the world");
    for (const std::string& e : after)
        print.line("end: left after unload: " + e);
    // The sink refers to print and fatal on this stack, so it is removed before they go. It stays
    // through the unload, where a fatal line still makes the exit code 1.
    host.set_debug_sink({});
    phone.reset();
    return fatal ? 1 : 0;
}

} // namespace standin
