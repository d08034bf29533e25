// The mod's menu provider. The mod's menu pages fill it; until then it opens one
// empty root page and handles nothing.
#pragma once

#include "ormel/menu/menu_provider.h"
#include "vellmark/state/state_cell.h"

namespace ormel {

class CrewMenu final : public MenuProvider {
public:
    explicit CrewMenu(SharedModState state) : state_(static_cast<SharedModState&&>(state)) {}

    Result<MenuPage> open(const CallCtx& ctx) override;
    Status on_event(const CallCtx& ctx, std::vector<MenuPage>& stack, const MenuEvent& event) override;
    void on_close(const CallCtx& ctx) override;
    void on_frame(const CallCtx& ctx, std::vector<MenuPage>& stack) override;

private:
    SharedModState state_;
};

} // namespace ormel
