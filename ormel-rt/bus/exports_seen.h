// What a look at some kinds of published values found, kept so that a reader that
// decides from them once a second can tell, without listing them again, that nothing
// it decides from has changed.
#pragma once

#include <vector>

#include "ormel-rt/base.h"
#include "ormel-rt/bus/attachment.h"
#include "ormel-rt/bus/layout.h"

namespace ormel {

struct BusExportsSeen {
    // One published value as its slot held it, with its owner's mod slot.
    struct Value {
        u32 slot = 0;
        u32 generation = 0;
        bool alive = false;
        // Compared and copied a word at a time.
        alignas(8) bus::Export bytes{};
        alignas(8) char owner_name[bus::kNameField]{};
    };
    std::vector<Value> values;
    bool taken = false; // false until the first look
};

// True when the values whose kind k has bit k set in `kinds` read, under the bus lock,
// byte for byte as at the last look into `seen`, in the same slots, with owners of the
// same name, generation and liveness at `now_ms`. Otherwise `seen` takes what this look
// found. False without a mod slot.
bool bus_exports_unchanged(const BusAttachment& bus, u64 now_ms, u32 kinds, BusExportsSeen& seen);

} // namespace ormel
