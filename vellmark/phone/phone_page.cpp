/*
 * Views the generated page array as text without copying, its length taken from the generated
 * size.
 */
#include "vellmark/phone/phone_page.h"

#include "phone_page.gen.h"

namespace ormel {

std::string_view phone_page_html() {
    return {reinterpret_cast<const char*>(gen::kPhonePage), static_cast<std::size_t>(gen::kPhonePageSize)};
}

} // namespace ormel
