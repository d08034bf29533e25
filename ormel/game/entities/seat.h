// A seat of a vehicle: the driver's, or a passenger seat counted from 0.
#pragma once

#include "ormel-rt/base.h"
#include "ormel-rt/text/format.h"

namespace ormel {

struct Seat {
    enum class Kind : u8 { Driver, Passenger };

    Kind kind = Kind::Driver;
    u8 index = 0; // passenger index; 0 for the driver

    static constexpr Seat driver() { return {}; }
    static constexpr Seat passenger(u8 i) { return {Kind::Passenger, i}; }
    bool is_driver() const { return kind == Kind::Driver; }
    bool operator==(const Seat&) const = default;

    // "Driver" or "Passenger(n)".
    void fmt_debug(TextSink& sink) const;
};

} // namespace ormel
