#pragma once

#include "server/api/HttpsServer.h"
#include "server/net/SocketIoServerSettings.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tp::server {

// One chip package or deal of the store.
struct StoreOffer {
    std::string id;         // server id of the offer
    std::string productId;  // the app store's product id; also the package name the client reports
    std::int64_t chips = 0;
    std::int64_t credits = 0;  // force-side-show credits
    std::string discount;
    std::string promoType = "3";  // 0, 1, 2 pick a badge; anything else shows none
    bool vip = false;             // a deal of the VIP edition
    std::string price;            // the display price the payment provider charges
};

// Everything the server is told by its configuration file (TOML); every value has a sensible default except the
// AES key and IV. Relative paths are taken from the folder of the file.
struct ServerConfig {
    // [server]
    // bind_address: an IP address, "localhost" (127.0.0.1 and ::1) or a list of these; each is listened on.
    std::vector<std::string> bindAddresses = {"127.0.0.1"};
    std::uint16_t apiPort = 8443;
    int networkThreads = 2;
    std::filesystem::path database = "teenpatti.db";  // the SQLite file, unless [database] url is set
    std::filesystem::path certificate = "server.crt";
    std::filesystem::path privateKey = "server.key";
    std::filesystem::path assetDir = "brisk-images";
    std::string publicUrl = "https://127.0.0.1";  // scheme and host the clients use
    std::string assetUrl;                         // default publicUrl + ":" + apiPort + "/brisk-images/"

    // [database] url: a PostgreSQL connection URL (postgresql://user[:password]@host:port/db). When set, the accounts
    // live there, shared by every process of a cluster, and `database` is not used. It may hold a password: show it
    // only as DatabaseShown().
    std::string databaseUrl;
    // Where the accounts live, as SqlAccountStore::Open and AccountWriter::Open take it: the URL, else the file.
    std::string DatabaseLocation() const { return databaseUrl.empty() ? database.string() : databaseUrl; }
    // The same for messages and logs, the password masked.
    std::string DatabaseShown() const;

    // [support] where the game's support links lead: the support mail's mailbox and the page About and Terms open.
    std::string supportMail = "support@localhost";  // a mailbox of this machine
    std::string supportPageUrl;                     // default assetUrl + "support.txt", the page init writes

    // [security]
    std::string aesKey;
    std::string aesIv;
    std::int64_t sessionIdleSeconds = 7 * 86400;  // a session token unused this long is refused

    // [limits]
    int maxConnections = 1024;
    int maxConnectionsPerAddress = 128;
    double requestsPerSecond = 50;  // per address, sustained
    double requestBurst = 200;      // per address, at once
    int requestTimeoutSeconds = 15;
    int idleTimeoutSeconds = 60;
    std::size_t maxQueryBytes = 64 * 1024;
    std::size_t maxBodyBytes = 64 * 1024;
    // address_share_percent: the most of max_connections one address may hold. pressure_percent: from this fill
    // of max_connections on, each new connection closes an idle kept-alive one, or else one that has waited
    // pressure_grace_seconds for its first request.
    int addressSharePercent = HttpsServer::Options::DEFAULT_ADDRESS_SHARE_PERCENT;
    int pressurePercent = HttpsServer::Options::DEFAULT_PRESSURE_PERCENT;
    double pressureGraceSeconds = HttpsServer::Options::DEFAULT_PRESSURE_GRACE_SECONDS;
    // trusted_proxies: load balancers (HAProxy with send-proxy-v2) whose connections name the client in a PROXY
    // header; the limits then apply to the client's address, not the balancer's.
    std::vector<std::string> trustedProxies;
    // The tables' connections: table_send_queue_bytes of unsent messages drop a client that stopped reading (its
    // seat is kept as on any lost connection); past table_event_queue_bytes of its events waiting for the tables,
    // or table_event_queue_total_bytes of everyone's, a connection is not read until they are handled.
    std::size_t tableSendQueueBytes = SocketIoServerSettings::DEFAULT_MAX_OUTGOING_BYTES;
    std::size_t tableEventQueueBytes = SocketIoServerSettings::DEFAULT_MAX_INBOX_BYTES;
    std::size_t tableEventQueueTotalBytes = SocketIoServerSettings::DEFAULT_MAX_INBOX_TOTAL_BYTES;

    // [game]
    std::string version = "1.0";
    std::int64_t fbChips = 100000;
    std::string pinkyUrl;
    std::int64_t startChips = 50000000;
    std::int64_t startCredits = 5;
    std::int64_t maxAccountsPerDevice = 5;
    std::int64_t maxSlotChaalAmount = 64000000;
    std::string promotionalImageUrl;
    std::string promotionalLink;
    std::string liveVideoUrl;
    int maxProfilePicture = 20;  // stock pictures 0 .. this; -1 is the account's own photo

    // [bonus]
    std::int64_t dailyIntervalSeconds = 14400;
    std::int64_t dailyChips = 1000000;
    std::int64_t dailyCredits = 1;
    std::int64_t videoChips = 500000;
    std::int64_t videoCredits = 0;
    std::int64_t videoDailyCap = 10;

    // [slots]
    std::int64_t slotsMinBet = 1000000;
    std::int64_t slotPair = 2;
    std::int64_t slotColor = 3;
    std::int64_t slotSeq = 4;
    std::int64_t slotPureSeq = 6;
    std::int64_t slotTrail = 10;
    std::optional<std::uint64_t> slotsSeed;  // tests only: a fixed generator seed

    // [andar_bahar]
    // min_stake: each side's stake is 0 or at least this; max_stake: the two stakes together at most this.
    // andar_return_percent / bahar_return_percent: what a winning stake returns, in percent of itself (the stake
    // included), rounded down to whole chips: 190 pays 1.9 times the stake.
    std::int64_t abMinStake = 100;
    std::int64_t abMaxStake = 10000000;
    std::int64_t abAndarReturnPercent = 190;
    std::int64_t abBaharReturnPercent = 200;
    std::optional<std::uint64_t> abSeed;  // tests only: a reproducible shuffle instead of the cryptographic one

    // [tables]
    std::map<std::string, std::vector<std::int64_t>> bootAmounts;  // by table type, in the listing order
    std::string tableHost = "127.0.0.1";
    std::uint16_t firstTablePort = 0;  // default apiPort + 1
    int tablePorts = 1;
    std::string tableProto = "wss";
    std::uint16_t tablePublicPort = 0;  // the port the lobby names when a proxy stands in front; 0: the one listened on
    // The table server's timings, in seconds, and its bots.
    double turnSeconds = 20;
    double sideShowSeconds = 10;
    double variationSeconds = 10;
    double timerGraceSeconds = 2;  // added to every timeout for the network
    double startDelaySeconds = 3;
    double nextGameDelaySeconds = 1;
    double reservationSeconds = 120;  // a seat found by the lobby waits this long for the player's "play"
    int botCount = 40;
    std::int64_t botChips = 50000000;  // bots are topped up to this when they run low
    int botFillTo = 3;                 // bots join until this many players sit
    double botJoinSeconds = 5;
    double botMinSeconds = 1.5;
    double botMaxSeconds = 4;
    // Tests only: "steady" bots play predictably while a person is in the game (TableConfig::botsSteady), and a
    // deck seed makes the deals reproducible.
    bool botsSteady = false;
    std::optional<std::uint64_t> deckSeed;

    // [server] role: what this process runs. Api and Tables processes make a cluster on one shared database.
    enum class Role { Both, Api, Tables };
    Role role = Role::Both;
    // [cluster] A table process's name in the database's directory (default: tables.host and the public table
    // port; keep it across restarts, so a restarted process refunds its own games), the most tables it takes, and
    // how long a process may miss its heartbeat (once a TableServer tick) before a live one takes over.
    std::string processId;
    std::int64_t tableCapacity = 5000;
    std::int64_t heartbeatExpirySeconds = 5;

    // [store]
    std::string storeKey;  // HMAC key of the payment provider's receipts
    bool purchaseMakesVip = true;
    std::vector<StoreOffer> packages;
    std::vector<StoreOffer> deals;

    // The folder of the configuration file; relative paths above are resolved against it by Load.
    std::filesystem::path folder;

    struct LoadResult;
    static LoadResult Load(const std::filesystem::path& file);
    static LoadResult Parse(const std::string& text, const std::filesystem::path& folder);

    // "https://127.0.0.1:8443, https://[::1]:8443": each bind address with the scheme and port, for the log.
    std::string ListenUrls(const std::string& scheme, std::uint16_t port) const;

    // The table types in listing order.
    static const std::vector<std::string>& TableTypes();
    static ServerConfig Defaults();
};

struct ServerConfig::LoadResult {
    std::optional<ServerConfig> config;
    std::string error;
};

}  // namespace tp::server
