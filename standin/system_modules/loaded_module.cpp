/*
 * Fills a loader record and keeps it registered from construction to destruction; the record
 * points into this object's own strings, so they must stay unchanged.
 */
#include "standin/system_modules/loaded_module.h"

namespace standin {

LoadedModule::LoadedModule(std::u16string base_name, void* base, std::uint32_t size_of_image)
    : base_name_(std::move(base_name)), full_name_(u"C:\\Windows\\System32\\" + base_name_) {
    entry_.dll_base = base;
    entry_.size_of_image = size_of_image;
    // Lengths are in bytes, the second including the terminator: "GameInput.dll" has 13 units,
    // giving 26 and 28.
    entry_.base_dll_name = {static_cast<std::uint16_t>(base_name_.size() * 2),
                            static_cast<std::uint16_t>(base_name_.size() * 2 + 2), 0, base_name_.c_str()};
    entry_.full_dll_name = {static_cast<std::uint16_t>(full_name_.size() * 2),
                            static_cast<std::uint16_t>(full_name_.size() * 2 + 2), 0, full_name_.c_str()};
    ormel::register_loaded_module(&entry_);
}

LoadedModule::~LoadedModule() { ormel::unregister_loaded_module(&entry_); }

} // namespace standin
