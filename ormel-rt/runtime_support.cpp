// What the compiler and the header-only standard library expect of a runtime, for
// the freestanding DLL only: the native build and the Windows test programs keep
// their C and C++ runtimes.
#if defined(ORMEL_FREESTANDING_DLL)

#include <new>

#include "ormel-rt/fatal.h"
#include "ormel-rt/host/host.h"
#include "ormel-rt/memory.h"

using ormel::mem_alloc;
using ormel::mem_free;

// Routes the new and delete operators to mem_alloc and mem_free, turns the standard library's
// throw helpers into fatal stops, and supplies the few C functions that header code calls.
// Alignment ties the two allocation sides together: forms without one use 16 for both, aligned
// forms pass the caller's value. A change to the 16 must be made in all the unaligned forms at
// once.
void* operator new(std::size_t n) { return mem_alloc(n, 16); }
void* operator new[](std::size_t n) { return mem_alloc(n, 16); }
// Chosen for types aligned beyond the default: an alignas(64) type brings 64 here, and its delete
// brings 64 back.
void* operator new(std::size_t n, std::align_val_t a) { return mem_alloc(n, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return mem_alloc(n, static_cast<std::size_t>(a)); }
// Blocks from the nothrow forms go back through the plain delete, so they use the same 16.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return mem_alloc(n, 16); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return mem_alloc(n, 16); }
void operator delete(void* p) noexcept { mem_free(p, 16); }
void operator delete[](void* p) noexcept { mem_free(p, 16); }
// The size the compiler passes is not used; mem_free gets the pointer and the alignment.
void operator delete(void* p, std::size_t) noexcept { mem_free(p, 16); }
void operator delete[](void* p, std::size_t) noexcept { mem_free(p, 16); }
void operator delete(void* p, std::align_val_t a) noexcept { mem_free(p, static_cast<std::size_t>(a)); }
void operator delete[](void* p, std::align_val_t a) noexcept { mem_free(p, static_cast<std::size_t>(a)); }
void operator delete(void* p, std::size_t, std::align_val_t a) noexcept { mem_free(p, static_cast<std::size_t>(a)); }
void operator delete[](void* p, std::size_t, std::align_val_t a) noexcept { mem_free(p, static_cast<std::size_t>(a)); }

namespace std {
// Library headers call these helpers where they would otherwise throw, for example value() on an
// empty std::optional. The headers rely on control not coming back, so each one has to end in a
// call that does not return.
[[noreturn]] void __throw_bad_alloc() { ormel::fatal_stop("memory allocation failed"); }
[[noreturn]] void __throw_bad_array_new_length() { ormel::fatal_stop("bad array new length"); }
[[noreturn]] void __throw_length_error(const char* what) { ormel::fatal_stop(what); }
[[noreturn]] void __throw_out_of_range(const char* what) { ormel::fatal_stop(what); }
// The format string is passed on as it stands and its arguments are dropped, so placeholders such
// as %zu stay in the text.
[[noreturn]] void __throw_out_of_range_fmt(const char* what, ...) { ormel::fatal_stop(what); }
[[noreturn]] void __throw_logic_error(const char* what) { ormel::fatal_stop(what); }
[[noreturn]] void __throw_invalid_argument(const char* what) { ormel::fatal_stop(what); }
[[noreturn]] void __throw_bad_function_call() { ormel::fatal_stop("bad function call"); }
[[noreturn]] void __throw_bad_optional_access() { ormel::fatal_stop("bad optional access"); }
[[noreturn]] void __throw_bad_variant_access(const char* what) { ormel::fatal_stop(what); }
// This overload gets a flag and no text, so both values end in the same message.
[[noreturn]] void __throw_bad_variant_access(bool) { ormel::fatal_stop("bad variant access"); }
[[noreturn]] void __throw_system_error(int) { ormel::fatal_stop("system error"); }
} // namespace std

// String helpers the header-only library code calls (not exported).
extern "C" std::size_t strlen(const char* s) {
    // The pointer must be non-null and the string zero-terminated; an empty string gives 0.
    const char* p = s;
    while (*p)
        ++p;
    return static_cast<std::size_t>(p - s);
}

extern "C" void* memchr(const void* s, int c, std::size_t n) {
    const unsigned char* p = static_cast<const unsigned char*>(s);
    // Bytes are compared as unsigned char, so a c of -1 finds 0xFF. An n of 0 reads nothing and
    // gives null.
    for (std::size_t i = 0; i < n; ++i)
        if (p[i] == static_cast<unsigned char>(c))
            return const_cast<unsigned char*>(p + i);
    return nullptr;
}

// Fills the vtable slots of pure virtual functions, and is reached when one is called while its
// object is still being built or torn down.
extern "C" [[noreturn]] void __cxa_pure_virtual() { ormel::fatal_stop("pure virtual function called"); }

#endif
