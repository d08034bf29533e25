// The interface an in-game menu implements; the framework keeps the page stack.
#pragma once

#include <vector>

#include "ormel-rt/error.h"
#include "ormel/menu/menu_model.h"

namespace ormel {

struct CallCtx;

class MenuProvider {
public:
    virtual ~MenuProvider() = default;
    // The first page.
    virtual Result<MenuPage> open(const CallCtx& ctx) = 0;
    virtual Status on_event(const CallCtx& ctx, std::vector<MenuPage>& stack, const MenuEvent& event) = 0;
    // Once, after the stack became empty.
    virtual void on_close(const CallCtx& ctx) = 0;
    // Every frame while the stack is not empty.
    virtual void on_frame(const CallCtx& ctx, std::vector<MenuPage>& stack) = 0;
};

} // namespace ormel
