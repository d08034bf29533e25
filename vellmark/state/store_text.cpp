/*
 * Copies a text and overwrites its separator bytes in place, so the length stays the same.
 */
#include "vellmark/state/store_text.h"

namespace ormel {

std::string sanitize_store_text(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c == '\t' || c == '\n' || c == '\r' || c == ';' || c == '|')
            c = ' ';
    return out;
}

} // namespace ormel
