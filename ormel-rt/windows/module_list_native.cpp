// Native builds only: the loaded-module list is a registry of the stand-ins' images
// in the loader's own layout, so the walk is the same code as on Windows.
#if !defined(_WIN32)

#include "ormel-rt/windows/modules.h"

namespace ormel {

namespace {

constinit loader::LoaderData g_loader_data{};

// The list head points at itself once the first module comes in.
loader::ListEntry& list_head() {
    loader::ListEntry& head = g_loader_data.in_memory_order;
    if (head.flink == nullptr) {
        head.flink = &head;
        head.blink = &head;
    }
    return head;
}

} // namespace

loader::LoaderData* loader_data() { return &g_loader_data; }

void register_loaded_module(loader::ModuleEntry* entry) {
    loader::ListEntry& head = list_head();
    loader::ListEntry* link = &entry->in_memory_order_links;
    link->flink = &head;
    link->blink = head.blink;
    head.blink->flink = link;
    head.blink = link;
}

void unregister_loaded_module(loader::ModuleEntry* entry) {
    loader::ListEntry& head = list_head();
    for (loader::ListEntry* link = head.flink; link != &head; link = link->flink) {
        if (link == &entry->in_memory_order_links) {
            link->blink->flink = link->flink;
            link->flink->blink = link->blink;
            link->flink = link->blink = nullptr;
            return;
        }
    }
}

} // namespace ormel

#endif
