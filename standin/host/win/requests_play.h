// Crew requests played in the real DLL against the stand-in game: the boss (Jason) with
// money in his wallet, his bank and the Ostrel Safe, and the developer test script that
// raises a request as a ride would and answers it. Shared by the demo and the Wine
// scenario.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "standin/game/game.h"
#include "standin/host/win/win_host.h"

namespace winhost {

class RequestsPlay {
public:
    static constexpr std::uint32_t kUnified = 0x96F2DE61;
    static constexpr std::uint32_t kBankKind = 0x545AA73A;

    // Writes the settings (the test script on) and the store (the Safe, morale 60), maps
    // the DLL and starts the mod. ok() tells whether it did.
    RequestsPlay(Host& host, std::uint64_t safe);
    bool ok() const { return ok_; }

    standin::Game& game() { return game_; }
    const standin::EntityRef& boss() const { return boss_; }
    void frames(int n);

    // Runs one test-script line in the next mod tick; false when the mod never took it.
    bool script(const std::string& line);
    // What the `morale` line reports now: morale, the Safe, and whether a request is open.
    struct Report {
        int morale = -1;
        std::uint64_t safe = 0;
        bool open = false;
        std::uint32_t cost = 0;
    };
    std::optional<Report> report();

    // The cost of the request the last `favour` line opened, from the log.
    std::optional<std::uint32_t> last_request_cost();
    // Texts shown on the screen since the last call.
    std::vector<std::string> new_texts();
    // Wallet and bank in the stand-in game's books.
    std::int64_t wallet() const { return game_.currency(boss_, kUnified); }
    std::int64_t bank() const { return game_.currency(boss_, kBankKind); }

private:
    Host& host_;
    standin::Game game_;
    standin::EntityRef boss_;
    bool ok_ = false;
    std::size_t texts_seen_ = 0;
    std::size_t log_seen_ = 0;
};

} // namespace winhost
