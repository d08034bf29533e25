#pragma once
// A reader of the movie container written for the tests, independent of the generator's writer:
// it takes the bytes apart field by field and reports the first thing out of place.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace movietest {

using Bytes = std::vector<std::uint8_t>;

struct Tag {
    std::uint16_t code = 0;
    std::size_t offset = 0; // of the body in the file
    std::size_t length = 0;
};

struct Movie {
    std::string signature;
    std::uint8_t version = 0;
    std::uint32_t declared_length = 0;
    int xmin = 0, xmax = 0, ymin = 0, ymax = 0; // twips
    double frame_rate = 0;
    std::uint16_t frame_count = 0;
    std::vector<Tag> tags;
};

struct Font {
    std::uint16_t id = 0;
    std::uint8_t flags = 0;
    std::string name;
    std::vector<std::uint16_t> codes;
    std::vector<std::int16_t> advances;
    std::uint16_t ascent = 0, descent = 0;
    std::int16_t leading = 0;
    std::size_t kerning_count = 0;
    bool bold() const { return flags & 0x01; }
};

// The font-name tag: a font's name and copyright text, for the font tag with the same id.
struct FontName {
    std::uint16_t id = 0;
    std::string name;
    std::string copyright;
};

struct DoAbc {
    std::uint32_t flags = 0;
    std::string name;
    Bytes abc;
};

// Each returns an empty string on success, else what is wrong.
std::string read_movie(const Bytes& file, Movie& out);
std::string read_define_font3(const Bytes& file, const Tag& tag, Font& out);
std::string read_define_font_name(const Bytes& file, const Tag& tag, FontName& out);
std::string read_do_abc(const Bytes& file, const Tag& tag, DoAbc& out);
std::string read_symbol_class(const Bytes& file, const Tag& tag,
                              std::vector<std::pair<std::uint16_t, std::string>>& out);

std::optional<Bytes> read_file(const std::string& path);

} // namespace movietest
