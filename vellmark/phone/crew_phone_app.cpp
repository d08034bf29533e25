/*
 * Describes the phone app with a versioned title and hands over its built-in page; the four event
 * handlers accept each call and answer success, leaving `shown` and the members as they are.
 */
#include "vellmark/phone/crew_phone_app.h"

#include "ormel-rt/text/format.h"
#include "ormel/runtime.h"
#include "vellmark/phone/phone_page.h"

namespace ormel {

PhoneAppDescriptor CrewPhoneApp::descriptor() {
    return PhoneAppDescriptor{"vellmark", format("Vellmark v{}", kModVersion), std::nullopt, 512, 1024};
}
PhonePageSource CrewPhoneApp::page() {
    // Copies the page into a string of its own, as phone_page_html gives only a view.
    return PhonePageSource{PhonePageSource::Kind::Inline, std::string(phone_page_html())};
}
Status CrewPhoneApp::on_open(const CallCtx&, u8&) { return {}; }
Status CrewPhoneApp::on_message(const CallCtx&, u8&, std::string_view) { return {}; }
Status CrewPhoneApp::on_tick(const CallCtx&, u8&) { return {}; }
Status CrewPhoneApp::on_close(const CallCtx&) { return {}; }

} // namespace ormel
