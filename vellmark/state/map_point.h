// A point on the map (x, y) in metres, as the mod keeps waypoints, hangouts and job targets.
#pragma once

namespace ormel {

struct MapPoint {
    float x = 0;
    float y = 0;

    bool operator==(const MapPoint&) const = default;
};

} // namespace ormel
