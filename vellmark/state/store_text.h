// Texts as they go into the store's records.
#pragma once

#include <string>
#include <string_view>

namespace ormel {

// TAB, LF, CR, ';' and '|' become a space (they separate records and fields); every other
// byte stays, so UTF-8 stays UTF-8.
std::string sanitize_store_text(std::string_view text);

} // namespace ormel
