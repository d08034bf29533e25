#include "ormel-rt/windows/modules.h"

namespace ormel {

namespace {

bool name_matches(const loader::UnicodeString& base_name, std::string_view name) {
    const usize units = base_name.length / 2;
    if (units != name.size())
        return false;
    for (usize i = 0; i < units; ++i) {
        char16_t u = base_name.buffer[i];
        if (u >= 128)
            return false;
        char a = static_cast<char>(u);
        char b = name[i];
        if (a >= 'A' && a <= 'Z')
            a = static_cast<char>(a + 32);
        if (b >= 'A' && b <= 'Z')
            b = static_cast<char>(b + 32);
        if (a != b)
            return false;
    }
    return true;
}

} // namespace

#if defined(_WIN32)
loader::LoaderData* loader_data() {
    u64 peb;
    asm volatile("movq %%gs:0x60, %0" : "=r"(peb));
    if (peb == 0)
        return nullptr;
    return *reinterpret_cast<loader::LoaderData* const*>(peb + loader::kPebLoaderDataOffset);
}
#endif

void* find_loaded_module(std::string_view name) {
    loader::LoaderData* ldr = loader_data();
    if (ldr == nullptr || name.empty())
        return nullptr;
    loader::ListEntry* head = &ldr->in_memory_order;
    loader::ListEntry* link = head->flink;
    for (u32 step = 0; step < kMaxModuleWalkSteps && link != nullptr && link != head; ++step, link = link->flink) {
        auto* entry = reinterpret_cast<const loader::ModuleEntry*>(reinterpret_cast<const u8*>(link) -
                                                                   offsetof(loader::ModuleEntry, in_memory_order_links));
        const loader::UnicodeString& base_name = entry->base_dll_name;
        if (entry->dll_base == nullptr || base_name.buffer == nullptr || base_name.length < 2)
            continue;
        if (name_matches(base_name, name))
            return entry->dll_base;
    }
    return nullptr;
}

} // namespace ormel
