#include "ormel-rt/engine/engine_types.h"

namespace ormel {

namespace {

// Floats in debug forms always show a fraction, so 1 reads back as a float.
void put_float(TextSink& sink, float v) {
    std::string text = format("{}", v);
    bool plain = true;
    for (char c : text)
        if (c == '.' || c == 'e' || c == 'N' || c == 'i')
            plain = false;
    sink.put(text);
    if (plain)
        sink.put(".0");
}

} // namespace

void Vec3::fmt_debug(TextSink& sink) const {
    sink.put("Vec3 { x: ");
    put_float(sink, x);
    sink.put(", y: ");
    put_float(sink, y);
    sink.put(", z: ");
    put_float(sink, z);
    sink.put(" }");
}

void Handle::fmt_debug(TextSink& sink) const { format_to(sink, "Handle([{}, {}])", words[0], words[1]); }

std::string optional_handle_debug(const std::optional<Handle>& handle) {
    return handle ? format("Some({:?})", *handle) : std::string("None");
}

} // namespace ormel
