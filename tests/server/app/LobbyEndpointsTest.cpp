/*
 * Calls the lobby's endpoints by name on a running server and checks the parsed answers: status,
 * popup texts and response fields. Time moves only when a test advances `clock_`, so waits and
 * daily limits are checked to the second. Operator actions go through a second store on the
 * server's own database, and the server has to notice them on its next call. Where a test needs
 * table state that the lobby does not answer, it reaches the live tables through `OnTables`.
 */
#include "ServerFixture.h"

#include <fstream>
#include <sstream>

#include "core/DownloadImageData.h"
#include "core/PlayerData.h"
#include "core/SocketData.h"
#include "core/TableData.h"
#include "server/app/AdminCommands.h"
#include "server/db/SqlAccountStore.h"
#include "server/table/LiveTableDirectory.h"

namespace tp::server::test {
namespace {

using nlohmann::json;

// The device string doubles as player id and name, so the same string logs in to the same account
// again, and tests can expect it back as the player's name.
json GuestPayload(const std::string& device) {
    return {{"playerId", device},      {"type", device}, {"type_facebook", "false"}, {"deviceType", "Android"},
            {"notificationID", "123"}, {"name", device}, {"deviceId", device}};
}

// Account and device are separate here, which lets a test move one account between devices or put
// several accounts on one device. The "true" in type_facebook is what sets this login apart from a
// guest's.
json GooglePayload(const std::string& account, const std::string& name, const std::string& device) {
    return {{"playerId", account},       {"type", device}, {"type_facebook", "true"}, {"deviceType", "Android"},
            {"notificationID", "sub-1"}, {"name", name},   {"deviceId", device}};
}

class LobbyTest : public ServerFixture {
protected:
    // Both limits are 2 so that the third account on a device and the third video of a day are the
    // ones refused. The addresses are compared with the answers later.
    void Configure(ServerConfig& config) override {
        config.maxAccountsPerDevice = 2;
        config.pinkyUrl = "https://127.0.0.1/pinky.png";
        config.promotionalImageUrl = "https://127.0.0.1:8443/brisk-images/promo.png";
        config.promotionalLink = "https://example.org/promo";
        config.liveVideoUrl = "https://video.example.org/live";
        config.videoDailyCap = 2;
    }
    // Opens a connection of its own, owned by the caller. In calls such as
    // `AdminCommands(*Operator(), ...)` the temporary store lives until the end of the full
    // statement, so it is still open while the command runs; an AdminCommands object kept in a
    // variable would need the store kept as well.
    std::unique_ptr<SqlAccountStore> Operator() {
        std::string error;
        auto store = SqlAccountStore::Open(config_.database.string(), &error);
        EXPECT_NE(store, nullptr) << error;
        return store;
    }
};

TEST_F(LobbyTest, VersionAnswersTheConfiguredValues) {
    auto answer = Call<PlayerData>("getVersion");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, "success");
    EXPECT_EQ(answer->response.version, config_.version);
    EXPECT_EQ(answer->response.fbChips, std::to_string(config_.fbChips));
    EXPECT_EQ(answer->response.pinkyURL, "https://127.0.0.1/pinky.png");
}

TEST_F(LobbyTest, MaintenanceIsSwitchedByTheOperatorAndCountsDown) {
    auto off = Call<PlayerData>("getMmode");
    ASSERT_TRUE(off);
    EXPECT_NE(off->status, "success");

    std::string player = LoginGuest("dev-m");
    std::ostringstream out;
    // The end of maintenance is reckoned from the test clock, so the remaining seconds below are
    // exact.
    AdminCommands(*Operator(), clock_.NowSeconds(), out).MaintenanceOn(600);
    auto on = Call<PlayerData>("getMmode");
    EXPECT_EQ(on->status, "success");
    EXPECT_EQ(on->response.seconds, "600");
    clock_.Advance(100);
    EXPECT_EQ(Call<PlayerData>("getMmode")->response.seconds, "500");
    // Maintenance also stops a player who logged in before it began from getting a table.
    auto table = Call<SocketData>("findTable", {{"playerId", player}, {"type", "limit"}, {"bootAmount", "1000"}});
    EXPECT_EQ(table->status, "error");
    EXPECT_FALSE(table->popupMessageBody.empty());

    // 100 + 500 seconds make exactly 600: the moment of the end already counts as over.
    clock_.Advance(500);
    EXPECT_NE(Call<PlayerData>("getMmode")->status, "success");
    // The clock stands still between these two commands, so only MaintenanceOff can have ended the
    // 60 seconds.
    AdminCommands(*Operator(), clock_.NowSeconds(), out).MaintenanceOn(60);
    AdminCommands(*Operator(), clock_.NowSeconds(), out).MaintenanceOff();
    EXPECT_NE(Call<PlayerData>("getMmode")->status, "success");
}

TEST_F(LobbyTest, GuestLoginMakesAnAccountOnceAndAnswersEveryLoginField) {
    auto first = Call<PlayerData>("onUserLogin", GuestPayload("device-1"));
    ASSERT_TRUE(first);
    ASSERT_EQ(first->status, "success");
    const auto& r = first->response;
    // The server makes up its own player id; the device id sent as "playerId" is not taken over.
    EXPECT_EQ(r.playerId.size(), 24u);
    EXPECT_NE(r.playerId, "device-1");
    EXPECT_EQ(r.chips, std::to_string(config_.startChips));
    EXPECT_EQ(r.forcesideshow, std::to_string(config_.startCredits));
    EXPECT_EQ(r.facebook, "false");
    EXPECT_EQ(r.name, "device-1");
    EXPECT_FALSE(r.uid.empty());
    // A new account has no chosen name yet and answers "-1"; the "0" in lastbonus means there is
    // no wait before the first daily bonus.
    EXPECT_EQ(r.tempname, "-1");
    EXPECT_EQ(r.lastbonus, "0");
    EXPECT_EQ(r.profile, "0");
    EXPECT_EQ(r.vip, "0");
    EXPECT_EQ(r.vipDetail, "0");
    EXPECT_EQ(r.maxSlotChaalAmount, std::to_string(config_.maxSlotChaalAmount));
    EXPECT_EQ(r.fbMultiMsg, "");
    EXPECT_EQ(r.slotRewards.slotPair, std::to_string(config_.slotPair));
    EXPECT_EQ(r.slotRewards.slotColor, std::to_string(config_.slotColor));
    EXPECT_EQ(r.slotRewards.slotSeq, std::to_string(config_.slotSeq));
    EXPECT_EQ(r.slotRewards.slotPureSeq, std::to_string(config_.slotPureSeq));
    EXPECT_EQ(r.slotRewards.slotTrail, std::to_string(config_.slotTrail));
    // The table address is filled in only for a player who still holds a seat, and this one has
    // never sat down.
    EXPECT_TRUE(r.tbid.empty() && r.host.empty() && r.port.empty() && r.proto.empty());

    auto again = Call<PlayerData>("onUserLogin", GuestPayload("device-1"));
    EXPECT_EQ(again->response.playerId, r.playerId);
    EXPECT_EQ(again->response.uid, r.uid);

    // A Google login from the same device gets an account of its own instead of the guest's. It is
    // the second one there, which the limit of 2 just allows.
    auto google = Call<PlayerData>("onUserLogin", GooglePayload("g-123", "Blue Tiger", "device-1"));
    ASSERT_EQ(google->status, "success");
    EXPECT_NE(google->response.playerId, r.playerId);
    EXPECT_EQ(google->response.facebook, "true");
    EXPECT_EQ(google->response.name, "Blue Tiger");
}

TEST_F(LobbyTest, LoginRefusesBlockedAccountsAndTooManyAccountsOnADevice) {
    std::string first = LoginGuest("shared-device");
    ASSERT_EQ(Call<PlayerData>("onUserLogin", GooglePayload("g-1", "One", "shared-device"))->status, "success");
    // The guest and "g-1" already fill the device's two places, so a third new account is refused.
    auto third = Call<PlayerData>("onUserLogin", GooglePayload("g-2", "Two", "shared-device"));
    EXPECT_EQ(third->status, "error");
    EXPECT_EQ(third->responseMessage, "deviceLimit");
    EXPECT_FALSE(third->popupMessageBody.empty());
    // Accounts already known on the device still get in.
    EXPECT_EQ(Call<PlayerData>("onUserLogin", GuestPayload("shared-device"))->status, "success");

    std::ostringstream out;
    auto store = Operator();
    // The account is blocked by its uid here and unblocked by its player id further down, so
    // SetBlocked has to accept both.
    std::string uid = store->FindByPlayerId(first)->uid;
    ASSERT_TRUE(AdminCommands(*store, 0, out).SetBlocked(uid, true));
    auto blocked = Call<PlayerData>("onUserLogin", GuestPayload("shared-device"));
    EXPECT_EQ(blocked->status, "error");
    EXPECT_EQ(blocked->popupMessageTitle, "block");
    // A block must hold beyond the login as well: a client that already knows its player id could
    // otherwise go on collecting rewards.
    EXPECT_EQ(Call<PlayerData>("dailyReward", {{"playerId", first}})->popupMessageTitle, "block");
    ASSERT_TRUE(AdminCommands(*store, 0, out).SetBlocked(first, false));
    EXPECT_EQ(Call<PlayerData>("onUserLogin", GuestPayload("shared-device"))->status, "success");
}

// The latest device is confirmed to itself only: a guest's device id is its login, so no caller learns another's.
TEST_F(LobbyTest, MultiLoginCheckConfirmsOnlyTheLatestDevice) {
    auto login = Call<PlayerData>("onUserLogin", GooglePayload("g-9", "Nine", "phone-a"));
    std::string player = login->response.playerId;
    // nullptr leaves the field out of the request, while "" sends it empty. The status is
    // "success" in each case, so a caller that is not on the latest device sees only an empty
    // deviceId.
    auto check = [&](const char* device) {
        json payload = {{"playerId", player}};
        if (device != nullptr) payload["deviceId"] = device;
        auto answer = Call<PlayerData>("checkUserMultiLogin", payload);
        EXPECT_EQ(answer->status, "success");
        return answer->response.deviceId;
    };
    EXPECT_EQ(check("phone-a"), "phone-a");
    // Logging in on phone-b makes it the latest device, so phone-a, confirmed a moment ago, now
    // gets an empty answer.
    Call<PlayerData>("onUserLogin", GooglePayload("g-9", "Nine", "phone-b"));
    EXPECT_EQ(check("phone-a"), "");
    EXPECT_EQ(check("phone-b"), "phone-b");
    EXPECT_EQ(check(nullptr), "");
    EXPECT_EQ(check(""), "");
    auto unknown = Call<PlayerData>("checkUserMultiLogin", {{"playerId", "not-a-player"}});
    EXPECT_EQ(unknown->status, "error");
    EXPECT_FALSE(unknown->popupMessageBody.empty());
}

TEST_F(LobbyTest, LoginAnswersTheSeatStillHeldAtATable) {
    std::string player = LoginGuest("seated");
    auto table = Call<SocketData>("findTable", {{"playerId", player}, {"type", "limit"}, {"bootAmount", "5000"}});
    ASSERT_EQ(table->status, "success");
    // Only a seat the table server confirmed counts; a reservation alone does not send the player back.
    EXPECT_TRUE(Call<PlayerData>("onUserLogin", GuestPayload("seated"))->response.tbid.empty());
    // Puts the player straight into the live table directory, standing in for a client that really
    // joined the table. From then on the login has to answer the table's full address, the same
    // one findTable gave.
    OnTables([&] { server_->Tables().Seat(player, table->response.tbid); });
    auto login = Call<PlayerData>("onUserLogin", GuestPayload("seated"));
    EXPECT_EQ(login->response.tbid, table->response.tbid);
    EXPECT_EQ(login->response.host, table->response.host);
    EXPECT_EQ(login->response.port, table->response.port);
    EXPECT_EQ(login->response.proto, "wss");
}

TEST_F(LobbyTest, TableListGivesTheConfiguredBootAmountsPerType) {
    std::string player = LoginGuest("lister");
    auto list = Call<TableData>("tableList", {{"playerId", player}});
    ASSERT_EQ(list->status, "success");
    // Together with `at` below, which throws for a type that is not configured, this compares the
    // list with the configuration in both directions, short of a type listed twice.
    ASSERT_EQ(list->response.size(), ServerConfig::TableTypes().size());
    for (const auto& entry : list->response) {
        const auto& expected = config_.bootAmounts.at(entry.type);
        ASSERT_EQ(entry.bootAmount.size(), expected.size()) << entry.type;
        // Compared by position, so the order of the boot amounts counts as well. The answer
        // carries them as text, hence to_string.
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(entry.bootAmount[i], std::to_string(expected[i]));
    }
    EXPECT_EQ(Call<TableData>("tableList", {{"playerId", "nobody"}})->status, "error");
}

// The second player asks for the same type and boot amount and must be sent to the first one's
// table, not a new one. After that come requests that must be refused with a popup text, and last
// a player who cannot afford the table.
TEST_F(LobbyTest, FindTableSeatsPlayersTogetherAndChecksTheRequest) {
    std::string a = LoginGuest("a"), b = LoginGuest("b");
    auto first = Call<SocketData>("findTable", {{"playerId", a}, {"type", "nolimit"}, {"bootAmount", "10000"}});
    ASSERT_EQ(first->status, "success");
    EXPECT_EQ(first->response.type, "nolimit");
    EXPECT_EQ(first->response.tblBootedAmount, "10000");
    EXPECT_EQ(first->response.host, config_.tableHost);
    EXPECT_EQ(first->response.port, std::to_string(server_->TablePort()));
    EXPECT_FALSE(first->response.proto.empty());
    auto second = Call<SocketData>("findTable", {{"playerId", b}, {"type", "nolimit"}, {"bootAmount", "10000"}});
    EXPECT_EQ(second->response.tbid, first->response.tbid);

    struct Case {
        std::string type, boot;
    };
    // Each pair fails in its own way: among them are an unknown type and a boot amount that is not
    // a number. "OLC" is refused even with 5000, an amount that "limit" accepts in another test.
    for (const Case& c : std::vector<Case>{{"limit", "999"}, {"poker", "1000"}, {"limit", "abc"}, {"OLC", "5000"}}) {
        auto refused = Call<SocketData>("findTable", {{"playerId", a}, {"type", c.type}, {"bootAmount", c.boot}});
        EXPECT_EQ(refused->status, "error") << c.type << " " << c.boot;
        EXPECT_FALSE(refused->popupMessageBody.empty());
    }
    std::ostringstream out;
    // A negative grant takes chips away. Leaving exactly 100 of the start chips means a boot of
    // 1000 is out of reach.
    AdminCommands(*Operator(), 0, out).Grant(a, -(config_.startChips - 100), 0);
    auto poor = Call<SocketData>("findTable", {{"playerId", a}, {"type", "limit"}, {"bootAmount", "1000"}});
    EXPECT_EQ(poor->status, "error");
}

TEST_F(LobbyTest, PrivateTablesAreJoinedByTheirCode) {
    std::string host = LoginGuest("host"), guest = LoginGuest("guest");
    auto made = Call<SocketData>("findTable", {{"playerId", host}, {"type", "private"}, {"bootAmount", "5000"}});
    ASSERT_EQ(made->status, "success");
    std::string code;
    // The code is read from the live table itself, and copied out inside the callback so that no
    // table pointer is used after it.
    OnTables([&] { code = server_->Tables().Table(made->response.tbid)->privateCode; });
    ASSERT_EQ(code.size(), 6u);
    // The guest sends only the code; the table and its boot amount come back from the server,
    // which shows the code alone leads to the host's table.
    auto joined = Call<SocketData>("private_table_code", {{"playerId", guest}, {"code", code}});
    ASSERT_EQ(joined->status, "success");
    EXPECT_EQ(joined->response.tbid, made->response.tbid);
    EXPECT_EQ(joined->response.tblBootedAmount, "5000");
    // This code has the right length of six, so it is refused for matching no table and not for
    // its form. The request after it leaves the code out altogether.
    auto wrong = Call<SocketData>("private_table_code", {{"playerId", guest}, {"code", "ZZZZZZ"}});
    EXPECT_EQ(wrong->status, "error");
    EXPECT_FALSE(wrong->popupMessageBody.empty());
    EXPECT_EQ(Call<SocketData>("private_table_code", {{"playerId", guest}})->status, "error");
}

// Four hours are 14400 seconds, and both sides of that limit are tested: one second before it and
// exactly on it. Logins in between check that `lastbonus` reports the same remaining wait as the
// refusal does.
TEST_F(LobbyTest, DailyBonusComesEveryFourHours) {
    std::string player = LoginGuest("bonus");
    auto granted = Call<PlayerData>("dailyReward", {{"playerId", player}});
    ASSERT_EQ(granted->status, "success");
    EXPECT_EQ(granted->response.reward, std::to_string(config_.dailyChips));
    EXPECT_EQ(granted->response.forcesideshow, std::to_string(config_.dailyCredits));

    // 14400 - 14399 leaves one second to wait, which both the refusal and the login must report.
    clock_.Advance(14399);
    auto early = Call<PlayerData>("dailyReward", {{"playerId", player}});
    EXPECT_EQ(early->status, "error");
    EXPECT_EQ(early->response.timediff, "1");
    EXPECT_EQ(Call<PlayerData>("onUserLogin", GuestPayload("bonus"))->response.lastbonus, "1");

    clock_.Advance(1);
    EXPECT_EQ(Call<PlayerData>("dailyReward", {{"playerId", player}})->status, "success");
    auto login = Call<PlayerData>("onUserLogin", GuestPayload("bonus"));
    // Two bonuses were granted and one was refused, so a total of exactly two also shows that the
    // early attempt paid nothing.
    EXPECT_EQ(login->response.chips, std::to_string(config_.startChips + 2 * config_.dailyChips));
    EXPECT_EQ(login->response.forcesideshow, std::to_string(config_.startCredits + 2 * config_.dailyCredits));
    // No time has passed since the second bonus, so the whole wait lies ahead again.
    EXPECT_EQ(login->response.lastbonus, "14400");
}

TEST_F(LobbyTest, VideoRewardsStopAtTheDailyCapAndComeBackNextDay) {
    std::string player = LoginGuest("video");
    // Two rounds match the videoDailyCap set in Configure; change one and the other has to follow.
    for (int i = 0; i < 2; ++i) {
        auto granted = Call<PlayerData>("videoSeenReward", {{"playerId", player}});
        EXPECT_EQ(granted->status, "success");
        EXPECT_EQ(granted->response.reward, std::to_string(config_.videoChips));
    }
    auto capped = Call<PlayerData>("videoSeenReward", {{"playerId", player}});
    EXPECT_EQ(capped->status, "error");
    EXPECT_FALSE(capped->popupMessageBody.empty());
    // A full day of 86400 seconds reaches the next calendar day whatever time of day the clock
    // started at.
    clock_.Advance(86400);
    EXPECT_EQ(Call<PlayerData>("videoSeenReward", {{"playerId", player}})->status, "success");
}

TEST_F(LobbyTest, NameSelectorStoresTheChoiceWithinLimits) {
    std::string player = LoginGuest("names");
    auto saved = Call<PlayerData>("nameSelector", {{"playerId", player}, {"profile", "3"}, {"tempname", "Ace"}});
    ASSERT_EQ(saved->status, "success");
    EXPECT_EQ(saved->response.profile, "3");
    EXPECT_EQ(saved->response.tempname, "Ace");
    // A request without "tempname" changes the picture only, and the stored name "Ace" stays. The
    // value -1 is a valid profile, while -2 in the list below is not.
    auto pictureOnly = Call<PlayerData>("nameSelector", {{"playerId", player}, {"profile", "-1"}});
    EXPECT_EQ(pictureOnly->response.profile, "-1");
    EXPECT_EQ(pictureOnly->response.tempname, "Ace");
    // The refused values are a number below the range, text in place of a number, an empty name
    // and a name of 65 characters.
    for (const json& bad :
         {json{{"playerId", player}, {"profile", "-2"}}, json{{"playerId", player}, {"profile", "x"}},
          json{{"playerId", player}, {"tempname", ""}}, json{{"playerId", player}, {"tempname", std::string(65, 'a')}}})
        EXPECT_EQ(Call<PlayerData>("nameSelector", bad)->status, "error") << bad.dump();
    // Reading the profile back through a login shows that the choice was stored, and that none of
    // the refused requests changed it.
    auto login = Call<PlayerData>("onUserLogin", GuestPayload("names"));
    EXPECT_EQ(login->response.profile, "-1");
    EXPECT_EQ(login->response.tempname, "Ace");
}

// None of these calls sends a player id. The promotion and the video answer what Configure set,
// while the tap bonus is turned down with a popup text.
TEST_F(LobbyTest, PromotionVideoAndTapBonus) {
    auto promo = Call<PlayerData>("getPromotionalImage");
    EXPECT_EQ(promo->status, "success");
    EXPECT_EQ(promo->response.imageUrl, config_.promotionalImageUrl);
    EXPECT_EQ(promo->response.promotionalURLString, config_.promotionalLink);
    auto video = Call<SocketData>("getYoutubeUrl");
    EXPECT_EQ(video->status, "success");
    EXPECT_EQ(video->response.url, config_.liveVideoUrl);
    auto tap = Call<PlayerData>("tapBonus");
    EXPECT_EQ(tap->status, "error");
    EXPECT_FALSE(tap->popupMessageBody.empty());
}

TEST_F(LobbyTest, GameImagesListTheAssetFolderWhichIsServed) {
    // Four files are laid out but only two may be listed: notes.txt is not a picture, and "gifts"
    // lies in a subfolder.
    std::filesystem::create_directories(config_.assetDir / "Android");
    { std::ofstream(config_.assetDir / "0.png") << "png-bytes"; }
    { std::ofstream(config_.assetDir / "table_bg.jpg") << "jpg-bytes"; }
    { std::ofstream(config_.assetDir / "notes.txt") << "not a picture"; }
    { std::ofstream(config_.assetDir / "Android" / "gifts") << "bundle"; }
    auto images = Call<DownloadImageData>("getGameImages");
    ASSERT_EQ(images->status, "success");
    ASSERT_EQ(images->response.size(), 2u);
    // The key is the file name without its extension, and the entries are expected in name order,
    // so "0" comes before "table_bg".
    EXPECT_EQ(images->response[0].image_key, "0");
    EXPECT_EQ(images->response[0].image_url, config_.assetUrl + "0.png");
    EXPECT_EQ(images->response[1].image_key, "table_bg");

    auto picture = client_->Get("/brisk-images/0.png");
    EXPECT_EQ(picture.status, 200);
    EXPECT_EQ(picture.body, "png-bytes");
    EXPECT_EQ(picture.contentType, "image/png");
    // A file in a subfolder is served although the list leaves it out, and the doubled slash in
    // the path must not get in the way.
    EXPECT_EQ(client_->Get("/brisk-images//Android/gifts").body, "bundle");
    // The link itself lies inside the asset folder but leads to a file outside it, so checking the
    // text of the path alone would let it through.
    std::filesystem::create_symlink(dir_ / "server.conf", config_.assetDir / "link.png");
    // Tries to leave the folder with plain and percent-encoded parent steps, by way of an existing
    // subfolder and through the link. The folder itself and a missing file are in the list too:
    // all get the same 404, so the status does not tell a forbidden path from an absent one.
    for (const char* target :
         {"/brisk-images/../server.conf", "/brisk-images/%2e%2e/server.conf", "/brisk-images/Android/../../server.key",
          "/brisk-images/", "/brisk-images/missing.png", "/brisk-images/link.png", "/brisk-images/..%2fserver.conf"}) {
        auto refused = client_->Get(target);
        EXPECT_EQ(refused.status, 404) << target;
        // The body is checked as well, because a 404 that still carried a file's contents would
        // pass the status check.
        EXPECT_EQ(refused.body.find("aes"), std::string::npos) << target;
    }
}

}  // namespace
}  // namespace tp::server::test
