/*
 * Turns a TOML text into a checked configuration. Parse begins with Defaults, so a key that is
 * absent keeps its built-in value, and the readers overwrite what the text names. They do not stop
 * at a fault but write it to one shared error text, where a later fault replaces an earlier one.
 * If that text stays empty, Parse checks ranges and combinations, fills in values derived from
 * others and makes paths relative to the file's folder. The result is either a whole configuration
 * or a message, never both.
 */
#include "server/api/ServerConfig.h"

#include <boost/asio/ip/address.hpp>
#include <toml++/toml.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <sstream>

#include "server/db/PostgresDatabase.h"
#include "server/db/SqlDatabase.h"

namespace tp::server {
namespace {

// Copies one key into `out` by the type of `out`. An absent key or a value of the wrong kind
// leaves `out` as it was; the latter also sets `error`. Success does not clear `error`, so an
// earlier fault survives the reads after it.
template <class T>
void Read(const toml::table& root, const char* section, const char* key, T& out, std::string& error) {
    // A missing section gives an empty node here instead of throwing, so sections are optional as
    // well.
    auto node = root[section][key];
    if (!node) return;
    if constexpr (std::is_same_v<T, std::string>) {
        if (auto v = node.value<std::string>(); v && node.is_string()) out = *v;
        else error = std::string(section) + "." + key + " must be a text";
    } else if constexpr (std::is_same_v<T, bool>) {
        // value can convert between kinds, so the extra test makes the number 1 an error instead
        // of true.
        if (auto v = node.value<bool>(); v && node.is_boolean()) out = *v;
        else error = std::string(section) + "." + key + " must be true or false";
    } else if constexpr (std::is_same_v<T, double>) {
        // A whole number such as 5 is accepted here too. TOML also allows nan and inf, which pass
        // this point and are left to the range checks in Parse.
        if (auto v = node.value<double>()) out = *v;
        else error = std::string(section) + "." + key + " must be a number";
    } else {
        auto v = node.value<std::int64_t>();
        // The sign is tested before the cast, because -1 as an unsigned number is the largest one
        // and would fit a 64-bit unsigned target. The limit follows the target's type: a 16-bit
        // field refuses 65536.
        if (!v || !node.is_integer() || *v < 0 || static_cast<std::uint64_t>(*v) > std::numeric_limits<T>::max())
            error = std::string(section) + "." + key + " must be a whole number from 0";
        else out = static_cast<T>(*v);
    }
}

// Keeps "no seed given" apart from a seed of 0: the optional stays empty only if the key is
// absent.
void ReadSeed(const toml::table& root, const char* section, const char* key, std::optional<std::uint64_t>& out,
              std::string& error) {
    if (!root[section][key]) return;
    std::uint64_t seed = 0;
    Read(root, section, key, seed, error);
    out = seed;
}

void ReadPath(const toml::table& root, const char* section, const char* key, std::filesystem::path& out,
              std::string& error) {
    // Starting from the present path means an absent key writes the same path back.
    std::string text = out.string();
    Read(root, section, key, text, error);
    out = text;
}

// An absent key gives an empty list, so the caller tests for the key before replacing its
// defaults. An empty list in the text is valid and leaves no offers of that kind.
std::vector<StoreOffer> ReadOffers(const toml::table& root, const char* key, std::string& error) {
    std::vector<StoreOffer> offers;
    const toml::array* list = root["store"][key].as_array();
    if (!list) return offers;
    for (const auto& item : *list) {
        const toml::table* entry = item.as_table();
        if (!entry) {
            error = std::string("store.") + key + " must be a list of tables";
            return {};
        }
        toml::table wrapped;
        // Read looks for a key inside a named section, but a list item has no name. Putting a copy
        // under "o" lets the same reader serve both.
        wrapped.insert("o", *entry);
        StoreOffer offer;
        Read(wrapped, "o", "id", offer.id, error);
        Read(wrapped, "o", "product_id", offer.productId, error);
        Read(wrapped, "o", "chips", offer.chips, error);
        Read(wrapped, "o", "credits", offer.credits, error);
        Read(wrapped, "o", "discount", offer.discount, error);
        Read(wrapped, "o", "promo_type", offer.promoType, error);
        Read(wrapped, "o", "vip", offer.vip, error);
        Read(wrapped, "o", "price", offer.price, error);
        if (offer.productId.empty()) error = std::string("store.") + key + ": every offer needs a product_id";
        // An offer without its own id goes by its product id, so `id` is filled whenever
        // product_id is.
        if (offer.id.empty()) offer.id = offer.productId;
        offers.push_back(offer);
    }
    return offers;
}

// One address, "localhost" or a list of them; "localhost" stands for both loopback addresses, so the server answers
// whichever family a client's resolver puts first.
void ReadBindAddresses(const toml::table& root, std::vector<std::string>& out, std::string& error) {
    auto node = root["server"]["bind_address"];
    if (!node) return;
    // A single value and a list are brought into the same form, so one loop checks both.
    std::vector<toml::node_view<const toml::node>> items;
    if (const toml::array* list = node.as_array()) {
        for (const auto& item : *list) items.emplace_back(item);
    } else {
        items.push_back(node);
    }
    std::vector<std::string> addresses;
    auto add = [&](const std::string& address) {
        if (std::find(addresses.begin(), addresses.end(), address) == addresses.end()) addresses.push_back(address);
    };
    for (const auto& item : items) {
        auto text = item.is_string() ? item.value<std::string>() : std::nullopt;
        boost::system::error_code ec;
        // "localhost" is a name and would fail as an address, so it is not parsed. With `ec`
        // passed in, a bad address is reported there and does not throw.
        if (text && *text != "localhost") boost::asio::ip::make_address(*text, ec);
        if (!text || ec) {
            // One bad item refuses the whole setting. Clearing the list leads to the same error as
            // an empty list does.
            addresses.clear();
            break;
        }
        if (*text == "localhost") {
            add("127.0.0.1");
            add("::1");
        } else {
            add(*text);
        }
    }
    if (addresses.empty()) {
        error = "server.bind_address must be an IP address, \"localhost\" or a list of these";
        return;
    }
    // Reached only when all items were good, so a faulty setting never replaces part of the old
    // addresses.
    out = addresses;
}

// [limits] trusted_proxies: the balancers' addresses, in the form the server sees its peers in.
void ReadTrustedProxies(const toml::table& root, std::vector<std::string>& out, std::string& error) {
    auto node = root["limits"]["trusted_proxies"];
    if (!node) return;
    const toml::array* list = node.as_array();
    std::vector<std::string> addresses;
    // `list` doubles as the fault mark: it is null from the start if the value is no list, and a
    // bad item sets it to null. An empty list is therefore valid and means no proxies.
    for (std::size_t i = 0; list != nullptr && i < list->size(); ++i) {
        auto text = (*list)[i].value<std::string>();
        boost::system::error_code ec;
        auto address = text ? boost::asio::ip::make_address(*text, ec) : boost::asio::ip::address();
        if (!text || ec) {
            list = nullptr;
            break;
        }
        // Writing the parsed address back gives one spelling for each address: "2001:DB8:0:0::1"
        // becomes "2001:db8::1", so plain text comparison works.
        addresses.push_back(address.to_string());
    }
    if (list == nullptr) {
        error = "limits.trusted_proxies must be a list of IP addresses";
        return;
    }
    out = addresses;
}

// An absolute path stands as it is, and so does a relative one when no folder is known. Otherwise
// "a.db" in folder "conf" becomes "conf/a.db".
std::filesystem::path Resolve(const std::filesystem::path& folder, const std::filesystem::path& path) {
    return path.is_absolute() || folder.empty() ? path : folder / path;
}

// Bytes above 0x7f are negative where char is signed and fail the first test; where it is unsigned
// they fail the second. Text beyond ASCII is refused either way.
bool IsPrintable(const std::string& text) {
    for (char c : text)
        if (c < 0x20 || c > 0x7e) return false;
    return true;
}

}  // namespace

std::string ServerConfig::ListenUrls(const std::string& scheme, std::uint16_t port) const {
    std::string urls;
    for (const auto& address : bindAddresses) {
        // An IPv4 address has no colon, so a colon marks IPv6. Such an address needs brackets to
        // set it apart from the port: ::1 with port 8443 becomes [::1]:8443.
        bool v6 = address.find(':') != std::string::npos;
        urls += (urls.empty() ? "" : ", ") + scheme + "://" + (v6 ? "[" + address + "]" : address) + ":" +
                std::to_string(port);
    }
    return urls;
}

// Parse accepts just these names as keys of boot_amounts. The static list lasts for the whole run,
// so callers may keep the reference.
const std::vector<std::string>& ServerConfig::TableTypes() {
    static const std::vector<std::string> types = {"limit", "nolimit", "private", "OLC", "variation_limit",
                                                   "variation_nolimit"};
    return types;
}

// Parse still refuses a configuration whose keys do not fit its rules, so these values are a
// starting point and need not be complete.
ServerConfig ServerConfig::Defaults() {
    ServerConfig config;
    config.bootAmounts = {
        {"limit", {1000, 5000, 10000, 50000, 100000, 500000}},
        {"nolimit", {10000, 50000, 100000, 500000}},
        {"private", {1000, 5000, 10000, 50000, 100000}},
        {"OLC", {1000}},
        {"variation_limit", {1000, 5000, 10000, 50000, 100000, 500000}},
        {"variation_nolimit", {10000, 50000, 100000, 500000}},
    };
    // This list and the two below run in parallel: entry i of each describes the same pack. All
    // three must hold the 11 entries that the loop counts.
    static constexpr std::int64_t PACK_CHIPS[] = {1000000,   3000000,   6000000,    12000000,   25000000,  50000000,
                                                  100000000, 250000000, 500000000, 1000000000, 2500000000};
    static constexpr const char* PACK_DISCOUNT[] = {"",    "",    "5%",  "10%", "10%", "15%",
                                                    "20%", "25%", "30%", "35%", "40%"};
    static constexpr const char* PACK_PRICE[] = {"Rs 10",  "Rs 25",   "Rs 49",   "Rs 89",   "Rs 179", "Rs 349",
                                                 "Rs 649", "Rs 1,499", "Rs 2,799", "Rs 4,999", "Rs 9,999"};
    // Names count from 1 while i counts from 0, so packs 5, 8 and 11 get promo types "0", "1" and
    // "2", and the others get "3". The values are given by position and must follow the order of
    // StoreOffer's fields.
    for (int i = 0; i < 11; ++i) {
        std::string product = "com.orvantile.pack" + std::to_string(i + 1);
        config.packages.push_back({product, product, PACK_CHIPS[i], 0, PACK_DISCOUNT[i],
                                   i == 4 ? "0" : (i == 7 ? "1" : (i == 10 ? "2" : "3")), false, PACK_PRICE[i]});
    }
    static constexpr const char* DEAL_PRICE[] = {"Rs 99", "Rs 249", "Rs 499"};
    static constexpr std::int64_t DEAL_CHIPS[] = {20000000, 60000000, 150000000};
    static constexpr std::int64_t DEAL_CREDITS[] = {10, 30, 80};
    // The first round adds the three plain deals, the second their VIP forms with twice the chips
    // and credits at the same price. Deal 2 gives 60000000 chips and 30 credits, its VIP form
    // 120000000 and 60, both for Rs 249.
    for (int vip = 0; vip < 2; ++vip)
        for (int i = 0; i < 3; ++i) {
            std::string product = "com.orvantile.deal" + std::to_string(i + 1) + (vip ? "_vip" : "");
            config.deals.push_back({product, product, DEAL_CHIPS[i] * (vip ? 2 : 1), DEAL_CREDITS[i] * (vip ? 2 : 1),
                                    vip ? "100% more" : "", "3", vip == 1, DEAL_PRICE[i]});
        }
    return config;
}

ServerConfig::LoadResult ServerConfig::Load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {std::nullopt, "cannot read " + file.string()};
    std::stringstream text;
    text << in.rdbuf();
    // A bare file name has an empty parent folder, so the path is made absolute first. Relative
    // paths in the file then have a folder to start from.
    return Parse(text.str(), std::filesystem::absolute(file).parent_path());
}

// A set URL wins over the file path. It can contain a password, so it is shown through MaskedUrl.
std::string ServerConfig::DatabaseShown() const {
    return databaseUrl.empty() ? database.string() : PostgresDatabase::MaskedUrl(databaseUrl);
}

// `folder` is the base for relative paths in the text; if it is empty they stay relative to the
// working directory.
ServerConfig::LoadResult ServerConfig::Parse(const std::string& text, const std::filesystem::path& folder) {
    toml::table root;
    try {
        root = toml::parse(text);
    } catch (const toml::parse_error& e) {
        std::ostringstream message;
        message << "configuration is not valid TOML: " << e.description() << " (line " << e.source().begin.line
                << ")";
        return {std::nullopt, message.str()};
    }
    ServerConfig c = Defaults();
    c.folder = folder;
    std::string error;
    ReadBindAddresses(root, c.bindAddresses, error);
    Read(root, "server", "api_port", c.apiPort, error);
    Read(root, "server", "network_threads", c.networkThreads, error);
    ReadPath(root, "server", "database", c.database, error);
    Read(root, "database", "url", c.databaseUrl, error);
    // An empty URL is allowed and leaves the choice to the file path in server.database.
    if (!c.databaseUrl.empty() && !SqlDatabase::IsPostgresUrl(c.databaseUrl))
        error = "database.url must be a postgresql:// URL";
    ReadPath(root, "server", "certificate", c.certificate, error);
    ReadPath(root, "server", "private_key", c.privateKey, error);
    ReadPath(root, "server", "asset_dir", c.assetDir, error);
    Read(root, "server", "public_url", c.publicUrl, error);
    Read(root, "server", "asset_url", c.assetUrl, error);
    Read(root, "security", "aes_key", c.aesKey, error);
    Read(root, "security", "aes_iv", c.aesIv, error);
    Read(root, "security", "session_idle_seconds", c.sessionIdleSeconds, error);
    Read(root, "limits", "max_connections", c.maxConnections, error);
    Read(root, "limits", "max_connections_per_address", c.maxConnectionsPerAddress, error);
    Read(root, "limits", "requests_per_second", c.requestsPerSecond, error);
    Read(root, "limits", "request_burst", c.requestBurst, error);
    Read(root, "limits", "request_timeout_seconds", c.requestTimeoutSeconds, error);
    Read(root, "limits", "idle_timeout_seconds", c.idleTimeoutSeconds, error);
    Read(root, "limits", "max_query_bytes", c.maxQueryBytes, error);
    Read(root, "limits", "max_body_bytes", c.maxBodyBytes, error);
    Read(root, "limits", "address_share_percent", c.addressSharePercent, error);
    Read(root, "limits", "pressure_percent", c.pressurePercent, error);
    ReadTrustedProxies(root, c.trustedProxies, error);
    Read(root, "limits", "pressure_grace_seconds", c.pressureGraceSeconds, error);
    Read(root, "limits", "table_send_queue_bytes", c.tableSendQueueBytes, error);
    Read(root, "limits", "table_event_queue_bytes", c.tableEventQueueBytes, error);
    Read(root, "limits", "table_event_queue_total_bytes", c.tableEventQueueTotalBytes, error);
    Read(root, "support", "mail", c.supportMail, error);
    Read(root, "support", "page_url", c.supportPageUrl, error);
    Read(root, "game", "version", c.version, error);
    Read(root, "game", "fb_chips", c.fbChips, error);
    Read(root, "game", "pinky_url", c.pinkyUrl, error);
    Read(root, "game", "start_chips", c.startChips, error);
    Read(root, "game", "start_credits", c.startCredits, error);
    Read(root, "game", "max_accounts_per_device", c.maxAccountsPerDevice, error);
    Read(root, "game", "max_slot_chaal_amount", c.maxSlotChaalAmount, error);
    Read(root, "game", "promotional_image_url", c.promotionalImageUrl, error);
    Read(root, "game", "promotional_link", c.promotionalLink, error);
    Read(root, "game", "live_video_url", c.liveVideoUrl, error);
    Read(root, "game", "max_profile_picture", c.maxProfilePicture, error);
    Read(root, "bonus", "daily_interval_seconds", c.dailyIntervalSeconds, error);
    Read(root, "bonus", "daily_chips", c.dailyChips, error);
    Read(root, "bonus", "daily_credits", c.dailyCredits, error);
    Read(root, "bonus", "video_chips", c.videoChips, error);
    Read(root, "bonus", "video_credits", c.videoCredits, error);
    Read(root, "bonus", "video_daily_cap", c.videoDailyCap, error);
    Read(root, "slots", "min_bet", c.slotsMinBet, error);
    Read(root, "slots", "pair", c.slotPair, error);
    Read(root, "slots", "color", c.slotColor, error);
    Read(root, "slots", "sequence", c.slotSeq, error);
    Read(root, "slots", "pure_sequence", c.slotPureSeq, error);
    Read(root, "slots", "trail", c.slotTrail, error);
    ReadSeed(root, "slots", "seed", c.slotsSeed, error);
    Read(root, "andar_bahar", "min_stake", c.abMinStake, error);
    Read(root, "andar_bahar", "max_stake", c.abMaxStake, error);
    Read(root, "andar_bahar", "andar_return_percent", c.abAndarReturnPercent, error);
    Read(root, "andar_bahar", "bahar_return_percent", c.abBaharReturnPercent, error);
    ReadSeed(root, "andar_bahar", "seed", c.abSeed, error);
    // Types that the text does not name keep their default amounts. With limit = [2000], "limit"
    // offers 2000 alone while "nolimit" still has its four.
    if (const toml::table* boots = root["tables"]["boot_amounts"].as_table()) {
        for (const auto& [key, value] : *boots) {
            std::string type(key.str());
            const toml::array* list = value.as_array();
            bool known = std::find(TableTypes().begin(), TableTypes().end(), type) != TableTypes().end();
            if (!known || !list) {
                error = "tables.boot_amounts." + type + " is not a known table type with a list of amounts";
                // The other types are still read, but the error already rules out a result.
                continue;
            }
            std::vector<std::int64_t> amounts;
            for (const auto& amount : *list) {
                auto v = amount.value<std::int64_t>();
                if (!v || *v <= 0) error = "tables.boot_amounts." + type + " must hold positive whole numbers";
                else amounts.push_back(*v);
            }
            // The list replaces the defaults for this type and is not added to them.
            c.bootAmounts[type] = amounts;
        }
    }
    Read(root, "tables", "host", c.tableHost, error);
    Read(root, "tables", "first_port", c.firstTablePort, error);
    Read(root, "tables", "ports", c.tablePorts, error);
    Read(root, "tables", "proto", c.tableProto, error);
    Read(root, "tables", "turn_seconds", c.turnSeconds, error);
    Read(root, "tables", "side_show_seconds", c.sideShowSeconds, error);
    Read(root, "tables", "variation_seconds", c.variationSeconds, error);
    Read(root, "tables", "timer_grace_seconds", c.timerGraceSeconds, error);
    Read(root, "tables", "start_delay_seconds", c.startDelaySeconds, error);
    Read(root, "tables", "next_game_delay_seconds", c.nextGameDelaySeconds, error);
    Read(root, "tables", "reservation_seconds", c.reservationSeconds, error);
    Read(root, "tables", "bots", c.botCount, error);
    Read(root, "tables", "bot_chips", c.botChips, error);
    Read(root, "tables", "bot_fill_to", c.botFillTo, error);
    Read(root, "tables", "bot_join_seconds", c.botJoinSeconds, error);
    Read(root, "tables", "bot_min_seconds", c.botMinSeconds, error);
    Read(root, "tables", "bot_max_seconds", c.botMaxSeconds, error);
    Read(root, "tables", "public_port", c.tablePublicPort, error);
    // The text is needed only to set the flag below, so it starts as the name of the default
    // style.
    std::string botStyle = "normal";
    Read(root, "tables", "bot_style", botStyle, error);
    if (botStyle != "normal" && botStyle != "steady") error = "tables.bot_style must be \"normal\" or \"steady\"";
    c.botsSteady = botStyle == "steady";
    ReadSeed(root, "tables", "deck_seed", c.deckSeed, error);
    std::string role = "both";
    Read(root, "server", "role", role, error);
    const std::map<std::string, Role> roles = {{"both", Role::Both}, {"api", Role::Api}, {"tables", Role::Tables}};
    auto named = roles.find(role);
    if (named == roles.end()) error = "server.role must be \"both\", \"api\" or \"tables\"";
    // An unknown role falls back to Both merely to give the field a value; the error set above
    // keeps this configuration from being returned.
    c.role = named == roles.end() ? Role::Both : named->second;
    Read(root, "cluster", "process_id", c.processId, error);
    Read(root, "cluster", "capacity", c.tableCapacity, error);
    Read(root, "cluster", "heartbeat_expiry_seconds", c.heartbeatExpirySeconds, error);
    Read(root, "store", "hmac_key", c.storeKey, error);
    Read(root, "store", "purchase_makes_vip", c.purchaseMakesVip, error);
    // Testing for the key keeps the default packages when it is absent. When it is there, the
    // given list replaces all of them, and the deals below work the same way.
    if (root["store"]["packages"]) c.packages = ReadOffers(root, "packages", error);
    if (root["store"]["deals"]) c.deals = ReadOffers(root, "deals", error);
    // Stops before the range checks, which can then rely on every field holding a default or a
    // properly read value.
    if (!error.empty()) return {std::nullopt, error};

    // AES-256 takes a key of 32 bytes. size counts bytes, and the printable test makes that equal
    // to the number of characters.
    if (c.aesKey.size() != 32 || !IsPrintable(c.aesKey))
        return {std::nullopt, "security.aes_key must be exactly 32 printable ASCII characters"};
    // The IV has to fill one AES block, which is 16 bytes.
    if (c.aesIv.size() != 16 || !IsPrintable(c.aesIv))
        return {std::nullopt, "security.aes_iv must be exactly 16 printable ASCII characters"};
    if (c.storeKey.size() < 16) return {std::nullopt, "store.hmac_key must hold at least 16 characters"};
    if (c.apiPort == 0) return {std::nullopt, "server.api_port must be from 1 to 65535"};
    if (c.sessionIdleSeconds <= 0) return {std::nullopt, "security.session_idle_seconds must be positive"};
    // Too small a number of threads or ports is raised to 1 and not treated as an error.
    if (c.networkThreads < 1) c.networkThreads = 1;
    if (c.tablePorts < 1) c.tablePorts = 1;
    // 0 stands for "not set": with the API on port 8443 the tables begin at 8444. This has to come
    // before the process id below, which may contain the port.
    if (c.firstTablePort == 0) c.firstTablePort = static_cast<std::uint16_t>(c.apiPort + 1);
    // The default id joins host and port, with the public port preferred if it is set. Host
    // "localhost" with table port 8444 and no public port gives "localhost:8444".
    if (c.processId.empty())
        c.processId = c.tableHost + ":" + std::to_string(c.tablePublicPort != 0 ? c.tablePublicPort : c.firstTablePort);
    if (c.heartbeatExpirySeconds < 2 || c.tableCapacity < 1)
        return {std::nullopt, "cluster: heartbeat_expiry_seconds must be at least 2 and capacity positive"};
    // The test is written as !(seconds >= 0) because nan fails every comparison: it is refused
    // here, while seconds < 0 would let it pass. 86400 seconds are one day.
    for (double seconds : {c.turnSeconds, c.sideShowSeconds, c.variationSeconds, c.timerGraceSeconds,
                           c.startDelaySeconds, c.nextGameDelaySeconds, c.reservationSeconds, c.botJoinSeconds,
                           c.botMinSeconds, c.botMaxSeconds})
        if (!(seconds >= 0) || seconds > 86400) return {std::nullopt, "tables: times must be from 0 to 86400 seconds"};
    // The loop above allows 0, which suits a delay but not the time for a turn. The shortest bot
    // time must not exceed the longest, so that the two form a range.
    if (c.turnSeconds <= 0 || c.botMaxSeconds < c.botMinSeconds)
        return {std::nullopt, "tables: turn_seconds must be positive and bot_max_seconds at least bot_min_seconds"};
    // The bounds keep every pay-out far from overflowing.
    if (c.abMinStake < 1 || c.abMaxStake < c.abMinStake || c.abMaxStake > 1000000000000000)
        return {std::nullopt, "andar_bahar: min_stake must be positive and max_stake from min_stake to 10^15"};
    for (std::int64_t percent : {c.abAndarReturnPercent, c.abBaharReturnPercent})
        if (percent < 100 || percent > 10000)
            return {std::nullopt, "andar_bahar: the return percents must be from 100 to 10000"};
    // A token bucket like RateLimiter takes one whole token for a request and never holds more
    // than the burst. With a burst of 0.5 it would refuse every request.
    if (c.requestsPerSecond <= 0 || c.requestBurst < 1) return {std::nullopt, "limits: request rates must be positive"};
    if (c.addressSharePercent < 1 || c.addressSharePercent > 100 || c.pressurePercent < 1 || c.pressurePercent > 100)
        return {std::nullopt, "limits: address_share_percent and pressure_percent must be from 1 to 100"};
    // The negated test refuses nan here as well.
    if (!(c.pressureGraceSeconds >= 0) || c.pressureGraceSeconds > 86400)
        return {std::nullopt, "limits.pressure_grace_seconds must be from 0 to 86400"};
    if (c.tableSendQueueBytes == 0 || c.tableEventQueueBytes == 0 || c.tableEventQueueTotalBytes == 0)
        return {std::nullopt, "limits: the table queue sizes must be positive"};
    while (!c.publicUrl.empty() && c.publicUrl.back() == '/') c.publicUrl.pop_back();
    // The slashes at the end of the public URL are gone by now, so the port can follow the host
    // directly: "host/" with port 8443 leads to "host:8443/brisk-images/".
    if (c.assetUrl.empty()) c.assetUrl = c.publicUrl + ":" + std::to_string(c.apiPort) + "/brisk-images/";
    // This builds on the asset URL and so comes after it. The file name is added without a
    // separator, so a configured asset_url has to end in a slash.
    if (c.supportPageUrl.empty()) c.supportPageUrl = c.assetUrl + "support.txt";
    // From here on the paths no longer depend on the directory the server was started in, provided
    // a folder was given.
    c.database = Resolve(folder, c.database);
    c.certificate = Resolve(folder, c.certificate);
    c.privateKey = Resolve(folder, c.privateKey);
    c.assetDir = Resolve(folder, c.assetDir);
    return {c, {}};
}

}  // namespace tp::server
