// The export parser on an arbitrary image. The input is the image from its first byte
// (padded to the one page the loader always maps); where the headers leave room, the
// image size they declare is set to the buffer's, so a read past what the headers
// allow lands in the sanitizer's red zone. The last up to 32 bytes after a final NUL
// name an export to look for, beside a few fixed names.
#include <cstring>
#include <string>
#include <vector>

#include "ormel-rt/windows/pe_exports.h"
#include "tests/fuzz/fuzz_check.h"

using namespace ormel;

namespace {
constexpr size_t kPage = 0x1000;

void one_input(const uint8_t* data, size_t size) {
    std::vector<u8> image(size < kPage ? kPage : size, 0);
    if (size != 0)
        std::memcpy(image.data(), data, size);
    u32 nt = 0;
    std::memcpy(&nt, image.data() + 0x3C, 4);
    if (nt <= kPage - (24 + 0x3C)) {
        const u32 declared = static_cast<u32>(image.size());
        std::memcpy(image.data() + nt + 24 + 0x38, &declared, 4);
    }

    std::string_view input = fuzz::text_of(data, size);
    std::string wanted;
    usize nul = input.rfind('\0');
    if (nul != std::string_view::npos && input.size() - nul - 1 <= 32)
        wanted = input.substr(nul + 1);
    const u8* begin = image.data();
    const u8* end = begin + image.size();
    for (std::string_view name : {std::string_view(wanted), std::string_view("GetProcAddress"), std::string_view("a")}) {
        const u8* found = static_cast<const u8*>(find_export(begin, name));
        // No other module is loaded here, so a forwarder leads nowhere: an answer lies in the image.
        FUZZ_CHECK(found == nullptr || (found >= begin && found < end), "{:?} at {} outside the image of {} bytes", name,
                   static_cast<const void*>(found), image.size());
    }
    (void)follow_forwarder(input.substr(0, input.size() < 300 ? input.size() : 300), 0);
}
} // namespace

FUZZ_TARGET(one_input)
