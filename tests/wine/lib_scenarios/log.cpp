// The log and its file through kernel32, with the library's code running in this program.
#include "ormel-rt/host/log.h"
#include "ormel-rt/text/utf8.h"
#include "standin/host/win/win_host.h"

WIN_SCENARIO(log_file_through_kernel32) {
    winhost::link_in_process(host);
    std::u16string path = ormel::utf8_to_utf16("ormel.log");
    std::wstring dir = host.game_dir();
    std::u16string full(dir.begin(), dir.end());
    full += path;
    ormel::open_log_file(full.c_str());
    WCHECK(ormel::log_file_open());
    host.advance_ms(2500);
    ormel::log_line("hello from Windows");
    WCHECK(host.read_game_file("ormel.log") == "[     2.500] hello from Windows\r\n");
}
