#include "vellmark/phone/crew_phone_app.h"

#include "ormel-rt/text/format.h"
#include "ormel/runtime.h"

namespace ormel {

PhoneAppDescriptor CrewPhoneApp::descriptor() {
    return PhoneAppDescriptor{"vellmark", format("Vellmark v{}", kModVersion), std::nullopt, 512, 1024};
}
// The phone page comes with the phone app feature.
PhonePageSource CrewPhoneApp::page() {
    return PhonePageSource{PhonePageSource::Kind::Inline, "<!DOCTYPE html><title>OSTREL OS</title>"};
}
Status CrewPhoneApp::on_open(const CallCtx&, u8&) { return {}; }
Status CrewPhoneApp::on_message(const CallCtx&, u8&, std::string_view) { return {}; }
Status CrewPhoneApp::on_tick(const CallCtx&, u8&) { return {}; }
Status CrewPhoneApp::on_close(const CallCtx&) { return {}; }

} // namespace ormel
