// The mod table and the published values of the mods' bus: heartbeat, liveness,
// publishing and listing. Everything another copy wrote is bounded before use.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ormel-rt/base.h"
#include "ormel-rt/bus/attachment.h"

namespace ormel {

// One published value as this mod offers it.
struct BusValue {
    u8 kind = 0;
    std::string name;
    std::string value;
    friend bool operator==(const BusValue&, const BusValue&) = default;
};

struct BusModInfo {
    std::string name;
    std::string version;
    bool alive = false;
};

struct BusExportInfo {
    std::string owner; // the owner's mod name
    u8 kind = 0;
    std::string name;
    std::string value;
    bool owner_alive = false;
};

// Alive: a used slot whose heartbeat is younger than 5000 ms (a heartbeat from the
// reader's future counts as now).
bool bus_slot_alive(u32 generation, u64 last_seen, u64 now_ms);

// Stores now as the slot's last-seen time (a plain store, no lock).
void bus_heartbeat(const BusAttachment& bus, u64 now_ms);

// Replaces every value this mod published by `values`, in order, while free slots
// last; answers how many were placed. Places nothing without a mod slot.
usize bus_publish(const BusAttachment& bus, std::span<const BusValue> values);

// Used mod slots in slot order.
std::vector<BusModInfo> bus_list_mods(const BusAttachment& bus, u64 now_ms);
// Published values whose owner is a mod slot, in slot order.
std::vector<BusExportInfo> bus_list_exports(const BusAttachment& bus, u64 now_ms);
// The same, only the values whose kind k has bit k set in `kinds`: fewer texts read.
std::vector<BusExportInfo> bus_list_exports(const BusAttachment& bus, u64 now_ms, u32 kinds);

// The highest "pad_host" level among the mod's alive kind-4 values, 0 when none.
u32 pad_host_level(std::span<const BusExportInfo> exports, std::string_view mod);

// Moves this mod's first menu value before every other menu value; answers whether
// it moved.
bool bus_move_menu_first(const BusAttachment& bus);

} // namespace ormel
