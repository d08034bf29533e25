// A PE32+ image built in memory at run time, the way the loader would have mapped
// a DLL: headers in the first page, an export directory, and for every exported
// function a small jump into the stand-in code (export RVAs must land inside the
// image). A guard page follows the image so that a read past its end faults.
//
// Tests break images on purpose by writing over fields after the build; layout()
// says where the fields are.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace standin {

struct PeExport {
    std::string name;
    const void* target = nullptr; // the function the export jumps to
    std::string forwarder;        // "module.function" instead of a target
};

class PeImage {
public:
    // Exports are laid out in the given order in the function array; the name
    // array is sorted, as linkers write it, so ordinals are a real permutation.
    static std::unique_ptr<PeImage> build(const std::string& module_name, const std::vector<PeExport>& exports);
    ~PeImage();
    PeImage(const PeImage&) = delete;
    PeImage& operator=(const PeImage&) = delete;

    std::uint8_t* base() const { return base_; }
    std::uint32_t size_of_image() const { return size_; }

    struct Layout {
        std::uint32_t nt_offset;       // "PE\0\0"
        std::uint32_t optional_offset; // optional header
        std::uint32_t export_dir_rva;
        std::uint32_t export_dir_size;
        std::uint32_t functions_rva;
        std::uint32_t names_rva;
        std::uint32_t ordinals_rva;
        std::uint32_t first_forwarder_rva; // 0 when there is none
    };
    const Layout& layout() const { return layout_; }

    // Field offsets inside the optional header.
    static constexpr std::uint32_t kOptMagic = 0x00;
    static constexpr std::uint32_t kOptSizeOfImage = 0x38;
    static constexpr std::uint32_t kOptDirectoryCount = 0x6C;
    static constexpr std::uint32_t kOptExportRva = 0x70;
    static constexpr std::uint32_t kOptExportSize = 0x74;
    // Field offsets inside the export directory.
    static constexpr std::uint32_t kDirFunctionCount = 20;
    static constexpr std::uint32_t kDirNameCount = 24;
    static constexpr std::uint32_t kDirFunctions = 28;
    static constexpr std::uint32_t kDirNames = 32;
    static constexpr std::uint32_t kDirOrdinals = 36;

    // Writes into the header and export pages (the jump pages are read-only).
    void write_u16(std::uint32_t rva, std::uint16_t value);
    void write_u32(std::uint32_t rva, std::uint32_t value);
    void write_bytes(std::uint32_t rva, const void* bytes, std::size_t size);
    std::uint32_t read_u32(std::uint32_t rva) const;

private:
    PeImage() = default;
    std::uint8_t* base_ = nullptr;
    std::uint32_t size_ = 0;
    std::uint32_t writable_ = 0; // bytes from the start that stay writable
    std::size_t mapped_ = 0;
    Layout layout_{};
};

} // namespace standin
