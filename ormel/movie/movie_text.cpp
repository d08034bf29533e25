// The texts around movie calls: row texts, value forms, escapes and scene names.
#include "ormel/movie/movie_text.h"

#include "ormel-rt/text/format.h"
#include "ormel/movie/movie_scene.h"

namespace ormel {

// Each of these makers fills only the field its kind uses and leaves the rest at their defaults.
// That lets the defaulted comparison work: two values made alike are equal, while of_int(3) and
// of_uint(3) differ.
MovieValue MovieValue::of_bool(bool v) {
    MovieValue m = with_kind(Kind::Bool);
    m.boolean = v;
    return m;
}
MovieValue MovieValue::of_int(i32 v) {
    MovieValue m = with_kind(Kind::Int);
    m.int_value = v;
    return m;
}
MovieValue MovieValue::of_uint(u32 v) {
    MovieValue m = with_kind(Kind::UInt);
    m.uint_value = v;
    return m;
}
// A NaN follows the rules for doubles, so such a value isn't equal even to itself.
MovieValue MovieValue::of_num(double v) {
    MovieValue m = with_kind(Kind::Num);
    m.num = v;
    return m;
}
MovieValue MovieValue::of_text(std::string v) {
    MovieValue m = with_kind(Kind::Str);
    m.text = std::move(v);
    return m;
}
// Shares uint_value with UInt; the kind tells the two apart.
MovieValue MovieValue::other(u32 game_type) {
    MovieValue m = with_kind(Kind::Other);
    m.uint_value = game_type;
    return m;
}

void MovieValue::fmt_debug(TextSink& sink) const {
    switch (kind) {
    case Kind::Undefined: sink.put("Undefined"); return;
    case Kind::Null: sink.put("Null"); return;
    case Kind::Bool: format_to(sink, "Bool({})", boolean); return;
    case Kind::Int: format_to(sink, "Int({})", int_value); return;
    case Kind::UInt: format_to(sink, "UInt({})", uint_value); return;
    case Kind::Num: format_to(sink, "Num({})", num); return;
    case Kind::Str: format_to(sink, "Str({:?})", text); return;
    case Kind::Other: format_to(sink, "Other({})", uint_value); return;
    }
}

// The tag decides which field call_movie_method reads, so tag and field must be set together, as
// these makers do.
MovieArg MovieArg::of_text(std::string_view v) {
    MovieArg a;
    a.tag = Tag::Text;
    a.text = std::string(v);
    return a;
}
MovieArg MovieArg::of_int(i32 v) {
    MovieArg a;
    a.tag = Tag::Int;
    a.int_value = v;
    return a;
}
MovieArg MovieArg::of_uint(u32 v) {
    MovieArg a;
    a.tag = Tag::UInt;
    a.uint_value = v;
    return a;
}
MovieArg MovieArg::of_num(double v) {
    MovieArg a;
    a.tag = Tag::Num;
    a.num = v;
    return a;
}
MovieArg MovieArg::of_bool(bool v) {
    MovieArg a;
    a.tag = Tag::Bool;
    a.boolean = v;
    return a;
}

// Replaces one character with one space, so the length stays the same: "a\r\nb" gets two spaces.
std::string flatten_row_text(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    return out;
}

// Rows are compared in order by kind, label, value and description; a difference in anything else
// goes unnoticed.
bool menu_items_equal(std::span<const MenuItem> a, std::span<const MenuItem> b) {
    if (a.size() != b.size())
        return false;
    for (usize i = 0; i < a.size(); ++i) {
        if (a[i].kind != b[i].kind || a[i].label != b[i].label || a[i].value != b[i].value ||
            a[i].description != b[i].description)
            return false;
    }
    return true;
}

// Gives fewer than n labels when there are fewer rows.
std::vector<std::string> item_labels(std::span<const MenuItem> rows, usize n) {
    std::vector<std::string> out;
    for (usize i = 0; i < rows.size() && i < n; ++i)
        out.push_back(rows[i].label);
    return out;
}

std::string fmt_movie_value(const MovieValue& value) { return format("{:?}", value); }

std::string escape_for_movie(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\n': out += "\\n"; break;
        case '"': out += "\\\""; break;
        // Escaping the backslash itself keeps a typed backslash and "n" distinct from a real line
        // break.
        case '\\': out += "\\\\"; break;
        // Carriage returns are dropped, so "\r\n" leaves a single escaped line break.
        case '\r': break;
        default: out += c;
        }
    }
    return out;
}

// With three mods, index 1 and menu 2 give "ormel_menu_1_m2"; a lone mod's menu 0 is plain
// "ormel_menu".
std::string menu_scene_name(u16 mod_count, u16 mod_index, u16 menu_number) {
    std::string name = mod_count < 2 ? std::string("ormel_menu") : format("ormel_menu_{}", mod_index);
    if (menu_number > 0)
        name += format("_m{}", menu_number);
    return name;
}

u16 menu_scene_number(u32 mod_slot, u16 menu_number) {
    // Capping at 7 keeps the sum within 16 bits for slots below 0x2000, as 7 * 0x2000 is 0xE000.
    // Slot 3 with menu 2 gives 0x4003. Menus from 7 up share a number, and load_embedded_movie
    // then moves to a free id.
    u32 menu = menu_number < 7 ? menu_number : 7;
    return static_cast<u16>(mod_slot + menu * 0x2000);
}

std::string images_scene_name(u16 mod_index) { return format("ormel_images_{}", mod_index); }

// Index 3 gives 259, above the numbers of menu 0 for slots 0 to 255.
u16 images_scene_number(u16 mod_index) { return static_cast<u16>(mod_index + 256); }

// One line per image, with tabs between the fields and no line break at the end; no images give an
// empty text. The entry's unused field isn't written.
std::string image_layer_text(std::span<const ImageEntry> images) {
    std::string out;
    StringSink sink(out);
    for (usize i = 0; i < images.size(); ++i) {
        const ImageEntry& e = images[i];
        if (i > 0)
            out += '\n';
        format_to(sink, "{}\t{}\t{}\t{}\t{}", e.file, e.x, e.y, e.width, e.height);
    }
    return out;
}

} // namespace ormel
