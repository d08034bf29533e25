/*
 * Runs the runtime's Windows-facing layer inside a simulated game process on a POSIX host. The
 * tests follow the path a call takes: first the function pointers in the game image's import
 * slots, then the walk of loaded modules, the export lookup with its forwarders, the function
 * table built from those exports, and last the memory, patch and sleep helpers that use them.
 * Lookups keep their first answer once the runtime is linked, so a test sets up its slots, modules
 * or time stamp before the first call, or calls link_game to start again with other modules.
 */
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "tests/unit/ormel/game/fixture.h"
#include "ormel-rt/game_build/imports.h"
#include "ormel-rt/windows/modules.h"
#include "ormel-rt/windows/pe_exports.h"
#include "standin/system_modules/loaded_module.h"
#include "standin/system_modules/pe_image.h"

namespace ormel::testing_only {
// Puts the runtime back in the state where it is not linked: game_import and win32_table answer
// null until set_link_pointer runs.
void reset_link_pointers();
}

namespace {

using namespace ormel;
using standin::GameImage;
using standin::GameImports;
using standin::LoadedModule;
using standin::PeExport;
using standin::PeImage;

// The number of imports. GameImport values double as row indexes into game_build::kImports, which
// is the table itself and not this count, and into import_slot_rva.
constexpr usize kImports = static_cast<usize>(GameImport::Count);

// Real code for the exports of the built images to point at. The different results show which
// function a lookup returned, and the calling convention must agree with the pointer type the
// order.dll test calls them through.
ORMEL_MSABI u32 answer_41() { return 41; }
ORMEL_MSABI u32 answer_42() { return 42; }

class Win32 : public GameFixture {};

// --- the game's import slots ---------------------------------------------------

TEST_F(Win32, GameImportsComeFromTheSlotsOfTheMeasuredBuild) {
    // The lookup by enum value and the lookup by name must both give exactly the pointer stored in
    // the row's slot of the image.
    for (usize row = 0; row < kImports; ++row) {
        const auto& r = game_build::kImports[row];
        void* slot_value = *GameImage::instance().at<void*>(r.slot_rva);
        EXPECT_NE(slot_value, nullptr);
        EXPECT_EQ(game_import(static_cast<GameImport>(row)), slot_value) << r.function;
        EXPECT_EQ(game_import(r.function), slot_value) << r.function;
    }
    EXPECT_EQ(game_import("getfileattributesw"), nullptr); // exact bytes only
    // kernel32 does export Sleep, but the game does not import it, and game_import does not fall
    // back to module exports.
    EXPECT_EQ(game_import("Sleep"), nullptr);
}

TEST_F(Win32, AForeignTimeStampWithoutATableGivesNoImports) {
    // Slot addresses hold for one build. With another time stamp and no accepted table, every
    // import is refused rather than read from a place that may hold something else.
    reinstall({.game_timestamp = 0x12345678});
    for (usize row = 0; row < kImports; ++row)
        EXPECT_EQ(game_import(static_cast<GameImport>(row)), nullptr) << game_build::kImports[row].function;
    // The file is really there, so the negative answers below come from the unavailable imports
    // and not from the disk.
    host().write_game_file("present.txt", "x");
    EXPECT_FALSE(path_exists(game_path("present.txt")).exists);
    EXPECT_FALSE(create_dir(game_path("mods")));
}

TEST_F(Win32, AnImageBaseThatFailsTheAddressCheckGivesNoImports) {
    // Set before this test's first lookup, because an import that was already found would keep its
    // cached pointer whatever the base is later.
    ORMEL_LINK.image_base = 0x1000; // its slots would be raw low addresses
    for (usize row = 0; row < kImports; ++row)
        EXPECT_EQ(game_import(static_cast<GameImport>(row)), nullptr) << game_build::kImports[row].function;
}

TEST_F(Win32, AnAcceptedGameTableNamesTheSlotsWhateverTheTimeStamp) {
    reinstall({.game_timestamp = 0x12345678});
    // The loops write one element per import, so the array must have at least kImports elements.
    // Row 3, for example, gets slot 0x100018.
    std::array<u32, 12> moved{};
    for (usize row = 0; row < kImports; ++row)
        moved[row] = 0x100000 + static_cast<u32>(row) * 8;
    // Fills the image's slots at the moved addresses, so that a lookup succeeds only if it takes
    // the addresses from the table accepted below.
    GameImports::install(moved);
    GameTable table{};
    std::memcpy(table.magic, kGameTableMagic, 8);
    table.version = kGameTableVersion;
    for (usize row = 0; row < kImports; ++row)
        table.import_slot_rva[row] = moved[row];
    // An RVA of 0 marks a function the game does not import. The slot at its moved address is not
    // consulted, and the lookup below gives null.
    table.import_slot_rva[static_cast<usize>(GameImport::LoadLibraryExA)] = 0; // not imported
    // The global is needed just for the accepting call. The lookups below run after it is null
    // again, which shows that they do not go through it.
    ORMEL_GAME_TABLE = &table;
    accept_game_table_slot();
    ORMEL_GAME_TABLE = nullptr;

    // moved[3] relies on MoveFileExW being import number 3, so reordering the enum breaks this
    // line.
    EXPECT_EQ(game_import(GameImport::MoveFileExW), *GameImage::instance().at<void*>(moved[3]));
    EXPECT_EQ(game_import(GameImport::LoadLibraryExA), nullptr);
    host().write_game_file("present.txt", "x");
    EXPECT_TRUE(path_exists(game_path("present.txt")).exists);
}

TEST_F(Win32, ImportCellsCacheOnlyWhileLinked) {
    const u32 rva = standin::layout::imports::kSlots[static_cast<usize>(GameImport::DeleteFileW)];
    void* real = *GameImage::instance().at<void*>(rva);

    // Not linked: unavailable, and that must not stick.
    testing_only::reset_link_pointers();
    // A null answer cached at this point would make the lookup after set_link_pointer fail too.
    EXPECT_EQ(game_import(GameImport::DeleteFileW), nullptr);
    set_link_pointer();
    EXPECT_EQ(game_import(GameImport::DeleteFileW), real);

    // Linked: found stays found, missing stays missing, whatever the slot does later.
    *GameImage::instance().at<void*>(rva) = nullptr;
    EXPECT_EQ(game_import(GameImport::DeleteFileW), real);
    // FindClose has not been looked up in this test yet, so its first linked answer is "missing".
    // That answer then holds even though install fills the slot again.
    GameImports::clear_slot(GameImport::FindClose);
    EXPECT_EQ(game_import(GameImport::FindClose), nullptr);
    GameImports::install();
    EXPECT_EQ(game_import(GameImport::FindClose), nullptr);
}

// --- the loaded-module walk ------------------------------------------------------

TEST_F(Win32, LoadedModulesMatchTheirBaseNameWithoutCase) {
    // The whole base name must match, extension included. Nothing is added or trimmed, so
    // "kernel32" and a name with a trailing space both find nothing.
    EXPECT_EQ(find_loaded_module("kernel32.dll"), windows().kernel32());
    EXPECT_EQ(find_loaded_module("KeRnElBaSe.DlL"), windows().kernelbase());
    EXPECT_EQ(find_loaded_module("kernel32"), nullptr);
    EXPECT_EQ(find_loaded_module("kernel32.dll "), nullptr);
    EXPECT_EQ(find_loaded_module(""), nullptr);
}

TEST_F(Win32, ModuleEntriesThatCannotBeReadAreSkipped) {
    // All entries in this test point at this one valid image, so what differs between them is the
    // list entry and not the module behind it.
    auto image = PeImage::build("twin.dll", {{"F", reinterpret_cast<const void*>(answer_41), {}}});
    struct Case {
        const char* what;
        std::function<void(loader::ModuleEntry&)> breakage;
    } cases[] = {
        {"null base", [](loader::ModuleEntry& e) { e.dll_base = nullptr; }},
        {"no name buffer", [](loader::ModuleEntry& e) { e.base_dll_name.buffer = nullptr; }},
        {"name under two bytes", [](loader::ModuleEntry& e) { e.base_dll_name.length = 1; }},
    };
    // Both entries live for one pass of the loop and leave the module list at its end. If a good
    // entry stayed behind, the next case's search with just the broken entry would find it.
    for (const Case& c : cases) {
        LoadedModule broken(u"twin.dll", image->base(), image->size_of_image());
        c.breakage(broken.entry());
        EXPECT_EQ(find_loaded_module("twin.dll"), nullptr) << c.what;
        // Loaded while the broken entry of the same name is still listed: the walk must step over
        // that entry and go on, not give up at it.
        LoadedModule good(u"twin.dll", image->base(), image->size_of_image());
        EXPECT_EQ(find_loaded_module("twin.dll"), image->base()) << c.what;
    }
    // Units at or above 128 never match a byte, even when the low byte would.
    LoadedModule wide(u"\u0174win.dll", image->base(), image->size_of_image()); // U+0174: low byte 't'
    EXPECT_EQ(find_loaded_module("twin.dll"), nullptr);
}

TEST_F(Win32, ACyclicModuleListEndsTheWalk) {
    // An entry that links to itself and never back to the head.
    loader::ModuleEntry loop{};
    // The walk normally ends when it comes back to the head. Here it never does, so without a
    // limit on its steps the search would not return.
    loop.in_memory_order_links.flink = &loop.in_memory_order_links;
    loader::ListEntry& head = loader_data()->in_memory_order;
    loader::ListEntry* saved = head.flink;
    // The detour also hides the real modules behind the loop, which is why even kernel32.dll is
    // not found.
    head.flink = &loop.in_memory_order_links;
    void* found = find_loaded_module("kernel32.dll");
    // Put back before the check, so that teardown and later lookups see the real list again.
    head.flink = saved;
    EXPECT_EQ(found, nullptr);
}

// --- export lookup ----------------------------------------------------------------

TEST_F(Win32, ExportsArePlainOrForwardedWithinLoadedModules) {
    void* k32 = windows().kernel32();
    // Cast to the Windows function type before the call, since the export lookup returns an
    // untyped pointer. Calling it proves that the address is the function's code and not just some
    // non-null value.
    auto pid = reinterpret_cast<win::GetCurrentProcessIdFn>(find_export(k32, "GetCurrentProcessId"));
    ASSERT_NE(pid, nullptr);
    EXPECT_EQ(pid(), static_cast<u32>(getpid()));
    // kernel32's Sleep forwards to kernelbase's (module name without ".dll", upper case too).
    EXPECT_EQ(find_export(k32, "Sleep"), find_export(windows().kernelbase(), "Sleep"));
    EXPECT_EQ(find_export(k32, "MapViewOfFile"), find_export(windows().kernelbase(), "MapViewOfFile"));
    EXPECT_NE(find_export(k32, "Sleep"), nullptr);
    // A string_view made from a char pointer ends at the first NUL, so this asks for plain
    // "Sleep"; the 0 is find_export's third argument, not a length. The next line keeps the NUL as
    // a sixth byte of the name and finds nothing.
    EXPECT_EQ(find_export(k32, "Sleep\0", 0), find_export(k32, "Sleep"));
    EXPECT_EQ(find_export(k32, std::string_view("Sleep\0", 6)), nullptr);
    EXPECT_EQ(find_export(k32, "Slee"), nullptr);
    EXPECT_EQ(find_export(k32, "SleepEx"), nullptr);
    EXPECT_EQ(find_export(nullptr, "Sleep"), nullptr);
    // The second module is used when the first is null. When both have the export, as in the next
    // check, the first one wins.
    EXPECT_EQ(find_export_either(nullptr, k32, "CloseHandle"), find_export(k32, "CloseHandle"));
    EXPECT_EQ(find_export_either(windows().kernelbase(), k32, "CloseHandle"),
              find_export(windows().kernelbase(), "CloseHandle"));
}

TEST_F(Win32, ForwarderTexts) {
    // Every row that resolves must give this same address. The text is cut at its first NUL and
    // then split at the last dot, so "kernelbase.dll.Sleep" names the module kernelbase.dll and
    // the export Sleep. ".dll" is added where the module part lacks it.
    void* sleep = find_export(windows().kernelbase(), "Sleep");
    struct Case {
        std::string_view text;
        bool resolves;
    } cases[] = {
        {"kernelbase.Sleep", true},
        {"KERNELBASE.Sleep", true},
        {"kernelbase.dll.Sleep", true}, // already ends with ".dll"
        {"kernelbase.DLL.Sleep", true},
        {std::string_view("kernelbase.Sleep\0junk", 21), true},
        {"kernelbase.#12", false}, // by ordinal
        {"kernelbase.", false},
        {".Sleep", false},
        {"kernelbase", false},
        {"ntdll.Sleep", false}, // not loaded, and nothing is loaded here
        {"kernel\xff"
         "base.Sleep",
         false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(follow_forwarder(c.text, 1), c.resolves ? sleep : nullptr) << c.text;

    // An ordinal forward is refused even where a name of that spelling exists.
    auto odd = PeImage::build("odd.dll", {{"#12", reinterpret_cast<const void*>(answer_41), {}}});
    LoadedModule odd_loaded(u"odd.dll", odd->base(), odd->size_of_image());
    // Shows that the plain lookup does find this name, so the null below is due to the '#' form of
    // the forwarder.
    ASSERT_NE(find_export(odd->base(), "#12"), nullptr);
    EXPECT_EQ(follow_forwarder("odd.#12", 1), nullptr);

    // ".Sleep" takes six bytes, so 250 bytes of module name make a text of exactly the limit of
    // 256.
    std::string long_module(kMaxForwarderBytes - 6, 'k');
    auto mod = PeImage::build("long.dll", {{"Sleep", reinterpret_cast<const void*>(answer_41), {}}});
    // The list entry carries the long name while the image calls itself long.dll. The module is
    // found by the entry's name, so the two need not agree.
    LoadedModule loaded(std::u16string(long_module.begin(), long_module.end()) + u".dll", mod->base(),
                        mod->size_of_image());
    EXPECT_NE(follow_forwarder(long_module + ".Sleep", 1), nullptr);  // 256 bytes
    EXPECT_EQ(follow_forwarder(long_module + ".Sleeps", 1), nullptr); // 257 bytes
}

TEST_F(Win32, ForwardingStopsAtTheDepthLimit) {
    // chain0.F -> chain1.F -> ... -> chainN.F, which is real code.
    constexpr int kLinks = 6;
    // Both vectors keep their objects alive to the end of the test, as every step of a chain needs
    // the next image and its list entry.
    std::vector<std::unique_ptr<PeImage>> images;
    std::vector<std::unique_ptr<LoadedModule>> loaded;
    for (int i = 0; i < kLinks; ++i) {
        std::string name = "chain" + std::to_string(i);
        // Made for every link, then replaced for the last one, where real code has to end the
        // chain.
        PeExport e{"F", nullptr, "chain" + std::to_string(i + 1) + ".F"};
        if (i == kLinks - 1)
            e = {"F", reinterpret_cast<const void*>(answer_42), {}};
        images.push_back(PeImage::build(name + ".dll", {e}));
        loaded.push_back(std::make_unique<LoadedModule>(std::u16string(name.begin(), name.end()) + u".dll",
                                                        images.back()->base(), images.back()->size_of_image()));
    }
    void* code = find_export(images[kLinks - 1]->base(), "F");
    ASSERT_NE(code, nullptr);
    // Starting at chain(N-k) needs k forwards; four are followed, the fifth is not.
    for (int forwards = 0; forwards < kLinks; ++forwards)
        EXPECT_EQ(find_export(images[kLinks - 1 - forwards]->base(), "F"), forwards <= 4 ? code : nullptr)
            << forwards << " forwards";

    // An export that forwards to itself would recurse without end if forwards were not counted.
    auto loop = PeImage::build("loop.dll", {{"F", nullptr, "loop.F"}});
    LoadedModule loop_loaded(u"loop.dll", loop->base(), loop->size_of_image());
    EXPECT_EQ(find_export(loop->base(), "F"), nullptr);
}

TEST_F(Win32, MalformedImagesAnswerNotFound) {
    using L = PeImage::Layout;
    // The offsets below rely on how the image is laid out. Names are sorted, so "Target" has entry
    // 0 of the name and ordinal arrays, at names_rva and ordinals_rva. Its ordinal is 1, so its
    // function is the second 4-byte entry, at functions_rva + 4. With two functions, ordinal 2 is
    // the first one out of range, and a function count of 1 puts "Target" itself out of range.
    struct Case {
        const char* what;
        std::function<void(PeImage&, const L&)> breakage;
    } cases[] = {
        {"no MZ", [](PeImage& i, const L&) { i.write_u16(0, 0x5A4E); }},
        {"PE header beyond the first page", [](PeImage& i, const L&) { i.write_u32(0x3C, 0x7FFFFFF0); }},
        {"PE header at the end of the page", [](PeImage& i, const L&) { i.write_u32(0x3C, 0xFF8); }},
        {"no PE signature", [](PeImage& i, const L& l) { i.write_u32(l.nt_offset, 0x00004550 + 1); }},
        {"PE32, not PE32+", [](PeImage& i, const L& l) { i.write_u16(l.optional_offset, 0x10B); }},
        {"no data directories",
         [](PeImage& i, const L& l) { i.write_u32(l.optional_offset + PeImage::kOptDirectoryCount, 0); }},
        {"export directory RVA 0",
         [](PeImage& i, const L& l) { i.write_u32(l.optional_offset + PeImage::kOptExportRva, 0); }},
        {"export directory size 0",
         [](PeImage& i, const L& l) { i.write_u32(l.optional_offset + PeImage::kOptExportSize, 0); }},
        {"export directory past the image",
         [](PeImage& i, const L& l) { i.write_u32(l.optional_offset + PeImage::kOptExportRva, 0xFFFFFFF0); }},
        {"export directory size past the image",
         [](PeImage& i, const L& l) { i.write_u32(l.optional_offset + PeImage::kOptExportSize, 0xFFFFFFFF); }},
        {"image declared smaller than its export directory",
         [](PeImage& i, const L& l) { i.write_u32(l.optional_offset + PeImage::kOptSizeOfImage, 0x1000); }},
        {"image declared smaller than its headers",
         [](PeImage& i, const L& l) { i.write_u32(l.optional_offset + PeImage::kOptSizeOfImage, 0x100); }},
        {"no functions", [](PeImage& i, const L& l) { i.write_u32(l.export_dir_rva + PeImage::kDirFunctionCount, 0); }},
        {"no names", [](PeImage& i, const L& l) { i.write_u32(l.export_dir_rva + PeImage::kDirNameCount, 0); }},
        {"function array RVA 0",
         [](PeImage& i, const L& l) { i.write_u32(l.export_dir_rva + PeImage::kDirFunctions, 0); }},
        {"name array RVA 0", [](PeImage& i, const L& l) { i.write_u32(l.export_dir_rva + PeImage::kDirNames, 0); }},
        {"ordinal array RVA 0",
         [](PeImage& i, const L& l) { i.write_u32(l.export_dir_rva + PeImage::kDirOrdinals, 0); }},
        {"huge name count",
         [](PeImage& i, const L& l) { i.write_u32(l.export_dir_rva + PeImage::kDirNameCount, 0xFFFFFFFF); }},
        {"huge function count",
         [](PeImage& i, const L& l) { i.write_u32(l.export_dir_rva + PeImage::kDirFunctionCount, 0x7FFFFFFF); }},
        {"name array past the image",
         [](PeImage& i, const L& l) { i.write_u32(l.export_dir_rva + PeImage::kDirNames, i.size_of_image() - 2); }},
        {"function array past the image",
         [](PeImage& i, const L& l) { i.write_u32(l.export_dir_rva + PeImage::kDirFunctions, 0xFFFFFFFC); }},
        {"ordinal array past the image",
         [](PeImage& i, const L& l) { i.write_u32(l.export_dir_rva + PeImage::kDirOrdinals, i.size_of_image() - 1); }},
        {"name RVA past the image", [](PeImage& i, const L& l) { i.write_u32(l.names_rva, 0xFFFFFFFF); }},
        {"name without room for its NUL",
         [](PeImage& i, const L& l) { i.write_u32(l.names_rva, i.size_of_image() - 6); }},
        {"ordinal one past the functions", [](PeImage& i, const L& l) { i.write_u16(l.ordinals_rva, 2); }},
        {"function count below the ordinal",
         [](PeImage& i, const L& l) { i.write_u32(l.export_dir_rva + PeImage::kDirFunctionCount, 1); }},
        {"function RVA 0", [](PeImage& i, const L& l) { i.write_u32(l.functions_rva + 4, 0); }},
        {"function RVA past the image", [](PeImage& i, const L& l) { i.write_u32(l.functions_rva + 4, 0xFFFFFF00); }},
    };
    // Each case builds a fresh image, so one breakage cannot carry over into the next.
    for (const Case& c : cases) {
        // "Target" is the first name but the second function (ordinal 1).
        auto image = PeImage::build("broken.dll", {{"Zother", reinterpret_cast<const void*>(answer_42), {}},
                                                   {"Target", reinterpret_cast<const void*>(answer_41), {}}});
        // Proves that the lookup works before the damage, so the null afterwards comes from this
        // case's change alone.
        ASSERT_NE(find_export(image->base(), "Target"), nullptr) << c.what;
        c.breakage(*image, image->layout());
        EXPECT_EQ(find_export(image->base(), "Target"), nullptr) << c.what;
    }
}

TEST_F(Win32, TheFirstMatchingNameDecides) {
    // Ordinals index the function array: names are sorted, functions are not.
    auto image = PeImage::build("order.dll", {{"b", reinterpret_cast<const void*>(answer_42), {}},
                                              {"a", reinterpret_cast<const void*>(answer_41), {}}});
    // "b" was given first and is function 0, "a" is function 1, while the sorted name array starts
    // with "a". A lookup that used the name's position instead of its ordinal would swap the two
    // answers.
    EXPECT_EQ(reinterpret_cast<u32(ORMEL_MSABI*)()>(find_export(image->base(), "a"))(), 41u);
    EXPECT_EQ(reinterpret_cast<u32(ORMEL_MSABI*)()>(find_export(image->base(), "b"))(), 42u);
    // A broken first entry is not looked past, even though the second would answer.
    const auto& l = image->layout();
    // The second name entry now points at the first one's text. Its ordinal is still 0, so a
    // search that went on would return answer_42.
    image->write_u32(l.names_rva + 4, image->read_u32(l.names_rva)); // both names "a"
    // Ordinal 9 lies outside the two functions, which breaks the entry that is found first.
    image->write_u16(l.ordinals_rva, 9);
    EXPECT_EQ(find_export(image->base(), "a"), nullptr);
}

// --- the Windows function table -------------------------------------------------------

TEST_F(Win32, TheTableTakesKernelbaseFirstAndUser32ForWindows) {
    const Win32Table* t = win32_table();
    ASSERT_NE(t, nullptr);
    void* kb = windows().kernelbase();
    void* u32m = windows().user32();
    // Where kernelbase and kernel32 could both supply a function, the pointer must be
    // kernelbase's; the window functions come from user32.
    EXPECT_EQ(reinterpret_cast<void*>(t->virtual_alloc), find_export(kb, "VirtualAlloc"));
    EXPECT_EQ(reinterpret_cast<void*>(t->get_environment_variable), find_export(kb, "GetEnvironmentVariableW"));
    EXPECT_EQ(reinterpret_cast<void*>(t->get_async_key_state), find_export(u32m, "GetAsyncKeyState"));
    EXPECT_EQ(reinterpret_cast<void*>(t->call_window_proc), find_export(u32m, "CallWindowProcW"));
    EXPECT_EQ(t->get_current_process_id(), static_cast<u32>(getpid()));

    windows().set_key_down(0x70, true);
    // The top bit of the 16-bit key state says that the key is down.
    EXPECT_EQ(static_cast<u16>(t->get_async_key_state(0x70)) & 0x8000, 0x8000);
    void* window = reinterpret_cast<void*>(0x5000);
    windows().set_window_owner(window, 77, 1234);
    u32 pid = 0;
    EXPECT_EQ(t->get_window_thread_process_id(window, &pid), 77u);
    EXPECT_EQ(pid, 1234u);
    // The setter returns the previous value, which is 0 for a window not written before.
    EXPECT_EQ(t->set_window_long_ptr(window, -4, 0x1111), 0);
    EXPECT_EQ(t->get_window_long_ptr(window, -4), 0x1111);

    setenv("ORMEL_PROBE", "seen", 1);
    char16_t value[8] = {};
    // The two results count differently. A buffer that is too small gives the size needed with the
    // NUL, 5 for "seen"; a successful copy gives the length without it, 4. An unknown variable
    // gives 0.
    EXPECT_EQ(t->get_environment_variable(u"ORMEL_PROBE", value, 4), 5u); // room needed, NUL included
    EXPECT_EQ(t->get_environment_variable(u"ORMEL_PROBE", value, 8), 4u);
    EXPECT_EQ(std::u16string(value), u"seen");
    EXPECT_EQ(t->get_environment_variable(u"ORMEL_NO_SUCH_VARIABLE", value, 8), 0u);
}

TEST_F(Win32, NamedMappingsAreSharedThroughARealFile) {
    auto create = reinterpret_cast<win::CreateFileMappingWFn>(kernel32_function("CreateFileMappingW"));
    auto map = reinterpret_cast<win::MapViewOfFileFn>(kernel32_function("MapViewOfFile")); // forwarded
    auto unmap = reinterpret_cast<win::UnmapViewOfFileFn>(kernel32_function("UnmapViewOfFile"));
    auto close = reinterpret_cast<win::CloseHandleFn>(kernel32_function("CloseHandle"));
    ASSERT_TRUE(create && map && unmap && close);
    // All bits set is the handle value that asks CreateFileMappingW for a mapping without a file
    // from the caller.
    void* const no_file = reinterpret_cast<void*>(~u64{0});
    // The size is passed as two 32-bit halves, 0 and 0x10000. These 64 KiB leave room for the
    // write at offset 0x8000 below.
    void* mapping = create(no_file, nullptr, 0x04, 0, 0x10000, u"Local\\ormel_probe");
    ASSERT_NE(mapping, nullptr);
    auto* view = static_cast<char*>(map(mapping, 0xF001F, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    // 14 bytes are the 13 characters and the NUL, which EXPECT_STREQ needs on the reading side.
    std::memcpy(view, "from the view", 14);

    // Another process sees the same bytes through the file, both ways.
    const std::string file = windows().mapping_file(u"Local\\ormel_probe");
    FILE* f = std::fopen(file.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    char seen[14] = {};
    ASSERT_EQ(std::fread(seen, 1, 14, f), 14u);
    EXPECT_STREQ(seen, "from the view");
    // Besides moving to the second spot, the seek is required by C stdio between a read and a
    // write on the same stream.
    std::fseek(f, 0x8000, SEEK_SET);
    std::fwrite("from the file", 1, 14, f);
    // Closing flushes the buffered write. Before that, the view need not show the new bytes yet.
    std::fclose(f);
    EXPECT_STREQ(view + 0x8000, "from the file");

    EXPECT_EQ(unmap(view), 1);
    EXPECT_EQ(close(mapping), 1);
    // The first close ended the handle, so closing it again must report failure.
    EXPECT_EQ(close(mapping), 0);
}

TEST_F(Win32, WithoutKernelbaseTheTableComesFromKernel32) {
    // Relinks without kernelbase before the table is first asked for, so the build has to take its
    // second choice.
    link_game({.kernelbase_loaded = false});
    const Win32Table* t = win32_table();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(reinterpret_cast<void*>(t->virtual_protect), find_export(windows().kernel32(), "VirtualProtect"));
}

TEST_F(Win32, TheTableIsBuiltOnceAndKeptForGood) {
    const Win32Table* first = win32_table();
    ASSERT_NE(first, nullptr);
    // A copy by value, so that a later change to the table behind the same pointer would show in
    // the comparison.
    const Win32Table copy = *first;
    // Spoils the first byte of the MZ signature, so no export of user32 can be found any more. A
    // second build would fail; getting the same pointer and bytes back shows that the first result
    // was kept.
    static_cast<u8*>(windows().user32())[0] = 'X'; // user32 no longer readable
    const Win32Table* again = win32_table();
    ASSERT_EQ(again, first);
    EXPECT_EQ(std::memcmp(again, &copy, sizeof copy), 0);
}

TEST_F(Win32, WithoutUser32TheTableFailsForGood) {
    link_game({.user32_loaded = false});
    EXPECT_EQ(win32_table(), nullptr);
    // user32 is present from here on, but the failure of the first call has already been recorded
    // and stays.
    ASSERT_NE(windows().load_library(u"user32.dll"), nullptr);
    EXPECT_EQ(win32_table(), nullptr);
}

TEST_F(Win32, User32LoadedBeforeTheFirstCallIsEnough) {
    link_game({.user32_loaded = false});
    // Goes through the export that a real caller would use, not the fixture's own helper. The name
    // is in upper case and must still lead to the same module.
    auto load = reinterpret_cast<win::LoadLibraryWFn>(find_export(windows().kernel32(), "LoadLibraryW"));
    ASSERT_NE(load, nullptr);
    void* user32 = load(u"USER32.DLL");
    EXPECT_EQ(user32, windows().user32());
    EXPECT_NE(user32, nullptr);
    EXPECT_NE(win32_table(), nullptr);
}

TEST_F(Win32, NothingIsDecidedWhileTheBlockIsNotLinked) {
    link_game({.user32_loaded = false});
    testing_only::reset_link_pointers();
    EXPECT_EQ(win32_table(), nullptr); // would fail for good if it were built now
    windows().load_library(u"user32");
    // The first call after linking makes the decision, and by now user32 is loaded, so the build
    // succeeds.
    set_link_pointer();
    EXPECT_NE(win32_table(), nullptr);
}

TEST_F(Win32, ConcurrentCallersShareOneBuild) {
    constexpr int kThreads = 8;
    // A starting gate: each thread counts itself in and spins until all eight are there, so that
    // their first calls to win32_table overlap as far as possible.
    std::atomic<int> ready{0};
    std::vector<const Win32Table*> seen(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            ready++;
            while (ready.load() < kThreads) {
            }
            // Each thread writes its own element of a vector that is already at full size, so no
            // lock is needed. The results are read after the joins.
            seen[i] = win32_table();
        });
    for (auto& t : threads)
        t.join();
    ASSERT_NE(seen[0], nullptr);
    for (const Win32Table* t : seen)
        EXPECT_EQ(t, seen[0]);
}

// --- memory, patches, sleep --------------------------------------------------------------

TEST_F(Win32, MemoryRegionsOfTheGameImage) {
    GameImage& image = GameImage::instance();
    // Commits 0x2000 bytes from 0x200000, so 0x201FFF in the table below is the last committed
    // byte.
    image.commit(0x200000, 0x2000);
    struct Case {
        u64 rva;
        RegionState state;
    } cases[] = {
        {0x200000, RegionState::Committed},
        {0x201FFF, RegionState::Committed},
        {0x300000, RegionState::NotCommitted}, // reserved only
    };
    for (const Case& c : cases) {
        MemoryRegion r = memory_region(image.at(c.rva));
        EXPECT_EQ(r.state, c.state) << std::hex << c.rva;
        // Together with the next line this says that the region contains the address, with its end
        // exclusive. The exact bounds are left open.
        EXPECT_LE(r.base, image.base() + c.rva);
        EXPECT_GT(r.base + r.size, image.base() + c.rva);
    }
    EXPECT_EQ(memory_region(image.at(0x200000)).protection, 0x04u);
    GameImports::clear_slot(GameImport::VirtualQueryEx);
    // Drops the cached pointer to the query function. Without this, memory_region would go on
    // using it and not notice the cleared slot. With no query function the answer is Unknown,
    // which is kept apart from NotCommitted.
    testing_only::reset_win32_cells();
    EXPECT_EQ(memory_region(image.at(0x200000)).state, RegionState::Unknown);
}

// Prepares eight known bytes of code in the game image and patches them in both directions. The
// tests read the bytes back directly through now(), not through the patching code.
class Win32Patch : public GameFixture {
protected:
    static constexpr u64 kOffset = 0x1234;
    static constexpr PatchBytes kOriginal = {0x48, 0x8b, 0x05, 0x00, 0x00, 0x00, 0x00, 0x90};
    static constexpr PatchBytes kPatched = {0xe9, 0x10, 0x20, 0x30, 0x40, 0xcc, 0xcc, 0xcc};

    // The order matters: the base class sets up the image first, and the bytes are copied while
    // the page can still be written, before mprotect takes that right away.
    void SetUp() override {
        GameFixture::SetUp();
        GameImage& image = GameImage::instance();
        image.commit(kOffset, 8, true);
        std::memcpy(image.at(kOffset), kOriginal.data(), 8);
        // Code as the game has it: readable and executable, not writable.
        mprotect(image.at(kOffset & ~u64{0xFFF}), 0x1000, PROT_READ | PROT_EXEC);
    }
    PatchBytes now() const {
        PatchBytes b;
        std::memcpy(b.data(), GameImage::instance().at(kOffset), 8);
        return b;
    }
    // Passes both byte sets for either direction. Install expects kOriginal and writes kPatched;
    // Restore expects kPatched and writes kOriginal.
    Result<PatchOutcome> patch(PatchDirection d) {
        return patch_bytes(GameImage::instance().base(), kOffset, kOriginal, kPatched, d);
    }
};

TEST_F(Win32Patch, InstallAgainAndRestore) {
    auto r = patch(PatchDirection::Install);
    ASSERT_TRUE(r.is_ok()) << r.error().display();
    EXPECT_EQ(r.value(), PatchOutcome::Changed);
    EXPECT_EQ(now(), kPatched);
    EXPECT_EQ(memory_region(GameImage::instance().at(kOffset)).protection, 0x20u); // protection put back
    // Changed code needs one flush of the instruction cache. The second install finds its bytes in
    // place, writes nothing, and leaves the count at 1.
    EXPECT_EQ(windows().flush_instruction_cache_calls(), 1u);

    auto again = patch(PatchDirection::Install);
    ASSERT_TRUE(again.is_ok());
    EXPECT_EQ(again.value(), PatchOutcome::AlreadyInPlace);
    EXPECT_EQ(windows().flush_instruction_cache_calls(), 1u);

    auto back = patch(PatchDirection::Restore);
    ASSERT_TRUE(back.is_ok());
    EXPECT_EQ(back.value(), PatchOutcome::Changed);
    EXPECT_EQ(now(), kOriginal);
}

TEST_F(Win32Patch, ForeignBytesAreLeftAlone) {
    const PatchBytes foreign = {0xff, 0x25, 0x00, 0x00, 0x00, 0x00, 0x0a, 0xb0};
    // SetUp left the page without write access, so the copy below would fault without this.
    mprotect(GameImage::instance().at(kOffset & ~u64{0xFFF}), 0x1000, PROT_READ | PROT_WRITE);
    std::memcpy(GameImage::instance().at(kOffset), foreign.data(), 8);
    auto r = patch(PatchDirection::Install);
    ASSERT_TRUE(r.is_error());
    // The expected bytes in the message depend on the direction: the original ones for Install,
    // the patched ones for Restore. The foreign bytes match neither, so both calls refuse and
    // nothing is written.
    EXPECT_EQ(r.error().text(), "patch_bytes at 0x1234 mismatch: expected [48, 8b, 05, 00, 00, 00, 00, 90], "
                                "found [ff, 25, 00, 00, 00, 00, 0a, b0]");
    EXPECT_EQ(now(), foreign);
    auto restore = patch(PatchDirection::Restore);
    ASSERT_TRUE(restore.is_error());
    EXPECT_EQ(restore.error().text(), "patch_bytes at 0x1234 mismatch: expected [e9, 10, 20, 30, 40, cc, cc, cc], "
                                      "found [ff, 25, 00, 00, 00, 00, 0a, b0]");
}

TEST_F(Win32Patch, FailuresOfWindowsAreReported) {
    windows().fail_virtual_protect(true);
    auto r = patch(PatchDirection::Install);
    ASSERT_TRUE(r.is_error());
    // This message gives the absolute address, image base plus offset, while the mismatch message
    // gives the offset alone.
    EXPECT_EQ(r.error().text(), format("VirtualProtect(RWX) at {:#x} failed", GameImage::instance().base() + kOffset));
    EXPECT_EQ(now(), kOriginal);

    // Without user32 there is no function table at all, so the patch stops before it touches any
    // memory.
    link_game({.user32_loaded = false});
    auto none = patch(PatchDirection::Install);
    ASSERT_TRUE(none.is_error());
    EXPECT_EQ(none.error().text(), "host Win32 APIs unavailable");
}

TEST_F(Win32, SleepGoesThroughKernel32sForward) {
    sleep_ms(3);
    EXPECT_EQ(windows().sleep_calls(), 1u);
    EXPECT_EQ(windows().last_sleep_ms(), 3u);
    link_game({.kernelbase_loaded = false}); // the forward has nowhere to go
    sleep_ms(3);
    // The count is 0 and not 1 because link_game started over with a fresh one. sleep_ms simply
    // returns when it finds no function to call.
    EXPECT_EQ(windows().sleep_calls(), 0u);
}

} // namespace
