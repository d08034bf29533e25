// The stand-in game's own description of the bank in the game build it plays: the
// currency kinds of an inventory, their slots, placements, and the add and withdraw
// transactions with their commit. Written independently of the library's binding; a
// test compares the two entry by entry.
#pragma once

#include <cstddef>
#include <cstdint>

#include "standin/game/layout/slots.h"

namespace standin::layout::bank {

enum class Fn : std::uint16_t {
    SupportsUnifiedCurrency,
    CurrencyAmount,
    CurrencySlot,
    DepositPlacements,
    WithdrawPlacements,
    BeginTransaction,
    BuildAddOperation,
    PutAddOperation,
    ReleaseAddOperation,
    PutWithdrawOperation,
    CommitTransaction,
    Count
};

using FunctionSlot = FunctionSlotOf<Fn>;

inline constexpr FunctionSlot kFunctions[] = {
    {Fn::SupportsUnifiedCurrency, 0x00B7CB20, "supports_unified_currency", false},
    {Fn::CurrencyAmount, 0x00B1EF00, "currency_amount", false},
    {Fn::CurrencySlot, 0x03338D40, "currency_slot", false},
    {Fn::DepositPlacements, 0x008F8C70, "deposit_placements", false},
    {Fn::WithdrawPlacements, 0x02EC22C0, "withdraw_placements", false},
    {Fn::BeginTransaction, 0x02EC2410, "begin_transaction", false},
    {Fn::BuildAddOperation, 0x02EBA520, "build_add_operation", false},
    {Fn::PutAddOperation, 0x015A4F20, "put_add_operation", false},
    {Fn::ReleaseAddOperation, 0x00BFE920, "release_add_operation", false},
    {Fn::PutWithdrawOperation, 0x01D82990, "put_withdraw_operation", false},
    {Fn::CommitTransaction, 0x00DAABA0, "commit_transaction", false},
};
static_assert(sizeof kFunctions / sizeof kFunctions[0] == static_cast<std::size_t>(Fn::Count));

enum class Data : std::uint16_t { AddOperationContext, Count };

using DataSlot = DataSlotOf<Data>;

inline constexpr DataSlot kData[] = {
    {Data::AddOperationContext, 0x0ABB6900, 16},
};
static_assert(sizeof kData / sizeof kData[0] == static_cast<std::size_t>(Data::Count));

inline constexpr std::uint32_t kComponent = 0x7C407083;
inline constexpr std::uint32_t kUnified = 0x96F2DE61;
inline constexpr std::uint32_t kOlder[4] = {0x545AA73A, 0x060676CB, 0x3CC9BCDC, 0x54A4FBDB};
inline constexpr std::uint64_t kJason = 0xFBF1DAE41545B75D;
inline constexpr std::uint64_t kLucia = 0x6B13B6B43F959856;

// ---- Records, as the game lays them out ------------------------------------

// The cash item's record doubles as the currency component: the item kind stays at 0x10.
struct CurrencyComponent {
    std::uint8_t unknown_00[8];
    std::uint32_t type;
    std::uint32_t unknown_0c;
    std::uint32_t item_kind;
    std::uint8_t unknown_14[0x2C];
    std::uint64_t slots;
    std::uint16_t slot_count;
    std::uint8_t unknown_4a[6];
};
static_assert(offsetof(CurrencyComponent, type) == 0x08 && offsetof(CurrencyComponent, item_kind) == 0x10);
static_assert(offsetof(CurrencyComponent, slots) == 0x40 && offsetof(CurrencyComponent, slot_count) == 0x48);

struct SlotEntry {
    std::uint64_t slot;
    std::uint32_t id;
    std::uint32_t unknown_0c;
};
static_assert(sizeof(SlotEntry) == 16 && offsetof(SlotEntry, id) == 8);
inline constexpr std::uint32_t kSlotsMax = 256;

struct Placement {
    std::uint64_t first;
    std::uint64_t second;
    std::uint64_t value;
    std::uint64_t pointer;
    std::int64_t amount;
    std::uint64_t unknown_28;
    std::uint32_t id;
    std::uint32_t unknown_34;
};
static_assert(sizeof(Placement) == 56 && offsetof(Placement, value) == 0x10);
static_assert(offsetof(Placement, pointer) == 0x18 && offsetof(Placement, amount) == 0x20);
static_assert(offsetof(Placement, id) == 0x30);

inline constexpr std::uint32_t kInlinePlacements = 4;
// A list that outgrew its inline room goes back through the game's one release of the
// blocks it made (spawning's release_vehicle_record_block) with the list's address.
struct PlacementList {
    std::uint64_t data; // the inline room until it outgrows it
    std::uint32_t count;
    std::uint32_t capacity;
    Placement inline_room[kInlinePlacements];
};
static_assert(sizeof(PlacementList) == 0xF0 && offsetof(PlacementList, count) == 0x08);
static_assert(offsetof(PlacementList, capacity) == 0x0C && offsetof(PlacementList, inline_room) == 0x10);
inline constexpr std::uint32_t kPlacementsMax = 64;

struct Transaction {
    std::uint64_t methods;
    std::uint8_t unknown_008[0x164];
    std::uint32_t pending;
};
static_assert(offsetof(Transaction, pending) == 0x16C);
inline constexpr std::uint32_t kDiscardSlot = 3; // of the method table, called with 1
inline constexpr std::uint32_t kDiscardArgument = 1;

inline constexpr std::uint32_t kAddOperationBytes = 576;
inline constexpr std::uint32_t kAddOperationContextBytes = 16;

struct WithdrawRecord {
    std::uint8_t unknown_00[0x10];
    std::uint32_t type;
    std::uint32_t unknown_14;
    std::uint64_t value;
    std::uint64_t pointer;
    std::int64_t amount;
    std::uint32_t component;
    std::uint8_t unknown_34[0xC];
};
static_assert(sizeof(WithdrawRecord) == 64 && offsetof(WithdrawRecord, type) == 0x10);
static_assert(offsetof(WithdrawRecord, value) == 0x18 && offsetof(WithdrawRecord, pointer) == 0x20);
static_assert(offsetof(WithdrawRecord, amount) == 0x28 && offsetof(WithdrawRecord, component) == 0x30);

} // namespace standin::layout::bank
