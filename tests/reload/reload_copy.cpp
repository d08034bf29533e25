// One copy of the library as a hot-reload host maps it. As in the DLL, operator new
// and delete go to the link block's allocator cells (with the over-aligned rule),
// so the host sees every block the copy takes.
#include <new>

#include "ormel-rt/host/host.h"
#include "ormel-rt/memory.h"
#include "ormel-rt/host/link.h"
#include "ormel-rt/bus/ring.h"
#include "ormel/bus/call.h"
#include "ormel/menu/menu_page.h"
#include "ormel/runtime.h"
#include "ormel/store.h"

extern "C" ORMEL_MSABI ormel::i32 ormel_unload();
extern "C" ORMEL_MSABI ormel::i32 ormel_queue_action(const ormel::u8* name, ormel::u64 len);

using ormel::mem_alloc;
using ormel::mem_free;

void* operator new(std::size_t n) { return mem_alloc(n, 16); }
void* operator new[](std::size_t n) { return mem_alloc(n, 16); }
void* operator new(std::size_t n, std::align_val_t a) { return mem_alloc(n, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return mem_alloc(n, static_cast<std::size_t>(a)); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return mem_alloc(n, 16); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return mem_alloc(n, 16); }
void operator delete(void* p) noexcept { mem_free(p, 16); }
void operator delete[](void* p) noexcept { mem_free(p, 16); }
void operator delete(void* p, std::size_t) noexcept { mem_free(p, 16); }
void operator delete[](void* p, std::size_t) noexcept { mem_free(p, 16); }
void operator delete(void* p, std::align_val_t a) noexcept { mem_free(p, static_cast<std::size_t>(a)); }
void operator delete[](void* p, std::align_val_t a) noexcept { mem_free(p, static_cast<std::size_t>(a)); }
void operator delete(void* p, std::size_t, std::align_val_t a) noexcept { mem_free(p, static_cast<std::size_t>(a)); }
void operator delete[](void* p, std::size_t, std::align_val_t a) noexcept { mem_free(p, static_cast<std::size_t>(a)); }

namespace {

using namespace ormel;

using Reply = Result<std::vector<EventValue>>;

class OneRowMenu final : public MenuProvider {
public:
    Result<MenuPage> open(const CallCtx&) override {
        return menu_page_new("Reload", 1, {menu_item_new("Row", MenuItemKind::Action)});
    }
    Status on_event(const CallCtx&, std::vector<MenuPage>&, const MenuEvent&) override { return Status(); }
    void on_close(const CallCtx&) override {}
    void on_frame(const CallCtx&, std::vector<MenuPage>&) override {}
};

// A mod that holds a little of everything: actions, a timer, an unload hook, an
// exported command, store entries, event handlers with events, game events and
// entity tracking to feed them, a menu on F6.
void reload_mod(Registrar& r) {
    r.author = "the reload test";
    r.register_action("recruit", {KeyBinding{0, 0, 0, key::F5}}, [](const CallCtx& c) -> Status {
        TRY(store_set(c.context, c.now, "ostrel.recruits", "1"));
        std::vector<EventValue> hired = {EventValue::of_text(std::string(200, 'h'))};
        TRY(bus_send_event(c.context.borrow_shared()->bus, "crew.hired", hired));
        return store_set(c.context, c.now, "ostrel.note", std::string(300, 'n'));
    });
    r.add_start_hook([](const CallCtx& c) -> Status {
        auto ctx = c.context.borrow();
        schedule_timer(ctx->schedule, c.now + 100, [](const CallCtx&, u64 now) { return TimerAnswer::at(now + 100); });
        return {};
    });
    r.add_unload_hook([](const CallCtx& c) -> Status { return store_commit(c.context); });
    r.add_exported_command({"whoami", 1, "the mod's name", [](const CallCtx&, const std::vector<EventValue>&) -> Reply {
                                return std::vector<EventValue>{EventValue::of_text("reload")};
                            }});
    r.add_event_handler("*", [](const CallCtx&, const ReceivedEvent&) -> Status { return {}; });
    r.add_game_event_handler([](const CallCtx&, const GameEvent&) -> Status { return {}; });
    r.add_entity_created_handler(EntityKind::Ped, [](const CallCtx&, const Entity&) -> Status { return {}; });
    r.add_zone({"a zone with a long name, so that it is no short text", EventZone::Shape::Circle, {0, 0, 50}});
    r.register_menu(std::make_unique<OneRowMenu>(), {KeyBinding{0, 0, 0, key::F6}});
}

} // namespace

#define COPY_API extern "C" __attribute__((visibility("default")))

COPY_API LinkBlock* copy_link() { return &ORMEL_LINK; }
COPY_API void copy_setup() { testing_only::set_registration(reload_mod); }
// One call of the game's handler: start-up the first time, a tick afterwards.
COPY_API void copy_hook() { ormel_input_hook_entry(); }
COPY_API int copy_queue(const char* name, u64 len) { return ormel_queue_action(reinterpret_cast<const u8*>(name), len); }
COPY_API int copy_unload() { return ormel_unload(); }
COPY_API int copy_running() { return runtime_cell().tag == RuntimeTag::Running; }
