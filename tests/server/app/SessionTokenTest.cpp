// Every endpoint that acts for a player wants the session token of that player's latest login: without it, with
// a wrong one, another player's, an expired or a replaced one, the request is refused and the account in the
// database stays exactly as it was.
#include "ServerFixture.h"

#include <functional>

#include "core/PlayerData.h"
#include "core/SocketData.h"
#include "server/api/SessionToken.h"
#include "server/api/SimulatedStore.h"
#include "server/app/AdminCommands.h"
#include "server/db/SqlAccountStore.h"
#include "server/db/SqliteDatabase.h"
#include "server/table/LiveTableDirectory.h"

namespace tp::server::test {
namespace {

using nlohmann::json;

// Requests here are closures that take the player and the token only when called, so one table of
// endpoints can be run with a good token and then with each kind of bad one. Snapshot, taken
// before and after a call, shows whether that call left a trace in the database.
class SessionTokenTest : public ServerFixture {
protected:
    // Everything stored for the account, as one text.
    std::string Snapshot(const std::string& playerId) {
        // A connection of its own sees only what the server has committed to the file.
        auto db = SqliteDatabase::Open(config_.database.string());
        // The session hash and last-use time are part of the text, so a refused request may not
        // even refresh the session. The row counts catch a new ledger or purchase entry that
        // leaves the balance as it was.
        auto row = db->Prepare(
            "SELECT chips || '|' || credits || '|' || vip || '|' || vip_detail || '|' || vip_mobile || '|' || "
            "vip_email || '|' || tempname || '|' || profile || '|' || last_bonus_at || '|' || session_hash || '|' || "
            "session_used_at || '|' || device_id || '|' || name || '|' || "
            "(SELECT COUNT(*) FROM ledger l WHERE l.account_id = a.id) || '|' || "
            "(SELECT COUNT(*) FROM purchases p WHERE p.account_id = a.id) || '|' || "
            "(SELECT COALESCE(SUM(count), 0) FROM video_rewards v WHERE v.account_id = a.id) "
            "FROM accounts a WHERE player_id = ?1");
        row.Bind(1, playerId);
        return row.Step() ? row.Text(0) : "no account";
    }

    // One player-bound request: its answer text for the player with this token (none: no "sessionToken" key).
    using Request = std::function<std::string(const std::string& player, const std::optional<std::string>& token)>;
    // The closure keeps its own copies of the endpoint and the fields, because it is called long
    // after this function has returned. The player id is set after the fields are copied, so it
    // wins over a "playerId" among them.
    Request Get(const std::string& endpoint, json fields = json::object()) {
        return [this, endpoint, fields](const std::string& player, const std::optional<std::string>& token) {
            json payload = fields;
            payload["playerId"] = player;
            if (token) payload["sessionToken"] = *token;
            return RawCallText(endpoint, payload).value_or("");
        };
    }
    // Each call makes a new order id with the configured store key, so a refusal cannot come from
    // an order that was used before.
    Request Report(const std::string& endpoint, const std::string& product) {
        return [this, endpoint, product](const std::string& player, const std::optional<std::string>& token) {
            json payload = {{"playerId", player}, {"package_name", product}, {"amount", "₹ 80.00"}};
            if (token) payload["sessionToken"] = *token;
            return PostReport(endpoint, payload, SimulatedStore(config_.storeKey).MakeOrderId(NextOrder(), product));
        };
    }
    // Counts up before use: the first order is GPA-1, the next GPA-2. GoogleTest builds a new
    // fixture object for each test, so the count starts again there.
    std::string NextOrder() { return "GPA-" + std::to_string(++orders_); }

    int orders_ = 0;
};

// The first pass shows that each request works with a good token, so an error in the second can be
// put down to the token. The second pass tries 12 endpoints with 5 kinds of bad token, 60
// combinations in all.
TEST_F(SessionTokenTest, EveryPlayerBoundRequestWantsTheLatestTokenAndARefusalChangesNothing) {
    const std::string victim = LoginGuest("victim-device");
    const std::string other = LoginGuest("other-device");
    // Opened by the other player, so that private_table_code has a real code to look up for the
    // victim.
    auto made = Call<SocketData>("findTable", {{"playerId", other}, {"type", "private"}, {"bootAmount", "5000"}});
    ASSERT_EQ(made->status, "success");
    std::string code;
    // The code is read from the server's own table object and must be filled in before the
    // endpoint list below copies it.
    OnTables([&] { code = server_->Tables().Table(made->response.tbid)->privateCode; });
    const std::string nonVipDeal = config_.deals.front().productId;
    // Stops early if the configuration no longer starts with a non-VIP deal, which the
    // purchase_deal_chips entry relies on.
    ASSERT_FALSE(config_.deals.front().vip);

    struct Endpoint {
        const char* name;
        Request request;
    };
    // In this order the good-token pass succeeds at each one (the deal makes the player a VIP).
    const std::vector<Endpoint> endpoints = {
        {"dealsListing", Get("dealsListing")},
        {"dailyReward", Get("dailyReward")},
        {"videoSeenReward", Get("videoSeenReward")},
        {"tableList", Get("tableList")},
        {"getSlots", Get("getSlots", {{"amount", "1000000"}})},
        {"andarBaharRound", Get("andarBaharRound", {{"andar", "100"}, {"bahar", "100"}})},
        {"nameSelector", Get("nameSelector", {{"profile", "3"}, {"tempname", "Thief"}})},
        {"purchase_chips", Report("purchase_chips", config_.packages.front().productId)},
        {"purchase_deal_chips", Report("purchase_deal_chips", nonVipDeal)},
        {"updatevipdetails", Get("updatevipdetails", {{"mobile", "98765"}, {"email", "a@b.c"}})},
        {"private_table_code", Get("private_table_code", {{"code", code}})},
        {"findTable", Get("findTable", {{"type", "limit"}, {"bootAmount", "1000"}})},
    };
    // With the token of the latest login, each request is served.
    for (const auto& e : endpoints) {
        auto answer = RecordMapper::FromText<PlayerData>(e.request(victim, sessions_.Of(victim)));
        ASSERT_TRUE(answer) << e.name;
        // A lost game is answered with "lose", which still means that the request was served.
        EXPECT_TRUE(answer->status == "success" || answer->status == "lose")
            << e.name << ": " << answer->popupMessageBody;
    }

    enum class Kind { None, Wrong, OtherPlayers, Expired, Replaced };
    const std::pair<Kind, const char*> kinds[] = {{Kind::None, "no token"},
                                                  {Kind::Wrong, "a wrong token"},
                                                  {Kind::OtherPlayers, "another player's token"},
                                                  {Kind::Expired, "an expired token"},
                                                  {Kind::Replaced, "a replaced token"}};
    // The expired case moves the clock forward, so every combination goes back to this moment
    // first.
    const std::int64_t start = clock_.NowSeconds();
    for (const auto& e : endpoints) {
        for (const auto& [kind, what] : kinds) {
            // Comes before the login, so that the new session starts at this time. It also keeps
            // the other player's session from ageing, so its token is refused for belonging to
            // someone else and not for being old.
            clock_.Set(start);
            LoginGuest("victim-device");  // a fresh session to spoil
            // A copy: the later login of the replaced case changes what the session book holds,
            // but not this value.
            std::optional<std::string> token = sessions_.Of(victim);
            if (kind == Kind::None) token.reset();
            if (kind == Kind::Wrong) token = std::string(64, 'a');
            if (kind == Kind::OtherPlayers) token = sessions_.Of(other);
            // One second more than the idle limit, counted from the login just made.
            if (kind == Kind::Expired) clock_.Advance(config_.sessionIdleSeconds + 1);
            if (kind == Kind::Replaced) LoginGuest("victim-device");
            // Taken after the token is spoiled, because the extra login of the replaced case
            // itself changes the stored session.
            const std::string before = Snapshot(victim);
            auto answer = RecordMapper::FromText<PlayerData>(e.request(victim, token));
            ASSERT_TRUE(answer) << e.name << " with " << what;
            EXPECT_EQ(answer->status, "error") << e.name << " with " << what;
            // Title and body together tell a token refusal from an endpoint's own error, such as a
            // bet or a reward it would not allow.
            EXPECT_EQ(answer->popupMessageTitle, SessionToken::REFUSAL_TITLE) << e.name << " with " << what;
            EXPECT_EQ(answer->popupMessageBody, SessionToken::REFUSAL_BODY) << e.name << " with " << what;
            EXPECT_EQ(Snapshot(victim), before) << e.name << " with " << what;
        }
    }
}

// The status is "success" even for a stale session; the device id in the answer is the signal, and
// it is empty once the token is not the latest.
TEST_F(SessionTokenTest, AnOlderDeviceStillHearsThatItIsNoLongerTheLatest) {
    const std::string player = LoginGuest("phone");
    const std::string first = sessions_.Of(player);
    auto check = [&](const std::string& device, const std::optional<std::string>& token) {
        json payload = {{"playerId", player}, {"deviceId", device}};
        if (token) payload["sessionToken"] = *token;
        auto answer = RawCall<PlayerData>("checkUserMultiLogin", payload);
        EXPECT_EQ(answer->status, "success");
        return answer->response.deviceId;
    };
    EXPECT_EQ(check("phone", first), "phone");
    // The same account signs in again (here even from the same device id): the first session is over.
    LoginGuest("phone");
    // The device id is the same as in the new login, so only the token can make the difference.
    EXPECT_EQ(check("phone", first), "");
    EXPECT_EQ(check("phone", std::nullopt), "");
    EXPECT_EQ(check("phone", sessions_.Of(player)), "phone");
}

TEST_F(SessionTokenTest, TheOperatorEndsAnAccountsSessionAndALoginStartsANewOne) {
    const std::string player = LoginGuest("signed-out");
    // The payload names no token; the one kept from the last login is added on the way out. After
    // the operator's command that old token is still sent, so the refusal is the server's
    // decision.
    auto spin = [&] { return Call<PlayerData>("getSlots", {{"playerId", player}, {"amount", "1000000"}}); };
    ASSERT_NE(spin()->status, "error");
    std::ostringstream out;
    auto store = SqlAccountStore::Open(config_.database.string());
    // The command works through a second store on the same file while the server runs, so the
    // server has to notice a change it did not make itself.
    ASSERT_TRUE(AdminCommands(*store, clock_.NowSeconds(), out).EndSession(player));
    const std::string before = Snapshot(player);
    EXPECT_EQ(spin()->popupMessageTitle, SessionToken::REFUSAL_TITLE);
    EXPECT_EQ(Snapshot(player), before);
    EXPECT_FALSE(AdminCommands(*store, clock_.NowSeconds(), out).EndSession("nobody"));
    LoginGuest("signed-out");
    EXPECT_NE(spin()->status, "error");
}

TEST_F(SessionTokenTest, UseKeepsASessionAliveAndTheDatabaseHoldsOnlyTheHash) {
    const std::string player = LoginGuest("daily-player");
    const std::string token = sessions_.Of(player);
    ASSERT_EQ(token.size(), 2 * SessionToken::BYTES);
    // Used every day, the session lives on well past the idle limit.
    for (int day = 0; day < 10; ++day) {
        // 86400 seconds are one day. Ten rounds add up to 864000 seconds, but no request comes
        // more than a day after the one before it.
        clock_.Advance(86400);
        EXPECT_EQ(Call<PlayerData>("tableList", {{"playerId", player}})->status, "success") << day;
    }
    const std::string stored = Snapshot(player);
    // The snapshot includes the session hash column: the token itself must not appear in it, while
    // its hash, worked out here by a separate SessionToken, must.
    EXPECT_EQ(stored.find(token), std::string::npos);
    EXPECT_NE(stored.find(SessionToken().Hash(token)), std::string::npos);
    // Two logins never share a token.
    LoginGuest("daily-player");
    EXPECT_NE(sessions_.Of(player), token);
}

}  // namespace
}  // namespace tp::server::test
