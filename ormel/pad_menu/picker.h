// The host's picker: one page listing every mod's menu; picking a row opens that
// menu, in this mod on its next tick, in another mod through its bus entry.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ormel-rt/error.h"
#include "ormel/menu/menu_page.h"
#include "ormel/menu/menu_provider.h"

namespace ormel {

// The picker page's id ("PICK").
inline constexpr u32 kPickerPageId = 0x5049434B;

class PadMenuPicker final : public MenuProvider {
public:
    PadMenuPicker(std::vector<MenuListEntry> entries, std::string own_id)
        : entries(std::move(entries)), own_id(std::move(own_id)) {}

    Result<MenuPage> open(const CallCtx& ctx) override;
    Status on_event(const CallCtx& ctx, std::vector<MenuPage>& stack, const MenuEvent& event) override;
    void on_close(const CallCtx&) override {}
    void on_frame(const CallCtx&, std::vector<MenuPage>&) override {}

    // Sorted by label.
    std::vector<MenuListEntry> entries;
    std::string own_id;
};

// The entries sorted by label in lower case; equal labels keep their bus order.
std::unique_ptr<PadMenuPicker> make_pad_menu_picker(std::vector<MenuListEntry> entries, std::string own_id);

MenuPage picker_open(const PadMenuPicker& picker, const CallCtx& ctx);
// Acts on Select of a row only: the menu closes and the row's mod is asked to open
// its menu.
Status picker_on_event(const PadMenuPicker& picker, const CallCtx& ctx, std::vector<MenuPage>& stack,
                       const MenuEvent& event);

} // namespace ormel
