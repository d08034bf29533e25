// One copy of the library as a test drives it: built into a shared object whose
// library symbols stay local, so every loaded copy has globals of its own, as every
// framework mod in a game process does.
#include <cstring>
#include <string>

#include "ormel-rt/bus/ring.h"
#include "ormel-rt/bus/tables.h"
#include "ormel-rt/host/link.h"
#include "ormel-rt/host/log.h"
#include "ormel-rt/pad/buttons.h"
#include "ormel-rt/pad/poll.h"
#include "ormel/bus/call.h"
#include "ormel/menu/menu_page.h"
#include "ormel/prompts/button_prompts.h"
#include "ormel/runtime.h"
#include "ormel/speech/say.h"

extern "C" ORMEL_MSABI ormel::i32 ormel_unload();

namespace {

using namespace ormel;

char g_name[64];
int g_pings = 0;
// "sender/name/value" of every event the pump handed to this copy's handler.
std::string g_heard;
// The copy's two prompt actions: "stop" on a pad input and key the test picks, and
// "chat" on pad Y and K; "name:action" per run.
u8 g_stop_pad = 6; // X
u8 g_stop_key = 9; // Space
u8 g_stop_priority = 50;
std::string g_prompt_runs;

using Reply = Result<std::vector<EventValue>>;

// Whether the copy registers a menu (before it starts); its page is titled after
// the copy's name.
bool g_with_menu = false;

class CopyMenu final : public MenuProvider {
public:
    Result<MenuPage> open(const CallCtx&) override {
        return menu_page_new(std::string(g_name) + " menu", 1, {menu_item_new("Row", MenuItemKind::Action)});
    }
    Status on_event(const CallCtx&, std::vector<MenuPage>&, const MenuEvent&) override { return {}; }
    void on_close(const CallCtx&) override {}
    void on_frame(const CallCtx&, std::vector<MenuPage>&) override {}
};

BusAttachment attachment() {
    RuntimeCell& cell = runtime_cell();
    if (cell.tag != RuntimeTag::Running)
        return {};
    return cell.state->context.borrow_shared()->bus;
}

void copy_mod(Registrar& r) {
    if (g_with_menu)
        r.register_menu(std::make_unique<CopyMenu>(), {});
    r.register_action("ping", {}, [](const CallCtx&) -> Status {
        ++g_pings;
        return {};
    });
    PromptActionDef stop = prompt_action_def("stop", g_stop_pad, g_stop_key);
    stop.priority = g_stop_priority;
    r.add_prompt_action(std::move(stop), [](const CallCtx&) -> Status {
        g_prompt_runs += (g_prompt_runs.empty() ? "" : ",") + std::string(g_name) + ":stop";
        return {};
    });
    PromptActionDef chat = prompt_action_def("chat", 7, key::K);
    chat.priority = 55;
    r.add_prompt_action(std::move(chat), [](const CallCtx&) -> Status {
        g_prompt_runs += (g_prompt_runs.empty() ? "" : ",") + std::string(g_name) + ":chat";
        return {};
    });
    r.add_event_handler("*", [](const CallCtx&, const ReceivedEvent& e) -> Status {
        std::optional<i64> n = event_arg_int(e.values, 0);
        g_heard += (g_heard.empty() ? "" : ",") + e.sender + "/" + e.name + "/" + (n ? std::to_string(*n) : "?");
        return {};
    });
    r.add_exported_command({"whoami", 1, "the mod's name", [](const CallCtx&, const std::vector<EventValue>&) -> Reply {
                                return std::vector<EventValue>{EventValue::of_text(g_name)};
                            }});
    r.add_exported_command({"fail", 1, "", [](const CallCtx&, const std::vector<EventValue>&) -> Reply {
                                return Error::failed("no luck");
                            }});
    // Asks the mod named by the first argument who it is, while this mod's own
    // command runs (its busy flag is held meanwhile).
    r.add_exported_command(
        {"relay", 1, "", [](const CallCtx& c, const std::vector<EventValue>& args) -> Reply {
             if (args.empty() || args[0].kind() != EventValue::Kind::Text)
                 return Error::invalid_argument("a mod name");
             BusAttachment att = c.context.borrow_shared()->bus;
             auto r = call_mod_entry(att, args[0].as_text(), 1, "whoami", {}, 64, c.now);
             if (r.is_error())
                 return r.release_error();
             auto reply = decode_event_payload(r.value().reply);
             std::string who = reply && !reply->empty() ? (*reply)[0].as_text() : "";
             return std::vector<EventValue>{EventValue::of_int(r.value().code), EventValue::of_text(who)};
         }});
}

u64 put(char* out, u64 cap, const std::string& text) {
    u64 n = text.size() < cap ? text.size() : cap - 1;
    std::memcpy(out, text.data(), n);
    out[n] = 0;
    return n;
}

} // namespace

#define COPY_API extern "C" __attribute__((visibility("default")))

COPY_API LinkBlock* copy_link() { return &ORMEL_LINK; }

COPY_API void copy_setup(const char* name) {
    std::strncpy(g_name, name, sizeof g_name - 1);
    testing_only::set_registration(copy_mod, g_name);
}

// Frees what the copy holds before it is unloaded (a running library never frees it).
COPY_API void copy_release() {
    testing_only::reset_runtime_cells();
    testing_only::reset_exported_commands();
    testing_only::set_registration(nullptr);
    g_with_menu = false;
}

// One call of the game's handler: start-up the first time, a tick afterwards.
COPY_API void copy_hook() { ormel_input_hook_entry(); }
COPY_API int copy_unload() { return ormel_unload(); }
COPY_API int copy_pings() { return g_pings; }
COPY_API u64 copy_heard(char* out, u64 cap) {
    u64 n = put(out, cap, g_heard);
    g_heard.clear();
    return n;
}

COPY_API int copy_slot() {
    BusAttachment att = attachment();
    return att.attached() ? static_cast<int>(att.slot) : -1;
}

// "name=1" (alive) or "name=0" per used slot, joined by ",".
COPY_API u64 copy_list_mods(u64 now, char* out, u64 cap) {
    std::string text;
    for (const BusModInfo& m : bus_list_mods(attachment(), now))
        text += (text.empty() ? "" : ",") + m.name + (m.alive ? "=1" : "=0");
    return put(out, cap, text);
}

// "owner:name=value" per published value, joined by ",".
COPY_API u64 copy_list_exports(char* out, u64 cap) {
    std::string text;
    for (const BusExportInfo& e : bus_list_exports(attachment(), 0))
        text += (text.empty() ? "" : ",") + e.owner + ":" + e.name + "=" + e.value;
    return put(out, cap, text);
}

// 1 on the ring, 0 kept to itself, -1 refused.
COPY_API int copy_send(const char* name, long long value) {
    std::vector<EventValue> v = {EventValue::of_int(value)};
    Result<bool> r = bus_send_event(attachment(), name, v);
    return r.is_error() ? -1 : r.value() ? 1 : 0;
}

// "sender/name/value" per event read, joined by ",".
COPY_API u64 copy_read(char* out, u64 cap) {
    std::string text;
    if (runtime_cell().tag == RuntimeTag::Running) {
        auto ctx = runtime_cell().state->context.borrow();
        for (const BusEventRead& e : bus_read_events(ctx->bus).events) {
            auto values = decode_event_payload(e.payload);
            std::optional<i64> n = values ? event_arg_int(*values, 0) : std::nullopt;
            text += (text.empty() ? "" : ",") + e.sender + "/" + e.name + "/" + (n ? std::to_string(*n) : "?");
        }
    }
    return put(out, cap, text);
}

// Calls `mod` with one text argument (none when null) or raw `bytes`; answers the
// code, or -100 when the call was not made. The reply's texts go to `out`.
COPY_API int copy_call(const char* mod, unsigned kind, const char* name, const char* text_arg, const char* bytes,
                       u64 now, char* out, u64 cap) {
    std::string args;
    if (text_arg) {
        std::vector<EventValue> v = {EventValue::of_text(text_arg)};
        args = encode_event_payload(v);
    } else if (bytes) {
        args = bytes;
    }
    std::span<const u8> span(reinterpret_cast<const u8*>(args.data()), args.size());
    auto r = call_mod_entry(attachment(), mod, kind, name, span, 256, now);
    if (r.is_error()) {
        put(out, cap, "");
        return -100;
    }
    std::string text;
    auto values = decode_event_payload(r.value().reply);
    if (r.value().code == 0 && values) {
        for (const EventValue& v : *values)
            text += (text.empty() ? "" : ",") +
                    (v.kind() == EventValue::Kind::Text ? v.as_text() : std::to_string(v.as_int()));
    } else {
        text = r.value().reply;
    }
    put(out, cap, text);
    return r.value().code;
}

// ---- Button prompts ----------------------------------------------------------

// The "stop" prompt's pad input, key and priority, before the copy starts.
COPY_API void copy_stop_prompt(unsigned pad_input, unsigned key, unsigned priority) {
    g_stop_pad = static_cast<u8>(pad_input);
    g_stop_key = static_cast<u8>(key);
    g_stop_priority = static_cast<u8>(priority);
}

// 0 Shown, 1 Taken, 2 Full; -1 NotFound, -2 Unsupported, -3 not running.
COPY_API int copy_push(const char* action, const char* text) {
    if (runtime_cell().tag != RuntimeTag::Running)
        return -3;
    Result<PromptResult> r = push_prompt(runtime_cell().state->context, now_ms(), action, text);
    if (r.is_error())
        return r.error().kind() == ErrorKind::NotFound ? -1 : -2;
    return static_cast<int>(r.value());
}

COPY_API void copy_withdraw(const char* action) {
    if (runtime_cell().tag == RuntimeTag::Running)
        withdraw_prompt(runtime_cell().state->context, action);
}

// Pad buttons (XInput bits) this copy reads as pressed until `until_ms`.
COPY_API void copy_pad(unsigned buttons, u64 until_ms) {
    set_simulated_pad_buttons(static_cast<u16>(buttons), until_ms);
}

COPY_API u64 copy_prompt_runs(char* out, u64 cap) {
    u64 n = put(out, cap, g_prompt_runs);
    g_prompt_runs.clear();
    return n;
}

// ---- Pad menu ------------------------------------------------------------------

// The copy registers a menu; before it starts.
COPY_API void copy_with_menu() { g_with_menu = true; }

// The open menu's top page as "title: row | row", or "".
COPY_API u64 copy_open_menu(char* out, u64 cap) {
    std::string text;
    if (runtime_cell().tag == RuntimeTag::Running)
        for (const MenuHost& h : runtime_cell().state->menu_hosts)
            if (h.open()) {
                text = h.stack.back().title + ":";
                for (const MenuItem& item : h.stack.back().items)
                    text += (text.back() == ':' ? " " : " | ") + item.label;
            }
    return put(out, cap, text);
}

// The chord in force, its hold time, and "hosts" when this copy answers it.
COPY_API u64 copy_pad_menu(char* out, u64 cap) {
    std::string text;
    if (runtime_cell().tag == RuntimeTag::Running) {
        const PadMenuState& p = runtime_cell().state->pad_menu;
        text = format("{};{}{}", pad_button_names(p.chord), p.hold_ms, p.hosts ? ";hosts" : "");
    }
    return put(out, cap, text);
}

// ---- Speech lines --------------------------------------------------------------

// 0 sent, -1 no live ped at `object`, -2 refused, -3 not running.
COPY_API int copy_say(u64 object, const char* text, unsigned priority) {
    if (runtime_cell().tag != RuntimeTag::Running)
        return -3;
    std::optional<Ped> ped = Ped::of_object(object);
    if (!ped)
        return -1;
    SayOptions o;
    o.priority = static_cast<u8>(priority);
    auto ctx = runtime_cell().state->context.borrow();
    return say_line(*ctx, now_ms(), *ped, text, o).is_ok() ? 0 : -2;
}

// "host" or "guest", then "sender:text" per shown line and "sender:+text" per
// queued line of the copy's board, joined by ",".
COPY_API u64 copy_speech_board(char* out, u64 cap) {
    if (runtime_cell().tag != RuntimeTag::Running)
        return put(out, cap, "");
    const SpeechState& speech = runtime_cell().state->speech;
    std::string text = speech.host.hosts ? "host" : "guest";
    for (const Speaker& s : speech.board.speakers) {
        if (s.shown)
            text += "," + s.shown->line.sender + ":" + s.shown->line.text;
        for (const BoardLine& l : s.queue)
            text += "," + l.sender + ":+" + l.text;
    }
    return put(out, cap, text);
}
