// The settings text reader and writer: read, write, read again. The second reading
// has no error and gives every key the value the first gave it; writing it again
// gives the same text.
#include <map>
#include <string>

#include "ormel-rt/text/config.h"
#include "ormel-rt/text/config_float.h"
#include "tests/fuzz/fuzz_check.h"

using namespace ormel;

namespace {
std::map<std::string, std::string> last_values(const ConfigDoc& doc) {
    std::map<std::string, std::string> out;
    for (const ConfigEntry& e : doc.entries)
        out[e.key] = e.value;
    return out;
}
} // namespace

namespace {
void one_input(const uint8_t* data, size_t size) {
    std::string_view text = fuzz::text_of(data, size);
    ConfigParse first = parse_config_text(text);
    for (const ConfigEntry& e : first.doc.entries)
        FUZZ_CHECK(valid_config_name(e.key), "key {:?}", e.key);

    std::string written = write_config_text(first.doc.entries);
    ConfigParse second = parse_config_text(written);
    FUZZ_CHECK(second.errors.empty(), "written {:?}: {}", written, second.errors[0].display());
    auto before = last_values(first.doc);
    auto after = last_values(second.doc);
    FUZZ_CHECK(before.size() == after.size(), "{} keys became {}; written {:?}", before.size(), after.size(), written);
    for (const auto& [key, value] : before) {
        auto it = after.find(key);
        FUZZ_CHECK(it != after.end(), "key {:?} lost; written {:?}", key, written);
        FUZZ_CHECK(it->second == value, "key {:?}: {:?} came back as {:?}", key, value, it->second);
        FUZZ_CHECK(config_get(second.doc.entries, key) == std::optional<std::string_view>(value), "key {:?}", key);
    }
    FUZZ_CHECK(write_config_text(second.doc.entries) == written, "writing again changed {:?}", written);

    // The typed readers take any value text.
    for (const ConfigEntry& e : first.doc.entries) {
        (void)parse_config_bool(e.value);
        (void)parse_config_int(e.value);
        (void)parse_config_float(e.value, -1e30f, 1e30f);
        (void)unwrap_config_value(e.value);
        (void)parse_config_value(e.value);
    }
    (void)config_sections(first.doc.entries);
    (void)config_section_keys(first.doc.entries, "keys");
}
} // namespace

FUZZ_TARGET(one_input)
