// A focused game window under Wine, and a count of the library's GetAsyncKeyState calls.
//
// There is no desktop here to bring a game window to the front, and the library finds
// user32's functions by walking user32's export table itself. So the host points three
// entries of that table (in its own process, before the DLL looks them up) at small
// jumps it writes into the slack of user32's header page (an export must lie inside the
// image): GetForegroundWindow answers a window of this process while `focused`, and
// GetWindowThreadProcessId names this process as its owner; GetAsyncKeyState is counted
// on its way to the real one, so the frame pays what it pays under Wine.
#pragma once

#include <windows.h>

#include <cstdint>

namespace winhost {

class User32Focus {
public:
    User32Focus();
    ~User32Focus(); // the table as it was
    User32Focus(const User32Focus&) = delete;
    User32Focus& operator=(const User32Focus&) = delete;

    bool installed() const { return installed_; }
    void set_focused(bool on);
    std::uint64_t async_key_calls() const;

private:
    bool installed_ = false;
};

} // namespace winhost
