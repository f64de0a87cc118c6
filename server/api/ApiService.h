#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "server/api/HttpExchange.h"
#include "server/api/PayloadCipher.h"
#include "server/api/ServerConfig.h"
#include "server/api/SlotsMachine.h"

namespace tp::server {

class AccountStore;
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
    HttpAnswer CheckUserMultiLogin(const Payload&);
    HttpAnswer TableList(const Payload&);
    HttpAnswer FindTable(const Payload&);
    HttpAnswer PrivateTableCode(const Payload&);
    HttpAnswer DailyReward(const Payload&);
    HttpAnswer VideoSeenReward(const Payload&);
    HttpAnswer GetPromotionalImage(const Payload&);
    HttpAnswer GetGameImages(const Payload&);
    HttpAnswer GetSlots(const Payload&);
    HttpAnswer NameSelector(const Payload&);
    HttpAnswer UpdateVipDetails(const Payload&);
    HttpAnswer PackageListing(const Payload&);
    HttpAnswer DealsListing(const Payload&);
    HttpAnswer Purchase(const Payload&, bool deal);
    HttpAnswer GetYoutubeUrl(const Payload&);
    HttpAnswer TapBonus(const Payload&);

    // The player named by "playerId", or the refusal to send.
    std::optional<Account> Player(const Payload& payload, HttpAnswer& refusal);

    HttpAnswer Answer(const std::string& json);
    HttpAnswer Refuse(const std::string& body, const std::string& title = "", const std::string& word = "");
    static HttpAnswer Plain(int status, std::string body);
    void Log(const std::string& line);

    const ServerConfig& config_;
    Services services_;
    PayloadCipher cipher_;
    SlotsMachine slots_;
    std::map<std::string, Endpoint> endpoints_;
};

}  // namespace tp::server
