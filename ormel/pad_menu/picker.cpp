/*
 * Builds the page of mod menus and turns a selected row into a request to that row's mod. Rows are
 * made in entry order, so the index an event carries finds its entry directly. This mod's own menu
 * is requested by a flag in the shared context, another mod's by a call over the bus.
 */
#include "ormel/pad_menu/picker.h"

#include "ormel-rt/host/log.h"
#include "ormel/bus/call.h"
#include "ormel/context.h"
#include "ormel/language/i18n.h"

namespace ormel {

namespace {

// Room for a reply of a queued action (it answers none).
constexpr u64 kReplyCapacity = 16;

} // namespace

std::unique_ptr<PadMenuPicker> make_pad_menu_picker(std::vector<MenuListEntry> entries, std::string own_id) {
    sort_menu_list_by_name(entries);
    return std::make_unique<PadMenuPicker>(std::move(entries), std::move(own_id));
}

MenuPage picker_open(const PadMenuPicker& picker, const CallCtx&) {
    std::vector<MenuItem> rows;
    rows.reserve(picker.entries.size());
    for (const MenuListEntry& e : picker.entries)
        rows.push_back(menu_item_new(e.name, MenuItemKind::Submenu));
    return menu_page_new(tr("pad.picker_title"), kPickerPageId, std::move(rows));
}

Status picker_on_event(const PadMenuPicker& picker, const CallCtx& ctx, std::vector<MenuPage>& stack,
                       const MenuEvent& event) {
    if (event.kind != MenuEvent::Kind::Select || event.item >= picker.entries.size())
        return Status();
    const MenuListEntry& row = picker.entries[event.item];
    // row refers into the picker's entries, not the page stack, so it can still be read after the
    // stack is emptied.
    clear_page_stack(stack);
    if (row.owner == picker.own_id) {
        ctx.context.borrow()->open_menu_request = true;
        return Status();
    }
    const BusAttachment bus = ctx.context.borrow_shared()->bus;
    Result<ModCallAnswer> answer = call_mod_entry(bus, row.owner, kBusQueueAction, row.action, {}, kReplyCapacity,
                                                  ctx.now);
    // The stack is already empty here, so a failed or refused call leaves just a log line with the
    // owner, and the event still reports success.
    if (answer.is_error() || answer.value().code != bus_code::kDone)
        log_fmt("pad menu: {}", row.owner);
    return Status();
}

Result<MenuPage> PadMenuPicker::open(const CallCtx& ctx) { return picker_open(*this, ctx); }

Status PadMenuPicker::on_event(const CallCtx& ctx, std::vector<MenuPage>& stack, const MenuEvent& event) {
    return picker_on_event(*this, ctx, stack, event);
}

} // namespace ormel
