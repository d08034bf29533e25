// The mod's phone app, "OSTREL OS". The phone app feature fills its handlers; until
// then it describes itself, hands over its page and handles nothing.
#pragma once

#include <string>

#include "ormel/phone/phone_app.h"
#include "vellmark/state/state_cell.h"

namespace ormel {

class CrewPhoneApp final : public PhoneApp {
public:
    explicit CrewPhoneApp(SharedModState state) : state_(static_cast<SharedModState&&>(state)) {}

    PhoneAppDescriptor descriptor() override;
    PhonePageSource page() override;
    Status on_open(const CallCtx& ctx, u8& shown) override;
    Status on_message(const CallCtx& ctx, u8& shown, std::string_view message) override;
    Status on_tick(const CallCtx& ctx, u8& shown) override;
    Status on_close(const CallCtx& ctx) override;

private:
    std::string last_pushed_;
    SharedModState state_;
    u64 last_push_ms_ = 0;
    bool opened_once_ = false;
};

} // namespace ormel
