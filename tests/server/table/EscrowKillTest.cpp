// A table on the real account database in a child process, killed with SIGKILL in each phase of a game: what the
// database holds afterwards gives every escrowed stake back once, and nothing else.
#include "server/api/Clock.h"
#include "server/app/DatabaseBalanceStore.h"
#include "server/db/SqlAccountStore.h"
#include "server/rules/FixedDeckSource.h"
#include "server/table/ManualClock.h"
#include "server/table/Table.h"
#include "tests/server/support/HandText.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <cctype>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>

namespace tp::server::testing {
namespace {

// The chips each account is created with; all totals below are measured against three times this.
constexpr int64_t START = 100000;

// Drops what the table sends, as the test looks at the database and not at messages.
class SilentTransport : public TableTransport {
public:
    void Send(const std::string&, const nlohmann::json&) override {}
};

// One point at which the child is killed. play returns -1 if a step was refused, which the parent
// reports as the phase not being reached.
struct KillCase {
    const char* phase;
    // Plays the game up to the phase; the chips the escrow then holds.
    std::function<int64_t(Table&, const std::vector<std::string>&)> play;
    // True when the game has ended before the kill, so its chips have already moved and the
    // players do not all return to START.
    bool paidOut = false;
};

bool Chaal(Table& t, const std::string& id) {
    return t.HandleEvent(id, "play_chaal", R"({"multiplier":"1"})");
}

// Deal order: p1, p2, p0 (seat 0 deals). Boots are 100.
const KillCase CASES[] = {
    {"dealt", [](Table&, const std::vector<std::string>&) { return int64_t{300}; }},
    {"a chaal and a leaver",
     [](Table& t, const std::vector<std::string>& p) {
         // Three boots of 100 and one blind chaal of 100 make 400. The leaver's 200 stays in
         // escrow, so it must be refunded to a player who is no longer seated.
         return Chaal(t, p[1]) && t.HandleEvent(p[1], "leave_table", "") ? int64_t{400} : -1;
     }},
    {"side show asked",
     [](Table& t, const std::vector<std::string>& p) {
         // A player who has looked pays double: p1's chaal costs 200 and so does p2's side show,
         // on top of 300 in boots. The phase check makes sure that the request is still waiting
         // for its answer.
         bool ok = t.HandleEvent(p[1], "view_cards", "") && Chaal(t, p[1]) && t.HandleEvent(p[2], "view_cards", "") &&
                   t.HandleEvent(p[2], "side_show", "") && t.Phase() == RoundPhase::SideShow;
         return ok ? int64_t{300 + 200 + 200} : -1;
     }},
    {"after a force side show",
     [](Table& t, const std::vector<std::string>& p) {
         // The stakes match the case above, but a forced side show waits for no answer, so the
         // table is back in Betting at once.
         bool ok = t.HandleEvent(p[1], "view_cards", "") && Chaal(t, p[1]) && t.HandleEvent(p[2], "view_cards", "") &&
                   t.HandleEvent(p[2], "force_side_show", "") && t.Phase() == RoundPhase::Betting;
         return ok ? int64_t{300 + 200 + 200} : -1;
     }},
    {"paid out",
     [](Table& t, const std::vector<std::string>& p) {
         // p1 stays in while both others pack, which ends the game; the pot is paid and nothing is
         // left in escrow.
         bool ok = Chaal(t, p[1]) && t.HandleEvent(p[2], "pack", "") && t.HandleEvent(p[0], "pack", "") &&
                   t.GamesPlayed() == 1;
         return ok ? int64_t{0} : -1;
     },
     true},
};

class EscrowKillTest : public ::testing::TestWithParam<KillCase> {};

// The child: a table on the database, played to the phase; it reports the escrow and waits to be killed.
[[noreturn]] void RunChild(const std::string& path, const std::vector<std::string>& players, const KillCase& c,
                           int report) {
    // Stays -1 if a player could not be seated or the game did not start, so the parent still gets
    // an answer and does not wait forever.
    int64_t escrow = -1;
    {
        ManualWallClock wall;
        ManualClock clock;
        SilentTransport transport;
        auto accounts = SqlAccountStore::Open(path);
        DatabaseBalanceStore balances(*accounts, wall);
        FixedDeckSource deck({FixedDeckSource::DeckFromHands({H("AH AS AD"), H("KH KS KD"), H("2C 3D 5S")})});
        TableConfig config = TableConfig::ForType("limit", 100);
        config.botsEnabled = false;
        Table table("kill", config, TableServices{clock, transport, balances, deck, nullptr, nullptr, 1});
        bool seated = true;
        for (const auto& id : players)
            seated = seated && table.Join(PlayerInfo{id, id, "-1", "", false});
        // The clock moves by hand, so the game starts here and no turn can time out while the
        // child waits.
        clock.Advance(config.startDelay);
        if (seated && table.Phase() == RoundPhase::Betting) escrow = c.play(table, players);
        // The report goes out only after the phase is reached, so the parent cannot kill the child
        // too early.
        [[maybe_unused]] auto written = write(report, &escrow, sizeof escrow);
        for (;;)
            pause();  // killed here, the table and the database open
    }
}

TEST_P(EscrowKillTest, EveryStakeGoesBackOnceAfterAKill) {
    const KillCase& c = GetParam();
    auto dir = std::filesystem::path(TP_BINARY_DIR) / "tmp" / "escrow-kill";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / (std::string(c.phase) + ".db")).string();
    // The -wal and -shm files belong to the database too; left over from an earlier run, they
    // could bring old data into the new one.
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(path + suffix);
    std::vector<std::string> players;
    {
        // This block closes the parent's store before the fork, so the child opens a connection of
        // its own and shares none with the parent.
        auto accounts = SqlAccountStore::Open(path);
        ASSERT_NE(accounts, nullptr);
        for (const char* name : {"p0", "p1", "p2"})
            players.push_back(accounts->Create({LoginKind::Guest, name, name, START, 5})->playerId);
    }
    int pipes[2];
    ASSERT_EQ(pipe(pipes), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) RunChild(path, players, c, pipes[1]);
    // The parent must give up its write end: with that still open, read would block forever if the
    // child died without reporting.
    close(pipes[1]);
    int64_t escrow = -2;
    // Blocks until the child has written its escrow; a short read or end of file means that it
    // never got there.
    const bool heard = read(pipes[0], &escrow, sizeof escrow) == static_cast<ssize_t>(sizeof escrow);
    close(pipes[0]);
    // The kill and the wait come before the checks, so a failing check leaves no child behind.
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(heard) << "the child ended before the phase";
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ASSERT_GE(escrow, 0) << "the game did not reach the phase";

    // The next start, over the same file.
    ManualWallClock wall;
    auto accounts = SqlAccountStore::Open(path);
    ASSERT_NE(accounts, nullptr);
    DatabaseBalanceStore balances(*accounts, wall);
    int64_t held = 0;
    int64_t total = 0;
    for (const auto& entry : balances.OpenPots())
        held += entry.chips;
    for (const auto& id : players)
        total += balances.Get(id)->chips;
    // Before any refund the open pots must hold what the child reported, and balances plus pots
    // must make up all the chips. For "dealt" that is 299700 + 300 = 300000.
    EXPECT_EQ(held, escrow);
    EXPECT_EQ(total + held, 3 * START);
    balances.RefundOpenPots();
    balances.RefundOpenPots();  // a second start finds nothing more to give
    EXPECT_TRUE(balances.OpenPots().empty());
    total = 0;
    for (const auto& id : players) {
        total += balances.Get(id)->chips;
        if (!c.paidOut) {
            EXPECT_EQ(balances.Get(id)->chips, START) << id;
        }
    }
    EXPECT_EQ(total, 3 * START);
    // The force side show credit comes back with its stake.
    EXPECT_EQ(balances.Get(players[2])->credits, 5);
    // p1 put in 200, the boot and a chaal, and took the pot of 400: a gain of 200, the boots of
    // the other two. The refund must leave that as it is.
    if (c.paidOut) {
        EXPECT_EQ(balances.Get(players[1])->chips, START + 200);
    }
}

// GoogleTest allows just letters, digits and underscores in these names, so "side show asked"
// becomes "side_show_asked".
INSTANTIATE_TEST_SUITE_P(Phases, EscrowKillTest, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<KillCase>& info) {
                             std::string name;
                             for (const char* ch = info.param.phase; *ch; ++ch)
                                 name += std::isalnum(static_cast<unsigned char>(*ch)) ? *ch : '_';
                             return name;
                         });

}  // namespace
}  // namespace tp::server::testing
