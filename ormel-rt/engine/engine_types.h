// Plain values the game access layer hands around: world coordinates and the
// game's script handle of an entity.
#pragma once

#include <optional>
#include <string>

#include "ormel-rt/base.h"
#include "ormel-rt/text/format.h"

namespace ormel {

// World coordinates in metres (or a direction, or three angles in radians).
struct Vec3 {
    float x = 0;
    float y = 0;
    float z = 0;

    bool operator==(const Vec3&) const = default;
    void fmt_debug(TextSink& sink) const;
};

// The game's script handle of an entity, as its script commands take and return it.
struct Handle {
    u64 words[2] = {0, 0};

    bool empty() const { return words[0] == 0; }
    bool operator==(const Handle&) const = default;
    void fmt_debug(TextSink& sink) const;
};

// "None" or "Some(Handle([a, b]))".
std::string optional_handle_debug(const std::optional<Handle>& handle);

} // namespace ormel
