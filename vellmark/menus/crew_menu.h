// The mod's menu provider: opens the Root page (or the Manager Briefing while the
// managers' SUV cruises), rebuilds the page on top from the state at most every 500 ms
// and after each action, and runs the action of a chosen row.
#pragma once

#include "ormel/menu/menu_provider.h"
#include "vellmark/menus/menu_pages.h"
#include "vellmark/state/state_cell.h"

namespace ormel {

inline constexpr u64 kMenuRefreshMs = 500;

class CrewMenu final : public MenuProvider {
public:
    explicit CrewMenu(SharedModState state) : state_(static_cast<SharedModState&&>(state)) {}

    Result<MenuPage> open(const CallCtx& ctx) override;
    // Select runs its row's action; every other event is ignored.
    Status on_event(const CallCtx& ctx, std::vector<MenuPage>& stack, const MenuEvent& event) override;
    void on_close(const CallCtx& ctx) override;
    void on_frame(const CallCtx& ctx, std::vector<MenuPage>& stack) override;

    // The top page built again from the state; its description goes to the log the first
    // time its page id follows another's.
    void refresh_menu_page(const CallCtx& ctx, std::vector<MenuPage>& stack);

private:
    Status run_action(const CallCtx& ctx, std::vector<MenuPage>& stack, const RowAction& action);
    void push_page(const CallCtx& ctx, std::vector<MenuPage>& stack, MenuPageId page);
    // A feature's answer: its error goes back to the framework as it is, success rebuilds.
    Status rebuilt_after(const CallCtx& ctx, std::vector<MenuPage>& stack, Status answer);

    SharedModState state_;
    u64 last_refresh_ms_ = 0;
    bool logged_ = false;
    MenuPageId logged_page_id_ = 0;
};

} // namespace ormel
