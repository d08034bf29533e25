/*
 * Maps between key names, key indexes and virtual-key codes, and turns hotkey text into bindings
 * and back. The key and alias rows are compile-time input: build_pool packs them into one constant
 * pool, which the lookups read at run time, while static_asserts tie the rows to the named key
 * indexes. parse_hotkeys splits text at commas and hands each part to parse_part, which splits it
 * at plus signs and resolves names through the pool. Nothing here changes after load, so the
 * lookups need no lock.
 */
#include "ormel-rt/keys/keys.h"

#include "ormel-rt/text/config.h"

namespace ormel {

namespace {

struct KeyRow {
    std::string_view name;
    u8 vk;
};

// The keys in index order: display name and the standard virtual-key code.
constexpr std::array<KeyRow, kKeyCount> kKeys = {{
    {"Backspace", 0x08},
    {"Tab", 0x09},
    {"Enter", 0x0D},
    {"Shift", 0x10},
    {"Ctrl", 0x11},
    {"Alt", 0x12},
    {"Pause", 0x13},
    {"CapsLock", 0x14},
    {"Escape", 0x1B},
    {"Space", 0x20},
    {"PageUp", 0x21},
    {"PageDown", 0x22},
    {"End", 0x23},
    {"Home", 0x24},
    {"Left", 0x25},
    {"Up", 0x26},
    {"Right", 0x27},
    {"Down", 0x28},
    {"Insert", 0x2D},
    {"Delete", 0x2E},
    {"0", 0x30},
    {"1", 0x31},
    {"2", 0x32},
    {"3", 0x33},
    {"4", 0x34},
    {"5", 0x35},
    {"6", 0x36},
    {"7", 0x37},
    {"8", 0x38},
    {"9", 0x39},
    {"A", 0x41},
    {"B", 0x42},
    {"C", 0x43},
    {"D", 0x44},
    {"E", 0x45},
    {"F", 0x46},
    {"G", 0x47},
    {"H", 0x48},
    {"I", 0x49},
    {"J", 0x4A},
    {"K", 0x4B},
    {"L", 0x4C},
    {"M", 0x4D},
    {"N", 0x4E},
    {"O", 0x4F},
    {"P", 0x50},
    {"Q", 0x51},
    {"R", 0x52},
    {"S", 0x53},
    {"T", 0x54},
    {"U", 0x55},
    {"V", 0x56},
    {"W", 0x57},
    {"X", 0x58},
    {"Y", 0x59},
    {"Z", 0x5A},
    {"Numpad0", 0x60},
    {"Numpad1", 0x61},
    {"Numpad2", 0x62},
    {"Numpad3", 0x63},
    {"Numpad4", 0x64},
    {"Numpad5", 0x65},
    {"Numpad6", 0x66},
    {"Numpad7", 0x67},
    {"Numpad8", 0x68},
    {"Numpad9", 0x69},
    {"NumpadMultiply", 0x6A},
    {"NumpadAdd", 0x6B},
    {"NumpadSubtract", 0x6D},
    {"NumpadDecimal", 0x6E},
    {"NumpadDivide", 0x6F},
    {"F1", 0x70},
    {"F2", 0x71},
    {"F3", 0x72},
    {"F4", 0x73},
    {"F5", 0x74},
    {"F6", 0x75},
    {"F7", 0x76},
    {"F8", 0x77},
    {"F9", 0x78},
    {"F10", 0x79},
    {"F11", 0x7A},
    {"F12", 0x7B},
    {"Comma", 0xBC},
    {"Minus", 0xBD},
    {"Period", 0xBE},
}};

// The key is a row number in kKeys, not a virtual-key code: Return has 2, the row of Enter.
// Inserting or moving a row in kKeys means renumbering these entries as well, and the asserts
// below do not check them.
struct AliasRow {
    std::string_view name;
    u8 key;
};

// Further names the parser accepts, in pool order.
constexpr std::array<AliasRow, 22> kAliases = {{
    {"Return", 2},      {"Control", 4},      {"Esc", 8},        {"PgUp", 10},        {"PgDn", 11}, {"Ins", 18},
    {"Del", 19},        {"Num0", 56},        {"Num1", 57},      {"Num2", 58},        {"Num3", 59}, {"Num4", 60},
    {"Num5", 61},       {"Num6", 62},        {"Num7", 63},      {"Num8", 64},        {"Num9", 65}, {"NumpadStar", 66},
    {"NumpadPlus", 67}, {"NumpadMinus", 68}, {"NumpadDot", 69}, {"NumpadSlash", 70},
}};

// 86 display names and 22 aliases make 108 slots; the aliases start at slot kKeyCount.
constexpr usize kNameCount = kKeyCount + kAliases.size();

// Evaluated at compile time to size the text array exactly; a name added to either table makes the
// pool grow by itself.
constexpr usize pool_bytes() {
    usize n = 0;
    for (const KeyRow& row : kKeys)
        n += row.name.size();
    for (const AliasRow& row : kAliases)
        n += row.name.size();
    return n;
}

// Every name lives in one text pool (display names in index order, then the further
// names), each a slice given by an offset and a length. The image then holds one
// block of text and no pointer per name.
struct NamePool {
    // The names follow each other without terminating zeros, so a slice must never be passed on as
    // a C string.
    std::array<char, pool_bytes()> text{};
    std::array<u16, kNameCount> offset{};
    // One byte is plenty: the longest names, such as NumpadMultiply, have 14 characters.
    std::array<u8, kNameCount> length{};
    // The key index each name stands for. For display names it equals the slot; for aliases it is
    // the row they point to.
    std::array<u8, kNameCount> key{};
    std::array<u8, kKeyCount> vk{};
};

// Backspace goes to offset 0 with length 9, Tab to offset 9 with length 3, and Enter to offset 12.
// Display names must be added first, since key_name uses a key index directly as a slot.
constexpr NamePool build_pool() {
    NamePool pool;
    usize at = 0;
    usize slot = 0;
    auto add = [&](std::string_view name, u8 key) {
        pool.offset[slot] = static_cast<u16>(at);
        pool.length[slot] = static_cast<u8>(name.size());
        pool.key[slot] = key;
        for (char c : name)
            pool.text[at++] = c;
        ++slot;
    };
    for (usize i = 0; i < kKeyCount; ++i) {
        add(kKeys[i].name, static_cast<u8>(i));
        pool.vk[i] = kKeys[i].vk;
    }
    for (const AliasRow& row : kAliases)
        add(row.name, row.key);
    return pool;
}

constexpr NamePool kPool = build_pool();

constexpr std::string_view pool_name(usize slot) { return {kPool.text.data() + kPool.offset[slot], kPool.length[slot]}; }

// These pin the first and last slot of both groups, so a row added or lost in either table stops
// the build.
static_assert(pool_name(0) == "Backspace");
static_assert(pool_name(85) == "Period");
static_assert(pool_name(kKeyCount) == "Return");
static_assert(pool_name(kNameCount - 1) == "NumpadSlash");
// Each named index is the row of the key of that name.
struct NamedKey {
    u8 index;
    std::string_view name;
};
constexpr NamedKey kNamedKeys[] = {
    {key::Backspace, "Backspace"},
    {key::Tab, "Tab"},
    {key::Enter, "Enter"},
    {key::Shift, "Shift"},
    {key::Ctrl, "Ctrl"},
    {key::Alt, "Alt"},
    {key::Pause, "Pause"},
    {key::CapsLock, "CapsLock"},
    {key::Escape, "Escape"},
    {key::Space, "Space"},
    {key::PageUp, "PageUp"},
    {key::PageDown, "PageDown"},
    {key::End, "End"},
    {key::Home, "Home"},
    {key::Left, "Left"},
    {key::Up, "Up"},
    {key::Right, "Right"},
    {key::Down, "Down"},
    {key::Insert, "Insert"},
    {key::Delete, "Delete"},
    {key::Digit0, "0"},
    {key::Digit1, "1"},
    {key::Digit2, "2"},
    {key::Digit3, "3"},
    {key::Digit4, "4"},
    {key::Digit5, "5"},
    {key::Digit6, "6"},
    {key::Digit7, "7"},
    {key::Digit8, "8"},
    {key::Digit9, "9"},
    {key::A, "A"},
    {key::B, "B"},
    {key::C, "C"},
    {key::D, "D"},
    {key::E, "E"},
    {key::F, "F"},
    {key::G, "G"},
    {key::H, "H"},
    {key::I, "I"},
    {key::J, "J"},
    {key::K, "K"},
    {key::L, "L"},
    {key::M, "M"},
    {key::N, "N"},
    {key::O, "O"},
    {key::P, "P"},
    {key::Q, "Q"},
    {key::R, "R"},
    {key::S, "S"},
    {key::T, "T"},
    {key::U, "U"},
    {key::V, "V"},
    {key::W, "W"},
    {key::X, "X"},
    {key::Y, "Y"},
    {key::Z, "Z"},
    {key::Numpad0, "Numpad0"},
    {key::Numpad1, "Numpad1"},
    {key::Numpad2, "Numpad2"},
    {key::Numpad3, "Numpad3"},
    {key::Numpad4, "Numpad4"},
    {key::Numpad5, "Numpad5"},
    {key::Numpad6, "Numpad6"},
    {key::Numpad7, "Numpad7"},
    {key::Numpad8, "Numpad8"},
    {key::Numpad9, "Numpad9"},
    {key::NumpadMultiply, "NumpadMultiply"},
    {key::NumpadAdd, "NumpadAdd"},
    {key::NumpadSubtract, "NumpadSubtract"},
    {key::NumpadDecimal, "NumpadDecimal"},
    {key::NumpadDivide, "NumpadDivide"},
    {key::F1, "F1"},
    {key::F2, "F2"},
    {key::F3, "F3"},
    {key::F4, "F4"},
    {key::F5, "F5"},
    {key::F6, "F6"},
    {key::F7, "F7"},
    {key::F8, "F8"},
    {key::F9, "F9"},
    {key::F10, "F10"},
    {key::F11, "F11"},
    {key::F12, "F12"},
    {key::Comma, "Comma"},
    {key::Minus, "Minus"},
    {key::Period, "Period"},
};
// Checks each named index against its row and then the number of entries, so a key added to the
// table without a named constant is caught too. An index past the table fails the build as well,
// since constant evaluation rejects the access.
constexpr bool named_keys_match() {
    for (const NamedKey& k : kNamedKeys)
        if (kKeys[k.index].name != k.name)
            return false;
    return sizeof kNamedKeys / sizeof kNamedKeys[0] == kKeyCount;
}
static_assert(named_keys_match());
static_assert(kPool.vk[key::F5] == 0x74);

// Each family lists the general code first, then the left and the right key. Windows may report a
// modifier under any of the three, so tests for it have to look at them all.
constexpr std::array<u8, 3> kShiftFamily = {0x10, 0xA0, 0xA1};
constexpr std::array<u8, 3> kCtrlFamily = {0x11, 0xA2, 0xA3};
constexpr std::array<u8, 3> kAltFamily = {0x12, 0xA4, 0xA5};

// 0x80 at every code some key of the table answers to, the modifiers' left and right
// codes included: one AND against a key snapshot keeps exactly the table's keys.
constexpr std::array<u8, 256> build_vk_mask() {
    std::array<u8, 256> mask{};
    for (const KeyRow& row : kKeys)
        mask[row.vk] = 0x80;
    // The rows above already set the general modifier codes; this pass adds the left and right
    // ones, which have no row of their own.
    for (const auto& family : {kShiftFamily, kCtrlFamily, kAltFamily})
        for (u8 code : family)
            mask[code] = 0x80;
    return mask;
}
constexpr std::array<u8, 256> kVkMask = build_vk_mask();

// The binding has meaning only while error is empty; failing parts return a default one.
struct PartOutcome {
    KeyBinding binding;
    std::optional<KeyBindingError> error;
};

// One comma-separated part, already trimmed and not blank.
PartOutcome parse_part(std::string_view part) {
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    std::optional<u8> key;
    // For Ctrl+Shift+F5 the pieces start at 0, 5 and 11. The first two set flags, the last finds
    // key 75, and the result is ctrl 1, shift 1, alt 0, key 75. The order of the pieces does not
    // matter, and a repeated modifier changes nothing.
    usize start = 0;
    for (;;) {
        const usize plus = part.find('+', start);
        // With no further '+' the count npos - start still reaches the end.
        const std::string_view piece = trim_white_space(part.substr(start, plus - start));
        // The modifier words always act as modifiers, never as the key.
        if (eq_ignore_ascii_case(piece, "Shift")) {
            shift = true;
        } else if (eq_ignore_ascii_case(piece, "Ctrl") || eq_ignore_ascii_case(piece, "Control")) {
            ctrl = true;
        } else if (eq_ignore_ascii_case(piece, "Alt")) {
            alt = true;
        } else {
            const std::optional<u8> found = key_index_from_name(piece); // an empty piece finds nothing
            // A stray plus sign ends here too: F5+ leaves an empty last piece, which is reported
            // as an unknown name.
            if (!found)
                return {{}, KeyBindingError::UnknownKeyName};
            // A second key is refused even when it is the same one, so both A+B and A+A give
            // NotOneKey.
            if (key)
                return {{}, KeyBindingError::NotOneKey};
            key = found;
        }
        if (plus == std::string_view::npos)
            break;
        start = plus + 1;
    }
    if (!key) {
        // One modifier alone is itself the key, carrying its own flag.
        const int modifiers = int(ctrl) + int(shift) + int(alt);
        // Ctrl alone passes and Ctrl+Shift does not, as neither could be picked as the key. Flags
        // are counted, not words, so Ctrl+Ctrl is taken as plain Ctrl.
        if (modifiers != 1)
            return {{}, KeyBindingError::NotOneKey};
        // The flag stays set beside the key, because binding_held compares every modifier family
        // with its flag.
        key = ctrl ? key::Ctrl : shift ? key::Shift : key::Alt;
    }
    return {KeyBinding{u8(ctrl), u8(shift), u8(alt), *key}, std::nullopt};
}

// Keeps the first of equal bindings in its place, so the order of the user's list survives.
void push_unique(std::vector<KeyBinding>& list, KeyBinding binding) {
    for (const KeyBinding& b : list)
        if (b == binding)
            return;
    list.push_back(binding);
}

} // namespace

std::string_view key_binding_error_text(KeyBindingError error) {
    switch (error) {
    case KeyBindingError::Empty: return "empty key binding";
    case KeyBindingError::UnknownKeyName: return "unknown key name";
    case KeyBindingError::NotOneKey: return "a binding is modifiers plus exactly one key, e.g. Ctrl+F5";
    }
    // Reached only by a value outside the enumeration.
    return "empty key binding";
}

std::string_view key_name(u8 index) { return index < kKeyCount ? pool_name(index) : std::string_view(); }

std::optional<u8> key_index_from_name(std::string_view name) {
    if (name.empty())
        return std::nullopt;
    // Returns the key index, not the slot: Esc sits in slot 88 and yields 8, the same as Escape.
    // Letter case is ignored, and display names are tried before aliases.
    for (usize slot = 0; slot < kNameCount; ++slot)
        if (eq_ignore_ascii_case(pool_name(slot), name))
            return kPool.key[slot];
    return std::nullopt;
}

// 0 is the answer for an index out of range; no row of the table uses that code.
u8 key_index_to_vk(u8 index) { return index < kKeyCount ? kPool.vk[index] : 0; }

ParsedHotkeys parse_hotkeys(std::string_view text) {
    const std::string_view whole = trim_white_space(text);
    if (whole.empty())
        return KeyBindingError::Empty;
    // An empty list is a valid result and means no hotkey, unlike blank text, which is an error.
    // The words count only when they are the whole text: in a list such as none, F5 the first part
    // fails as an unknown key name.
    if (eq_ignore_ascii_case(whole, "none") || eq_ignore_ascii_case(whole, "unbound"))
        return std::vector<KeyBinding>{};

    std::vector<KeyBinding> bindings;
    usize start = 0;
    for (;;) {
        const usize comma = whole.find(',', start);
        const std::string_view part = trim_white_space(whole.substr(start, comma - start));
        // Catches doubled, leading and trailing commas. After a trailing comma start equals the
        // length, which substr accepts and answers with an empty part.
        if (part.empty())
            return KeyBindingError::Empty;
        const PartOutcome outcome = parse_part(part);
        // The first bad part rejects the whole text; bindings parsed before it are dropped.
        if (outcome.error)
            return *outcome.error;
        // The text F5, ctrl+f5, f5 yields two bindings, because case does not matter and the last
        // part repeats the first.
        push_unique(bindings, outcome.binding);
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    return bindings;
}

std::string format_binding(KeyBinding binding) {
    std::string text;
    // A lone modifier carries its own flag, so without the key test Ctrl would print as Ctrl+Ctrl.
    // The prefixes come in a fixed order: alt+ctrl+f5 is written back as Ctrl+Alt+F5.
    if (binding.ctrl && binding.key != key::Ctrl)
        text += "Ctrl+";
    if (binding.shift && binding.key != key::Shift)
        text += "Shift+";
    if (binding.alt && binding.key != key::Alt)
        text += "Alt+";
    text += key_name(binding.key);
    return text;
}

std::string format_bindings(std::span<const KeyBinding> bindings) {
    // An empty list gives an empty string, not the word none.
    std::string text;
    for (usize i = 0; i < bindings.size(); ++i) {
        if (i != 0)
            text += ", ";
        text += format_binding(bindings[i]);
    }
    return text;
}

std::vector<KeyBinding> dedup_key_bindings(std::span<const KeyBinding> bindings) {
    std::vector<KeyBinding> out;
    out.reserve(bindings.size());
    for (const KeyBinding& b : bindings)
        push_unique(out, b);
    return out;
}

KeyCodes binding_key_codes(KeyBinding binding) {
    KeyCodes codes;
    // The key's code comes first and the modifiers follow. A key index out of range adds no code,
    // but the modifiers are still listed.
    if (const std::optional<u8> vk = binding_first_key(binding))
        codes.push_back(*vk);
    if (binding.ctrl)
        codes.push_back(kVkCtrl);
    if (binding.shift)
        codes.push_back(kVkShift);
    if (binding.alt)
        codes.push_back(kVkAlt);
    return codes;
}

std::optional<u8> binding_first_key(KeyBinding binding) {
    // An empty result keeps a bad index apart from a real code, where key_index_to_vk alone would
    // give 0.
    if (binding.key >= kKeyCount)
        return std::nullopt;
    return key_index_to_vk(binding.key);
}

std::span<const u8> modifier_vk_family(u8 vk) {
    // Any member of a family, general or sided, leads to the whole family; other codes get an
    // empty span. The spans point at constants with static storage, so callers may keep them.
    switch (vk) {
    case 0x10:
    case 0xA0:
    case 0xA1: return kShiftFamily;
    case 0x11:
    case 0xA2:
    case 0xA3: return kCtrlFamily;
    case 0x12:
    case 0xA4:
    case 0xA5: return kAltFamily;
    default: return {};
    }
}

const std::array<u8, 256>& key_table_vk_mask() { return kVkMask; }

} // namespace ormel
