// The phone page the mod hands the framework: the embedded document, written for the
// surface host byte for byte as the library holds it.
#include <gtest/gtest.h>

#include "ormel/runtime.h"
#include "standin/game/image/game_imports.h"
#include "standin/host/register_probe.h"
#include "tests/unit/ormel/game/fixture_world.h"
#include "vellmark/phone/crew_phone_app.h"
#include "vellmark/phone/phone_page.h"

extern "C" ORMEL_MSABI ormel::u64 ormel_input_hook();

namespace {

using namespace ormel;

class PhonePage : public GameWorld {};

TEST_F(PhonePage, TheAppHandsOverTheEmbeddedDocumentInline) {
    CrewPhoneApp app(SharedModState::create());
    const PhonePageSource page = app.page();
    EXPECT_EQ(page.kind, PhonePageSource::Kind::Inline);
    EXPECT_EQ(page.text, phone_page_html());
    EXPECT_TRUE(page.text.starts_with("<!DOCTYPE html>"));
    EXPECT_NE(page.text.find("<title>OSTREL OS</title>"), std::string::npos);
    EXPECT_EQ(page.text.find('\0'), std::string::npos);
}

TEST_F(PhonePage, TheRunningModWritesItForTheSurfaceHost) {
    // No player yet: the framework sets the phone up without the mod having started.
    standin::GameImports::install();
    host().write_game_file("mods/.keep", "");
    host().fill();
    standin::link_game_image(ORMEL_LINK);
    host().set_continuation(reinterpret_cast<u64>(&standin_probe_handler));
    for (int i = 0; i < 3; ++i) {
        ProbeRegs in{1, 2, 3, 4, 0, 0, 0, 0};
        standin_probe_call(&in, reinterpret_cast<void*>(&ormel_input_hook));
        advance(16);
    }
    ASSERT_TRUE(host().game_file_exists("surfaces/apps/vellmark/index.html"));
    EXPECT_EQ(host().read_game_file("surfaces/apps/vellmark/index.html"), phone_page_html());
}

} // namespace
