/*
 * Reads and writes fixed-size text fields through volatile bytes, so each byte of shared memory is
 * fetched once and the checks run on a private copy.
 */
#include "ormel-rt/bus/fields.h"

#include "ormel-rt/text/utf8.h"

namespace ormel::bus {

std::string fixed_field_text(const char* field, usize size) {
    const volatile char* p = field;
    std::string out;
    for (usize i = 0; i < size; ++i) {
        char c = p[i];
        if (c == 0)
            break;
        out.push_back(c);
    }
    if (!valid_utf8(out))
        out.clear();
    return out;
}

std::string_view name_field_form(std::string_view text, usize size) {
    // One byte is kept for the NUL: a 48-byte field holds at most 47 bytes of text.
    return size == 0 ? std::string_view{} : cut_at_char_boundary(text, size - 1);
}

void copy_name_field(char* field, usize size, std::string_view text) {
    if (size == 0)
        return;
    std::string_view cut = name_field_form(text, size);
    volatile char* p = field;
    for (usize i = 0; i < size; ++i)
        p[i] = i < cut.size() ? cut[i] : 0;
}

} // namespace ormel::bus
