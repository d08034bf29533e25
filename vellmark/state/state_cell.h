// The cell that holds the mod's state, and the counted reference by which the mod's
// handlers, hooks, menu, phone app and tasks share it.
//
// Borrow rule: an entry point (handler, hook, task, menu or phone operation) takes the
// cell and borrows it for one step; the steps it calls take the borrowed ModState&. A step
// never takes the cell, so a second borrow, the framework's fatal stop, cannot happen.
#pragma once

#include "ormel-rt/base.h"
#include "ormel-rt/cell.h"
#include "vellmark/state/mod_state.h"

namespace ormel {

using ModStateCell = BorrowCell<ModState>;

// Game thread only, so the count is a plain integer. The cell is freed with the last
// reference.
class SharedModState {
public:
    // A new cell holding a fresh state.
    static SharedModState create();

    SharedModState(const SharedModState& other) : block_(other.block_) { ++block_->refs; }
    SharedModState(SharedModState&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
    SharedModState& operator=(const SharedModState& other) {
        SharedModState copy(other);
        swap(copy);
        return *this;
    }
    SharedModState& operator=(SharedModState&& other) noexcept {
        SharedModState moved(static_cast<SharedModState&&>(other));
        swap(moved);
        return *this;
    }
    ~SharedModState() { drop(); }

    ModStateCell& cell() const { return block_->cell; }
    u32 holders() const { return block_ ? block_->refs : 0; }

private:
    struct Block {
        ModStateCell cell;
        u32 refs = 1;
    };
    explicit SharedModState(Block* block) : block_(block) {}
    void swap(SharedModState& other) noexcept {
        Block* b = block_;
        block_ = other.block_;
        other.block_ = b;
    }
    void drop();

    Block* block_;
};

} // namespace ormel
