/*
 * Reads, writes and looks up the game's files, sending each relative name through path() so that
 * both separators mean the same.
 */
#include "standin/host/game_folder.h"

#include <fstream>
#include <sstream>

#include "standin/host/host_options.h"

namespace standin {

std::filesystem::path GameFolder::path(std::string_view relative) const {
    // A leading separator has to go because joining an absolute path would replace root_:
    // "\logs\a.txt" becomes "logs/a.txt".
    std::string parts(relative);
    for (char& c : parts)
        if (c == '\\')
            c = '/';
    // Relative to the folder even when written with a separator first.
    parts.erase(0, parts.find_first_not_of('/'));
    return (root_ / utf8_path(parts)).make_preferred();
}

std::string GameFolder::read(std::string_view relative) const {
    std::ifstream in(path(relative), std::ios::binary);
    std::ostringstream ss;
    // A file that did not open adds nothing here, which leaves the result empty.
    ss << in.rdbuf();
    return ss.str();
}

bool GameFolder::exists(std::string_view relative) const {
    std::error_code ec;
    return std::filesystem::exists(path(relative), ec);
}

void GameFolder::write(std::string_view relative, std::string_view bytes) const {
    std::filesystem::path p = path(relative);
    std::error_code ec;
    std::filesystem::create_directories(p.parent_path(), ec);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace standin
