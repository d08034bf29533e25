// A stand-in module in the native loaded-module list, for as long as it lives.
#pragma once

#include <string>
#include <string_view>

#include "ormel-rt/windows/modules.h"

namespace standin {

class LoadedModule {
public:
    LoadedModule(std::u16string base_name, void* base, std::uint32_t size_of_image);
    ~LoadedModule();
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    // The loader's record, for tests that break it (null base, missing name, ...).
    ormel::loader::ModuleEntry& entry() { return entry_; }

private:
    std::u16string base_name_;
    std::u16string full_name_;
    ormel::loader::ModuleEntry entry_{};
};

} // namespace standin
