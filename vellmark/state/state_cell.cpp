/*
 * Allocates the shared state block and deletes it when its last reference lets go.
 */
#include "vellmark/state/state_cell.h"

namespace ormel {

SharedModState SharedModState::create() { return SharedModState(new Block()); }

void SharedModState::drop() {
    if (block_ && --block_->refs == 0)
        delete block_;
    block_ = nullptr;
}

} // namespace ormel
