// The stand-in game: the game image the library's real access code runs against,
// natively and inside the Windows stand-in host. It writes PE headers with a code
// range and an exception table, a jump stub at every fixed function offset the
// library calls (landing in simulation functions of the Microsoft x64 convention),
// script-command handlers in the shape the hash scan recognises, and the pools and
// records at the fixed data offsets. Code pages it does not use stay inaccessible
// and the unused bytes of its own code pages are int3, so a call of an unknown
// offset fails loudly with the offset in the message.
//
// Tests step its small deterministic world with the virtual clock, read the log
// of every game call, switch faults on per function, and check that every call
// came from the game's thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "standin/game/layout/entities.h"

namespace standin {

enum class Kind : std::uint8_t { Ped = 0, Vehicle = 1, Object = 2, Building = 3 };

struct Vec {
    float x = 0, y = 0, z = 0;
    bool operator==(const Vec&) const = default;
};

// A fault a function or command shows instead of its work.
enum class Fault : std::uint8_t {
    None,
    // Does nothing and answers 0: no record for lookups, an empty handle, a
    // refused command with zero results.
    AnswerZero,
    // Record lookups answer an address that fails one rule of the game address check:
    // inside the range but not a multiple of 8,
    AnswerBadAddress,
    // a multiple of 8 just below the range (under 0x10000),
    AnswerAddressBelowRange,
    // a multiple of 8 at the range's end (0x7FFFFFFF0000, the first address it refuses).
    AnswerAddressAboveRange,
};

// One game call as the call log keeps it: the function's or command's name and
// its arguments by value (inputs behind pointers as their values, output
// pointers left out; command argument words as they are).
struct GameCall {
    std::string name;
    std::vector<std::uint64_t> args;
};

struct GameOptions {
    std::uint32_t ped_capacity = 32;
    std::uint32_t vehicle_capacity = 32;
    std::uint32_t object_capacity = 32;
    std::uint32_t building_capacity = 8;
    std::uint32_t model_info_capacity = 32;
    std::uint32_t item_size = 0x200;
    // Hashed commands whose handlers are left out of the image.
    std::vector<std::uint64_t> missing_commands;
    // The image imports GameInputCreate (from the stand-in GameInput) beside other
    // libraries' ordinals, as a game built with GameInput does.
    bool import_gameinput = false;
};

// One of the game's four pad records as a connected pad fills it: the record's own
// button bits (layout::pads::button) and stick values.
struct GamePadRecord {
    std::uint32_t buttons = 0;
    float stick_x = 0; // -1 left .. 1 right
    float stick_y = 0; // -1 up .. 1 down
    bool connected = true;
    bool other_build = false; // the record's type word is another game build's
};

struct EntitySpec {
    Vec position;
    float heading = 0;
    Vec velocity;
    float health = 100;
    float max_health = 100;
    bool physics = true;
    std::uint64_t model = 0; // a model added with add_model; 0: no model info
};

// A spawned entity as the stand-in knows it.
struct EntityRef {
    Kind kind = Kind::Ped;
    std::uint32_t index = 0;
    std::uint64_t object = 0;
    std::uint32_t id = 0;
};

// How the game records that a ped sits in a vehicle (the library reads either).
enum class SeatWay : std::uint8_t { SeatComponent, PedRecord };

struct OutfitItem {
    std::uint32_t hash = 0;
    std::uint32_t variant = 0;
    bool operator==(const OutfitItem&) const = default;
};

// A model the game knows: what it is, and how it streams in.
enum class ModelKind : std::uint8_t { Object, Vehicle, Ped };
// How a vehicle model moves: on the ground, on water, or through the air.
enum class VehicleKind : std::uint8_t { Car, Boat, Helicopter, Plane };
inline constexpr std::uint32_t kNever = 0xFFFFFFFF;
struct ModelSpec {
    std::uint64_t hash = 0;
    ModelKind kind = ModelKind::Ped;
    std::uint32_t load_frames = 2; // frames after the first request; kNever: it never loads
    bool resident = false;         // loaded from the start without a request, and stays
    std::uint32_t passenger_seats = 3;
    std::uint32_t doors = 4;
    bool default_outfit = true;             // new peds of the model have one
    std::uint32_t gender = 0;               // the model info's gender word (0: neither sex)
    std::vector<OutfitItem> clothes;        // what new peds of the model wear
    VehicleKind vehicle = VehicleKind::Car; // how a vehicle model moves
};

// A ped's task as the stand-in decoded the task command's words.
enum class TaskKind : std::uint8_t {
    None,
    GoTo,
    GoToEntity,
    Follow,
    Attack,
    EnterVehicle,
    StandStill,
    WaitBy,
    Wander,
    Cruise,
    DriveTo,
    // The mod's orders by hash: a car's drive order, a boat's, a helicopter's flight
    // (with or without landing at the end).
    DriveOrder,
    BoatOrder,
    FlyOrder
};
struct Task {
    TaskKind kind = TaskKind::None;
    std::uint32_t type = 0;
    std::uint32_t status = 8; // as the status command answers it
    Vec target;
    std::uint32_t target_id = 0; // the entity it is about (the vehicle for the drive tasks)
    Vec offset;
    float speed = 0;
    std::int32_t seat = 0;    // command numbering: -1 driver, n passenger n
    std::int32_t timeout = 0; // ms, -1 for none
    std::uint32_t flags = 0;  // attack flags, driving style
    float stop_within = 0;
    float radius = 0;  // of a wander
    bool land = false; // a flight that ends on the ground
    std::uint64_t given_at_ms = 0;
    std::vector<std::uint64_t> words; // the command's argument words as they came
};

// ---- Items, blips, probes, text and languages -------------------------------
inline constexpr std::uint32_t kNeverArrives = 0xFFFFFFFF;

// A weapon of the item table with its info and label.
struct WeaponSpec {
    std::uint32_t hash = 0;
    std::uint32_t group = 0; // group hash; 0 for none
    std::uint32_t label = 0; // label hash the item resolves to
    std::string name;        // the label's text; empty: the game has no such label
    bool info = true;        // the game has a weapon info for it
};

// An area of the map with a height (ground or water surface).
struct Box {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float z = 0;
};

// A flat patch of the map: land at its height; ground whose collision is not loaded
// (only the terrain-height function knows its height there); or water with its
// surface at z and its bed below (a bed that is not finite is no ground at all).
enum class TerrainKind : std::uint8_t { Land, Unloaded, Water };
struct TerrainPatch {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    TerrainKind kind = TerrainKind::Land;
    float z = 0;
    float bed = 0; // of water
};

// A solid box of the map (a roof, a wall, a prop): map probes stop at it and its top
// is ground.
struct MapBox {
    Vec min, max;
};

// A road: a polyline the stand-in puts a node on every 10 m or less, each heading (in
// radians) along the road; the road-node query of type 1 answers major roads only.
struct RoadSpec {
    std::vector<Vec> points;
    bool major = true;
    float half_width = 5.0f; // a point this near the line, and within 3 m of its height, is on the road
};

// What breaks a vehicle's driving, for the recovery paths: it stays where it is, or it
// goes the wrong way (away from its target).
enum class DriveFault : std::uint8_t { None, Blocked, WrongWay };

struct CameraSpec {
    Vec position;
    Vec rotation;
    float fov = 0;
};

struct RoadNodeSpec {
    Vec position;
    float heading = 0;
    bool major = true;
};

// What the game put on the screen.
struct ScreenText {
    enum class Kind : std::uint8_t { Notification, Subtitle, Help, HelpCleared };
    Kind kind = Kind::Notification;
    std::string text;
    std::uint32_t duration_ms = 0; // subtitles
    float seconds = 0;             // help texts
    bool operator==(const ScreenText&) const = default;
};

struct BlipView {
    std::uint32_t id = 0;
    std::uint32_t sprite = 0;
    Vec position; // of a position blip
    bool position_info = false;
    std::string name;
    std::uint32_t colour = 0; // the colour hash it was painted in, 0 for none
};

// A row of the game's language table; the names are the texts at the row's four
// name fields in field order (0x28, 0x30, 0x40, 0x48).
struct GameLanguageSpec {
    std::uint32_t key = 0;
    std::string names[4];
    std::uint8_t flags = 0;
};

// ---- Movies ----------------------------------------------------------------
// A value as the game's value record holds it.
struct GfxValue {
    std::uint32_t type = 0; // the record's type (the managed bit included)
    std::uint64_t bits = 0; // the data word of bools and numbers
    std::string text;       // of texts
    static GfxValue undefined() { return {}; }
    static GfxValue null() { return {1, 0, {}}; }
    static GfxValue boolean(bool v) { return {2, v ? 1u : 0u, {}}; }
    static GfxValue int32(std::int32_t v) { return {3, static_cast<std::uint32_t>(v), {}}; }
    static GfxValue uint32(std::uint32_t v) { return {4, v, {}}; }
    static GfxValue number(double v);
    static GfxValue string(std::string v, bool managed = false) { return {managed ? 0x46u : 6u, 0, std::move(v)}; }
    bool operator==(const GfxValue&) const = default;
};

// One call into a movie's root as the game took it.
struct MovieCall {
    std::string scene; // the scene's name
    std::string path;
    bool get_variable = false;
    std::vector<GfxValue> args;
    bool locked = false; // the UI lock was held
};

// What the root answers to one call of a path: taken with a value, or not taken.
struct MovieAnswerSpec {
    bool taken = true;
    GfxValue value;
};

// A scene in the game's UI as the stand-in knows it.
struct MovieSceneInfo {
    std::string name;
    std::uint32_t movie_id = 0;
    bool foreign = false; // put there by the game (or a test), not by a library call
    bool loaded = false;
    bool playing = false;  // its player was started
    bool attached = false; // a view is attached
    std::uint64_t view = 0;
    std::uint64_t root = 0;
};

struct UiViewSize {
    float width = 0;
    float height = 0;
};

// ---- Speech drawing --------------------------------------------------------
// A box the world's probes that look at the map (flag 1) stop at.
using WallSpec = MapBox;

// ---- Drawing into the phone ------------------------------------------------
struct RenderTargetSpec {
    std::uint16_t width = 512;
    std::uint16_t height = 1024;
    std::uint8_t format = 28;
};

// One draw of a render-thread frame: through which routine-table entry, into which target.
enum class DrawRoutine : std::uint8_t { A, B };
struct FrameDraw {
    DrawRoutine routine = DrawRoutine::A;
    std::size_t target = 0; // index of add_render_target's answer
    bool skip = false;      // the first routine's skip flag
    std::uint8_t kind = 1;  // the second routine's command kind
};

// Where the render thread's thread-local array keeps the graphics context.
enum class TlsContext : std::uint8_t { AtGameIndex, FirstEntry, Nowhere };

class Game {
public:
    explicit Game(GameOptions options = {});
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    static Game* current();

    std::uint64_t base() const;
    template <typename T = std::uint8_t>
    T* at(std::uint64_t rva) const {
        return reinterpret_cast<T*>(base() + rva);
    }

    // ---- World ------------------------------------------------------------
    // Takes the lowest free slot of the kind's pool; the slot's generation moves on.
    EntityRef spawn(Kind kind, const EntitySpec& spec = {});
    // Frees the slot: its flag word loses the live bits, its handle resolves to nothing.
    void remove(const EntityRef& entity);
    void set_player(const EntityRef* ped); // null empties the player slot
    // The game's own keyboard state (read by the library while the game window is
    // not in the foreground): the key's byte in the current half.
    void set_key(std::uint8_t vk, bool down);
    void seat(const EntityRef& ped, const EntityRef& vehicle, SeatWay way);
    void unseat(const EntityRef& ped);
    // Moves every entity with physics by its velocity and ends the frame (held-back
    // controls are released).
    void step(std::uint64_t ms);

    Vec position(const EntityRef& e) const;
    float heading(const EntityRef& e) const;
    Vec velocity(const EntityRef& e) const;
    void set_health(const EntityRef& e, float current, float maximum);
    std::uint64_t physics_record(const EntityRef& e) const;
    std::uint32_t flag_word(const EntityRef& e) const;
    // The pool handle of a live entity as the stand-in packs it: its slot's generation
    // above its index (kept by the stand-in, not read back from the flag word).
    std::uint32_t pool_handle(const EntityRef& e) const;
    std::uint32_t group_of(const EntityRef& ped) const;
    std::uint32_t default_group_of(const EntityRef& ped) const;
    layout::entities::PoolRecord& pool_record(std::uint32_t pool_index) const;
    layout::entities::GameObject& object(const EntityRef& e) const;
    layout::entities::SeatComponent& seat_component(const EntityRef& ped);

    // ---- Commands ---------------------------------------------------------
    void set_profile_stat(std::uint32_t value_hash, std::int32_t value);
    std::int32_t profile_stat(std::uint32_t value_hash) const;
    void know_group(std::uint32_t group_hash);
    void set_control_active(std::uint32_t control_hash, bool active);
    bool control_held_back(std::uint32_t control_hash) const;
    // The handler address the stand-in generated for a hashed command (0 when left out).
    std::uint64_t hashed_handler_rva(std::uint64_t hash) const;

    // ---- Log, faults, threads ---------------------------------------------
    const std::vector<GameCall>& calls() const;
    std::vector<GameCall> calls_named(std::string_view name) const;
    void clear_calls();
    // By function or command name as the log shows it; an unknown name aborts.
    void set_fault(std::string_view name, Fault fault);
    // One call shows the fault: the first `skip` calls of `name` from now work, the next
    // one fails, and later ones work again (a failure at one step of a longer path).
    void fail_one_call(std::string_view name, std::uint32_t skip, Fault fault = Fault::AnswerZero);
    std::uint64_t foreign_thread_calls() const;

    // ---- Models, creation, vehicles, seats and tasks ----------------------
    void add_model(const ModelSpec& spec);
    bool model_loaded(std::uint64_t hash) const;
    std::uint32_t model_index(std::uint64_t hash) const;
    std::size_t model_requests() const; // request words out and not given back
    // What the library took from the game and has not given back, by kind, and what it
    // gave back that the game never handed out: empty when its books balance.
    std::map<std::string, std::int64_t> unreleased() const;
    // An object of the model as the game's own world has one: drawn, with its model info.
    EntityRef place_object(std::uint64_t model_hash, const Vec& position);
    std::optional<EntityRef> entity_of(std::uint64_t object) const;
    // Every live entity of the kind, the oldest first (the library's creations too).
    std::vector<EntityRef> live(Kind kind) const;
    std::uint64_t model_of(const EntityRef& e) const; // 0 when it has no model info
    // The entity's model info becomes that of a model added with add_model (0: none).
    void set_model(const EntityRef& e, std::uint64_t model_hash);
    void set_population(const EntityRef& e, std::uint32_t type);
    void set_mission_held(const EntityRef& e, bool held);
    void set_deletable(const EntityRef& ped, bool deletable);
    void set_needed(const EntityRef& vehicle, bool needed);
    // The ped record's seat change under way (kNoSeatRequest: none).
    void set_seat_request(const EntityRef& ped, std::uint32_t request);

    // Vehicles created from now on have their seats ready this many frames later (kNever: never).
    void set_seat_ready_frames(std::uint32_t frames);
    void set_seats_ready(const EntityRef& vehicle, bool ready);
    void set_passenger_seats(const EntityRef& vehicle, std::uint32_t seats);
    // What the seat-layout command answers for the vehicle (0 at first).
    void set_seat_layout(const EntityRef& vehicle, std::int32_t layout);
    // The game object that takes new vehicles into their set-up, and whether it takes them.
    void set_vehicle_setup_host(bool present, bool accepts = true);
    void set_damage_host(bool present);
    // The data words hold an address the game address check refuses (inside the range,
    // not a multiple of 8): the game's functions would not take it.
    void set_vehicle_setup_host_misaligned();
    void set_damage_host_misaligned();
    // Vehicles created from now on exist but are not live in their pool (no lookup finds
    // them), as a creation the game got wrong leaves them.
    void set_vehicles_unlisted(bool unlisted);
    bool vehicle_setup_done(const EntityRef& vehicle) const;
    // Seats in command numbering: -1 the driver, n passenger n.
    std::optional<std::int32_t> seat_of(const EntityRef& ped) const;
    std::optional<EntityRef> occupant(const EntityRef& vehicle, std::int32_t seat) const;
    void put_in_seat(const EntityRef& ped, const EntityRef& vehicle, std::int32_t seat);
    // The ped gets out of whatever vehicle it sits in and stands still beside it.
    void leave_vehicle(const EntityRef& ped);
    bool engine_on(const EntityRef& vehicle) const;
    void set_paint(const EntityRef& vehicle, float r, float g, float b);
    Vec paint(const EntityRef& vehicle) const;
    float paint_dirt(const EntityRef& vehicle) const;
    std::uint8_t damage_flags(const EntityRef& vehicle) const;
    void damage_parts(const EntityRef& vehicle, std::uint32_t count); // the first `count` parts
    std::uint32_t damaged_parts(const EntityRef& vehicle) const;
    std::uint32_t restores(const EntityRef& vehicle) const;
    float health(const EntityRef& e) const;

    Task task_of(const EntityRef& ped) const;

    // ---- Items, weapons, outfits, blips, probes, text, languages ----------
    void add_item(std::uint32_t hash, std::uint32_t kind);
    void add_weapon(const WeaponSpec& spec);
    void set_label(std::uint32_t hash, std::string_view text); // any bytes up to a NUL
    void set_item_table(bool present);
    // Every ped has an inventory unless it is taken away.
    void set_inventory(const EntityRef& ped, bool present);
    void set_inventory_accepts(const EntityRef& ped, bool accepts);
    void set_slot_groups(const EntityRef& ped, std::uint32_t groups);
    void set_item_count(const EntityRef& ped, std::uint32_t hash, std::int32_t count);
    std::int32_t item_count(const EntityRef& ped, std::uint32_t hash) const;
    std::uint32_t transaction_counter() const;
    // Weapons given from now on show up in the inventory this many ms later
    // (kNeverArrives: never).
    void set_weapon_arrival_ms(std::uint32_t ms);
    bool has_weapon(const EntityRef& ped, std::uint32_t hash) const; // arrived in the inventory
    std::uint32_t ammo(const EntityRef& ped, std::uint32_t hash) const;
    std::uint32_t drawn_weapon(const EntityRef& ped) const; // 0: none drawn
    std::string drawn_by(const EntityRef& ped) const;       // "equip" or "script"
    void set_weapon_state(const EntityRef& ped, bool ready, bool stance);
    void set_drawn_weapon(const EntityRef& ped, std::uint32_t hash);
    // Rounds left in the drawn weapon's clip; negative: the game can't count them.
    void set_clip_rounds(const EntityRef& ped, std::int32_t rounds);
    void set_equip_works(bool works);
    // Item takes the inventory still carries out before it refuses every later one (-1: no limit).
    void set_takes_left(std::int64_t takes);

    // The bank: currency amounts by kind in a ped's inventory, the unified flag, the
    // slots (every kind has one at start), how much one placement carries at most (0:
    // one placement for any amount) and the slot count the cash item's record reports.
    // Faults by name: supports_unified_currency, currency_slot, deposit_placements,
    // withdraw_placements, begin_transaction, put_add_operation, put_withdraw_operation,
    // commit_transaction.
    void set_currency(const EntityRef& ped, std::uint32_t kind, std::int64_t amount);
    std::int64_t currency(const EntityRef& ped, std::uint32_t kind) const;
    void set_unified_currency(const EntityRef& ped, bool unified);
    void set_currency_slot(std::uint32_t kind, bool present);
    void set_placement_size(std::int64_t amount);
    // A broken game: placement lists report this many entries more than they hold.
    void set_placement_count_overstated(std::uint32_t extra);
    void set_currency_slot_count(std::uint16_t count);
    std::uint64_t bank_commits() const;
    // Bytes of the image's heap area handed out so far (blocks given back are reused).
    std::uint64_t heap_used() const;

    void set_clothes(const EntityRef& ped, std::vector<OutfitItem> items);
    std::vector<OutfitItem> outfit_items(std::uint32_t id) const;
    std::size_t live_outfits() const;
    void set_next_outfit(std::uint32_t id);
    void reject_outfit_item(std::uint32_t hash);
    // Descriptors are ready this many frames after the game was first asked (kNever: never).
    void set_outfit_ready_frames(std::uint32_t frames);
    // Frames after an outfit of ours was applied before the ped shows it; kNever: never.
    void set_clothes_change_frames(std::uint32_t frames);
    void set_outfit_streams_refused(bool refused);
    std::vector<OutfitItem> clothes(const EntityRef& ped) const; // as the ped shows them now
    std::uint32_t outfits_handed_out() const;
    std::uint32_t outfit_stream_requests() const;
    std::optional<std::pair<std::uint64_t, std::uint32_t>> applied_outfit(const EntityRef& ped) const;
    std::uint32_t unlocked_outfit_reads() const;

    std::vector<BlipView> blips() const;
    // The game clock: it moves one minute per two seconds of steps unless held still.
    void set_clock(std::uint32_t hour, std::uint32_t minute);
    std::pair<std::uint32_t, std::uint32_t> clock() const;
    void set_clock_frozen(bool frozen);
    void set_blip_manager(bool present);
    void reject_blip_sprite(std::uint32_t sprite);
    // A blip the game made itself (its info is not a position info).
    std::uint32_t add_game_blip(std::uint32_t sprite);
    // The next blip creation removes this entity first, as the game may.
    void remove_on_next_blip(const EntityRef& e);
    void set_waypoint_object(bool present);
    void set_waypoint_raw(float x, float y, std::uint64_t target, std::uint8_t set);
    std::uint64_t waypoint_value() const;

    // Land at the box's height; water whose surface is at the box's height, without a bed.
    void add_ground(const Box& box);
    void add_water(const Box& box);
    void add_terrain(const TerrainPatch& patch);
    void add_box(const MapBox& box);
    void add_road(const RoadSpec& road);
    // Every road node: the roads' in order, then those added one by one.
    std::vector<RoadNodeSpec> road_nodes() const;
    // Probe results are not ready at once but one frame later.
    void set_probes_delayed(bool delayed);
    void set_interior(const EntityRef& e, std::uint32_t interior);
    std::int32_t wanted(const EntityRef& ped) const;
    void set_wanted_raw(const EntityRef& ped, std::int32_t level);
    std::uint32_t relation(std::uint32_t a, std::uint32_t b) const;
    void set_life_state(const EntityRef& ped, std::uint32_t value);
    std::uint32_t accuracy(const EntityRef& ped) const;
    void set_head_offset(const EntityRef& ped, const Vec& offset);
    // Raw skeleton fields for the readability checks.
    void set_skeleton(const EntityRef& ped, std::uint32_t bones, std::int32_t matrices, std::int16_t slot);
    void set_camera(int which, const CameraSpec& camera);
    // One node answered wherever the query is; without it, the nearest node added.
    void set_road_node(std::optional<RoadNodeSpec> node);
    void add_road_node(const RoadNodeSpec& node);
    // A ped's parachute pack and the game's parachute state (negative: none in use).
    void set_parachute(const EntityRef& ped, bool pack, std::int32_t state);
    bool has_parachute_pack(const EntityRef& ped) const;
    // False: the parachute functions start with other bytes, as in another game build.
    void set_parachute_code_as_built(bool as_built);
    // The other playable character's ped (null: none), as the partner query answers it.
    void set_partner(const EntityRef* ped);
    // What the on-road query answers wherever it is asked (none: whether the point lies
    // on a road).
    void set_point_occupied(std::optional<std::uint32_t> answer);
    void set_drive_fault(const EntityRef& vehicle, DriveFault fault);
    bool frozen(const EntityRef& e) const;
    std::uint32_t door_lock(const EntityRef& vehicle) const;
    // The ped's relationship group, as the game's group query then answers it.
    void set_ped_group(const EntityRef& ped, std::uint32_t group);
    void set_in_combat(const EntityRef& ped, bool fighting);
    // The ped fights only that entity (null: nobody); the combat query with any other
    // target answers no.
    void set_in_combat_with(const EntityRef& ped, const EntityRef* target);
    // The mod's orders hold (its first behaviour switch) on a ped, and how many live peds
    // it is still on for: 0 once the mod let every ped it took go.
    bool held_to_orders(const EntityRef& ped) const;
    std::size_t peds_held_to_orders() const;
    // The ped counts as an animal for the human query.
    void set_animal(const EntityRef& ped, bool animal);
    void set_vehicle_labels(std::uint64_t model_hash, std::uint32_t name_label, std::uint32_t second_label);

    const std::vector<ScreenText>& screen_texts() const;
    void set_feed(bool present);
    void set_subtitles(bool present);

    void set_languages(const std::vector<GameLanguageSpec>& rows);
    void set_language_row_count(std::uint32_t count);
    void set_current_language(std::uint32_t key);
    std::uint32_t current_language() const;
    std::uint8_t language_flags(std::uint32_t key) const;
    void set_settings_language(std::uint32_t key);
    std::uint32_t settings_language() const;
    void set_settings_busy(bool busy);
    void set_settings_holder(bool present);
    // Keys of every settings record the game was asked to apply, in order.
    const std::vector<std::uint32_t>& applied_languages() const;
    void set_code_byte(std::uint32_t rva, std::uint8_t value);

    // ---- Pads and player controls ------------------------------------------
    // Empty (zeroed) records count as no pad.
    void set_pad_record(unsigned index, const std::optional<GamePadRecord>& pad);
    // What the player-controls routine answers for pad 0; the routines are logged as
    // "player_controls" and "controls_disable_all_for" (faults apply to the first).
    std::uint64_t controls_object() const;
    void set_disable_all_mode(std::uint32_t mode);

    // ---- Movies -----------------------------------------------------------
    // Each breaks one check of scene creation.
    void set_ui_manager(bool present);
    void set_movie_store_marker(bool right);
    void set_movie_store_full(bool full);
    void set_movie_loader(bool present);
    // The UI's own views, by size (one 1920 x 1080 view from the start).
    void set_ui_views(const std::vector<UiViewSize>& sizes);
    // Game allocations of this size answer 0.
    void fail_game_alloc(std::uint64_t size, bool fail = true);
    // The next scene added loses to a scene of the same id added at the same time.
    void set_scene_race(bool race);
    // A scene of the game's own with the id.
    void add_foreign_scene(std::uint32_t movie_id);
    // Movies added from now on load this many frames later (kNever: never); 2 at first.
    void set_movie_load_frames(std::uint32_t frames);
    // Movies added from now on have an ActionScript 3 root (or another one).
    void set_movie_as3(bool as3);
    // The scene's view reports its movie loaded, or (again) loading.
    void set_movie_loaded(std::string_view scene, bool loaded);
    // The answer to the next call of the path (queued, one per call); without one a
    // method of the framework's movie is taken with undefined and any other path
    // is not.
    void script_movie_answer(std::string_view path, MovieAnswerSpec answer);
    // What a get-variable of the path answers; a path without a value is not taken.
    void set_movie_variable(std::string_view path, GfxValue value);
    const std::vector<MovieCall>& movie_calls() const;
    std::vector<MovieCall> movie_calls_to(std::string_view path) const;
    void clear_movie_calls();
    std::vector<MovieSceneInfo> movie_scenes() const;
    // The menu panel as the menu movie draws it from its last "ormel_set" (empty
    // while hidden): of the named scene, or of the first menu scene that shows one.
    std::string menu_panel_text(std::string_view scene = {}) const;
    // The last image list the image layer was given.
    std::string shown_images() const;
    // Calls into a movie without the UI lock, and creation or release calls under it.
    std::uint32_t ui_lock_faults() const;
    // Every frame text the framework's speech movie was sent and took, in order: of the
    // named scene, or of every speech scene.
    std::vector<std::string> speech_frames(std::string_view scene = {}) const;
    // The speech scenes' frames from the `from`-th on; `from` moves past them.
    std::vector<std::string> speech_frames_from(std::size_t& from) const;

    // ---- Speech drawing ---------------------------------------------------
    // The game's frame value stands still while paused.
    void set_paused(bool paused);
    // One of the three cutscene objects: its pointer present or 0, a cutscene running.
    void set_cutscene_object(unsigned which, bool present, bool running);
    // An entry of the cutscene list (in use or free) whose object has the kind and whose
    // sub-object has the flag byte; it is there only while the game lock is held.
    void set_cutscene_entry(bool in_use, std::uint32_t kind, std::uint8_t flags);
    void set_cutscene_group_count(std::uint32_t count);
    std::uint32_t game_lock_depth() const;
    // A wall is a box of the map; clearing the walls takes every box away.
    void add_wall(const WallSpec& wall);
    void clear_walls();
    // Ids of the game subtitles taken down, in order.
    const std::vector<std::uint32_t>& subtitles_taken_down() const;


    // ---- Drawing into the phone on the render thread ----------------------
    // Render target 0 is the phone's (512 x 1024, format 28 at first); more are added.
    std::size_t add_render_target(const RenderTargetSpec& spec);
    void set_render_target(std::size_t index, const RenderTargetSpec& spec);
    // What each render frame draws, in order. At first: the phone through the first
    // routine, a 1920 x 1080 target through the second, a 512 x 768 one through the first.
    void set_frame_draws(std::vector<FrameDraw> draws);
    // One frame on the render thread (started on first use), through whatever the two
    // routine-table entries hold; render_frame returns once it is drawn.
    void render_frame();
    void post_render_frame();
    void wait_render_frames();
    // The game's own drawing of the first routine waits until released; held_draws()
    // counts the draws waiting there.
    void hold_draws(bool hold);
    std::uint32_t held_draws() const;
    // A target's pixels as the GPU holds them: R, G, B, A bytes, rows of width * 4.
    std::vector<std::uint8_t> target_pixels(std::size_t index) const;
    // The game's own drawing fills a target with this R, G, B, A pixel.
    static constexpr std::uint32_t kStockPixel = 0xFF302010;
    // The render thread's game calls, kept apart from the game thread's log.
    std::vector<GameCall> render_calls_named(std::string_view name) const;
    void clear_render_calls();
    // Image creation fails for this format (or for every format with 0).
    void fail_image_create(std::optional<std::uint8_t> format);
    void fail_image_map(bool fail);
    void set_tls_context(TlsContext where);
    // The game's code at the thread-local call site is a call (or other code).
    void set_tls_call(bool call);
    // Images the game made on request and that were not released.
    std::uint32_t live_images() const;
    // Render-side calls from a thread other than the render thread.
    std::uint64_t foreign_render_calls() const;

    struct State;

private:
    std::unique_ptr<State> state_;
};

} // namespace standin
