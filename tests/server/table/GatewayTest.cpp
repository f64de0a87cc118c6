/*
 * Drives the socket gateway against a real table manager, with connections, balances and time all
 * held in memory. A test logs a player in by passing a sealed "play" event to the gateway, which
 * consults the fixture's callbacks about the token, the account and the given table before it
 * seats anyone. Whatever the gateway sends lands as encoded frames in the client's MemoryLink,
 * where Messages() decodes, unseals and parses them. The callbacks read the fixture's maps when
 * called, so a test changes an answer by changing `tokens` or `assigned` between events. Time
 * passes when a test advances the clock, and the periodic session check runs when it calls
 * EndSignedOut.
 */
#include "server/table/SocketIoTableGateway.h"

#include "TableFixture.h"
#include "platform/net/SocketIoPacket.h"
#include "server/net/OutgoingFrame.h"
#include "server/net/SocketIoSession.h"
#include "server/net/SocketIoTransport.h"
#include "server/table/TableManager.h"

namespace tp::server::testing {
namespace {

// A connection in memory: what the session queues, and whether it was closed.
class MemoryLink : public SocketIoTransport {
public:
    // The payload is copied out, so it stays readable after the shared frame is released. The list
    // keeps the order of sending, which the checks on front() and back() rely on.
    void Send(std::shared_ptr<const OutgoingFrame> frame) override { frames.emplace_back(frame->Payload()); }
    // Only the flag is set: earlier frames stay readable, and the gateway hears of no disconnect
    // from it. A test calls OnDisconnect itself where the socket's end matters.
    void Close() override { closed = true; }
    std::vector<std::string> frames;
    bool closed = false;
};

// Stands in for the AES cipher: visible, and refuses text it did not make.
std::optional<std::string> Seal(const std::string& plain) {
    return "sealed:" + plain;
}
std::optional<std::string> Unseal(const std::string& text) {
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test: "x sealed:hi" is refused. The 7 below is the length of "sealed:".
    if (text.rfind("sealed:", 0) != 0) return std::nullopt;
    return text.substr(7);
}

struct Client {
    // Declared before the session because members are initialised in this order and the session's
    // constructor is handed the link.
    std::shared_ptr<MemoryLink> link = std::make_shared<MemoryLink>();
    std::shared_ptr<SocketIoSession> session;
    explicit Client(const std::string& sid) : session(std::make_shared<SocketIoSession>(sid, "127.0.0.1", link)) {}

    // The decrypted tableResponse messages received so far.
    std::vector<nlohmann::json> Messages() const {
        // Every call decodes all frames again from the first, so the result is the whole history
        // of the connection and not just what is new.
        std::vector<nlohmann::json> out;
        for (const auto& frame : link->frames) {
            auto event = SocketIoPacket::DecodeEvent(frame);
            // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function
            // with a result cannot do. The bad frame is reported and then skipped.
            EXPECT_TRUE(event && event->name == "tableResponse") << frame;
            if (!event) continue;
            auto plain = PayloadCodec::Unwrap(event->payload, Unseal);
            EXPECT_TRUE(plain) << frame;
            if (plain) out.push_back(nlohmann::json::parse(*plain));
        }
        return out;
    }
    std::vector<std::string> Kinds() const {
        // A message without a "responseMessage" still gives an empty entry, so positions here
        // match those in Messages().
        std::vector<std::string> kinds;
        for (const auto& m : Messages())
            kinds.push_back(m.value("responseMessage", ""));
        return kinds;
    }
    // True if the kind arrived at any time since the connection began; tests that mean the latest
    // message look at back() instead.
    bool Heard(const std::string& kind) const {
        auto kinds = Kinds();
        return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
    }
};

class GatewayTest : public ::testing::Test {
protected:
    // `later`: the periodic session check is answered later, as by a database on another thread.
    explicit GatewayTest(bool later = false)
        : gateway(Services(later)), manager(clock, gateway, store, deck, nullptr, [](const std::string& type, int64_t boot) {
              // Without bots the seats hold just the players a test puts there, which the checks
              // on entry counts, turns and the chip total depend on.
              TableConfig c = TableConfig::ForType(type, boot);
              c.botsEnabled = false;
              return c;
          }) {
        // The manager's constructor takes the gateway, so the gateway must exist first and learns
        // of the manager only here, before any login is sent.
        gateway.Attach(manager);
        for (const char* id : {"p0", "p1", "p2"})
            store.SetBalance(id, Balance{100000, 5});
    }

    // Runs while the gateway is being constructed, before `assigned`, `tokens`, `seated` and
    // `checks` exist. The lambdas capture `this` and touch those members only when called, so none
    // of them may be called from the gateway's constructor.
    SocketIoTableGateway::Services Services(bool later) {
        SocketIoTableGateway::Services s;
        // When this is left unset, EndSignedOut has ended the bad sessions by the time it returns;
        // tests on the plain fixture count on that.
        if (later) {
            s.checkSessions = [this](SocketIoTableGateway::SessionList shown,
                                     std::function<void(SocketIoTableGateway::SessionList)> done) {
                checks.push_back({std::move(shown), std::move(done)});
            };
        }
        s.encrypt = Seal;
        s.decrypt = Unseal;
        // An account exists here if the store has a balance for it, so "ghost" is unknown while p0
        // to p2 are known.
        s.accounts = [this](const std::string& id) -> std::optional<PlayerInfo> {
            if (!store.Get(id)) return std::nullopt;
            return PlayerInfo{id, "Name " + id, "-1", "", false};
        };
        // One table per player: assigning another replaces the first.
        s.assigned = [this](const std::string& id, const std::string& tbid) {
            auto it = assigned.find(id);
            return it != assigned.end() && it->second == tbid;
        };
        s.seated = [this](const std::string& id, const Table&) { seated.push_back(id); };
        s.signedIn = [this](const std::string& id, const std::string& token) {
            auto it = tokens.find(id);
            return it != tokens.end() && it->second == token;
        };
        s.signedOutTitle = "Session Expired";
        s.signedOutBody = "Signed out.";
        return s;
    }

    static nlohmann::json Wrapped(const nlohmann::json& body) { return PayloadCodec::Wrap(body, Seal); }
    static nlohmann::json Login(const std::string& id, const std::string& tbid, const std::string& token) {
        return Wrapped(
            {{"tbid", tbid}, {"playerId", id}, {"type", "limit"}, {"tblBootedAmount", "100"}, {"sessionToken", token}});
    }
    // The subscript adds an entry for an unknown id, so a login for "ghost" carries the same token
    // that signedIn then finds. Its refusal therefore tests the account and not the token.
    nlohmann::json Login(const std::string& id, const std::string& tbid) { return Login(id, tbid, tokens[id]); }
    // p<i> is handed the table and plays on its own connection.
    Client& Sit(int i, Table& table) {
        // Assigns the table first, because the login is refused for a table the player was not
        // given.
        const std::string id = "p" + std::to_string(i);
        assigned[id] = table.Id();
        // Clients are held by pointer so that the references handed to tests stay valid when the
        // vector grows. The size is read before the insertion, so the first client is "s0" at
        // index 0.
        auto& c = clients.emplace_back(std::make_unique<Client>("s" + std::to_string(clients.size())));
        gateway.OnConnect(c->session);
        gateway.OnEvent(c->session, "play", Login(id, table.Id()));
        return *c;
    }

    // Declaration order matters: the manager is built from the clock, store, deck and gateway, so
    // they come before it and outlive it.
    ManualClock clock;
    MemoryBalanceStore store;
    FixedDeckSource deck{{}};
    SocketIoTableGateway gateway;
    TableManager manager;
    std::map<std::string, std::string> assigned;
    std::map<std::string, std::string> tokens{{"p0", "t0"}, {"p1", "t1"}, {"p2", "t2"}};
    std::vector<std::string> seated;
    std::vector<std::unique_ptr<Client>> clients;
    // One question from the gateway: the id and token pairs it asks about, and the callback that
    // takes back the pairs that have ended.
    struct Check {
        SocketIoTableGateway::SessionList shown;
        std::function<void(SocketIoTableGateway::SessionList)> done;
    };
    std::vector<Check> checks;  // periodic checks waiting for their answer
};

TEST_F(GatewayTest, PlayAtTheGivenTableSeatsThePlayerAndEveryMessageIsSealed) {
    Table& table = manager.FindTable("limit", 100);
    Client& a = Sit(0, table);
    ASSERT_TRUE(table.IsSeated("p0"));
    EXPECT_EQ(gateway.PlayerOf(*a.session), "p0");
    EXPECT_EQ(seated, std::vector<std::string>{"p0"});
    // The player gets the whole table first and then the notice of their own arrival.
    EXPECT_EQ(a.Kinds(), (std::vector<std::string>{"get_table_info", "new_players_connected"}));
    Client& b = Sit(1, table);
    // One frame, shared: both players hear the newcomer.
    EXPECT_EQ(a.Kinds().back(), "new_players_connected");
    // The notice lists everyone seated, not only the newcomer: two entries once p1 joins p0.
    EXPECT_EQ(a.Messages().back()["response"].size(), 2u);
    EXPECT_EQ(b.Messages().front()["responseMessage"], "get_table_info");
    EXPECT_FALSE(a.link->closed);
}

TEST_F(GatewayTest, PlayIsRefusedUnlessItIsThePlayersOwnGivenTable) {
    Table& table = manager.FindTable("limit", 100);
    // A second table of the same type and boot, so a login for it can be wrong only in its table
    // id.
    Table& elsewhere = manager.OpenTable("limit", 100);
    assigned["p0"] = table.Id();
    struct Case {
        const char* what;
        nlohmann::json payload;
        const char* title = "Oh Snap!";
    };
    // The three token cases expect their own title, the rest the general one. "not a login" lacks
    // a token as well yet expects the general title: a body without its table fields is turned
    // down as such before the token counts. "another player's table" has p1's good token, but p1
    // was given no table.
    const std::vector<Case> cases = {
        {"no session token",
         Wrapped({{"tbid", table.Id()}, {"playerId", "p0"}, {"type", "limit"}, {"tblBootedAmount", "100"}}),
         "Session Expired"},
        {"a wrong session token", Login("p0", table.Id(), "t0-not"), "Session Expired"},
        {"another player's session token", Login("p0", table.Id(), "t1"), "Session Expired"},
        {"not sealed", nlohmann::json{{"data", R"({"tbid":"x","playerId":"p0","type":"limit"})"}}},
        {"no body", nullptr},
        {"not a login", Wrapped({{"playerId", "p0"}})},
        {"unknown account", Login("ghost", table.Id())},
        {"a table the lobby did not give", Login("p0", elsewhere.Id())},
        {"another player's table", Login("p1", table.Id())},
    };
    for (const auto& c : cases) {
        // A new connection for each case, since every refusal closes the one it came on.
        Client client("fresh");
        gateway.OnEvent(client.session, "play", c.payload);
        auto messages = client.Messages();
        // Fatal, because the lines below index the first message.
        ASSERT_EQ(messages.size(), 1u) << c.what;
        EXPECT_EQ(messages[0]["status"], "error") << c.what;
        EXPECT_EQ(messages[0]["popupMessageTitle"], c.title) << c.what;
        EXPECT_FALSE(messages[0]["popupMessageBody"].get<std::string>().empty()) << c.what;
        EXPECT_TRUE(client.link->closed) << c.what;
        EXPECT_EQ(gateway.PlayerOf(*client.session), "") << c.what;
    }
    EXPECT_EQ(table.SeatedCount() + elsewhere.SeatedCount(), 0);
}

TEST_F(GatewayTest, AConnectionNeverSpeaksForAnotherPlayer) {
    Table& table = manager.FindTable("limit", 100);
    Client& a = Sit(0, table);
    // p1 has the table and a good token, so the only ground left for refusal is that this
    // connection already belongs to p0.
    assigned["p1"] = table.Id();
    const size_t before = a.link->frames.size();
    gateway.OnEvent(a.session, "play", Login("p1", table.Id()));
    EXPECT_FALSE(table.IsSeated("p1"));
    ASSERT_EQ(a.link->frames.size(), before + 1);
    EXPECT_EQ(a.Messages().back()["status"], "error");
    EXPECT_FALSE(a.link->closed);  // still p0's connection
    EXPECT_EQ(gateway.PlayerOf(*a.session), "p0");
}

TEST_F(GatewayTest, EventsGoToTheSendersOwnSeat) {
    Table& table = manager.FindTable("limit", 100);
    Client& a = Sit(0, table);
    Client& b = Sit(1, table);
    // Two seated players are enough for a game; once the start delay has passed, the boots are in
    // the pot and betting is open.
    clock.Advance(table.Config().startDelay);
    ASSERT_EQ(table.Phase(), RoundPhase::Betting);
    // The turn is a seat index, and the first player to sit is expected in seat 0.
    Client& mover = table.Round().turn == 0 ? a : b;
    Client& waiter = &mover == &a ? b : a;
    const int turn = table.Round().turn;
    const int64_t pot = table.Round().pot;
    // Counted after the deal, so whatever is added before the checks below can only be an answer
    // to the events sent here.
    const size_t moverHeard = mover.link->frames.size(), waiterHeard = waiter.link->frames.size();
    // A null payload counts as an event without data: the refusal is about the turn, not about an
    // unreadable request. "garbage" lacks the seal, so it gets the other answer although it is
    // that player's turn.
    gateway.OnEvent(waiter.session, "pack", nullptr);  // not this player's turn
    gateway.OnEvent(mover.session, "play_chaal", nlohmann::json{{"data", "garbage"}});
    Client stranger("nobody");
    gateway.OnEvent(stranger.session, "pack", nullptr);
    EXPECT_EQ(table.Round().turn, turn);
    EXPECT_EQ(table.Round().pot, pot);
    // Each refusal reaches its sender alone, sealed like every message.
    ASSERT_EQ(waiter.link->frames.size(), waiterHeard + 1);
    ASSERT_EQ(mover.link->frames.size(), moverHeard + 1);
    EXPECT_EQ(waiter.Messages().back(), TableMessageBuilder::Refused("pack", "It is not your turn."));
    EXPECT_EQ(mover.Messages().back(),
              TableMessageBuilder::Refused("play_chaal", "The table could not read your request. Please try again."));
    gateway.OnEvent(mover.session, "play_chaal", Wrapped({{"multiplier", "1"}}));
    EXPECT_GT(table.Round().pot, pot);
    EXPECT_TRUE(waiter.Heard("play_chaal"));
    // A connection that has not logged in speaks for no player, so its event is dropped without a
    // reply.
    EXPECT_TRUE(stranger.link->frames.empty());
}

TEST_F(GatewayTest, ADropMidGameHoldsTheSeatUntilTheGameEndsAndAReturnGetsItBack) {
    Table& table = manager.FindTable("limit", 100);
    Client& a = Sit(0, table);
    Sit(1, table);
    Sit(2, table);
    clock.Advance(table.Config().startDelay);
    ASSERT_TRUE(table.Round().Running());
    gateway.OnDisconnect(a.session);
    EXPECT_TRUE(table.IsSeated("p0"));
    // The seat and the connection are separate: p0 stays seated while the old session no longer
    // stands for anyone.
    EXPECT_EQ(gateway.PlayerOf(*a.session), "");
    // Back on a new connection during the game: the whole table again, own seat kept.
    Client* again = clients.emplace_back(std::make_unique<Client>("again")).get();
    // The table id is wrong on purpose. A player who still holds a seat is taken back to it
    // whatever id the login names, where a player without a seat would be refused.
    gateway.OnEvent(again->session, "play", Login("p0", "stale-id"));
    EXPECT_EQ(again->Kinds(), (std::vector<std::string>{"get_table_info", "new_players_connected"}));
    // Dropped again, so that p0 is away when the game ends.
    gateway.OnDisconnect(again->session);
    // Nobody acts: turns time out until the game ends; then the dropped player leaves, the others stay.
    for (int i = 0; i < 50 && table.GamesPlayed() == 0; ++i)
        clock.Advance(table.Round().deadline - clock.Now());
    // Each step of the loop lands exactly on the current deadline. The cap of 50 keeps a game that
    // does not end from looping forever, and this assertion then reports it.
    ASSERT_EQ(table.GamesPlayed(), 1u);
    EXPECT_FALSE(table.IsSeated("p0"));
    // The dropped player's stake was settled with the game like anyone's.
    EXPECT_EQ(store.Get("p0")->chips + store.Get("p1")->chips + store.Get("p2")->chips, 300000);
    // The total of 300000 would also hold if p0's stake had simply been handed back; a changed
    // balance rules that out.
    EXPECT_NE(store.Get("p0")->chips, 100000);
    EXPECT_TRUE(store.OpenPots().empty());
    // Between games a drop is a leave at once.
    ASSERT_TRUE(table.IsSeated("p1") || table.IsSeated("p2"));
    const std::string still = table.IsSeated("p1") ? "p1" : "p2";
    // Clients were added in the order p0, p1, p2, "again", so indexes 1 and 2 are the connections
    // of p1 and p2.
    gateway.OnDisconnect(clients[still == "p1" ? 1 : 2]->session);
    // The seat is given up at once only between games, so the check is skipped if the next round
    // is already under way.
    if (table.Phase() == RoundPhase::Waiting) {
        EXPECT_FALSE(table.IsSeated(still));
    }
}

TEST_F(GatewayTest, TheNewestConnectionOfAPlayerWinsAndTheOldOnesCloseDoesNotDropThem) {
    Table& table = manager.FindTable("limit", 100);
    Client& first = Sit(0, table);
    const size_t heard = first.link->frames.size();
    Client* second = clients.emplace_back(std::make_unique<Client>("second")).get();
    gateway.OnEvent(second->session, "play", Login("p0", table.Id()));
    EXPECT_TRUE(first.link->closed);
    EXPECT_EQ(first.link->frames.size(), heard);  // the same session, back on a new connection: nothing to explain
    EXPECT_EQ(gateway.PlayerOf(*second->session), "p0");
    // The old socket's close arrives after the player has moved to the second connection, so it
    // must not count as the player leaving.
    gateway.OnDisconnect(first.session);
    EXPECT_TRUE(table.IsSeated("p0"));
    Sit(1, table);
    // Table messages now follow the player to the new connection.
    EXPECT_EQ(second->Kinds().back(), "new_players_connected");
}

TEST_F(GatewayTest, ASessionWhoseTokenIsNoLongerGoodEndsWithLeaveTable) {
    Table& table = manager.FindTable("limit", 100);
    Client& a = Sit(0, table);
    Client& b = Sit(1, table);
    gateway.EndSignedOut();  // every token still good: nothing happens
    EXPECT_FALSE(a.link->closed);
    const size_t heardByA = a.link->frames.size();
    // Stands for a login elsewhere: the connection showed "t0", which no longer matches the stored
    // token.
    tokens["p0"] = "t0-newer-login";
    gateway.EndSignedOut();
    // Exactly one frame more: the player gets the personal notice and not the table's own
    // leave_table as well.
    ASSERT_EQ(a.link->frames.size(), heardByA + 1);
    const auto notice = a.Messages().back();
    EXPECT_EQ(notice["responseMessage"], "leave_table");
    EXPECT_EQ(notice["popupMessageTitle"], "Session Expired");
    EXPECT_EQ(notice["popupMessageBody"], "Signed out.");
    EXPECT_EQ(notice["response"][0]["playerId"], "p0");
    EXPECT_EQ(notice["response"][0]["name"], "Name p0");  // the player's own entry keeps the whole name
    EXPECT_TRUE(a.link->closed);
    EXPECT_EQ(gateway.PlayerOf(*a.session), "");
    // Not in a game: the seat goes, and the others hear it.
    EXPECT_FALSE(table.IsSeated("p0"));
    EXPECT_TRUE(b.Heard("leave_table"));
    EXPECT_FALSE(b.link->closed);
    // The old token cannot sit down again; the new one can.
    Client old("old");
    gateway.OnEvent(old.session, "play", Login("p0", table.Id(), "t0"));
    EXPECT_FALSE(table.IsSeated("p0"));
    EXPECT_EQ(old.Messages().back()["popupMessageTitle"], "Session Expired");
    // Sit reads the current token from the map, so this login carries the newer one.
    Sit(0, table);
    EXPECT_TRUE(table.IsSeated("p0"));
}

// The tick checks the sessions a slice at a time: through new connections and closed ones, every session is in
// exactly one slice, so a pass over the slices ends exactly the sessions a whole check ends.
TEST_F(GatewayTest, ThePassOverAllSlicesChecksEverySessionOnce) {
    Table& table = manager.FindTable("limit", 100);
    Client& a = Sit(0, table);
    Sit(1, table);
    Client& c = Sit(2, table);
    Client* again = clients.emplace_back(std::make_unique<Client>("again")).get();
    // The token is unchanged, so p1's entry moves to a new connection without a notice.
    gateway.OnEvent(again->session, "play", Login("p1", table.Id()));
    // No game is running, so p2 leaves the table and has no session left to check.
    gateway.OnDisconnect(c.session);
    // Together the slices must cover what EndSignedOut() without an argument covers in one call.
    const auto allSlices = [&] {
        for (int s = 0; s < SocketIoTableGateway::CHECK_SLICES; ++s)
            gateway.EndSignedOut(s);
    };
    allSlices();  // every token still good
    EXPECT_FALSE(a.link->closed);
    EXPECT_FALSE(again->link->closed);
    // p2's token changes too, though its session is gone; the pass has to cope with that.
    for (const char* id : {"p0", "p1", "p2"})
        tokens[id] += "-newer-login";
    allSlices();
    EXPECT_TRUE(a.link->closed);
    EXPECT_TRUE(again->link->closed);
    EXPECT_EQ(a.Messages().back()["popupMessageTitle"], "Session Expired");
    EXPECT_EQ(again->Messages().back()["popupMessageTitle"], "Session Expired");
    EXPECT_FALSE(table.IsSeated("p0"));
    EXPECT_FALSE(table.IsSeated("p1"));
    // Back with the new token, the player is checked again.
    Client& back = Sit(0, table);
    // The login just made used the newer token, so changing it once more makes that session bad in
    // its turn.
    tokens["p0"] += "-again";
    allSlices();
    EXPECT_TRUE(back.link->closed);
}

TEST_F(GatewayTest, ANewerLoginsConnectionTellsTheReplacedOneWhyItCloses) {
    Table& table = manager.FindTable("limit", 100);
    Client& first = Sit(0, table);
    tokens["p0"] = "t0-newer-login";
    Client* second = clients.emplace_back(std::make_unique<Client>("second")).get();
    gateway.OnEvent(second->session, "play", Login("p0", table.Id()));  // before the tick saw the new login
    EXPECT_TRUE(first.link->closed);
    // The second login shows a different token from the first, so the replaced connection is told
    // why it closes. With the same token it would close without a word.
    EXPECT_EQ(first.Messages().back()["responseMessage"], "leave_table");
    EXPECT_EQ(first.Messages().back()["popupMessageTitle"], "Session Expired");
    EXPECT_TRUE(table.IsSeated("p0"));
    EXPECT_EQ(gateway.PlayerOf(*second->session), "p0");
    gateway.EndSignedOut();  // the newer session is good
    EXPECT_FALSE(second->link->closed);
}

// The periodic check answered later: nothing ends before the answer, the answer ends the sessions found bad, and a
// player who showed a newer token meanwhile keeps the newer connection.
class GatewayLaterCheckTest : public GatewayTest {
protected:
    // Only the periodic check is put off; the signedIn callback still answers a login at once.
    GatewayLaterCheckTest() : GatewayTest(true) {}
    // Answers the oldest waiting check from `tokens`, as the database would have.
    void AnswerCheck() {
        // In a helper a fatal assertion leaves only the helper, so the calling test runs on after
        // the failure.
        ASSERT_FALSE(checks.empty());
        // Taken out of the list before the callback runs, so a check queued from within it could
        // not disturb this one.
        Check check = std::move(checks.front());
        checks.erase(checks.begin());
        // Judged by the tokens as they stand when the answer is given: ("p1", "t1") is listed once
        // the map holds "t1-newer-login".
        SocketIoTableGateway::SessionList ended;
        for (const auto& [id, token] : check.shown)
            if (tokens[id] != token) ended.emplace_back(id, token);
        check.done(std::move(ended));
    }
};

TEST_F(GatewayLaterCheckTest, EndsOnlyTheSessionsFoundBadWhenTheAnswerComes) {
    Table& table = manager.FindTable("limit", 100);
    Client& a = Sit(0, table);
    Client& b = Sit(1, table);
    gateway.EndSignedOut();
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks.front().shown.size(), 2u) << "both sessions in one question";
    AnswerCheck();
    EXPECT_FALSE(a.link->closed);
    EXPECT_FALSE(b.link->closed);

    tokens["p0"] = "t0-newer-login";
    tokens["p1"] = "t1-newer-login";
    gateway.EndSignedOut();
    EXPECT_FALSE(a.link->closed) << "nothing ends before the answer";
    // p1 comes back with the newer login before the answer: the answer's verdict was on the older token.
    Client* again = clients.emplace_back(std::make_unique<Client>("again")).get();
    gateway.OnEvent(again->session, "play", Login("p1", table.Id()));
    // The answer names p0 and p1 with their old tokens. p0's connection still shows "t0" and ends;
    // p1's now shows the newer token, so the pair no longer fits it.
    AnswerCheck();
    EXPECT_TRUE(a.link->closed);
    EXPECT_EQ(a.Messages().back()["popupMessageTitle"], "Session Expired");
    EXPECT_FALSE(table.IsSeated("p0"));
    EXPECT_FALSE(again->link->closed) << "the newer connection stays";
    EXPECT_TRUE(table.IsSeated("p1"));
    EXPECT_EQ(gateway.PlayerOf(*again->session), "p1");
}

}  // namespace
}  // namespace tp::server::testing
