// Messages raised while the state is borrowed, shown once the borrow is released: showing
// one can reach other mods' code, which must not run under the borrow.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ormel-rt/base.h"

namespace ormel {

struct Notice {
    enum class Kind : u8 { Notification, Subtitle };
    Kind kind = Kind::Notification;
    std::string text;
    u32 duration_ms = 0; // subtitles only
};

struct Notices {
    std::vector<Notice> items;

    void notify(std::string_view text) { items.push_back({Notice::Kind::Notification, std::string(text), 0}); }
    void subtitle(std::string_view text, u32 duration_ms) {
        items.push_back({Notice::Kind::Subtitle, std::string(text), duration_ms});
    }
    bool empty() const { return items.empty(); }
};

// Shows the notices in the order they were raised and empties the list.
void show_notices(Notices& notices);

} // namespace ormel
