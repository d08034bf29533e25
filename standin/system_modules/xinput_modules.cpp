#include "standin/system_modules/xinput_modules.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "ormel-rt/base.h"
#include "ormel-rt/pad/xinput.h"
#include "standin/system_modules/loaded_module.h"
#include "standin/system_modules/pe_image.h"
#include "standin/system_modules/windows_modules.h"

namespace standin {

using ormel::u32;
using ormel::u64;

struct XInputModules::State {
    std::vector<XInputLibrary> libraries;
    std::vector<std::unique_ptr<PeImage>> images;
    std::vector<std::unique_ptr<LoadedModule>> entries;
    mutable std::mutex mu;
    std::array<std::optional<XInputPad>, 4> pads;
    std::array<u32, 4> packets{};
    std::array<std::atomic<u64>, kMaxLibraries> calls{};
    std::atomic<u64> bad_calls{0};
};

namespace {

XInputModules* g_current = nullptr;
// Read by get_state without a null check, so the exports may be called only while an XInputModules
// exists.
XInputModules::State* g_state = nullptr;

constexpr u32 kErrorDeviceNotConnected = 0x48F;
constexpr u32 kErrorBadArguments = 0xA0;

// One instantiation per library slot: the slot number is compiled in, which is how a call is
// counted for the library it came through.
template <std::size_t Library>
ORMEL_MSABI u32 get_state(u32 user, ormel::xinput::State* out) {
    auto& s = *g_state;
    s.calls[Library]++;
    // Tested before the pads are indexed. User 4, for example, adds to both calls and bad_calls
    // and gets 0xA0.
    if (user > 3 || out == nullptr) {
        s.bad_calls++;
        return kErrorBadArguments;
    }
    std::lock_guard<std::mutex> g(s.mu);
    if (!s.pads[user])
        return kErrorDeviceNotConnected;
    const XInputPad& p = *s.pads[user];
    // Fields that XInputPad does not carry reach the caller as zero.
    std::memset(out, 0, sizeof *out);
    out->packet_number = s.packets[user];
    out->gamepad.buttons = p.buttons;
    out->gamepad.left_trigger = p.left_trigger;
    out->gamepad.right_trigger = p.right_trigger;
    out->gamepad.left_x = p.left_x;
    out->gamepad.left_y = p.left_y;
    return 0;
}

ORMEL_MSABI void enable(int) {}

// Needs one entry per slot; a larger kMaxLibraries without a new entry would leave a null here.
const void* const kGetState[XInputModules::kMaxLibraries] = {reinterpret_cast<const void*>(&get_state<0>),
                                                             reinterpret_cast<const void*>(&get_state<1>),
                                                             reinterpret_cast<const void*>(&get_state<2>)};

} // namespace

XInputModules::XInputModules(std::vector<XInputLibrary> libraries) : state_(std::make_unique<State>()) {
    // The size limit keeps the index below within kGetState and calls.
    if (g_current != nullptr || libraries.size() > kMaxLibraries) {
        std::fprintf(stderr, "stand-in XInput: installed twice or too many libraries\n");
        std::abort();
    }
    g_current = this;
    g_state = state_.get();
    auto& s = *state_;
    s.libraries = std::move(libraries);
    for (std::size_t i = 0; i < s.libraries.size(); ++i) {
        const XInputLibrary& lib = s.libraries[i];
        std::vector<PeExport> exports = {{"XInputEnable", reinterpret_cast<const void*>(&enable), {}}};
        if (lib.exports_get_state)
            exports.push_back({"XInputGetState", kGetState[i], {}});
        std::string narrow(lib.name.begin(), lib.name.end());
        s.images.push_back(PeImage::build(narrow, exports));
        const PeImage& image = *s.images.back();
        if (lib.loaded) {
            s.entries.push_back(std::make_unique<LoadedModule>(lib.name, image.base(), image.size_of_image()));
        } else if (WindowsModules* windows = WindowsModules::current()) {
            windows->offer_library(lib.name, image.base(), image.size_of_image());
        } else {
            std::fprintf(stderr, "stand-in XInput: a loadable library needs the stand-in Windows modules\n");
            std::abort();
        }
    }
}

XInputModules::~XInputModules() {
    auto& s = *state_;
    if (WindowsModules* windows = WindowsModules::current())
        for (const XInputLibrary& lib : s.libraries)
            if (!lib.loaded)
                windows->withdraw_library(lib.name);
    // Entries were made from the images' bases, so they go first; the images are freed with state_
    // after this body.
    s.entries.clear();
    g_current = nullptr;
    g_state = nullptr;
}

XInputModules* XInputModules::current() { return g_current; }

void XInputModules::set_pad(unsigned user, const XInputPad& pad) {
    std::lock_guard<std::mutex> g(state_->mu);
    if (user > 3)
        return;
    state_->pads[user] = pad;
    // Grows even when the pad is unchanged, and disconnect keeps it: set, disconnect, set gives
    // packet 2.
    state_->packets[user]++;
}

void XInputModules::disconnect(unsigned user) {
    std::lock_guard<std::mutex> g(state_->mu);
    if (user <= 3)
        state_->pads[user].reset();
}

std::uint64_t XInputModules::calls(std::size_t index) const {
    return index < kMaxLibraries ? state_->calls[index].load() : 0;
}

std::uint64_t XInputModules::calls() const {
    // Counters are loaded one by one, so calls running meanwhile may be partly included.
    u64 total = 0;
    for (const auto& c : state_->calls)
        total += c.load();
    return total;
}

std::uint64_t XInputModules::bad_calls() const { return state_->bad_calls.load(); }

} // namespace standin
