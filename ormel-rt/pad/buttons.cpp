/*
 * Turns a button mask into text: 0x1001 gives "DPadUp + A", and 0 gives an empty string.
 */
#include "ormel-rt/pad/buttons.h"

namespace ormel {

std::string pad_button_names(u16 mask) {
    std::string out;
    for (const PadChordName& row : kPadChordNames) {
        if (!(mask & row.bit))
            continue;
        if (!out.empty())
            out.append(" + ");
        out.append(row.names[0]);
    }
    return out;
}

} // namespace ormel
