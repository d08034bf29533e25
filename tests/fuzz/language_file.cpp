// Values of a language file: the input's first line is the key, the rest the file.
// The reader takes any text; from a UTF-8 file it gives UTF-8 values, and the key
// found once is found the same way again.
#include <string>

#include "ormel-rt/text/utf8.h"
#include "ormel/language/i18n.h"
#include "tests/fuzz/fuzz_check.h"

using namespace ormel;

namespace {
void one_input(const uint8_t* data, size_t size) {
    std::string_view input = fuzz::text_of(data, size);
    usize lf = input.find('\n');
    std::string_view key = input.substr(0, lf == std::string_view::npos ? input.size() : lf);
    std::string_view text = lf == std::string_view::npos ? std::string_view() : input.substr(lf + 1);
    for (std::string_view k : {key, std::string_view("menu.back"), std::string_view("error.not_found")}) {
        std::optional<std::string> value = language_file_value(text, k);
        if (value && valid_utf8(text))
            FUZZ_CHECK(valid_utf8(*value), "value {:?} of {:?}", *value, k);
        FUZZ_CHECK(language_file_value(text, k) == value, "{:?}", k);
    }
}
} // namespace

FUZZ_TARGET(one_input)
