// Stand-in XInput libraries for native builds: PE images in memory named as the
// XInput libraries are, each exporting XInputGetState that answers from one set of
// scripted pads (users 0 to 3). A library is in the loaded-module list from the
// start or only loadable through LoadLibraryW (the stand-in Windows modules must be
// installed for that).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace standin {

// One user's pad as XInput reports it.
struct XInputPad {
    std::uint16_t buttons = 0;
    std::uint8_t left_trigger = 0;
    std::uint8_t right_trigger = 0;
    std::int16_t left_x = 0;
    std::int16_t left_y = 0;
};

struct XInputLibrary {
    std::u16string name = u"XINPUT1_4.dll";
    bool loaded = true;            // else LoadLibraryW brings it in
    bool exports_get_state = true; // else it exports only XInputEnable
};

class XInputModules {
public:
    static constexpr std::size_t kMaxLibraries = 3;

    explicit XInputModules(std::vector<XInputLibrary> libraries = {XInputLibrary{}});
    ~XInputModules();
    XInputModules(const XInputModules&) = delete;
    XInputModules& operator=(const XInputModules&) = delete;

    static XInputModules* current();

    // Users answer once they have a pad; a user without one is not connected.
    void set_pad(unsigned user, const XInputPad& pad);
    void disconnect(unsigned user);

    // XInputGetState calls through the library at `index`, and through all of them.
    std::uint64_t calls(std::size_t index) const;
    std::uint64_t calls() const;
    // Calls that broke XInput's rules (user above 3, no state record).
    std::uint64_t bad_calls() const;

    struct State;

private:
    std::unique_ptr<State> state_;
};

} // namespace standin
