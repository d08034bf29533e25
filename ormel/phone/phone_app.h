// The interface of a mod's phone app: a page that the surface host renders on the
// game's phone, and the callbacks that feed it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ormel-rt/error.h"

namespace ormel {

struct CallCtx;

// Where the surface host finds the app's page.
struct PhonePageSource {
    enum class Kind : u8 { Inline = 0, AppFolder = 1, Url = 2, Producer = 3 };
    Kind kind = Kind::Inline;
    // The page's HTML (inline), the folder, the address, or the producer that replaces
    // the descriptor's.
    std::string text;
};

struct PhoneAppDescriptor {
    std::string id;
    std::string title;
    std::optional<std::string> producer; // "cef" when absent
    u32 width = 0;
    u32 height = 0;
};

class PhoneApp {
public:
    virtual ~PhoneApp() = default;
    virtual PhoneAppDescriptor descriptor() = 0;
    virtual PhonePageSource page() = 0;
    // `shown` comes in as 2 (no change); the app may set 0 (give the phone back) or 1 (take it).
    virtual Status on_open(const CallCtx& ctx, u8& shown) = 0;
    virtual Status on_message(const CallCtx& ctx, u8& shown, std::string_view message) = 0;
    virtual Status on_tick(const CallCtx& ctx, u8& shown) = 0;
    virtual Status on_close(const CallCtx& ctx) = 0;
};

} // namespace ormel
