// The stand-in game's image: one reserved region that plays the game executable,
// large enough for the highest fixed offset the library uses. Pages are committed
// where the stand-in puts something; the rest stays inaccessible, so a read of an
// offset the stand-in does not know faults loudly.
#pragma once

#include <cstddef>
#include <cstdint>

namespace standin {

class GameImage {
public:
    static constexpr std::uint64_t kSize = 0x0C000000; // 192 MiB

    // Reserves the region once per process (natively with mmap, on Windows with VirtualAlloc).
    static GameImage& instance();

    std::uint64_t base() const { return base_; }
    template <typename T = std::uint8_t>
    T* at(std::uint64_t rva) const {
        return reinterpret_cast<T*>(base_ + rva);
    }

    // Makes [rva, rva + size) readable and writable (and executable when asked).
    void commit(std::uint64_t rva, std::uint64_t size, bool executable = false);
    // Zeroes and decommits everything committed so far (between tests).
    void reset();

private:
    GameImage();
    std::uint64_t base_ = 0;
};

} // namespace standin
