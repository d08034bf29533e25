/*
 * Turns an error into text from one constant table that holds a row for each kind. The static
 * lookups and both formatters reach the table through row(), so a kind's name, template and key
 * stay together. display() and debug() run their formatter over a string sink and hand back the
 * string.
 */
#include "ormel-rt/error.h"

namespace ormel {

namespace {
struct ErrorRow {
    std::string_view name;
    std::string_view text;
    std::string_view key;
    // Must be true exactly for the rows whose text holds "{}", since fmt_display looks for the
    // braces on the strength of this flag alone.
    bool carries;
};

// Rows are found by the enum's numeric value, so they must stand in the order of ErrorKind. A row
// too many fails to compile, but a missing one leaves an empty row at the end without a complaint.
constexpr ErrorRow kRows[kErrorKindCount] = {
    {"NotInGame", "not in game (no player yet)", "error.not_in_game", false},
    {"EntityGone", "the entity no longer exists", "error.entity_gone", false},
    {"UnknownModel", "the game has no such model", "error.unknown_model", false},
    {"WrongModelKind", "wrong kind of model", "error.wrong_model_kind", false},
    {"ModelStreaming", "the model is still streaming in", "error.model_streaming", false},
    {"ModelNotLoaded", "the model did not stream in in time", "error.model_not_loaded", false},
    {"UnknownWeapon", "the game has no such weapon", "error.unknown_weapon", false},
    {"NoInventory", "the ped has no inventory", "error.no_inventory", false},
    {"NotFound", "nothing found", "error.not_found", false},
    {"InvalidArgument", "invalid argument: {}", "error.invalid_argument", true},
    {"Refused", "the game refused: {}", "error.refused", true},
    {"Unsupported", "not supported in this build yet: {}", "error.unsupported", true},
    {"Io", "file error: {}", "error.io", true},
    {"NoSuchExport", "no such mod or export (or the mod isn't running)", "error.no_such_export", false},
    {"Busy", "the other mod is busy; try again", "error.busy", false},
    {"Failed", "failed: {}", "error.failed", true},
    {"NotReady", "not ready yet", "error.not_ready", false},
};

const ErrorRow& row(ErrorKind k) { return kRows[static_cast<usize>(k)]; }
} // namespace

bool Error::carries_text(ErrorKind k) { return row(k).carries; }
std::string_view Error::variant_name(ErrorKind k) { return row(k).name; }
std::string_view Error::english_text(ErrorKind k) { return row(k).text; }
std::string_view Error::language_key(ErrorKind k) { return row(k).key; }

void Error::fmt_display(TextSink& sink) const {
    std::string_view t = row(kind_).text;
    if (!row(kind_).carries) {
        sink.put(t);
        return;
    }
    // Refused with "door locked" splits into "the game refused: ", the carried text and an empty
    // tail. The text is put in as it is, never read as a format, so braces inside it are harmless.
    usize at = t.find("{}");
    sink.put(t.substr(0, at));
    sink.put(text_);
    sink.put(t.substr(at + 2));
}

void Error::fmt_debug(TextSink& sink) const {
    sink.put(row(kind_).name);
    // Io with the text "disk full" gives Io("disk full"); NotFound gives just its name.
    if (row(kind_).carries) {
        sink.put("(");
        write_quoted(sink, text_);
        sink.put(")");
    }
}

std::string Error::display() const {
    std::string s;
    StringSink sink(s);
    fmt_display(sink);
    return s;
}

std::string Error::debug() const {
    std::string s;
    StringSink sink(s);
    fmt_debug(sink);
    return s;
}

} // namespace ormel
