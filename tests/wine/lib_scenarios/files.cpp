// Files and Windows functions under Wine, with the library's own code running in
// this program: the loader list reached from the process environment block, the
// real system modules' export tables, and the stand-in game's import slots filled
// with kernel32's functions.
#include <cstring>
#include <string>

#include "ormel-rt/host/files.h"
#include "ormel-rt/windows/modules.h"
#include "ormel-rt/windows/pe_exports.h"
#include "ormel-rt/windows/win32.h"
#include "standin/game/image/game_image.h"
#include "standin/game/image/game_imports.h"
#include "standin/host/win/win_host.h"

namespace {

// Links the library in this program to the host and the stand-in game, as start-up would.
void link_game(winhost::Host& host) {
    winhost::link_in_process(host);
    standin::GameImports::install();
    standin::link_game_image(ORMEL_LINK);
    // Comes last, once ORMEL_LINK has been through link_game_image, so the library is not pointed
    // at a link that is still being filled.
    ormel::set_link_pointer();
}

// Copies unit by unit without converting. That is enough because wchar_t is 16 bits wide on
// Windows, so surrogate pairs pass through unchanged.
std::u16string u16(const std::wstring& w) { return std::u16string(w.begin(), w.end()); }

// Where the library's walk answers for a named export, it must agree with the loader.
void compare_all_exports(const wchar_t* module_name) {
    // GetModuleHandleW neither loads a module nor adds a reference, so the caller must have the
    // module loaded already; user32 is the one that needs an explicit load first.
    HMODULE module = GetModuleHandleW(module_name);
    WCHECK(module != nullptr);
    if (!module)
        return;
    auto* base = reinterpret_cast<const std::uint8_t*>(module);
    // An HMODULE is the address the image is mapped at. The header offset and the export
    // directory's addresses all count from it, which is why each is added to base.
    auto* nt =
        reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const auto& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    auto* exp = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
    auto* names = reinterpret_cast<const DWORD*>(base + exp->AddressOfNames);
    unsigned answered = 0, differ = 0;
    // NumberOfNames covers named exports only; those exported by ordinal alone are not visited.
    for (DWORD i = 0; i < exp->NumberOfNames; ++i) {
        const char* name = reinterpret_cast<const char*>(base + names[i]);
        void* ours = ormel::find_export(module, name, 0);
        if (!ours)
            continue; // a forward into an API set or a module not loaded
        ++answered;
        // GetProcAddress follows forwards to their target, so where the walk answers for a
        // forwarded name it must end at that same final address.
        if (ours != reinterpret_cast<void*>(GetProcAddress(module, name))) {
            ++differ;
            std::printf("  %ls!%s: walk and loader disagree\n", module_name, name);
        }
    }
    std::printf("  %ls: %u of %lu names answered, %u differ\n", module_name, answered,
                static_cast<unsigned long>(exp->NumberOfNames), differ);
    WCHECK(differ == 0);
    // Without this, a walk that answered null for every name would pass with differ at 0. More
    // than half must be answered: of 10 names, 5 fail (10 > 10) and 6 pass (12 > 10).
    WCHECK(answered * 2 > exp->NumberOfNames);
}

} // namespace

WIN_SCENARIO(win32_table_from_the_real_modules) {
    link_game(host);
    HMODULE kernelbase = GetModuleHandleW(L"kernelbase.dll");
    HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
    // The names differ in case on purpose: the lookup must find the module whichever way its name
    // is spelled.
    WCHECK(ormel::find_loaded_module("KERNEL32.DLL") == reinterpret_cast<void*>(kernel32));
    WCHECK(ormel::find_loaded_module("kernelbase.dll") == reinterpret_cast<void*>(kernelbase));

    HMODULE user32 = LoadLibraryW(L"user32.dll"); // the table needs it loaded
    WCHECK(user32 != nullptr);
    WCHECK(ormel::find_loaded_module("user32.dll") == reinterpret_cast<void*>(user32));
    const ormel::Win32Table* t = ormel::win32_table();
    WCHECK(t != nullptr);
    if (!t)
        return;
    // A second call must hand back the same table, so callers may compare or keep the pointer.
    WCHECK(ormel::win32_table() == t);

    // kernel32 and kernelbase can export one name at different addresses, so the expected one is
    // taken from kernelbase first and from kernel32 only if kernelbase is not loaded or lacks the
    // name.
    auto system = [&](const void* f, const char* name) {
        FARPROC want = kernelbase ? GetProcAddress(kernelbase, name) : nullptr;
        if (!want)
            want = GetProcAddress(kernel32, name);
        if (f != reinterpret_cast<const void*>(want))
            std::printf("  %s differs\n", name);
        // The null test matters: if both lookups failed, two null pointers would otherwise count
        // as a match.
        WCHECK(f != nullptr && f == reinterpret_cast<const void*>(want));
    };
    // Same check for the window and key functions, which are looked up in user32 alone.
    auto windowing = [&](const void* f, const char* name) {
        if (f != reinterpret_cast<const void*>(GetProcAddress(user32, name)))
            std::printf("  %s differs\n", name);
        WCHECK(f != nullptr && f == reinterpret_cast<const void*>(GetProcAddress(user32, name)));
    };
    system(reinterpret_cast<const void*>(t->virtual_alloc), "VirtualAlloc");
    system(reinterpret_cast<const void*>(t->virtual_free), "VirtualFree");
    system(reinterpret_cast<const void*>(t->virtual_protect), "VirtualProtect");
    system(reinterpret_cast<const void*>(t->flush_instruction_cache), "FlushInstructionCache");
    system(reinterpret_cast<const void*>(t->get_current_process), "GetCurrentProcess");
    system(reinterpret_cast<const void*>(t->get_current_process_id), "GetCurrentProcessId");
    system(reinterpret_cast<const void*>(t->get_environment_variable), "GetEnvironmentVariableW");
    windowing(reinterpret_cast<const void*>(t->get_async_key_state), "GetAsyncKeyState");
    windowing(reinterpret_cast<const void*>(t->get_foreground_window), "GetForegroundWindow");
    windowing(reinterpret_cast<const void*>(t->get_window_thread_process_id), "GetWindowThreadProcessId");
    windowing(reinterpret_cast<const void*>(t->get_window_long_ptr), "GetWindowLongPtrW");
    windowing(reinterpret_cast<const void*>(t->set_window_long_ptr), "SetWindowLongPtrW");
    windowing(reinterpret_cast<const void*>(t->call_window_proc), "CallWindowProcW");

    // Matching addresses say nothing about the declared signatures, so two entries are also called
    // through the table and their results compared.
    WCHECK(t->get_current_process_id() == GetCurrentProcessId());
    SetEnvironmentVariableW(L"ORMEL_PROBE", L"seen");
    char16_t value[16] = {};
    // The size is in characters, not bytes, and on success the returned length leaves out the
    // terminator: "seen" gives 4.
    WCHECK(t->get_environment_variable(u"ORMEL_PROBE", value, 16) == 4);
    WCHECK(std::u16string(value) == u"seen");

    compare_all_exports(L"kernel32.dll");
    compare_all_exports(L"kernelbase.dll");
    compare_all_exports(L"user32.dll");
    compare_all_exports(L"ntdll.dll");
    ormel::sleep_ms(1);
}

WIN_SCENARIO(atomic_write_through_the_game_imports) {
    link_game(host);
    const std::u16string dir = ormel::game_directory();
    WCHECK(dir == u16(host.game_dir()));
    const std::u16string path = ormel::wide_path(dir, "state.toml");

    // The old text is longer so that leftovers would show: writing "new" over its start without
    // truncating would read back as "new contents, longer than the new".
    host.write_game_file("state.toml", "old contents, longer than the new");
    WCHECK(ormel::write_file_atomic(path, "new"));
    WCHECK(host.read_game_file("state.toml") == "new");
    WCHECK(!host.game_file_exists("state.toml.tmp"));
    WCHECK_EQ(standin::GameImports::move_calls(), 1u);
    WCHECK_EQ(standin::GameImports::last_move_flags(), 9u);

    // A failing move never ends in a write in place: the old file stays whole.
    standin::GameImports::fail_moves(true);
    // The target exists here, so a refused move must be reported as failure and not worked around.
    WCHECK(!ormel::write_file_atomic(path, "not written in place"));
    WCHECK(host.read_game_file("state.toml") == "new");
    // The temporary file is cleaned up after a failed move too, not just after a successful one.
    WCHECK(!host.game_file_exists("state.toml.tmp"));
    // The count runs on from the first write, so going from 1 to 2 means one attempt and no retry.
    WCHECK_EQ(standin::GameImports::move_calls(), 2u);
    // A file that is not there yet is still created.
    const std::u16string fresh = ormel::wide_path(dir, "fresh.toml");
    // The result is ignored, since usually there is nothing to delete. A leftover file would turn
    // the next write into the existing-file case, which fails while moves are failing.
    DeleteFileW(reinterpret_cast<const wchar_t*>(fresh.c_str())); // left by an earlier run
    // Moves are still set to fail, so creating a new file must not depend on one succeeding.
    WCHECK(ormel::write_file_atomic(fresh, "created"));
    WCHECK(host.read_game_file("fresh.toml") == "created");
    standin::GameImports::fail_moves(false);
}

WIN_SCENARIO(files_through_the_game_imports) {
    link_game(host);
    const std::u16string dir = ormel::game_directory();
    // The two sizes sit on either side of the 65536 cap: the first is read whole, while one byte
    // more gives no value at all, not a shortened result.
    host.write_game_file("exact.bin", std::string(65536, 'x'));
    host.write_game_file("over.bin", std::string(65537, 'x'));
    auto exact = ormel::read_file_capped(ormel::wide_path(dir, "exact.bin"), 65536);
    WCHECK(exact.has_value() && exact->size() == 65536);
    WCHECK(!ormel::read_file_capped(ormel::wide_path(dir, "over.bin"), 65536).has_value());
    // A missing file also gives an empty result, so has_value alone does not tell it from one that
    // is too large.
    WCHECK(!ormel::read_file_capped(ormel::wide_path(dir, "missing.bin"), 65536).has_value());

    WCHECK(ormel::create_dir(ormel::wide_path(dir, "mods")));
    // Repeated on purpose: a directory that already exists counts as success, which also covers
    // one left by an earlier run. A plain file of that name does not, and missing parents are not
    // created.
    WCHECK(ormel::create_dir(ormel::wide_path(dir, "mods")));
    WCHECK(!ormel::create_dir(ormel::wide_path(dir, "exact.bin")));
    WCHECK(!ormel::create_dir(ormel::wide_path(dir, "no\\such\\parent")));
    WCHECK(ormel::path_exists(ormel::wide_path(dir, "mods")).attributes & ormel::win::kFileAttributeDirectory);

    // The negation is the success case: delete_file's result tests false here, and the next check
    // finds the file gone.
    WCHECK(!ormel::delete_file(ormel::wide_path(dir, "over.bin")));
    WCHECK(!host.game_file_exists("over.bin"));
}

WIN_SCENARIO(memory_and_patches_under_windows) {
    link_game(host);
    LoadLibraryW(L"user32.dll");
    standin::GameImage& image = standin::GameImage::instance();
    constexpr std::uint64_t kOffset = 0x2345;
    image.commit(kOffset, 8, true);
    const ormel::PatchBytes original = {0x48, 0x8b, 0x05, 0x11, 0x22, 0x33, 0x44, 0x90};
    const ormel::PatchBytes patched = {0xe9, 0x01, 0x02, 0x03, 0x04, 0xcc, 0xcc, 0xcc};
    // The bytes go in before the page turns read-execute; afterwards a plain memcpy would fault.
    std::memcpy(image.at(kOffset), original.data(), 8);
    DWORD old;
    VirtualProtect(image.at(kOffset), 8, PAGE_EXECUTE_READ, &old); // code as the game has it

    ormel::MemoryRegion code = ormel::memory_region(image.at(kOffset));
    WCHECK(code.state == ormel::RegionState::Committed);
    WCHECK_EQ(code.protection, static_cast<std::uint32_t>(PAGE_EXECUTE_READ));
    WCHECK(ormel::memory_region(image.at(0x5000000)).state == ormel::RegionState::NotCommitted);

    auto r = ormel::patch_bytes(image.base(), kOffset, original, patched, ormel::PatchDirection::Install);
    WCHECK(r.is_ok() && r.value() == ormel::PatchOutcome::Changed);
    WCHECK(std::memcmp(image.at(kOffset), patched.data(), 8) == 0);
    // The page was not writable, so the patch has to lift the protection to write and then put
    // back what it found.
    WCHECK_EQ(ormel::memory_region(image.at(kOffset)).protection, static_cast<std::uint32_t>(PAGE_EXECUTE_READ));
    // The memory no longer holds the original bytes, yet this is no mismatch: finding the patched
    // bytes already there makes a repeated install harmless.
    auto again = ormel::patch_bytes(image.base(), kOffset, original, patched, ormel::PatchDirection::Install);
    WCHECK(again.is_ok() && again.value() == ormel::PatchOutcome::AlreadyInPlace);
    // The arguments keep their order for a restore; the direction alone decides which bytes are
    // expected and which are written.
    auto back = ormel::patch_bytes(image.base(), kOffset, original, patched, ormel::PatchDirection::Restore);
    WCHECK(back.is_ok() && back.value() == ormel::PatchOutcome::Changed);
    WCHECK(std::memcmp(image.at(kOffset), original.data(), 8) == 0);
    // Bytes nobody expected: reported, nothing written.
    const ormel::PatchBytes other = {0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0x0f};
    // After the restore the memory holds original, so that is what the message lists as found,
    // next to the expected bytes of other.
    auto foreign = ormel::patch_bytes(image.base(), kOffset, other, patched, ormel::PatchDirection::Install);
    WCHECK(foreign.is_error() && foreign.error().text() ==
                                     "patch_bytes at 0x2345 mismatch: expected [90, 90, 90, 90, 90, 90, 90, 0f], "
                                     "found [48, 8b, 05, 11, 22, 33, 44, 90]");
    WCHECK(std::memcmp(image.at(kOffset), original.data(), 8) == 0);
}
