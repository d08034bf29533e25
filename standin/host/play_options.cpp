/*
 * Turns the arguments of a play command into PlayOptions or a single error text. One pass hands
 * each value to a small parser, and the first error ends the pass. The parsers for inputs and
 * points answer an error text, empty on success, while the number parsers answer no value on
 * failure. Checks that need the whole command line, such as an input's time against the session's
 * length, wait until the pass is over, so options may come in any order.
 */
#include "standin/host/play_options.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "ormel-rt/keys/keys.h"
#include "ormel-rt/pad/pad_chord.h"
#include "standin/host/host_options.h"

namespace standin {

namespace {

// The refusal text in point() spells this number out, so the two change together.
constexpr float kWorldEdge = 10000; // the play world's ground reaches this far from the centre

// A whole text as one finite decimal number.
std::optional<double> number(std::string_view text) {
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars stops at the first character it can't use, so the end check refuses trailing text
    // such as 5s. It also reads inf and nan, which isfinite turns away.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// For an unsigned type from_chars takes no minus sign, and a number too large for 64 bits comes
// back as an error instead of wrapping.
std::optional<std::uint64_t> whole_number(std::string_view text) {
    std::uint64_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return v;
}

std::optional<std::uint64_t> seconds_to_ms(std::string_view text) {
    // The range is checked before rounding, so the cast can't overflow. 1.5 gives 1500, and 0.0004
    // rounds to 0.
    const std::optional<double> s = number(text);
    if (!s || *s < 0 || *s * 1000 > static_cast<double>(kPlayLongestMs))
        return std::nullopt;
    return static_cast<std::uint64_t>(std::llround(*s * 1000));
}

std::string ms_text(std::uint64_t ms) {
    std::string out = std::to_string(ms / 1000);
    // 1500 becomes 1.500 and then 1.5, while 2000 stays 2. The stripping runs only when the
    // fraction isn't zero, so it ends at a digit before it reaches the point.
    if (ms % 1000) {
        char frac[8];
        std::snprintf(frac, sizeof frac, ".%03u", static_cast<unsigned>(ms % 1000));
        out += frac;
        while (out.back() == '0')
            out.pop_back();
    }
    return out;
}

// NAME@S or NAME@S+MS into the input's name and times; the error text otherwise.
std::string timed(const std::string& option, const std::string& value, TimedInput& in) {
    // Ctrl+F5@2+50 splits at the last @ into the name Ctrl+F5 and the text 2+50, so a plus in the
    // name isn't taken for a hold. The rest gives at_ms 2000 and hold_ms 50.
    const std::size_t at = value.rfind('@');
    if (at == std::string::npos || at == 0)
        return option + " wants NAME@S or NAME@S+MS (got " + value + ")";
    in.name = value.substr(0, at);
    std::string when = value.substr(at + 1);
    const std::size_t plus = when.find('+');
    if (plus != std::string::npos) {
        const std::optional<std::uint64_t> hold = whole_number(std::string_view(when).substr(plus + 1));
        if (!hold || *hold == 0 || *hold > kPlayLongestMs)
            return option + " " + value + ": the hold is a whole number of milliseconds from 1 to " +
                   std::to_string(kPlayLongestMs);
        in.hold_ms = *hold;
        when.resize(plus);
    }
    const std::optional<std::uint64_t> ms = seconds_to_ms(when);
    if (!ms)
        return option + " " + value + ": the time is a number of seconds from 0 (got " + when + ")";
    in.at_ms = *ms;
    return {};
}

std::string key_input(const std::string& value, TimedInput& in) {
    in.kind = TimedInput::Kind::Key;
    if (std::string e = timed("--press", value, in); !e.empty())
        return e;
    ormel::ParsedHotkeys keys = ormel::parse_hotkeys(in.name);
    if (keys.is_error())
        return "--press " + value + ": " + std::string(keys.error_text()) + " " + in.name +
               " (keys as the settings' [keys] name them: F7, O, Down, Ctrl+F5)";
    if (keys.bindings().size() != 1)
        return "--press " + value + ": one key at a time";
    for (std::uint8_t code : ormel::binding_key_codes(keys.bindings()[0]))
        in.key_codes.push_back(code);
    if (in.key_codes.empty())
        return "--press " + value + ": the key has no key code";
    return {};
}

std::string pad_input(const std::string& value, TimedInput& in) {
    in.kind = TimedInput::Kind::Pad;
    if (std::string e = timed("--pad", value, in); !e.empty())
        return e;
    const std::optional<std::uint16_t> bit = ormel::parse_pad_button(in.name);
    if (!bit)
        return "--pad " + value + ": " + std::string(ormel::pad_chord_error_text(ormel::PadChordError::UnknownButton)) +
               ": " + in.name;
    in.pad_bit = *bit;
    return {};
}

std::string point(const std::string& value, Vec& out) {
    float parts[3];
    std::size_t from = 0;
    for (int i = 0; i < 3; ++i) {
        // The third part runs to the end of the text, so 1,2,3,4 leaves 3,4 for it, which number()
        // refuses.
        const std::size_t comma = i < 2 ? value.find(',', from) : value.size();
        const std::optional<double> v =
            comma == std::string::npos ? std::nullopt : number(std::string_view(value).substr(from, comma - from));
        if (!v || std::fabs(*v) > kWorldEdge)
            return "--at wants X,Y,Z, three numbers from -10000 to 10000 (got " + value + ")";
        parts[i] = static_cast<float>(*v);
        from = comma + 1;
    }
    out = {parts[0], parts[1], parts[2]};
    return {};
}

} // namespace

PlayCommandLine parse_play_command_line(const std::vector<std::string>& args) {
    PlayCommandLine out;
    bool have_game = false;
    bool have_seconds = false;
    bool have_at = false;
    for (std::size_t i = 0; i < args.size() && out.error.empty(); ++i) {
        const std::string& a = args[i];
        if (a == "--phone-up") {
            out.options.phone_up = true;
            continue;
        }
        const bool takes_value = a == "--game" || a == "--seconds" || a == "--at" || a == "--press" || a == "--pad" ||
                                 a == "--dll";
        if (!takes_value) {
            out.error = a.starts_with("--") ? "unknown option " + a : "play takes no " + a;
            break;
        }
        if (i + 1 >= args.size()) {
            out.error = a + " needs a value";
            break;
        }
        // The next argument is taken as the value even when it starts with a dash, which lets --at
        // accept -5,0,0.
        const std::string& value = args[++i];
        if (a == "--game" || a == "--seconds" || a == "--at") {
            // These three may be given once. --press and --pad add up, and a repeated --dll
            // replaces the earlier path.
            bool& seen = a == "--game" ? have_game : a == "--seconds" ? have_seconds : have_at;
            if (seen) {
                out.error = a + " is given twice";
                break;
            }
            seen = true;
        }
        if (a == "--game") {
            out.options.game_dir = utf8_path(value);
        } else if (a == "--dll") {
            out.options.dll_path = utf8_path(value);
        } else if (a == "--seconds") {
            const std::optional<std::uint64_t> ms = seconds_to_ms(value);
            if (!ms || *ms == 0)
                out.error = "--seconds wants a number of seconds above 0, at most " +
                            std::to_string(kPlayLongestMs / 1000) + " (got " + value + ")";
            else
                out.options.length_ms = *ms;
        } else if (a == "--at") {
            out.error = point(value, out.options.at);
        } else {
            TimedInput in;
            out.error = a == "--press" ? key_input(value, in) : pad_input(value, in);
            out.options.inputs.push_back(std::move(in));
        }
    }
    // After an error the options may be half filled, with the refused input among them, so callers
    // look at error first.
    if (!out.error.empty())
        return out;
    if (!have_game || out.options.game_dir.empty())
        out.error = "--game DIR is needed: the game folder with the mod's files";
    else if (!have_seconds)
        out.error = "--seconds N is needed: how long to play";
    // Only the start has to fall inside the session: with 5 seconds of play, an input at 4.99 is
    // taken and one at 5 refused, and a hold may run past the end. The first misplaced input gives
    // the error.
    for (const TimedInput& in : out.options.inputs)
        if (out.error.empty() && in.at_ms >= out.options.length_ms)
            out.error = std::string(in.kind == TimedInput::Kind::Key ? "--press " : "--pad ") + in.name + " at " +
                        ms_text(in.at_ms) + " s comes after the session's end (" + ms_text(out.options.length_ms) +
                        " s)";
    return out;
}

} // namespace standin
