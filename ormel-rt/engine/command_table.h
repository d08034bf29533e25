// The table of the game's script-command handlers by 64-bit hash, built once by
// scanning the game's code through the functions its exception table lists.
#pragma once

#include <optional>
#include <vector>

#include "ormel-rt/base.h"
#include "ormel-rt/host/link.h"

namespace ormel {

// Where the scan may read: the exception table and the code range, as offsets
// from the image base.
struct ImageView {
    enum class Source : u8 { GameTable, Headers, Fixed };

    u64 base = 0;
    u32 exception_table = 0;
    u32 exception_count = 0;
    u32 code_start = 0;
    u32 code_end = 0;
    Source source = Source::Fixed;

    // Copies n bytes at offset r when they lie inside [code start, code end) (the end is
    // one past the last code byte, as the sections give it) or inside the exception
    // table; refuses any other read.
    bool read(u64 r, u32 n, u8* out) const;
};

// The host's game table when it is usable, else the image's own headers, else
// the measured build's fixed values.
ImageView choose_image_view(u64 image_base, const GameTable* table);

struct CommandEntry {
    u64 hash;
    u32 handler; // offset from the image base

    bool operator==(const CommandEntry&) const = default;
};

// One pass over the exception entries; sorted by hash, a hash that names more
// than one handler dropped.
std::vector<CommandEntry> scan_command_table(const ImageView& view);

class CommandTable {
public:
    // The handler's address; the table is built on the first lookup that finds a
    // usable image base (with the linked game table), and kept (empty or not) from
    // then on. Lookups before that find nothing.
    std::optional<u64> handler(u64 hash);

    bool built() const { return built_; }
    const std::vector<CommandEntry>& entries() const { return entries_; }

private:
    void build(u64 base);

    bool built_ = false;
    u64 base_ = 0;
    std::vector<CommandEntry> entries_;
};

} // namespace ormel
