// The stand-in game's map: flat terrain patches (land, ground that is not loaded, water
// with a surface and a bed), solid boxes (roofs, walls, props) and roads as polylines
// with a node every 10 m or less. The ground and water heights, the terrain-height
// function, the probes, the on-road test and the road-node query all answer from it,
// so they agree with each other.
#include <cmath>
#include <limits>
#include <utility>

#include "standin/game/game_state.h"

namespace standin {

namespace {

// Answers height, water, probe, road and node questions by scanning lists of patches, boxes, roads
// and nodes that tests fill through the Game methods at the end. Roads are kept twice: as
// polylines for on_road, and as nodes laid out by add_nodes when the road is added. Heights keep
// the highest fitting surface, while probes keep the smallest fraction along the line.
constexpr float kNodeSpacing = 10.0f; // m between a road's nodes at most
constexpr float kOnRoadHeight = 3.0f; // m a point may lie above or below the road

// Edges count as inside, so a point on the border of two touching patches belongs to both.
bool covers(const TerrainPatch& p, float x, float y) { return x >= p.x0 && x <= p.x1 && y >= p.y0 && y <= p.y1; }
bool covers(const MapBox& b, float x, float y) { return x >= b.min.x && x <= b.max.x && y >= b.min.y && y <= b.max.y; }

bool unloaded(const Game::State& s, float x, float y) {
    for (const TerrainPatch& p : s.world.terrain)
        if (p.kind == TerrainKind::Unloaded && covers(p, x, y))
            return true;
    return false;
}

// The ground a patch gives: land at its height, water at its bed.
std::optional<float> patch_ground(const TerrainPatch& p) {
    if (p.kind == TerrainKind::Land)
        return p.z;
    if (p.kind == TerrainKind::Water && std::isfinite(p.bed))
        return p.bed;
    return std::nullopt;
}

void keep_highest(std::optional<float>& best, float z) {
    if (!best || z > *best)
        best = z;
}

// The slab test: where the line first enters the box, with the face's normal.
bool enter_box(const MapBox& box, const Vec& a, const Vec& d, float& t_in, Vec& normal) {
    float t0 = 0, t1 = 1;
    const float from[3] = {a.x, a.y, a.z}, dir[3] = {d.x, d.y, d.z};
    const float lo[3] = {box.min.x, box.min.y, box.min.z}, hi[3] = {box.max.x, box.max.y, box.max.z};
    int axis = -1;
    for (int k = 0; k < 3; ++k) {
        // A line parallel to this axis would divide by zero; it can only hit if it already lies
        // between the two faces.
        if (dir[k] == 0) {
            if (from[k] < lo[k] || from[k] > hi[k])
                return false;
            continue;
        }
        float n = (lo[k] - from[k]) / dir[k], f = (hi[k] - from[k]) / dir[k];
        if (n > f)
            std::swap(n, f);
        if (n > t0) {
            t0 = n;
            axis = k;
        }
        if (f < t1)
            t1 = f;
        if (t0 > t1)
            return false;
    }
    normal = {};
    if (axis == 0)
        normal.x = dir[0] > 0 ? -1.0f : 1.0f;
    else if (axis == 1)
        normal.y = dir[1] > 0 ? -1.0f : 1.0f;
    else
        normal.z = dir[2] > 0 ? -1.0f : 1.0f;
    t_in = t0;
    return true;
}

// The road's nodes: every 10 m or less along each piece, heading along it, and the end.
void add_nodes(Game::State& s, const RoadSpec& road) {
    const auto& pts = road.points;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        const Vec a = pts[i], b = pts[i + 1];
        const float dx = b.x - a.x, dy = b.y - a.y;
        const float heading = std::atan2(-dx, dy);
        // A piece 25 m long gives ceil(2.5) = 3 steps of about 8.3 m, measured on the flat. The
        // minimum of 1 keeps a piece of no length from dividing by zero below.
        const int n = std::max(1, static_cast<int>(std::ceil(std::sqrt(dx * dx + dy * dy) / kNodeSpacing)));
        for (int k = 0; k < n; ++k) {
            const float t = static_cast<float>(k) / static_cast<float>(n);
            s.world.road_nodes.push_back({{a.x + dx * t, a.y + dy * t, a.z + (b.z - a.z) * t}, heading, road.major});
        }
        if (i + 2 == pts.size())
            s.world.road_nodes.push_back({b, heading, road.major});
    }
}

} // namespace

// Unloaded ground overrides everything at that point, boxes included. Otherwise the highest
// surface not above the limit wins: with land at 0 and a roof at 10, a limit of 5 gives 0 and a
// limit of 12 gives 10.
std::optional<float> ground_at(const Game::State& s, float x, float y, float below) {
    if (unloaded(s, x, y))
        return std::nullopt;
    std::optional<float> z;
    for (const TerrainPatch& p : s.world.terrain)
        if (covers(p, x, y))
            if (const std::optional<float> g = patch_ground(p); g && *g <= below)
                keep_highest(z, *g);
    for (const MapBox& b : s.world.boxes)
        if (covers(b, x, y) && b.max.z <= below)
            keep_highest(z, b.max.z);
    return z;
}

std::optional<float> water_at(const Game::State& s, float x, float y) {
    std::optional<float> z;
    for (const TerrainPatch& p : s.world.terrain)
        if (p.kind == TerrainKind::Water && covers(p, x, y))
            keep_highest(z, p.z);
    return z;
}

// Unlike ground_at, this counts unloaded patches at their stored height, ignores boxes and water,
// and answers 0 where no patch lies.
float map_height(const Game::State& s, float x, float y) {
    std::optional<float> z;
    for (const TerrainPatch& p : s.world.terrain)
        if (p.kind != TerrainKind::Water && covers(p, x, y))
            keep_highest(z, p.z);
    return z.value_or(0.0f);
}

// The caller sets best to the fraction a hit must beat, and r is left untouched when nothing is
// nearer. From height 10 with a drop of 20, ground at 0 is met at t = 0.5. The comparison is
// strict, so ground wins a tie with a box.
void probe_map(const Game::State& s, const Vec& a, const Vec& d, float& best, ProbeResult& r) {
    // The ground: where the line passes a patch's ground height (not where it is unloaded).
    if (d.z != 0)
        for (const TerrainPatch& p : s.world.terrain) {
            const std::optional<float> g = patch_ground(p);
            if (!g)
                continue;
            const float t = (*g - a.z) / d.z;
            const float x = a.x + d.x * t, y = a.y + d.y * t;
            if (t >= 0 && t <= 1 && t < best && covers(p, x, y) && !unloaded(s, x, y)) {
                best = t;
                r = {true, {x, y, *g}, {0, 0, 1}, {0, 0}, 0};
            }
        }
    for (const MapBox& box : s.world.boxes) {
        float t = 0;
        Vec normal;
        if (!enter_box(box, a, d, t, normal) || t >= best)
            continue;
        best = t;
        r = {true, {a.x + d.x * t, a.y + d.y * t, a.z + d.z * t}, normal, {0, 0}, 0};
    }
}

bool on_road(const Game::State& s, const Vec& p) {
    for (const RoadSpec& road : s.world.roads)
        for (std::size_t i = 0; i + 1 < road.points.size(); ++i) {
            const Vec a = road.points[i], b = road.points[i + 1];
            const float dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
            // Finds the closest point of the piece, clamped to its ends. For a piece from (0, 0)
            // to (10, 0) and a point at (12, 1), t is 1.2, clamped to 1, and the distance is about
            // 2.24, on the road if the half width is 3.
            float t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
            t = std::fmin(std::fmax(t, 0.0f), 1.0f);
            const float cx = a.x + dx * t - p.x, cy = a.y + dy * t - p.y;
            const float cz = a.z + (b.z - a.z) * t;
            if (std::sqrt(cx * cx + cy * cy) <= road.half_width && std::fabs(p.z - cz) <= kOnRoadHeight)
                return true;
        }
    return false;
}

// The pointer leads into one of the node lists, so adding a road or node can invalidate it. It is
// null when no node qualifies. Squared distances are enough for comparing.
const RoadNodeSpec* nearest_road_node(const Game::State& s, const Vec& at, bool major_only) {
    const RoadNodeSpec* node = nullptr;
    float best = 0;
    for (const auto* list : {&s.world.road_nodes, &s.world.loose_nodes})
        for (const RoadNodeSpec& n : *list) {
            if (major_only && !n.major)
                continue;
            const float dx = n.position.x - at.x, dy = n.position.y - at.y, dz = n.position.z - at.z;
            const float d = dx * dx + dy * dy + dz * dz;
            if (!node || d < best) {
                node = &n;
                best = d;
            }
        }
    return node;
}

// ---- Tests' view ---------------------------------------------------------------------------

void Game::add_ground(const Box& box) { add_terrain({box.x0, box.y0, box.x1, box.y1, TerrainKind::Land, box.z, 0}); }
void Game::add_water(const Box& box) {
    // The infinite bed makes patch_ground answer nothing, so such water has a surface but gives no
    // ground to heights or probes.
    add_terrain({box.x0, box.y0, box.x1, box.y1, TerrainKind::Water, box.z, -std::numeric_limits<float>::infinity()});
}
void Game::add_terrain(const TerrainPatch& patch) { state_->world.terrain.push_back(patch); }
void Game::add_box(const MapBox& box) { state_->world.boxes.push_back(box); }
void Game::add_wall(const WallSpec& wall) { add_box(wall); }
// Walls are stored as plain boxes, so this removes those added through add_box as well.
void Game::clear_walls() { state_->world.boxes.clear(); }

void Game::add_road(const RoadSpec& road) {
    if (road.points.size() < 2)
        wrong("add_road: a road needs two points");
    state_->world.roads.push_back(road);
    add_nodes(*state_, road);
}

std::vector<RoadNodeSpec> Game::road_nodes() const {
    std::vector<RoadNodeSpec> all = state_->world.road_nodes;
    all.insert(all.end(), state_->world.loose_nodes.begin(), state_->world.loose_nodes.end());
    return all;
}
void Game::set_road_node(std::optional<RoadNodeSpec> node) { state_->world.road_node = node; }
void Game::add_road_node(const RoadNodeSpec& node) { state_->world.loose_nodes.push_back(node); }
void Game::set_point_occupied(std::optional<std::uint32_t> answer) { state_->world.on_road = answer; }

} // namespace standin
