// The phone app's page, "OSTREL OS": one self-contained HTML document (its script and
// styles inline) built into the library from assets/phone/ostrel_os.html.
#pragma once

#include <string_view>

namespace ormel {

// The page's bytes exactly as the library holds them.
std::string_view phone_page_html();

} // namespace ormel
