// The process's list of loaded modules, walked without any Windows import.
//
// This is the one place where the two builds differ: on Windows the list is the
// loader's own, reached from the process environment block; natively it is a
// registry that the stand-ins fill with in-memory images, laid out the same way,
// so the walk below runs unchanged in both.
#pragma once

#include <cstddef>
#include <string_view>

#include "ormel-rt/base.h"

namespace ormel {

namespace loader {

// The x64 layouts of the loader structures, as far as the walk reads them.
struct ListEntry {
    ListEntry* flink;
    ListEntry* blink;
};

struct UnicodeString {
    u16 length; // in bytes
    u16 maximum_length;
    u32 padding;
    const char16_t* buffer;
};

struct LoaderData {
    u32 length;
    u8 initialized;
    u8 padding[3];
    void* ss_handle;
    ListEntry in_load_order;
    ListEntry in_memory_order;
    ListEntry in_initialization_order;
};

struct ModuleEntry {
    ListEntry in_load_order_links;
    ListEntry in_memory_order_links;
    ListEntry in_initialization_order_links;
    void* dll_base;
    void* entry_point;
    u32 size_of_image;
    u32 padding;
    UnicodeString full_dll_name;
    UnicodeString base_dll_name;
};

static_assert(offsetof(LoaderData, in_memory_order) == 0x20);
static_assert(offsetof(ModuleEntry, in_memory_order_links) == 0x10);
static_assert(offsetof(ModuleEntry, dll_base) == 0x30);
static_assert(offsetof(ModuleEntry, full_dll_name) == 0x48);
static_assert(offsetof(ModuleEntry, base_dll_name) == 0x58);
static_assert(offsetof(UnicodeString, buffer) == 0x08);

// Where the process environment block keeps its loader data (x64).
inline constexpr u64 kPebLoaderDataOffset = 0x18;

} // namespace loader

// A corrupt or cyclic list ends the walk after this many entries.
inline constexpr u32 kMaxModuleWalkSteps = 4096;

// The loader data of this process (Windows: from gs:[0x60]; natively: the
// stand-ins' registry), or null.
loader::LoaderData* loader_data();

// Image base of the loaded module whose base name equals `name` (ASCII letters
// compared without case), or null. Nothing is loaded here.
void* find_loaded_module(std::string_view name);

#if !defined(_WIN32)
// The native registry: stand-in modules are linked into and out of the list.
// The entry must stay alive while it is registered.
void register_loaded_module(loader::ModuleEntry* entry);
void unregister_loaded_module(loader::ModuleEntry* entry);
#endif

} // namespace ormel
