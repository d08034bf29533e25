#pragma once
// The movie container: header, tags and the few tag bodies the framework movies use. Bodies come
// back as writers so that a field out of its range reaches the caller as the writer's fault.

#include "byte_writer.h"
#include "font_converter.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace moviegen {

namespace tag {
inline constexpr std::uint16_t end = 0;
inline constexpr std::uint16_t show_frame = 1;
inline constexpr std::uint16_t file_attributes = 69;
inline constexpr std::uint16_t define_font3 = 75;
inline constexpr std::uint16_t symbol_class = 76;
inline constexpr std::uint16_t do_abc = 82;
inline constexpr std::uint16_t define_font_name = 88;
} // namespace tag

inline constexpr std::uint32_t file_attribute_as3 = 0x08;
inline constexpr std::uint32_t do_abc_lazy_init = 1;

struct StageRect {
    int xmin = 0, xmax = 0, ymin = 0, ymax = 0; // twips
};

void write_rect(ByteWriter& out, int xmin, int xmax, int ymin, int ymax);

class MovieWriter {
public:
    void add_tag(std::uint16_t code, const ByteWriter& body);
    // signature is "GFX" for the game's player, "FWS" for a standard one.
    ByteWriter finish(const char signature[3], std::uint8_t version, StageRect stage, double frame_rate,
                      std::uint16_t frame_count) const;

private:
    ByteWriter tags_;
};

ByteWriter file_attributes_body(std::uint32_t flags);
ByteWriter define_font3_body(std::uint16_t font_id, const ConvertedFont& font);
// The font's name and its copyright notice, for the font tag of the same id.
ByteWriter define_font_name_body(std::uint16_t font_id, const std::string& name, const std::string& copyright);
ByteWriter do_abc_body(std::uint32_t flags, const std::string& name, const Bytes& abc);
ByteWriter symbol_class_body(const std::vector<std::pair<std::uint16_t, std::string>>& symbols);

} // namespace moviegen
