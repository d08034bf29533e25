// Fixed-size text fields in shared memory: UTF-8, NUL-padded, at most one byte
// shorter than the field. Another copy may be writing while we read, so a field is
// read one byte at a time and anything that is not UTF-8 reads as empty.
#pragma once

#include <string>
#include <string_view>

#include "ormel-rt/base.h"

namespace ormel::bus {

// The bytes up to the first NUL or the field's end; empty when not valid UTF-8.
std::string fixed_field_text(const char* field, usize size);

template <usize N>
std::string fixed_field_text(const char (&field)[N]) {
    return fixed_field_text(field, N);
}

// Zeroes the field, then writes at most size - 1 bytes of `text`, cut back to a
// character boundary.
void copy_name_field(char* field, usize size, std::string_view text);

template <usize N>
void copy_name_field(char (&field)[N], std::string_view text) {
    copy_name_field(field, N, text);
}

// `text` as a field of `size` bytes keeps it: a name too long for its field is
// stored cut, so it must be compared in that form to be found again.
std::string_view name_field_form(std::string_view text, usize size);

} // namespace ormel::bus
