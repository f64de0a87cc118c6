#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "server/api/HttpExchange.h"
#include "server/api/PayloadCipher.h"
#include "server/api/ServerConfig.h"
#include "server/api/SessionToken.h"
#include "server/api/SlotsMachine.h"

namespace tp::server {

class AccountStore;
class AndarBaharHouse;
class AssetFolder;
class Clock;
class Logger;
class StoreReceiptVerifier;
class TableDirectory;
struct Account;

// The lobby's HTTPS endpoints: reads the envelope, checks the input, does the work on the account store and the
// table directory, and answers with the encrypted record. Runs on the logic thread; nothing here throws.
class ApiService {
public:
    struct Services {
        AccountStore& accounts;
        TableDirectory& tables;
        const Clock& clock;
        const StoreReceiptVerifier& store;
        const AssetFolder* assets = nullptr;
        Logger* log = nullptr;
    };

    ApiService(const ServerConfig& config, Services services);
    ~ApiService();

    HttpAnswer Handle(const HttpRequest& request);

    // Seconds of maintenance left; 0 when none.
    std::int64_t MaintenanceSecondsLeft();

    static constexpr const char* MAINTENANCE_KEY = "maintenance_until";

private:
    class Payload;
    using Handler = std::function<HttpAnswer(ApiService&, const Payload&)>;
    struct Endpoint {
        const char* method;
        bool needsPayload;
        Handler handler;
    };

    HttpAnswer Dispatch(const Endpoint& endpoint, const std::string& path, const std::string& query,
                        const HttpRequest& request);
    HttpAnswer ServeAsset(const std::string& relative, const HttpRequest& request);

    HttpAnswer GetVersion(const Payload&);
    HttpAnswer GetMmode(const Payload&);
    HttpAnswer OnUserLogin(const Payload&);
    HttpAnswer CheckUserMultiLogin(const Payload&, const Account&);
    HttpAnswer TableList(const Payload&, const Account&);
    HttpAnswer FindTable(const Payload&, const Account&);
    HttpAnswer PrivateTableCode(const Payload&, const Account&);
    HttpAnswer DailyReward(const Payload&, const Account&);
    HttpAnswer VideoSeenReward(const Payload&, const Account&);
    HttpAnswer GetPromotionalImage(const Payload&);
    HttpAnswer GetGameImages(const Payload&);
    HttpAnswer GetSlots(const Payload&, const Account&);
    HttpAnswer NameSelector(const Payload&, const Account&);
    HttpAnswer UpdateVipDetails(const Payload&, const Account&);
    HttpAnswer PackageListing(const Payload&);
    HttpAnswer DealsListing(const Payload&, const Account&);
    HttpAnswer Purchase(const Payload&, const Account&, bool deal);
    HttpAnswer GetYoutubeUrl(const Payload&);
    HttpAnswer TapBonus(const Payload&);

    // The player named by "playerId" (with a good "sessionToken" when `needsSession`), or the refusal to send.
    std::optional<Account> Player(const Payload& payload, HttpAnswer& refusal, bool needsSession);
    // The verdict on the request's "sessionToken"; a good one counts as a use.
    SessionToken::Check SessionOf(const Payload& payload, const Account& account);

    HttpAnswer Answer(const std::string& json);
    HttpAnswer Refuse(const std::string& body, const std::string& title = "", const std::string& word = "");
    static HttpAnswer Plain(int status, std::string body);
    void Log(const std::string& line);

    const ServerConfig& config_;
    Services services_;
    PayloadCipher cipher_;
    SlotsMachine slots_;
    std::unique_ptr<AndarBaharHouse> andarBahar_;
    SessionToken sessions_;
    std::map<std::string, Endpoint> endpoints_;
};

}  // namespace tp::server
