// Typed values of bus event payloads and of inbound call arguments and replies,
// and their encoding: one item after the other, each a tag byte and its bytes.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ormel-rt/base.h"

namespace ormel {

struct PackedValue {
    u8 a = 0;
    u8 b = 0;
    u16 c = 0;
    u32 d = 0;
    u32 e = 0;
    friend bool operator==(const PackedValue&, const PackedValue&) = default;
};

class EventValue {
public:
    enum class Kind : u8 { Int = 1, Float = 2, Bool = 3, Text = 4, Packed = 5 };

    static EventValue of_int(i64 v) {
        EventValue x(Kind::Int);
        x.int_ = v;
        return x;
    }
    static EventValue of_float(double v) {
        EventValue x(Kind::Float);
        x.float_ = v;
        return x;
    }
    static EventValue of_bool(bool v) {
        EventValue x(Kind::Bool);
        x.bool_ = v;
        return x;
    }
    static EventValue of_text(std::string_view v) {
        EventValue x(Kind::Text);
        x.text_ = v;
        return x;
    }
    static EventValue of_packed(PackedValue v) {
        EventValue x(Kind::Packed);
        x.packed_ = v;
        return x;
    }

    Kind kind() const { return kind_; }
    i64 as_int() const { return int_; }
    double as_float() const { return float_; }
    bool as_bool() const { return bool_; }
    const std::string& as_text() const { return text_; }
    const PackedValue& as_packed() const { return packed_; }

    friend bool operator==(const EventValue&, const EventValue&) = default;

private:
    explicit EventValue(Kind k) : kind_(k) {}
    Kind kind_;
    i64 int_ = 0;
    double float_ = 0;
    bool bool_ = false;
    std::string text_;
    PackedValue packed_;
};

inline constexpr usize kEventTextMax = 65535;

// Texts longer than 65,535 bytes are cut back to a character boundary.
std::string encode_event_payload(std::span<const EventValue> values);
// Reads items until the bytes run out; an unknown tag, an item cut short or a text
// that is not UTF-8 fails the whole payload.
std::optional<std::vector<EventValue>> decode_event_payload(std::span<const u8> bytes);
inline std::optional<std::vector<EventValue>> decode_event_payload(std::string_view bytes) {
    return decode_event_payload(std::span<const u8>(reinterpret_cast<const u8*>(bytes.data()), bytes.size()));
}

// The value at `index` as an i64: an Int, or a Float that is a whole number of
// magnitude below 9e15.
std::optional<i64> event_arg_int(std::span<const EventValue> values, usize index);

} // namespace ormel
