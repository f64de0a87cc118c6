#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "server/api/HttpExchange.h"
#include "server/api/PayloadCipher.h"
#include "server/api/ServerConfig.h"
#include "server/api/SessionToken.h"
#include "server/api/SlotsMachine.h"
#include "server/api/TableDirectory.h"

namespace tp::server {

class AccountStore;
class AccountWriter;
class AndarBaharHouse;
class AssetFolder;
class Clock;
class Logger;
class LogicLoop;
class StoreReceiptVerifier;
struct Account;

// The lobby's HTTPS endpoints: reads the envelope, checks the input, does the work on the account store and the
// table directory, and answers with the encrypted record. Runs on the logic thread; nothing here throws.
// A request that changes an account does its database part on the writer and is answered once that is durable.
// Reads stay on the logic thread's own connection rather than queueing on the writer: in WAL mode they never wait
// for a batch or its sync, and they see every batch committed before its completion was posted, so an answer built
// in a completion reads what it just wrote. Checks a change depends on (balance, session, order id) run inside its
// job, where they see the jobs submitted before it.
class ApiService {
public:
    struct Services {
        AccountStore& accounts;  // reads on the logic thread; the writes too when there is no writer
        TableDirectory& tables;
        const Clock& clock;
        const StoreReceiptVerifier& store;
        const AssetFolder* assets = nullptr;
        Logger* log = nullptr;
        // Both or neither: the writer runs the changes, the loop hears their completions.
        AccountWriter* writer = nullptr;
        LogicLoop* logic = nullptr;
    };
    using Reply = std::function<void(HttpAnswer)>;

    ApiService(const ServerConfig& config, Services services);
    ~ApiService();

    // `reply` runs once, on the logic thread: at once, or when the change the request made is durable.
    void Handle(const HttpRequest& request, Reply reply);
    // For use without a writer (tools, benchmarks), where every answer is given at once.
    HttpAnswer Handle(const HttpRequest& request);

    // Seconds of maintenance left; 0 when none.
    std::int64_t MaintenanceSecondsLeft();

    static constexpr const char* MAINTENANCE_KEY = "maintenance_until";

private:
    class Payload;
    using Handler = std::function<void(ApiService&, const Payload&, Reply)>;
    struct Endpoint {
        const char* method;
        bool needsPayload;
        Handler handler;
    };

    void Dispatch(const Endpoint& endpoint, const std::string& path, const std::string& query,
                  const HttpRequest& request, Reply reply);
    HttpAnswer ServeAsset(const std::string& relative, const HttpRequest& request);

    HttpAnswer GetVersion(const Payload&);
    HttpAnswer GetMmode(const Payload&);
    void OnUserLogin(const Payload&, Reply reply);
    HttpAnswer LoginAnswer(const Account& account, const std::string& token, std::int64_t now,
                           const std::optional<TableAddress>& seat);
    void CheckUserMultiLogin(const Payload&, const Account&, Reply reply);
    HttpAnswer TableList(const Payload&, const Account&);
    void FindTable(const Payload&, const Account&, Reply reply);
    void PrivateTableCode(const Payload&, const Account&, Reply reply);
    void DailyReward(const Payload&, Reply reply);
    void VideoSeenReward(const Payload&, Reply reply);
    HttpAnswer GetPromotionalImage(const Payload&);
    HttpAnswer GetGameImages(const Payload&);
    void GetSlots(const Payload&, Reply reply);
    void AndarBaharRound(const Payload&, Reply reply);
    void NameSelector(const Payload&, Reply reply);
    void UpdateVipDetails(const Payload&, Reply reply);
    HttpAnswer PackageListing(const Payload&);
    HttpAnswer DealsListing(const Payload&, const Account&);
    void PurchaseChips(const Payload& payload, Reply reply) { Purchase(payload, false, std::move(reply)); }
    void PurchaseDealChips(const Payload& payload, Reply reply) { Purchase(payload, true, std::move(reply)); }
    void Purchase(const Payload&, bool deal, Reply reply);
    HttpAnswer GetYoutubeUrl(const Payload&);
    HttpAnswer TapBonus(const Payload&);

    // What the checks of a player-bound request found; anything but Good is refused as Refusal() says.
    enum class Gate { Good, NoPlayerId, NotFound, Blocked, SessionRefused, SessionExpired };
    // The player named by "playerId" (with a good "sessionToken" when `needsSession`) in `accounts`, judged by
    // `sessions`; `touchDue` tells that the good session's use should be written back.
    std::optional<Account> Player(AccountStore& accounts, SessionToken& sessions, const std::string& playerId,
                                  std::string_view token, bool needsSession, std::int64_t now, Gate& gate,
                                  bool& touchDue);
    HttpAnswer Refusal(Gate gate, const std::string& endpoint);
    // Runs `work` on the writer (at once without one; false refuses it and takes back its changes); `done` runs
    // on the logic thread once it is durable, with false when it was not.
    // The jobs of one `key` (the player's id) run in order on one lane; those of different keys side by side.
    void Write(std::function<bool(AccountStore&)> work, std::function<void(bool durable)> done, const std::string& key);
    // A change for the player the request names: `act` runs on the writer after the checks of Player() passed;
    // `answer` builds the reply on the logic thread from the player and the result, nullopt when the change was
    // not made durable.
    template <class Result>
    void ForPlayer(const Payload& payload, Reply reply, std::function<Result(AccountStore&, const Account&)> act,
                   std::function<HttpAnswer(const Account&, std::optional<Result>&)> answer);
    // The tables' answer, run on the logic thread wherever the tables give it.
    TableDirectory::Answer Home(TableDirectory::Answer answer);
    // Notes a good session's use on the writer, then runs `then`.
    void Touch(const std::string& playerId, std::function<void()> then);

    HttpAnswer Answer(const std::string& json);
    HttpAnswer Refuse(const std::string& body, const std::string& title = "", const std::string& word = "");
    static HttpAnswer Plain(int status, std::string body);
    void Log(const std::string& line);

    const ServerConfig& config_;
    Services services_;
    PayloadCipher cipher_;
    SessionToken sessions_;  // the logic thread's
    // What the jobs use on a writer lane's thread, one for each lane: a player's jobs always run on one lane.
    struct LaneState {
        LaneState(SlotsMachine s, std::unique_ptr<AndarBaharHouse> house);
        SlotsMachine slots;
        std::unique_ptr<AndarBaharHouse> andarBahar;
        SessionToken sessions;
    };
    std::vector<std::unique_ptr<LaneState>> lanes_;
    LaneState& LaneFor(const std::string& key);
    std::map<std::string, Endpoint> endpoints_;
};

}  // namespace tp::server
