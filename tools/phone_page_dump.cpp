// Writes the phone page exactly as the library holds it, for the stand-in surface host
// and the browser tests: they load these bytes, never a copy of the source.
//   ormel_phone_page_dump <out.html>
#include <cstdio>
#include <string_view>

#include "vellmark/phone/phone_page.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ormel_phone_page_dump <out.html>\n");
        return 2;
    }
    const std::string_view page = ormel::phone_page_html();
    std::FILE* f = std::fopen(argv[1], "wb");
    if (f == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    const bool written = std::fwrite(page.data(), 1, page.size(), f) == page.size();
    if (std::fclose(f) != 0 || !written) {
        std::fprintf(stderr, "ormel_phone_page_dump: writing %s failed\n", argv[1]);
        std::remove(argv[1]);
        return 1;
    }
    return 0;
}
