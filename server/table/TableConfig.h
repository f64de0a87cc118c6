#pragma once

#include "server/rules/HandEvaluator.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tp::server {

// Settings of one table; times in seconds. A limit of 0 means none.
struct TableConfig {
    std::string type = "limit";  // "limit", "nolimit", "variation_limit", "variation_nolimit", "private", "OLC"
    int64_t bootAmount = 100;
    int64_t chaalAmountLimit = 12800;   // caps the stake (the blind value of a chaal)
    int64_t tableAmountLimit = 102400;  // the pot that ends the game with a show-down
    int maxBlind = 4;
    double maxTimer = 20;
    double ssmaxTimer = 10;
    double variationTimer = 10;
    // Added to every server-side timeout for the network. Timeouts and bot moves also wait for the time the
    // clients still need to show the messages already sent (each kind holds their queue for a fixed time).
    double timerGrace = 2;
    double startDelay = 3;
    double nextGameDelay = 1;  // after the clients have shown the end of the last game
    int64_t forceDeduct = 1;
    A23Placement a23 = A23Placement::Second;
    std::string privateTableCode;

    bool botsEnabled = true;
    double botJoinDelay = 5;
    int botFillTo = 3;  // bots join until this many players sit
    bool botsStayWithoutHumans = false;
    double botMinDelay = 1.5;
    double botMaxDelay = 4;
    // Test setting: while a person is still in the game, bots look at their cards first, stake twice, then pack
    // while three or more play, never raise or ask for side shows, ask for the show when two are left, and
    // accept every side show.
    bool botsSteady = false;

    int olcGamesPerRound = 10;
    std::vector<int64_t> olcPrizes = {10000, 5000, 2500};

    bool IsVariation() const { return type == "variation_limit" || type == "variation_nolimit"; }
    bool IsOlc() const { return type == "OLC"; }
    bool IsPrivate() const { return type == "private"; }

    // The defaults of a table type and boot: limits of 128 and 1024 boots, none on "nolimit" kinds; no bots on
    // private tables; tournament tables play for prizes.
    static TableConfig ForType(const std::string& type, int64_t bootAmount);
};

}  // namespace tp::server
