// The stand-in game's folder on this machine, and the files in it by their path relative
// to it ('/' or '\' between the parts). Both stand-in hosts reach the game's files this way.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace standin {

class GameFolder {
public:
    explicit GameFolder(std::filesystem::path root) : root_(std::move(root)) {}

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path path(std::string_view relative) const;
    // The file's bytes; empty when it cannot be read.
    std::string read(std::string_view relative) const;
    bool exists(std::string_view relative) const;
    // Replaces the file, making the folders on its way.
    void write(std::string_view relative, std::string_view bytes) const;

private:
    std::filesystem::path root_;
};

} // namespace standin
