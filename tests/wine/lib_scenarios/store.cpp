// The store's file round trip under Windows: written through the game's imported
// file functions, read back by a fresh store as after a restart.
#include <string>

#include "ormel-rt/host/link.h"
#include "ormel/context.h"
#include "ormel/store.h"
#include "standin/game/image/game_imports.h"
#include "standin/host/win/win_host.h"

WIN_SCENARIO(store_round_trip) {
    winhost::link_in_process(host);
    ormel::set_link_pointer();
    standin::GameImports::install();
    standin::link_game_image(ORMEL_LINK);
    // The result is dropped because a folder that already exists makes the call fail without harm.
    CreateDirectoryW((host.game_dir() + L"mods").c_str(), nullptr);

    // Tab parts key from value in the file and a line feed ends a row, so this value comes back
    // whole only if both are escaped, and the backslash too.
    const std::string tricky = "tab\there, line\nbreak, cr\r, back\\slash, \xe2\x80\xba";
    {
        ormel::ModCell first{std::string("ormel-vellmark")};
        WCHECK(ormel::store_set(first, 0, "ostrel.rep", "41").is_ok());
        WCHECK(ormel::store_set(first, 0, "ostrel.note", tricky).is_ok());
        WCHECK(ormel::store_commit(first).is_ok());
    }
    // The first cell is destroyed by now; the same mod name leads this one to the same file.
    ormel::ModCell restarted{std::string("ormel-vellmark")};
    WCHECK(ormel::store_get(restarted, "ostrel.rep") == std::optional<std::string>("41"));
    WCHECK(ormel::store_get(restarted, "ostrel.note") == std::optional<std::string>(tricky));
    WCHECK(!host.game_file_exists("mods\\ormel-vellmark\\store.txt.tmp"));
    // A starts-with test: rfind at position 0 can match only there.
    WCHECK(host.read_game_file("mods\\ormel-vellmark\\store.txt").rfind("# Ormel store 1\n", 0) == 0);
}
