// The stand-in game's bank: currencies kept per inventory, one slot per currency kind,
// placements that split an amount, add and withdraw transactions and their commit. It
// checks what the game would: zeroed records, the placements it handed out, the
// counter copy, and that every transaction, operation and outgrown list is given back.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "standin/game/game_state.h"

namespace standin {

namespace {

using bank::Fn;
using std::int64_t;
using std::uint32_t;
using std::uint64_t;

// Returned by reference into the game's data, so commit_transaction compares and advances the same
// word that the inventory routines use.
uint32_t& counter(Game::State& s) { return data_at<uint32_t>(s, inventory::Data::TransactionCounter); }

// The ped whose inventory object (or owner) this is; 0 for none.
uint32_t ped_of(Game::State& s, uint64_t address, bool owner) {
    // A ped without a present, built inventory is skipped, so its old addresses stop matching.
    // With owner set the address is compared with the adder, otherwise with the inventory object.
    // Callers treat 0 as no match, so they test the result before using it as a key.
    for (auto& [id, inv] : s.inventory.peds)
        if (inv.present && inv.object && (owner ? inv.adder : inv.object) == address)
            return id;
    return 0;
}

bool known_kind(uint32_t kind) {
    if (kind == bank::kUnified)
        return true;
    for (uint32_t k : bank::kOlder)
        if (k == kind)
            return true;
    return false;
}

// Compares raw bytes, so padding and unnamed fields of a structure have to be zero as well. An
// empty range counts as zeroed.
bool zeroed(const void* p, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i)
        if (b[i] != 0)
            return false;
    return true;
}

ORMEL_MSABI bool supports_unified_currency(uint64_t inventory) {
    auto& s = game_state();
    s.enter("supports_unified_currency", {inventory});
    const uint32_t ped = ped_of(s, inventory, false);
    if (!ped)
        wrong("supports_unified_currency: not an inventory");
    // A fault gives the same answer as an inventory that keeps the older currency kinds; a caller
    // cannot tell the two apart.
    if (s.fault("supports_unified_currency") != Fault::None)
        return false;
    return s.bank.accounts[ped].unified;
}

ORMEL_MSABI int64_t currency_amount(uint64_t inventory, uint32_t component, uint32_t kind) {
    auto& s = game_state();
    s.enter("currency_amount", {inventory, component, kind});
    const uint32_t ped = ped_of(s, inventory, false);
    if (!ped || component != bank::kComponent)
        wrong("currency_amount: not an inventory's currency");
    // Looks the kind up with find, so asking about a currency the ped never had answers 0 without
    // adding an entry.
    auto& amounts = s.bank.accounts[ped].amounts;
    auto it = amounts.find(kind);
    return it == amounts.end() ? 0 : it->second;
}

ORMEL_MSABI uint64_t currency_slot(uint32_t kind) {
    auto& s = game_state();
    if (const std::optional<uint64_t> answer = s.enter_faultable("currency_slot", {kind}))
        return *answer;
    // A kind whose slot was removed answers 0. Any other answer is the address that the placement
    // routines later map back to its kind.
    auto it = s.bank.slots.find(kind);
    return it == s.bank.slots.end() ? 0 : it->second;
}

// The reverse of currency_slot, by a walk over the slots. Each slot is a heap block of its own, so
// an address matches one kind at most, and an address from a slot since replaced or removed
// matches none.
uint32_t kind_of_slot(Game::State& s, uint64_t slot) {
    for (auto& [kind, p] : s.bank.slots)
        if (p == slot)
            return kind;
    wrong("placements: not a currency slot");
}

// Splits an amount into placements and fills the caller's zeroed list. Each placement goes out in
// the list and is also kept by id in s.bank.placements, which the build and put routines check
// against later. The answer is false on a fault, an amount below 1 or too many placements, and
// then the list stays zeroed.
bool make_placements(Game::State& s, const char* name, bool withdraw, uint64_t owner, uint32_t component, int64_t amount,
                     uint64_t list_address, uint64_t slot, uint64_t zero) {
    s.enter(name, {owner, component, static_cast<uint64_t>(amount), list_address, slot, zero});
    const uint32_t ped = ped_of(s, owner, true);
    if (!ped || component != bank::kComponent || zero != 0)
        wrong("placements: unexpected arguments");
    auto* list = reinterpret_cast<bank::PlacementList*>(list_address);
    if (!zeroed(list, sizeof *list))
        wrong("placements: the list is not zeroed");
    const uint32_t kind = kind_of_slot(s, slot);
    if (s.fault(name) != Fault::None || amount < 1)
        return false;
    if (withdraw) {
        const int64_t held = s.bank.accounts[ped].amounts[kind];
        // Succeeds with the list still zeroed, so a caller has to handle a true answer with a
        // count of 0.
        if (held < 1)
            return true; // nothing to place
        // A withdrawal is cut to what the ped holds: asking for 500 with 120 held places 120. The
        // caller learns the real total only by adding up the placements.
        amount = amount < held ? amount : held;
    }
    // With no size set the whole amount becomes one placement. Otherwise the division rounds up:
    // 250 in parts of 100 gives (250 + 99) / 100 = 3 placements of 100, 100 and 50.
    const int64_t size = s.bank.placement_size > 0 ? s.bank.placement_size : amount;
    const uint32_t count = static_cast<uint32_t>((amount + size - 1) / size);
    if (count > bank::kPlacementsMax)
        return false;
    list->count = count;
    // Capacity is never below the inline room, and for a longer list it equals the number of
    // entries allocated. release_placement_list relies on that when it overwrites the block.
    list->capacity = count > bank::kInlinePlacements ? count : bank::kInlinePlacements;
    if (count > bank::kInlinePlacements) {
        // The entries do not fit inside the list, so they get a heap block that the caller must
        // give back. It is remembered under the list's own address, because that address is what
        // release_placement_list receives.
        list->data = s.heap_alloc(sizeof(bank::Placement) * count);
        s.outstanding[list->data] = "placement list";
        s.bank.outgrown_lists[list_address] = list->data;
    } else {
        // The entries sit inside the list itself, so data points into the caller's structure. A
        // list copied elsewhere would still point at the old place.
        list->data = reinterpret_cast<uint64_t>(&list->inline_room[0]);
    }
    int64_t left = amount;
    for (uint32_t i = 0; i < count; ++i) {
        auto* p = reinterpret_cast<bank::Placement*>(list->data + sizeof(bank::Placement) * i);
        const int64_t part = left < size ? left : size;
        left -= part;
        p->first = slot;
        p->second = owner;
        // The value depends only on the position in this list and repeats between lists; the id is
        // what tells placements apart. The 16-byte block behind pointer is freed when the
        // transaction that used the placement ends.
        p->value = 0xA110C000u + i;
        p->pointer = s.heap_alloc(16);
        p->amount = part;
        p->id = s.bank.next_placement++;
        s.bank.placements[p->id] = {ped, kind, part, p->value, p->pointer, withdraw};
    }
    // Added after the entries are written, so the list can claim more than it holds: one real
    // placement with 4 extra reads as 5, while capacity and the entries stay as they were.
    list->count += s.bank.placement_count_overstated;
    return true;
}

// Shares make_placements with the withdraw routine. The name passed on is also the key under which
// a fault is looked up, so each routine can be made to fail on its own.
ORMEL_MSABI bool deposit_placements(uint64_t owner, uint32_t component, int64_t amount, uint64_t list, uint64_t slot,
                                    uint64_t zero) {
    return make_placements(game_state(), "deposit_placements", false, owner, component, amount, list, slot, zero);
}

ORMEL_MSABI bool withdraw_placements(uint64_t owner, uint32_t component, int64_t amount, uint64_t list, uint64_t slot,
                                     uint64_t zero) {
    return make_placements(game_state(), "withdraw_placements", true, owner, component, amount, list, slot, zero);
}

// Aborts for an address that was never begun or has already ended. The reference stays good while
// other transactions come and go, since they live in a std::map, but not past end_transaction on
// the same address.
TransactionUnderWay& transaction(Game::State& s, uint64_t address, const char* who) {
    auto it = s.bank.transactions.find(address);
    if (it == s.bank.transactions.end()) {
        std::fprintf(stderr, "stand-in game: %s: not a transaction under way\n", who);
        std::abort();
    }
    return it->second;
}

// The game frees an ended transaction with its token and the placements put in it.
void end_transaction(Game::State& s, uint64_t address) {
    // Both callers have already found the address through transaction(); the subscript would
    // otherwise create an empty entry here.
    TransactionUnderWay& t = s.bank.transactions[address];
    give_back(s, t.token, "transaction");
    s.heap_free(t.token, 16);
    for (uint32_t id : t.placements_used) {
        auto it = s.bank.placements.find(id);
        // A placement put in two transactions is freed by the first one to end, and skipping it
        // here keeps its block from being freed twice.
        if (it == s.bank.placements.end())
            continue;
        s.heap_free(it->second.pointer, 16);
        s.bank.placements.erase(it);
    }
    // The erase comes last among the uses of t, because the token and the set of placements are
    // read through it.
    s.bank.transactions.erase(address);
    s.heap_free(address, sizeof(bank::Transaction));
}

// Reached through the method table that begin_transaction stores in the transaction. It accepts
// only a transaction without operations, judged both by the pending count in the game's structure
// and by the recorded changes, and it leaves amounts and counter alone.
ORMEL_MSABI void discard_transaction(uint64_t address, uint32_t one) {
    auto& s = game_state();
    s.enter("discard_transaction", {address, one});
    TransactionUnderWay& t = transaction(s, address, "discard_transaction");
    if (one != bank::kDiscardArgument || reinterpret_cast<bank::Transaction*>(address)->pending != 0 ||
        !t.changes.empty())
        wrong("discard_transaction: a transaction with operations, or a wrong argument");
    end_transaction(s, address);
}

ORMEL_MSABI uint64_t begin_transaction(uint64_t owner, uint32_t type, uint64_t zero) {
    auto& s = game_state();
    s.enter("begin_transaction", {owner, type, zero});
    const uint32_t ped = ped_of(s, owner, true);
    if (!ped || zero != 0 || (type != inventory::kAddTransaction && type != inventory::kTakeTransaction))
        wrong("begin_transaction: unexpected arguments");
    // The fault is asked for after the argument checks and before any allocation, so a failed
    // begin leaves no transaction or token to give back.
    if (const std::optional<uint64_t> answer = s.fault_answer("begin_transaction"))
        return *answer;
    // The structure the caller sees carries the method table and the pending count; the ped, type,
    // token, changes and used placements are kept beside it under the same address.
    const uint64_t address = s.heap_alloc(sizeof(bank::Transaction));
    reinterpret_cast<bank::Transaction*>(address)->methods = s.bank.methods;
    s.bank.transactions[address] = {ped, type, new_token(s, "transaction"), {}, {}};
    return address;
}

struct AddOperation {
    std::uint64_t tag;
    std::uint32_t placement;
    std::uint32_t kind;
    std::int64_t amount;
};
constexpr uint64_t kOperationTag = 0x0ADD0ADD0ADD0ADDull;

// Turns one deposit placement into an operation in a buffer the caller owns and has zeroed. Every
// operation built must go through release_add_operation, whether or not it was put in a
// transaction.
ORMEL_MSABI void build_add_operation(uint64_t op, uint32_t component, int64_t amount, uint64_t placement, uint32_t id,
                                     uint64_t zero1, uint32_t type, const uint8_t* context, uint64_t zero2,
                                     uint32_t one) {
    auto& s = game_state();
    s.enter("build_add_operation",
            {op, component, static_cast<uint64_t>(amount), placement, id, zero1, type, zero2, one});
    if (component != bank::kComponent || zero1 != 0 || zero2 != 0 || one != 1 || type != inventory::kAddTransaction)
        wrong("build_add_operation: unexpected arguments");
    if (!zeroed(reinterpret_cast<void*>(op), bank::kAddOperationBytes))
        wrong("build_add_operation: the operation is not zeroed");
    // The context has to hold the same bytes init_bank wrote to the game's data; a zeroed or
    // partly copied context is refused.
    if (std::memcmp(context, reinterpret_cast<void*>(data_address(s, bank::Data::AddOperationContext)),
                    bank::kAddOperationContextBytes) != 0)
        wrong("build_add_operation: not the game's operation context");
    auto it = s.bank.placements.find(id);
    const auto* p = reinterpret_cast<const bank::Placement*>(placement);
    if (it == s.bank.placements.end() || it->second.withdraw || p->id != id || p->amount != amount ||
        amount != it->second.amount)
        wrong("build_add_operation: not a deposit placement the game handed out");
    AddOperation built{kOperationTag, id, it->second.kind, amount};
    std::memcpy(reinterpret_cast<void*>(op), &built, sizeof built);
    s.bank.built_operations.insert(op);
    s.outstanding[op] = "add operation";
}

// Adds a built operation to an open add transaction. The operation is copied out, so the
// transaction no longer needs the buffer afterwards, but the buffer stays listed until it is
// released.
ORMEL_MSABI bool put_add_operation(uint64_t txn, uint64_t op, uint64_t zero) {
    auto& s = game_state();
    s.enter("put_add_operation", {txn, op, zero});
    TransactionUnderWay& t = transaction(s, txn, "put_add_operation");
    if (!s.bank.built_operations.count(op) || zero != 0 || t.type != inventory::kAddTransaction)
        wrong("put_add_operation: not a built operation, or not an add transaction");
    // A refusal comes before any change, so the transaction and its placements are as they were.
    if (s.fault("put_add_operation") != Fault::None)
        return false;
    AddOperation built;
    std::memcpy(&built, reinterpret_cast<void*>(op), sizeof built);
    if (!t.placements_used.insert(built.placement).second)
        wrong("put_add_operation: a placement put in twice");
    // Only the transaction's running sum moves here; the ped's amount changes at commit. The
    // pending count that goes up next is what makes discard_transaction refuse from now on.
    t.changes[built.kind] += built.amount;
    ++reinterpret_cast<bank::Transaction*>(txn)->pending;
    return true;
}

ORMEL_MSABI void release_add_operation(uint64_t op) {
    auto& s = game_state();
    s.enter("release_add_operation", {op});
    // A second release of the same address finds nothing to erase and is reported. The placement
    // and the transaction are not touched.
    if (!s.bank.built_operations.erase(op))
        wrong("release_add_operation: not a built operation");
    s.outstanding.erase(op);
}

// The withdraw side has no build or release step: the caller's record is checked and used within
// the call. It is copied first because the call log needs its amount.
ORMEL_MSABI bool put_withdraw_operation(uint64_t txn, const uint8_t* record, uint64_t zero, uint32_t id) {
    auto& s = game_state();
    bank::WithdrawRecord r;
    std::memcpy(&r, record, sizeof r);
    s.enter("put_withdraw_operation", {txn, static_cast<uint64_t>(r.amount), zero, id});
    TransactionUnderWay& t = transaction(s, txn, "put_withdraw_operation");
    if (zero != 0 || t.type != inventory::kTakeTransaction)
        wrong("put_withdraw_operation: unexpected arguments");
    auto it = s.bank.placements.find(id);
    if (it == s.bank.placements.end() || !it->second.withdraw)
        wrong("put_withdraw_operation: not a withdraw placement the game handed out");
    const PlacementGiven& p = it->second;
    // The record must repeat the placement's value, pointer and amount exactly, with its unknown
    // fields zero, so a caller that mixes up two placements is caught.
    if (r.type != inventory::kTakeTransaction || r.component != bank::kComponent || r.value != p.value ||
        r.pointer != p.pointer || r.amount != p.amount || !zeroed(r.unknown_00, sizeof r.unknown_00) ||
        r.unknown_14 != 0 || !zeroed(r.unknown_34, sizeof r.unknown_34))
        wrong("put_withdraw_operation: the withdraw record does not match its placement");
    if (s.fault("put_withdraw_operation") != Fault::None)
        return false;
    if (!t.placements_used.insert(id).second)
        wrong("put_withdraw_operation: a placement put in twice");
    t.changes[p.kind] -= p.amount;
    ++reinterpret_cast<bank::Transaction*>(txn)->pending;
    return true;
}

// Applies the summed changes to the ped's amounts. The caller passes a copy of the counter and
// sees success by that copy moving: from 0x5000 both become 0x5001, whatever the number of
// operations.
ORMEL_MSABI void commit_transaction(uint64_t owner, uint32_t* copy, const uint64_t* txn) {
    auto& s = game_state();
    s.enter("commit_transaction", {owner, *copy, *txn});
    TransactionUnderWay& t = transaction(s, *txn, "commit_transaction");
    if (ped_of(s, owner, true) != t.ped)
        wrong("commit_transaction: not the transaction's owner");
    if (*copy != counter(s))
        wrong("commit_transaction: the counter copy is not the game's counter");
    // On a fault the amounts, the counter and the copy all stay put, but the transaction still
    // ends below. Its address must not be discarded or committed again in either case.
    if (s.fault("commit_transaction") == Fault::None) {
        auto& amounts = s.bank.accounts[t.ped].amounts;
        for (auto& [kind, change] : t.changes)
            amounts[kind] += change;
        ++counter(s);
        ++*copy;
        ++s.bank.commits;
    }
    end_transaction(s, *txn);
}

} // namespace

// Gives the address that stands in for each bank routine. Count is not a routine and falls through
// to no_simulation, as does any value outside the list.
void* function_target(Fn fn) {
    switch (fn) {
    case Fn::SupportsUnifiedCurrency: return reinterpret_cast<void*>(&supports_unified_currency);
    case Fn::CurrencyAmount: return reinterpret_cast<void*>(&currency_amount);
    case Fn::CurrencySlot: return reinterpret_cast<void*>(&currency_slot);
    case Fn::DepositPlacements: return reinterpret_cast<void*>(&deposit_placements);
    case Fn::WithdrawPlacements: return reinterpret_cast<void*>(&withdraw_placements);
    case Fn::BeginTransaction: return reinterpret_cast<void*>(&begin_transaction);
    case Fn::BuildAddOperation: return reinterpret_cast<void*>(&build_add_operation);
    case Fn::PutAddOperation: return reinterpret_cast<void*>(&put_add_operation);
    case Fn::ReleaseAddOperation: return reinterpret_cast<void*>(&release_add_operation);
    case Fn::PutWithdrawOperation: return reinterpret_cast<void*>(&put_withdraw_operation);
    case Fn::CommitTransaction: return reinterpret_cast<void*>(&commit_transaction);
    case Fn::Count: break;
    }
    no_simulation(function_name(fn));
}

// Answers false for a list whose entries were inline, and for one already released, since only
// lists that outgrew their room are recorded.
bool release_placement_list(Game::State& s, uint64_t list_address) {
    auto it = s.bank.outgrown_lists.find(list_address);
    if (it == s.bank.outgrown_lists.end())
        return false;
    const auto* list = reinterpret_cast<const bank::PlacementList*>(list_address);
    if (list->data != it->second)
        wrong("release: the placement list's entries are not the ones the game made");
    // The overwrite that follows is sized by capacity, because count may have been overstated and
    // would run past the block.
    give_back(s, it->second, "placement list");
    // The game reuses a block once it is given back: what is read from it later is garbage.
    std::memset(reinterpret_cast<void*>(it->second), 0xDB, sizeof(bank::Placement) * list->capacity);
    s.bank.outgrown_lists.erase(it);
    return true;
}

// Built once and then reused. The slot table is a snapshot of the slots present at that first
// call; slots set or removed afterwards do not change it.
uint64_t currency_component(Game::State& s) {
    BankState& b = s.bank;
    if (b.component)
        return b.component;
    b.component = s.heap_alloc(sizeof(bank::CurrencyComponent));
    auto* c = reinterpret_cast<bank::CurrencyComponent*>(b.component);
    c->type = bank::kComponent;
    // One slot-table entry per currency kind, the kind as its id.
    b.slot_table = s.heap_alloc(sizeof(bank::SlotEntry) * 5);
    uint32_t i = 0;
    for (auto& [kind, slot] : b.slots) {
        auto* e = reinterpret_cast<bank::SlotEntry*>(b.slot_table + sizeof(bank::SlotEntry) * i++);
        e->slot = slot;
        e->id = kind;
    }
    c->slots = b.slot_table;
    // Counts the entries actually written, so a currency slot removed before the first call leaves
    // a shorter table.
    c->slot_count = static_cast<std::uint16_t>(i);
    return b.component;
}

void init_bank(Game::State& s) {
    // The data has to be committed before the context bytes are written into it.
    commit_data(s, bank::kData);
    auto* context = reinterpret_cast<std::uint8_t*>(data_address(s, bank::Data::AddOperationContext));
    // Gives each byte its own value, 0xC0, 0xC1, 0xC2 and so on, so a shifted or shortened copy
    // does not compare equal.
    for (std::uint32_t i = 0; i < bank::kAddOperationContextBytes; ++i)
        context[i] = static_cast<std::uint8_t>(0xC0 + i);
    s.bank.slots[bank::kUnified] = s.heap_alloc(32);
    for (uint32_t kind : bank::kOlder)
        s.bank.slots[kind] = s.heap_alloc(32);
    // The method table: the discard operation in its fourth entry.
    s.bank.methods = s.heap_alloc(8 * 8);
    // The discard routine is called through this table and has no Fn entry, so its name is added
    // to the known names by hand.
    reinterpret_cast<uint64_t*>(s.bank.methods)[bank::kDiscardSlot] = reinterpret_cast<uint64_t>(&discard_transaction);
    s.known_names.insert("discard_transaction");
}

// ---- Tests' view ---------------------------------------------------------------------------

void Game::set_currency(const EntityRef& ped, uint32_t kind, int64_t amount) {
    if (!known_kind(kind))
        wrong("set_currency: not a currency kind");
    // Writes the amount directly: no transaction, no step of the counter and no commit counted.
    state_->bank.accounts[ped.id].amounts[kind] = amount;
}

int64_t Game::currency(const EntityRef& ped, uint32_t kind) const {
    auto& amounts = state_->bank.accounts[ped.id].amounts;
    auto it = amounts.find(kind);
    return it == amounts.end() ? 0 : it->second;
}

void Game::set_unified_currency(const EntityRef& ped, bool unified) { state_->bank.accounts[ped.id].unified = unified; }

void Game::set_currency_slot(uint32_t kind, bool present) {
    if (!known_kind(kind))
        wrong("set_currency_slot: not a currency kind");
    // Setting a slot that is already present replaces it with a new address. One fetched earlier
    // then no longer names a currency for the placement routines.
    if (present)
        state_->bank.slots[kind] = state_->heap_alloc(32);
    else
        state_->bank.slots.erase(kind);
}

void Game::set_placement_size(int64_t amount) { state_->bank.placement_size = amount; }

void Game::set_placement_count_overstated(uint32_t extra) { state_->bank.placement_count_overstated = extra; }

void Game::set_currency_slot_count(std::uint16_t count) {
    // Builds the component first if nobody asked for it yet. Only the stated count changes, so it
    // can differ from the number of entries in the table.
    reinterpret_cast<bank::CurrencyComponent*>(currency_component(*state_))->slot_count = count;
}

std::uint64_t Game::bank_commits() const { return state_->bank.commits; }

} // namespace standin
