// Reads framed records from stdin and prints what the settings reader makes of
// them, hex-encoded so that no text needs escaping:
//   "D <n>\n" + n bytes: a settings text -> "D <entries> <errors>", then per entry
//       "E <key> <value> <bool t|f|-> <int|-> <float bits|->" and per error "X <line> <message>";
//   "F <n>\n" + n bytes: a number text -> "F <float bits|->" (any finite float is in range).
#include <bit>
#include <cstdio>
#include <string>
#include <string_view>

#include "ormel-rt/text/config.h"
#include "ormel-rt/text/config_float.h"

namespace {

constexpr float kMax = 3.40282347e38f;

std::string hex(std::string_view s) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out.empty() ? "-" : out;
}

std::string float_field(std::string_view text) {
    auto v = ormel::parse_config_float(text, -kMax, kMax);
    if (!v)
        return "-";
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08x", std::bit_cast<unsigned>(*v));
    return buf;
}

bool read_record(char* kind, std::string& body) {
    unsigned long n = 0;
    if (std::scanf(" %c %lu", kind, &n) != 2 || std::getchar() != '\n')
        return false;
    body.resize(n);
    return std::fread(body.data(), 1, n, stdin) == n;
}

} // namespace

int main() {
    char kind = 0;
    std::string body;
    while (read_record(&kind, body)) {
        if (kind == 'F') {
            std::printf("F %s\n", float_field(body).c_str());
            continue;
        }
        ormel::ConfigParse p = ormel::parse_config_text(body);
        std::printf("D %zu %zu\n", p.doc.entries.size(), p.errors.size());
        for (const auto& e : p.doc.entries) {
            auto b = ormel::parse_config_bool(e.value);
            auto i = ormel::parse_config_int(e.value);
            std::printf("E %s %s %s %s %s\n", hex(e.key).c_str(), hex(e.value).c_str(), b ? (*b ? "t" : "f") : "-",
                        i ? std::to_string(*i).c_str() : "-", float_field(e.value).c_str());
        }
        for (const auto& e : p.errors)
            std::printf("X %zu %s\n", e.line, hex(e.message).c_str());
    }
    return 0;
}
