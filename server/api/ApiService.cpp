/*
 * Answers the game's HTTP requests: the path is looked up in an endpoint table, the encrypted JSON
 * payload is opened where the endpoint needs one, and the handler replies with an encrypted JSON
 * record. Reading endpoints check the player on the calling thread. Endpoints that change an
 * account run the check and the change as one job, on a writer lane when there is a writer and at
 * once otherwise, and a completion builds the answer from what the job left in a shared holder. A
 * reply may come after the handler returned, so jobs copy what they need and the service must
 * outlive them.
 */
#include "server/api/ApiService.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <limits>

#include "server/api/AndarBaharHouse.h"
#include "server/api/AssetFolder.h"
#include "server/api/Clock.h"
#include "server/api/Logger.h"
#include "server/api/LogicLoop.h"
#include "server/api/SessionToken.h"
#include "server/api/StoreReceiptVerifier.h"
#include "server/api/TableDirectory.h"
#include "server/db/AccountStore.h"
#include "server/db/AccountWriter.h"
#include "server/db/SqlAccountStore.h"
#include "server/rules/ShuffledDeckSource.h"

namespace tp::server {

using nlohmann::json;

namespace {

// Counted in bytes, not characters. Purchase allows a receipt four times this length.
constexpr std::size_t MAX_FIELD_BYTES = 256;
constexpr const char* ASSET_PREFIX = "brisk-images/";
constexpr const char* TRY_AGAIN = "Something went wrong. Please try again.";
// Purchase compares a refusal with this constant by address to decide whether to log it, so hand
// on this pointer itself and not another copy of the text.
constexpr const char* NOT_CONFIRMED = "The store could not confirm this purchase.";

// Accepts a leading minus, unlike AndarBaharHouse::ParseStake, so callers check the range
// themselves. "-1" gives -1, while "+5", " 5", "5x", an empty text and a number beyond 64 bits
// give nothing.
std::optional<std::int64_t> ParseAmount(const std::string& text) {
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// An empty text passes. NameSelector turns empty names away on its own, while OnUserLogin accepts
// them and keeps the account's present name.
bool IsValidUtf8(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        // The top bits of the lead byte tell how many bytes follow: 0xC3 >> 5 is 6, so one more
        // belongs to the character. The value 4 marks a byte that cannot start a character, such
        // as a stray continuation byte.
        std::size_t extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 4;
        // Tested before the inner loop so that text[i + k] stays inside the text; a character cut
        // off at the end fails here.
        if (extra == 4 || i + extra >= text.size()) return false;
        if (c < 0x20 || c == 0x7f) return false;  // no control characters in names
        for (std::size_t k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 2) return false;
        i += extra + 1;
    }
    return true;
}

// Leaves out "response": the caller adds it before the record is dumped.
json Head(const std::string& status, const std::string& word = "", const std::string& title = "",
          const std::string& body = "") {
    return json{{"status", status}, {"responseMessage", word}, {"popupMessageTitle", title}, {"popupMessageBody", body}};
}

std::string Text(std::int64_t value) { return std::to_string(value); }

// Form fields of an application/x-www-form-urlencoded body.
std::map<std::string, std::string> ParseForm(const std::string& body) {
    // A broken escape empties the whole piece instead of passing it on half decoded: "a%4" and
    // "a%zz" both give an empty string, while "%41+b" gives "A b".
    auto decode = [](std::string_view in) {
        std::string out;
        for (std::size_t i = 0; i < in.size(); ++i) {
            if (in[i] == '+') {
                out += ' ';
            } else if (in[i] == '%' && i + 2 < in.size()) {
                int value = 0;
                auto [end, ec] = std::from_chars(in.data() + i + 1, in.data() + i + 3, value, 16);
                // Both digits must be used up. For "%4z" from_chars stops after the 4, so end
                // falls short and the escape counts as broken.
                if (ec != std::errc() || end != in.data() + i + 3) return std::string();
                out += static_cast<char>(value);
                i += 2;
            } else if (in[i] == '%') {
                return std::string();
            } else {
                out += in[i];
            }
        }
        return out;
    };
    std::map<std::string, std::string> fields;
    std::size_t start = 0;
    // The last piece moves start to size + 1, which ends the loop. An empty piece, as after a
    // trailing "&", has no "=" and is skipped. When a field is repeated, the later value replaces
    // the earlier one.
    while (start <= body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        std::string_view pair(body.data() + start, end - start);
        auto eq = pair.find('=');
        if (eq != std::string_view::npos) fields[decode(pair.substr(0, eq))] = decode(pair.substr(eq + 1));
        start = end + 1;
    }
    return fields;
}

}  // namespace

// The decrypted JSON object of a request; every value the client sends is text.
class ApiService::Payload {
public:
    Payload() = default;
    explicit Payload(json object) : object_(std::move(object)) {}

    // A whole number is read as if it had been sent as text, so 100 and "100" give the same
    // result. Other kinds, such as booleans, objects and fractions, count as missing.
    std::optional<std::string> Get(const char* key) const {
        auto it = object_.find(key);
        if (it == object_.end()) return std::nullopt;
        if (it->is_string()) return it->get<std::string>();
        if (it->is_number_integer()) return std::to_string(it->get<std::int64_t>());
        return std::nullopt;
    }
    // A text of at most MAX_FIELD_BYTES, required non-empty.
    std::optional<std::string> Required(const char* key) const {
        auto value = Get(key);
        if (!value || value->empty() || value->size() > MAX_FIELD_BYTES) return std::nullopt;
        return value;
    }
    // The text of a string value without a copy; empty when missing or not text.
    std::string_view View(const char* key) const {
        // The view points into object_ and lasts no longer than this payload. ForPlayer therefore
        // copies the token before it hands it to a job.
        auto it = object_.find(key);
        return it != object_.end() && it->is_string() ? std::string_view(it->get_ref<const std::string&>())
                                                      : std::string_view();
    }
    std::string form;      // the order id of a purchase report
    std::string endpoint;  // for the log

private:
    // Stays empty for endpoints that need no payload, so their lookups find nothing.
    json object_ = json::object();
};

ApiService::LaneState::LaneState(SlotsMachine s, std::unique_ptr<AndarBaharHouse> house)
    : slots(std::move(s)), andarBahar(std::move(house)) {}

ApiService::ApiService(const ServerConfig& config, Services services)
    : config_(config), services_(services), cipher_(config.aesKey, config.aesIv) {
    // A seed given for tests makes each lane's deals repeatable: the first lane's are those of one writer.
    auto seeded = [](std::optional<std::uint64_t> seed, int lane) {
        // Adding the lane number keeps lanes with a common seed from dealing the same cards: a
        // seed of 7 over three lanes gives 7, 8 and 9.
        return seed ? std::optional<std::uint64_t>(*seed + static_cast<std::uint64_t>(lane)) : std::nullopt;
    };
    // One state for each writer lane, or a single one when the work runs on the calling thread.
    // LaneFor indexes this list by the writer's lane number, so the two counts must agree.
    const int lanes = services.writer ? services.writer->Lanes() : 1;
    for (int lane = 0; lane < lanes; ++lane) {
        auto abSeed = seeded(config.abSeed, lane);
        lanes_.push_back(std::make_unique<LaneState>(
            SlotsMachine({config.slotPair, config.slotColor, config.slotSeq, config.slotPureSeq, config.slotTrail},
                         seeded(config.slotsSeed, lane)),
            std::make_unique<AndarBaharHouse>(
                AndarBaharHouse::Settings{
                    config.abMinStake, config.abMaxStake, {config.abAndarReturnPercent, config.abBaharReturnPercent}},
                abSeed ? std::make_unique<ShuffledDeckSource>(*abSeed) : std::make_unique<ShuffledDeckSource>(),
                AndarBaharHouse::Services{services.accounts, services.clock, services.log})));
    }
    // For handlers that have their answer when they return. The flag decides whether Dispatch
    // insists on an encrypted id; without it the query is ignored and the handler gets an empty
    // payload.
    auto get = [](HttpAnswer (ApiService::*method)(const Payload&), bool payload) {
        return Endpoint{"GET", payload,
                        [method](ApiService& self, const Payload& p, Reply reply) { reply((self.*method)(p)); }};
    };
    // Endpoints that act for a player: the "playerId" must name a known account that is not blocked, and the
    // "sessionToken" must be that account's current one. These only read; a session use due to be noted is
    // written on the writer before the answer goes.
    auto forPlayer = [](auto call, bool needsSession = true) {
        return Endpoint{"GET", true, [call, needsSession](ApiService& self, const Payload& p, Reply reply) {
                            // Stands when playerId is missing, empty or too long; Player
                            // overwrites it in the other cases.
                            Gate gate = Gate::NoPlayerId;
                            bool touchDue = false;
                            auto id = p.Required("playerId");
                            auto account = id ? self.Player(self.services_.accounts, self.sessions_, *id,
                                                            p.View("sessionToken"), needsSession,
                                                            self.services_.clock.NowSeconds(), gate, touchDue)
                                              : std::nullopt;
                            if (!account) return reply(self.Refusal(gate, p.endpoint));
                            // The usual path when no session use has to be noted: the handler runs
                            // at once and the writer is not involved.
                            if (!touchDue) return call(self, p, *account, std::move(reply));
                            // The payload and the account are copied because both originals are
                            // gone once this handler returns, and the write may finish later.
                            self.Touch(account->playerId, [&self, p, account = *account, call,
                                                           reply = std::move(reply)]() mutable {
                                call(self, p, account, std::move(reply));
                            });
                        }};
    };
    auto player = [&](HttpAnswer (ApiService::*call)(const Payload&, const Account&)) {
        return forPlayer([call](ApiService& self, const Payload& p, const Account& a, Reply reply) {
            reply((self.*call)(p, a));
        });
    };
    // Endpoints that ask the tables answer when the tables do.
    auto asks = [&](void (ApiService::*call)(const Payload&, const Account&, Reply)) {
        return forPlayer([call](ApiService& self, const Payload& p, const Account& a, Reply reply) {
            (self.*call)(p, a, std::move(reply));
        });
    };
    // Endpoints that change the player's account check the player on the writer, in the job that does the change.
    auto change = [](const char* verb, void (ApiService::*call)(const Payload&, Reply)) {
        // The flag is set for GET alone, since Dispatch takes a POST's payload from the form
        // whatever the flag says.
        return Endpoint{verb, std::string_view(verb) == "GET",
                        [call](ApiService& self, const Payload& p, Reply reply) { (self.*call)(p, std::move(reply)); }};
    };
    // The keys are compared with the whole path after its leading slashes are removed, so case
    // matters and a trailing slash does not match.
    endpoints_ = {
        {"getVersion", get(&ApiService::GetVersion, false)},
        {"getMmode", get(&ApiService::GetMmode, false)},
        {"onUserLogin", change("GET", &ApiService::OnUserLogin)},
        {"dealsListing", player(&ApiService::DealsListing)},
        {"dailyReward", change("GET", &ApiService::DailyReward)},
        {"tapBonus", get(&ApiService::TapBonus, false)},
        {"findTable", asks(&ApiService::FindTable)},
        {"private_table_code", asks(&ApiService::PrivateTableCode)},
        {"tableList", player(&ApiService::TableList)},
        {"purchase_chips", change("POST", &ApiService::PurchaseChips)},
        {"purchase_deal_chips", change("POST", &ApiService::PurchaseDealChips)},
        {"getGameImages", get(&ApiService::GetGameImages, false)},
        {"packageListing", get(&ApiService::PackageListing, false)},
        {"videoSeenReward", change("GET", &ApiService::VideoSeenReward)},
        {"getPromotionalImage", get(&ApiService::GetPromotionalImage, false)},
        {"getSlots", change("GET", &ApiService::GetSlots)},
        {"andarBaharRound", change("GET", &ApiService::AndarBaharRound)},
        {"nameSelector", change("GET", &ApiService::NameSelector)},
        // An older device's token has been replaced, yet it must still hear that it is no longer the latest.
        {"checkUserMultiLogin",
         forPlayer([](ApiService& self, const Payload& p, const Account& a,
                      Reply reply) { self.CheckUserMultiLogin(p, a, std::move(reply)); },
                   false)},
        {"updatevipdetails", change("GET", &ApiService::UpdateVipDetails)},
        {"getYoutubeUrl", get(&ApiService::GetYoutubeUrl, false)},
    };
}

ApiService::~ApiService() = default;

// Without a logger the line is dropped, so callers need no check of their own.
void ApiService::Log(const std::string& line) {
    if (services_.log) services_.log->Write(line);
}

HttpAnswer ApiService::Plain(int status, std::string body) {
    HttpAnswer answer;
    answer.status = status;
    answer.body = std::move(body);
    return answer;
}

HttpAnswer ApiService::Answer(const std::string& text) {
    auto sealed = cipher_.Encrypt(text);
    // When encryption fails, a bare 500 goes out, so the record does not leave unencrypted.
    if (!sealed) return Plain(500, "Internal error\n");
    HttpAnswer answer;
    answer.body = std::move(*sealed);
    return answer;
}

// A refusal is encrypted like any other answer. The client sees it by the record's status, and
// "response" is an empty object so that the key is present.
HttpAnswer ApiService::Refuse(const std::string& body, const std::string& title, const std::string& word) {
    json record = Head("error", word, title, body);
    record["response"] = json::object();
    return Answer(record.dump());
}

void ApiService::Handle(const HttpRequest& request, Reply reply) {
    // The limit covers the whole target, path and query together, and is tested before parts of it
    // are copied.
    if (request.target.size() > config_.maxQueryBytes) return reply(Plain(400, "Request too long\n"));
    std::string path = request.target.substr(0, request.target.find('?'));
    // Must come before the slashes are removed, because it counts on the path's original length.
    // In "/getSlots?id=x" the path has 9 characters, so the query starts at 10; without a "?" the
    // lengths are equal and the query is empty.
    std::string query = path.size() < request.target.size() ? request.target.substr(path.size() + 1) : "";
    while (!path.empty() && path.front() == '/') path.erase(path.begin());
    // rfind from position 0 can match at the start only. Assets pass by the endpoint table, so
    // they need no player and are sent unencrypted.
    if (path.rfind(ASSET_PREFIX, 0) == 0) return reply(ServeAsset(path.substr(std::char_traits<char>::length(ASSET_PREFIX)), request));
    auto it = endpoints_.find(path);
    if (it == endpoints_.end()) return reply(Plain(404, "Not found\n"));
    if (request.method != it->second.method) {
        HttpAnswer answer = Plain(405, "Method not allowed\n");
        answer.allow = it->second.method;
        return reply(std::move(answer));
    }
    Dispatch(it->second, path, query, request, std::move(reply));
}

void ApiService::Dispatch(const Endpoint& endpoint, const std::string& path, const std::string& query,
                          const HttpRequest& request, Reply reply) {
    Payload payload;
    if (std::string(endpoint.method) == "POST") {
        auto form = ParseForm(request.body);
        std::string sealed = form["playerData"];
        // Base64 holds no spaces: a "+" that arrived unescaped was turned into one by the form decoding.
        for (char& c : sealed)
            if (c == ' ') c = '+';
        auto plain = cipher_.Decrypt(sealed);
        // With exceptions off, broken JSON gives a discarded value, which is not an object. The
        // one is_object test thus covers broken JSON as well as arrays and plain values.
        auto object = plain ? json::parse(*plain, nullptr, false) : json();
        if (!plain || !object.is_object()) {
            Log(path + ": refused, playerData does not decrypt to a JSON object");
            return reply(Refuse("The purchase report could not be read.", "Purchase Failed"));
        }
        payload = Payload(std::move(object));
        // The order id travels beside playerData in the form, not inside the encrypted object, so
        // it is carried over separately for Purchase.
        payload.form = form["order_id"];
    } else if (endpoint.needsPayload) {
        // The id is read from the raw query: "+", "/" and "=" are Base64 here, never form escapes.
        std::optional<std::string> sealed;
        std::size_t start = 0;
        // The first "id=" wins and later ones are ignored, unlike in ParseForm. start may equal
        // the query's length, where compare still works and sees an empty piece.
        while (start <= query.size() && !sealed) {
            std::size_t end = query.find('&', start);
            if (end == std::string::npos) end = query.size();
            if (query.compare(start, 3, "id=") == 0) sealed = query.substr(start + 3, end - start - 3);
            start = end + 1;
        }
        if (!sealed || sealed->empty()) {
            Log(path + ": refused, no id");
            return reply(Refuse("The request was incomplete. Please try again."));
        }
        auto plain = cipher_.Decrypt(*sealed);
        if (!plain) {
            Log(path + ": refused, id does not decrypt");
            return reply(Refuse("The request could not be read. Please update the game or try again."));
        }
        auto object = json::parse(*plain, nullptr, false);
        if (!object.is_object()) {
            Log(path + ": refused, payload is not a JSON object");
            return reply(Refuse("The request could not be read. Please update the game or try again."));
        }
        payload = Payload(std::move(object));
    }
    // Set after the payload was filled, because assigning a new Payload replaces every field, this
    // one included.
    payload.endpoint = path;
    // A handler that threw before it answered is answered here; one that threw after has answered already.
    auto answered = std::make_shared<bool>(false);
    // The flag is shared by all copies of this reply, so one answer gets out however many copies
    // the handlers and their jobs hold.
    Reply once = [answered, reply = std::move(reply)](HttpAnswer answer) {
        if (*answered) return;
        *answered = true;
        reply(std::move(answer));
    };
    try {
        // The reply is copied and not moved, because the catch below still needs it. The try
        // covers what runs before the handler returns; work that the writer or the logic loop runs
        // later is outside it.
        endpoint.handler(*this, payload, once);
    } catch (const std::exception& e) {
        Log(path + ": failed: " + e.what());
        once(Refuse(TRY_AGAIN));
    }
}

HttpAnswer ApiService::Handle(const HttpRequest& request) {
    // Shared, so that an answer given late (there is a writer after all) lands somewhere harmless.
    auto answer = std::make_shared<std::optional<HttpAnswer>>();
    Handle(request, [answer](HttpAnswer given) { *answer = std::move(given); });
    // An answer still pending at this point gives a 500, so this form suits a service whose
    // handlers answer before they return, as they can without a writer and a logic loop.
    return *answer ? std::move(**answer) : Plain(500, "Internal error\n");
}

HttpAnswer ApiService::ServeAsset(const std::string& relative, const HttpRequest& request) {
    if (request.method != "GET" && request.method != "HEAD") {
        HttpAnswer answer = Plain(405, "Method not allowed\n");
        answer.allow = "GET, HEAD";
        return answer;
    }
    std::string path = relative.substr(0, relative.find('?'));
    // Without an asset folder the answer is the same 404 as for a file that does not exist.
    auto file = services_.assets ? services_.assets->Read(path) : std::nullopt;
    if (!file) return Plain(404, "Not found\n");
    HttpAnswer answer;
    answer.contentType = file->contentType;
    answer.body = std::move(file->bytes);
    return answer;
}

// Reading endpoints call this with the service's own store and sessions_, writer jobs with their
// job's store and their lane's sessions. It tells through gate why no account came back and writes
// nothing itself: touchDue asks the caller to note the session's use.
std::optional<Account> ApiService::Player(AccountStore& accounts, SessionToken& sessions, const std::string& playerId,
                                          std::string_view token, bool needsSession, std::int64_t now, Gate& gate,
                                          bool& touchDue) {
    touchDue = false;
    auto account = accounts.FindByPlayerId(playerId);
    gate = !account ? Gate::NotFound : account->blocked ? Gate::Blocked : Gate::Good;
    // Without needsSession an unblocked account passes whatever token came, and touchDue stays
    // false. CheckUserMultiLogin relies on this and judges the token itself.
    if (gate != Gate::Good || !needsSession) return gate == Gate::Good ? account : std::nullopt;
    auto verdict = sessions.Judge(account->sessionHash, account->sessionUsedAt, token, now, config_.sessionIdleSeconds);
    if (verdict != SessionToken::Check::Good) {
        gate = verdict == SessionToken::Check::Expired ? Gate::SessionExpired : Gate::SessionRefused;
        return std::nullopt;
    }
    // True once the last noted use is at least TOUCH_SECONDS old, so requests in between cause no
    // write.
    touchDue = now - account->sessionUsedAt >= SessionToken::TOUCH_SECONDS;
    return account;
}

HttpAnswer ApiService::Refusal(Gate gate, const std::string& endpoint) {
    switch (gate) {
        case Gate::Good:
        case Gate::NoPlayerId:
            break;
        case Gate::NotFound:
            return Refuse("Player not found. Please log in again.", "", "playerNotFound");
        case Gate::Blocked:
            return Refuse("Your account has been blocked. Please contact support.", "block");
        case Gate::SessionRefused:
        case Gate::SessionExpired:
            // The client gets the same text in both session cases; the log alone tells an expired
            // session from a wrong token.
            Log(endpoint + (gate == Gate::SessionExpired ? ": refused, the session expired"
                                                         : ": refused, not the account's session token"));
            return Refuse(SessionToken::REFUSAL_BODY, SessionToken::REFUSAL_TITLE);
    }
    return Refuse("The request was incomplete. Please try again.");
}

// Runs work and then done. With a writer, done comes later on the logic loop; without one, both
// have run before this returns, so callers must not count on either order relative to their own
// next lines. Jobs with equal keys go to the same lane.
void ApiService::Write(std::function<bool(AccountStore&)> work, std::function<void(bool durable)> done,
                       const std::string& key) {
    // Without the writer the work's own result stands for durable: true means that the change was
    // kept.
    if (!services_.writer || !services_.logic) return done(work(services_.accounts));
    services_.writer->Submit(
        *services_.logic, [work = std::move(work)](SqlAccountStore& store) { return work(store); },
        [done = std::move(done)](AccountWriter::Outcome outcome) { done(outcome == AccountWriter::Outcome::Durable); },
        key);
}

// Call this inside a job with the key the job was submitted under. Another key could pick the
// sessions, slots and deck of a lane that is running at the same time.
ApiService::LaneState& ApiService::LaneFor(const std::string& key) {
    const int lane = services_.writer && services_.logic ? services_.writer->LaneOf(key) : 0;
    return *lanes_[static_cast<std::size_t>(lane)];
}

// The common path of endpoints that change an account: act runs inside the job once the player has
// passed, and answer builds the reply afterwards. act can run on the writer's thread, so it must
// use the store it is given and its lane's state, not services_.accounts or sessions_. answer must
// cope with an empty result, which means that nothing was kept.
template <class Result>
void ApiService::ForPlayer(const Payload& payload, Reply reply,
                           std::function<Result(AccountStore&, const Account&)> act,
                           std::function<HttpAnswer(const Account&, std::optional<Result>&)> answer) {
    auto id = payload.Required("playerId");
    if (!id) return reply(Refusal(Gate::NoPlayerId, payload.endpoint));
    // Filled on the writer's thread and read on the logic thread only after the completion was posted.
    struct Found {
        Gate gate = Gate::NoPlayerId;  // stays so when the job never ran
        std::optional<Account> account;
        std::optional<Result> result;
    };
    auto found = std::make_shared<Found>();
    // The token is copied out of the payload and the time is read before the job is queued, so
    // waiting in the queue does not change the moment the request is judged by.
    Write(
        [this, found, id = *id, token = std::string(payload.View("sessionToken")), now = services_.clock.NowSeconds(),
         act = std::move(act)](AccountStore& store) {
            bool touchDue = false;
            found->account = Player(store, LaneFor(id).sessions, id, token, true, now, found->gate, touchDue);
            // True although the player was refused: no write was tried, and the gate carries the
            // reason to the completion.
            if (!found->account) return true;
            if (touchDue) store.TouchSession(id, now);
            // Failures inside act travel in its Result. The job still returns true after them, so
            // the completion can give the precise reason and not the general one.
            found->result = act(store, *found->account);
            return true;
        },
        [this, found, id = *id, endpoint = payload.endpoint, reply = std::move(reply),
         answer = std::move(answer)](bool durable) {
            // A refused player is final, whatever durable says. NoPlayerId can only mean here that
            // the job never ran, since a missing id was turned away before the job was made.
            if (found->gate != Gate::Good && found->gate != Gate::NoPlayerId)
                return reply(Refusal(found->gate, endpoint));
            if (!durable || found->gate == Gate::NoPlayerId) {
                // Nothing was kept: answer from what the database holds.
                found->result.reset();
                found->account = services_.accounts.FindByPlayerId(id);
                if (!found->account) return reply(Refuse(TRY_AGAIN));
            }
            // The result is empty when nothing was kept, and each answer function turns that into
            // its own refusal, such as a slots record that shows the current chips.
            reply(answer(*found->account, found->result));
        },
        *id);
}

// Brings a table answer back to the logic thread by posting it there. Without a logic loop the
// answer runs wherever the tables call it.
TableDirectory::Answer ApiService::Home(TableDirectory::Answer answer) {
    if (!services_.logic) return answer;
    return [logic = services_.logic, answer = std::move(answer)](std::optional<TableAddress> table) {
        logic->Post([answer, table = std::move(table)] { answer(table); });
    };
}

void ApiService::Touch(const std::string& playerId, std::function<void()> then) {
    // Read before the write is queued, so a delay on the writer does not move the noted time.
    std::int64_t now = services_.clock.NowSeconds();
    // The use only delays the session's expiry: the answer goes whether or not it was written.
    Write([playerId, now](AccountStore& store) { return store.TouchSession(playerId, now); },
          [then = std::move(then)](bool) { then(); }, playerId);
}

// A missing or unreadable setting counts as no maintenance, as does an end already past. With an
// end of 1000, a clock at 940 gives 60 and one at 1000 gives 0.
std::int64_t ApiService::MaintenanceSecondsLeft() {
    auto until = services_.accounts.Setting(MAINTENANCE_KEY);
    auto end = until ? ParseAmount(*until) : std::nullopt;
    if (!end) return 0;
    std::int64_t left = *end - services_.clock.NowSeconds();
    return left > 0 ? left : 0;
}

HttpAnswer ApiService::GetVersion(const Payload&) {
    json record = Head("success");
    record["response"] = {{"version", config_.version}, {"fbChips", Text(config_.fbChips)}, {"pinkyURL", config_.pinkyUrl}};
    return Answer(record.dump());
}

HttpAnswer ApiService::GetMmode(const Payload&) {
    std::int64_t left = MaintenanceSecondsLeft();
    // The statuses run against expectation: "success" means that maintenance is on, and "error"
    // with maintenanceOff means that it is not.
    if (left <= 0) {
        json record = Head("error", "maintenanceOff");
        record["response"] = json::object();
        return Answer(record.dump());
    }
    json record = Head("success", "maintenance", "Maintenance", "The servers are under maintenance.");
    record["response"] = {{"seconds", Text(left)}};
    return Answer(record.dump());
}

void ApiService::OnUserLogin(const Payload& payload, Reply reply) {
    // In this one request playerId is the id of the login itself, used by FindByLogin. The
    // account's own playerId, which the other endpoints expect, goes back in the answer.
    auto externalId = payload.Required("playerId");
    auto deviceId = payload.Required("deviceId");
    auto social = payload.Get("type_facebook");
    std::string name = payload.Get("name").value_or("");
    std::string notification = payload.Get("notificationID").value_or("");
    if (!externalId || !deviceId || !social || name.size() > MAX_FIELD_BYTES || !IsValidUtf8(name) ||
        notification.size() > MAX_FIELD_BYTES)
        return reply(Refuse("The login request was incomplete. Please try again."));
    // Only the exact text "true" makes a social login; "True" or "1" logs in as a guest. A missing
    // field was refused above.
    LoginKind kind = *social == "true" ? LoginKind::Google : LoginKind::Guest;
    std::int64_t now = services_.clock.NowSeconds();

    auto token = SessionToken::Make();
    // The store gets this hash alone. The token itself goes with the completion into the answer.
    const std::string hash = token ? sessions_.Hash(*token) : std::string();
    if (hash.empty()) {
        Log("onUserLogin: no session token could be made");
        return reply(Refuse(TRY_AGAIN));
    }
    // Finding or making the account and starting its session are one job, so nothing of a failed login stays.
    struct Login {
        enum class Verdict { Good, DeviceLimit, Blocked, Failed } verdict = Verdict::Failed;
        bool created = false;
        Account account;
    };
    auto login = std::make_shared<Login>();
    Write(
        [this, login, kind, externalId = *externalId, deviceId = *deviceId, name, notification, hash,
         now](AccountStore& store) {
            auto account = store.FindByLogin(kind, externalId);
            if (!account) {
                // The limit concerns new accounts; one that exists can log in from any device.
                // With a limit of 3, the third account is made at a count of 2 and a fourth is
                // refused at a count of 3.
                if (store.AccountsOnDevice(deviceId) >= config_.maxAccountsPerDevice) {
                    // This refusal returns true, unlike the failures below. The completion tests
                    // durable first, so false would replace this message with the general one.
                    login->verdict = Login::Verdict::DeviceLimit;
                    return true;
                }
                // A social account gets the sign-in bonus that the login screen offers, once: when it is made.
                const std::int64_t chips = config_.startChips + (kind == LoginKind::Google ? config_.fbChips : 0);
                account = store.Create({kind, externalId, name, chips, config_.startCredits});
                // False makes durable false in the completion, so the client hears TRY_AGAIN and
                // gets no token.
                if (!account) return false;
                login->created = true;
                login->account = *account;
            }
            if (account->blocked) {
                login->verdict = Login::Verdict::Blocked;
                return true;
            }
            // The new token replaces the account's older one: the device that held it is signed out.
            if (!store.RecordLogin(account->playerId, deviceId, notification, name.empty() ? account->name : name,
                                   hash, now))
                return false;
            // Read again after RecordLogin, so that the answer is built from the stored account
            // and not from the copy taken before this login.
            account = store.FindByPlayerId(account->playerId);
            if (!account) return false;
            login->account = *account;
            login->verdict = Login::Verdict::Good;
            return true;
        },
        [this, login, token = *token, now, reply = std::move(reply)](bool durable) {
            if (!durable) return reply(Refuse(TRY_AGAIN));
            // Logged here and not in the job, so an account whose job was not kept is not reported
            // as new.
            if (login->created) Log("onUserLogin: new account " + login->account.uid);
            switch (login->verdict) {
                case Login::Verdict::DeviceLimit:
                    Log("onUserLogin: refused, device account limit reached");
                    return reply(
                        Refuse("Too many accounts have been made on this device.", "Device Limit!", "deviceLimit"));
                case Login::Verdict::Blocked:
                    return reply(Refuse("Your account has been blocked. Please contact support.", "block"));
                case Login::Verdict::Failed:
                    return reply(Refuse(TRY_AGAIN));
                case Login::Verdict::Good:
                    break;
            }
            // The seat still held comes from the tables without waiting for them.
            services_.tables.AskSeatOf(login->account.playerId,
                                       Home([this, login, token, now, reply](std::optional<TableAddress> seat) {
                                           reply(LoginAnswer(login->account, token, now, seat));
                                       }));
        },
        // The account's id is not known before the job finds it. Logins from one device run in order, so that its
        // account limit holds; two devices making one account at once meet at the login's unique key.
        *deviceId);
}

HttpAnswer ApiService::LoginAnswer(const Account& found, const std::string& token, std::int64_t now,
                                   const std::optional<TableAddress>& seat) {
    const Account* account = &found;
    // Works out the seconds until the next daily bonus, where 0 means that it can be claimed now,
    // as for an account without a claim. With an interval of 86400 and a claim 3600 seconds ago,
    // lastbonus is 82800.
    std::int64_t sinceBonus = now - account->lastBonusAt;
    std::int64_t lastbonus =
        account->lastBonusAt == 0 || sinceBonus >= config_.dailyIntervalSeconds ? 0 : config_.dailyIntervalSeconds - sinceBonus;
    // Numbers and flags go out as text. The four table fields are present but empty unless a seat
    // is still held, and forcesideshow carries the account's credits.
    json response = {
        {"playerId", account->playerId},
        {"sessionToken", token},
        {"chips", Text(account->chips)},
        {"forcesideshow", Text(account->credits)},
        {"facebook", account->kind == LoginKind::Google ? "true" : "false"},
        {"name", account->name},
        {"uid", account->uid},
        {"tempname", account->tempname},
        {"lastbonus", Text(lastbonus)},
        {"profile", account->profile},
        {"vip", account->vip ? "1" : "0"},
        {"maxSlotChaalAmount", Text(config_.maxSlotChaalAmount)},
        {"vipDetail", account->vipDetail ? "1" : "0"},
        {"deviceId", account->deviceId},
        {"fbMultiMsg", ""},
        {"slotRewards",
         {{"slotTrail", Text(config_.slotTrail)},
          {"slotPureSeq", Text(config_.slotPureSeq)},
          {"slotSeq", Text(config_.slotSeq)},
          {"slotColor", Text(config_.slotColor)},
          {"slotPair", Text(config_.slotPair)}}},
        {"tbid", ""},
        {"host", ""},
        {"port", ""},
        {"proto", ""},
    };
    if (seat) {
        response["tbid"] = seat->tbid;
        response["host"] = seat->host;
        response["port"] = seat->port;
        response["proto"] = seat->proto;
    }
    json record = Head("success");
    record["response"] = std::move(response);
    return Answer(record.dump());
}

void ApiService::CheckUserMultiLogin(const Payload& payload, const Account& account, Reply reply) {
    // A guest's device id is its login, and player ids are seen at every table: so the latest device is never
    // named. A caller that names its own device hears it back when it is the latest one, and nothing otherwise.
    // A device whose session was replaced, ended or expired is not the latest, whatever id it names.
    auto caller = payload.Get("deviceId");
    std::int64_t now = services_.clock.NowSeconds();
    bool isLatest = caller && !caller->empty() && *caller == account.deviceId &&
                    sessions_.Judge(account.sessionHash, account.sessionUsedAt, payload.View("sessionToken"), now,
                                    config_.sessionIdleSeconds) == SessionToken::Check::Good;
    std::string latest = isLatest ? *caller : std::string();
    json record = Head("success");
    record["response"] = {{"deviceId", latest}};
    HttpAnswer answer = Answer(record.dump());
    // This endpoint skips the usual session check and with it the usual noting of a use, so the
    // use is noted here, and for the latest device alone.
    if (!isLatest || now - account.sessionUsedAt < SessionToken::TOUCH_SECONDS) return reply(std::move(answer));
    Touch(account.playerId, [reply = std::move(reply), answer = std::move(answer)]() mutable {
        reply(std::move(answer));
    });
}

HttpAnswer ApiService::TableList(const Payload&, const Account&) {
    json list = json::array();
    // The order follows TableTypes and not the map. Types without amounts are left out, as
    // FindTable would refuse them anyway.
    for (const auto& type : ServerConfig::TableTypes()) {
        auto it = config_.bootAmounts.find(type);
        if (it == config_.bootAmounts.end() || it->second.empty()) continue;
        json amounts = json::array();
        for (auto amount : it->second) amounts.push_back(Text(amount));
        list.push_back({{"type", type}, {"bootAmount", amounts}});
    }
    json record = Head("success");
    record["response"] = std::move(list);
    return Answer(record.dump());
}

namespace {

// GetYoutubeUrl sends the same seven keys with url alone filled, so a key added here may be needed
// there too.
json SocketResponse(const TableAddress& table) {
    return {{"tbid", table.tbid}, {"host", table.host}, {"port", table.port}, {"proto", table.proto},
            {"type", table.type}, {"tblBootedAmount", Text(table.bootAmount)}, {"url", ""}};
}

}  // namespace

void ApiService::FindTable(const Payload& payload, const Account& account, Reply reply) {
    auto type = payload.Required("type");
    auto bootText = payload.Required("bootAmount");
    auto boot = bootText ? ParseAmount(*bootText) : std::nullopt;
    if (!type || !boot) return reply(Refuse("Please choose a table and a boot amount."));
    // The amount must be one of those configured for the type, which also turns away zero,
    // negative or invented amounts unless they are configured.
    auto amounts = config_.bootAmounts.find(*type);
    if (amounts == config_.bootAmounts.end() ||
        std::find(amounts->second.begin(), amounts->second.end(), *boot) == amounts->second.end())
        return reply(Refuse("This table is not available."));
    if (MaintenanceSecondsLeft() > 0)
        return reply(Refuse("The servers are under maintenance. Please try again later."));
    // Compares only; this endpoint takes no chips from the account.
    if (account.chips < *boot) return reply(Refuse("You do not have enough chips for this table."));
    services_.tables.AskFindTable(account.playerId, *type, *boot,
                                  Home([this, reply](std::optional<TableAddress> table) {
                                      if (!table) return reply(Refuse("No table is free right now. Please try again."));
                                      json record = Head("success");
                                      record["response"] = SocketResponse(*table);
                                      reply(Answer(record.dump()));
                                  }));
}

void ApiService::PrivateTableCode(const Payload& payload, const Account& account, Reply reply) {
    auto code = payload.Required("code");
    if (!code) return reply(Refuse("Please enter code..."));
    if (MaintenanceSecondsLeft() > 0)
        return reply(Refuse("The servers are under maintenance. Please try again later."));
    services_.tables.AskJoinPrivate(account.playerId, *code,
                                    Home([this, chips = account.chips, reply](std::optional<TableAddress> table) {
                                        if (!table)
                                            return reply(Refuse("No private table has this code, or it is full."));
                                        if (chips < table->bootAmount)
                                            return reply(Refuse("You do not have enough chips for this table."));
                                        json record = Head("success");
                                        record["response"] = SocketResponse(*table);
                                        reply(Answer(record.dump()));
                                    }));
}

void ApiService::DailyReward(const Payload& payload, Reply reply) {
    std::int64_t now = services_.clock.NowSeconds();
    ForPlayer<std::optional<AccountStore::BonusResult>>(
        payload, std::move(reply),
        [this, now](AccountStore& store, const Account& account) {
            return store.ClaimDailyBonus(account.playerId, now, config_.dailyIntervalSeconds, config_.dailyChips,
                                         config_.dailyCredits);
        },
        [this](const Account&, auto& claim) {
            // Two layers can be empty: the outer one when the job was not kept, the inner one when
            // ClaimDailyBonus gave no result. Both must be tested before the double dereference.
            if (!claim || !*claim) return Refuse(TRY_AGAIN);
            const auto& result = **claim;
            if (!result.granted) {
                json record = Head("error", "bonusNotReady", "", "Your bonus is not ready yet.");
                // timediff is the wait until the next claim: the remaining seconds here, the full
                // interval after a grant.
                record["response"] = {{"timediff", Text(result.secondsLeft)}};
                return Answer(record.dump());
            }
            json record = Head("success");
            record["response"] = {{"reward", Text(config_.dailyChips)},
                                  {"forcesideshow", Text(config_.dailyCredits)},
                                  {"chips", Text(result.balance.chips)},
                                  {"timediff", Text(config_.dailyIntervalSeconds)}};
            return Answer(record.dump());
        });
}

void ApiService::VideoSeenReward(const Payload& payload, Reply reply) {
    std::int64_t now = services_.clock.NowSeconds();
    ForPlayer<std::optional<AccountStore::BonusResult>>(
        payload, std::move(reply),
        [this, now](AccountStore& store, const Account& account) {
            // The division numbers the 86400-second day that the claim falls in: 172799 gives day
            // 1 and 172800 gives day 2.
            return store.ClaimVideoReward(account.playerId, now, now / 86400, config_.videoDailyCap,
                                          config_.videoChips, config_.videoCredits);
        },
        [this](const Account&, auto& claim) {
            if (!claim || !*claim) return Refuse(TRY_AGAIN);
            if (!(*claim)->granted)
                return Refuse("You have collected every video reward for today. Come back tomorrow!");
            json record = Head("success");
            record["response"] = {{"reward", Text(config_.videoChips)},
                                  {"forcesideshow", Text(config_.videoCredits)},
                                  {"chips", Text((*claim)->balance.chips)}};
            return Answer(record.dump());
        });
}

HttpAnswer ApiService::GetPromotionalImage(const Payload&) {
    // An empty address in the configuration means that there is no promotion, and the client gets
    // a refusal instead of empty fields.
    if (config_.promotionalImageUrl.empty()) return Refuse("No promotion right now.");
    json record = Head("success");
    record["response"] = {{"imageUrl", config_.promotionalImageUrl},
                          {"promotionalURLString", config_.promotionalLink}};
    return Answer(record.dump());
}

HttpAnswer ApiService::GetGameImages(const Payload&) {
    json list = json::array();
    // Without an asset folder the list is empty and the answer is still a success. assetUrl and
    // the name are joined as they stand, so assetUrl must bring its own final separator.
    if (services_.assets)
        for (const auto& image : services_.assets->Images())
            list.push_back({{"image_key", image.key}, {"image_name", image.name},
                            {"image_url", config_.assetUrl + image.name}});
    json record = Head("success");
    record["response"] = std::move(list);
    return Answer(record.dump());
}

void ApiService::AndarBaharRound(const Payload& payload, Reply reply) {
    // The checks need the balance, and the deal and the settlement come after them: all run in the job.
    ForPlayer<AndarBaharHouse::Round>(
        payload, std::move(reply),
        [this, andar = payload.Get("andar"), bahar = payload.Get("bahar"), now = services_.clock.NowSeconds()](
            AccountStore& store, const Account& account) {
            // The lane's house provides the deck and the limits, but the round is settled on the
            // store of this job and not on the one the house was built with.
            return LaneFor(account.playerId).andarBahar->Play(store, account, andar, bahar, now);
        },
        [this](const Account& account, std::optional<AndarBaharHouse::Round>& round) {
            if (!round) return Answer(AndarBaharHouse::Refusal(TRY_AGAIN, account.chips).dump());
            // The house logs nothing when it plays inside a job. Writing the line here also keeps
            // a round that was not kept out of the log.
            if (!round->logLine.empty()) Log(round->logLine);
            return Answer(round->record.dump());
        });
}

void ApiService::GetSlots(const Payload& payload, Reply reply) {
    auto amountText = payload.Required("amount");
    auto bet = amountText ? ParseAmount(*amountText) : std::nullopt;
    std::int64_t now = services_.clock.NowSeconds();
    // The checks need the balance, and the deal comes after them: both run in the job.
    struct Spun {
        // Points to a literal or a constant, which lasts as long as the program, so it can pass
        // from the job to the completion without a copy. Never point it at a local string.
        const char* refusal = nullptr;
        SlotsMachine::Spin spin;
        std::int64_t win = 0;
        std::optional<AccountBalance> balance;
    };
    ForPlayer<Spun>(
        payload, std::move(reply),
        [this, bet, now](AccountStore& store, const Account& account) {
            Spun spun;
            // An unreadable or missing amount is refused here, inside the job, so that this answer
            // too can show the player's chips.
            if (!bet || *bet < config_.slotsMinBet || *bet > config_.maxSlotChaalAmount) {
                spun.refusal = "This bet is not allowed.";
                return spun;
            }
            if (account.chips < *bet) {
                spun.refusal = "You do not have enough chips for this bet.";
                return spun;
            }
            spun.spin = LaneFor(account.playerId).slots.Deal();
            // Dividing the limit keeps the test itself from overflowing, and the check for a
            // multiplier above 0 comes first to prevent a division by zero. The cards are drawn by
            // now, but no chips have moved.
            if (spun.spin.multiplier > 0 && *bet > std::numeric_limits<std::int64_t>::max() / spun.spin.multiplier) {
                spun.refusal = "This bet is not allowed.";
                return spun;
            }
            spun.win = *bet * spun.spin.multiplier;
            // Bet and win are booked as one change, so there is no moment with only one of them. A
            // bet of 100 at multiplier 3 gives a win of 300 and a change of +200; at multiplier 0
            // the change is -100.
            spun.balance = store.Adjust(account.playerId, spun.win - *bet, 0, "getSlots", now);
            // Every missing balance becomes a refusal, which is why the completion can read the
            // balance without testing it again.
            if (!spun.balance) spun.refusal = TRY_AGAIN;
            return spun;
        },
        [this](const Account& account, std::optional<Spun>& spun) {
            // No chips moved in any of these cases, so the account's balance from the check, or
            // the one read again after a failed job, is the right one to show.
            if (!spun || spun->refusal) {
                json record = Head("error", "", "", spun ? spun->refusal : TRY_AGAIN);
                record["response"] = {{"chips", Text(account.chips)}, {"cards", json::array()}, {"winAmount", "0"},
                                      {"rank", ""}};
                return Answer(record.dump());
            }
            json cards = json::array();
            for (const auto& card : spun->spin.cards) cards.push_back(SlotsMachine::CardText(card));
            // A lost spin is no error: it has its own status, and carries the cards and the new
            // balance with an empty rank.
            json record = spun->win > 0 ? Head("success") : Head("lose");
            record["response"] = {{"chips", Text(spun->balance->chips)},
                                  {"cards", cards},
                                  {"winAmount", Text(spun->win)},
                                  {"rank", spun->win > 0 ? SlotsMachine::HandName(spun->spin.hand) : ""}};
            return Answer(record.dump());
        });
}

void ApiService::NameSelector(const Payload& payload, Reply reply) {
    auto profile = payload.Get("profile");
    auto tempname = payload.Get("tempname");
    const char* invalid = nullptr;
    // Both fields are optional. One that did not come is passed to SetProfile as nothing, and only
    // those that came are checked.
    if (profile) {
        auto number = ParseAmount(*profile);
        // -1 is allowed besides 0 up to the configured highest number. A valid number is then
        // written back in its plain form, so "007" is stored as "7".
        if (!number || *number < -1 || *number > config_.maxProfilePicture)
            invalid = "This picture is not available.";
        else
            profile = Text(*number);
    }
    if (!invalid && tempname && (tempname->empty() || tempname->size() > 64 || !IsValidUtf8(*tempname)))
        invalid = "This name is not allowed.";
    struct Named {
        const char* refusal = nullptr;
        Account updated;
    };
    ForPlayer<Named>(
        payload, std::move(reply),
        [invalid, profile, tempname](AccountStore& store, const Account& account) {
            // The fields were judged before the job, but the verdict is given here, so a blocked
            // player or a bad session is refused first.
            if (invalid) return Named{invalid, {}};
            if (!store.SetProfile(account.playerId, profile, tempname)) return Named{TRY_AGAIN, {}};
            auto updated = store.FindByPlayerId(account.playerId);
            return updated ? Named{nullptr, *updated} : Named{TRY_AGAIN, {}};
        },
        [this](const Account&, std::optional<Named>& named) {
            if (!named) return Refuse(TRY_AGAIN);
            if (named->refusal) return Refuse(named->refusal);
            json record = Head("success");
            record["response"] = {{"tempname", named->updated.tempname}, {"profile", named->updated.profile}};
            return Answer(record.dump());
        });
}

void ApiService::UpdateVipDetails(const Payload& payload, Reply reply) {
    auto mobile = payload.Required("mobile");
    auto email = payload.Required("email");
    // Required has already capped both texts at MAX_FIELD_BYTES; these limits are tighter, again
    // in bytes. An over-long text therefore ends in the same refusal as an empty one.
    bool complete = mobile && email && mobile->size() <= 32 && email->size() <= 128 && IsValidUtf8(*mobile) &&
                    IsValidUtf8(*email);
    ForPlayer<const char*>(
        payload, std::move(reply),
        [complete, mobile, email](AccountStore& store, const Account& account) -> const char* {
            // Must stay first: mobile and email are dereferenced below, and complete guarantees
            // that both are set.
            if (!complete) return "*Fields can not be empty.";
            if (!account.vip) return "Only VIP members can send their details.";
            if (!store.SetVipDetails(account.playerId, *mobile, *email)) return TRY_AGAIN;
            return nullptr;
        },
        [this](const Account&, std::optional<const char*>& refusal) {
            // An empty optional means that the job was not kept, while a null pointer inside it
            // means success. The two tests must not be merged.
            if (!refusal) return Refuse(TRY_AGAIN);
            if (*refusal) return Refuse(*refusal);
            json record = Head("success");
            record["response"] = json::array();
            return Answer(record.dump());
        });
}

namespace {

// The keys for both platforms repeat the values of the one offer. package_name carries the product
// id, which is what Purchase looks up when the client sends package_name back.
json OfferList(const std::vector<StoreOffer>& offers) {
    json list = json::array();
    for (const auto& offer : offers)
        list.push_back({{"_id", offer.id},
                        {"package_id", offer.id},
                        {"package_name", offer.productId},
                        {"chips", Text(offer.chips)},
                        {"chips_ios", Text(offer.chips)},
                        {"productid_ios", offer.productId},
                        {"productid_android", offer.productId},
                        {"discount", offer.discount},
                        {"discount_ios", offer.discount},
                        {"promoType", offer.promoType},
                        {"forcesideshow", Text(offer.credits)}});
    return list;
}

}  // namespace

HttpAnswer ApiService::PackageListing(const Payload&) {
    json record = Head("success");
    record["response"] = OfferList(config_.packages);
    return Answer(record.dump());
}

HttpAnswer ApiService::DealsListing(const Payload&, const Account& account) {
    std::vector<StoreOffer> deals;
    // The flags must be equal: VIP players get the VIP deals alone, and other players the rest.
    for (const auto& deal : config_.deals)
        if (deal.vip == account.vip) deals.push_back(deal);
    if (deals.empty()) return Refuse("No deal right now.");
    json record = Head("success");
    record["response"] = OfferList(deals);
    return Answer(record.dump());
}

void ApiService::Purchase(const Payload& payload, bool deal, Reply reply) {
    const std::string kind = deal ? "purchase_deal_chips" : "purchase_chips";
    auto productId = payload.Required("package_name");
    const auto& offers = deal ? config_.deals : config_.packages;
    const StoreOffer* offer = nullptr;
    // The loop does not stop at a match, so the later of two offers with one product id wins.
    // offer points into config_, whose lists must stay unchanged until the job has run.
    for (const auto& candidate : offers)
        if (productId && candidate.productId == *productId) offer = &candidate;
    // The receipt is checked here, on the logic thread; its verdict counts only once the player passed.
    auto orderId = offer && payload.form.size() <= MAX_FIELD_BYTES * 4
                       ? services_.store.Verify(payload.form, offer->productId)
                       : std::nullopt;
    struct Credited {
        const char* refusal = nullptr;
        std::optional<AccountStore::PurchaseResult> result;
    };
    std::int64_t now = services_.clock.NowSeconds();
    ForPlayer<Credited>(
        payload, std::move(reply),
        [this, kind, offer, orderId, now](AccountStore& store, const Account& account) {
            // An unknown product leaves orderId empty as well, so it is tested first to get its
            // own message.
            if (!offer) return Credited{"This package is not sold.", {}};
            if (!orderId) return Credited{NOT_CONFIRMED, {}};
            // Chips and credits are taken from the configured offer and not from what the client
            // sent.
            AccountStore::Purchase purchase{*orderId,        account.playerId, kind,
                                            offer->productId, offer->chips,     offer->credits,
                                            config_.purchaseMakesVip};
            // Captures by reference, so it may be called only while CreditPurchase runs. The
            // completion sends the answer text found in the result and builds no success record of
            // its own.
            auto makeAnswer = [&](const AccountBalance& balance, bool vip) {
                json record = Head("success", kind, "Purchase Successful", "Your chips have been added.");
                record["response"] = json::array({{{"playerId", account.playerId},
                                                   {"chips", Text(balance.chips)},
                                                   {"reward", Text(offer->chips)},
                                                   {"forcesideshow", Text(balance.credits)},
                                                   {"rewardForceSideShow", Text(offer->credits)},
                                                   {"newVip", vip ? "1" : "0"}}});
                return record.dump();
            };
            return Credited{nullptr, store.CreditPurchase(purchase, now, makeAnswer)};
        },
        [this, kind](const Account& account, std::optional<Credited>& credited) {
            if (!credited) return Refuse(TRY_AGAIN, "Purchase Failed");
            if (credited->refusal) {
                if (credited->refusal == NOT_CONFIRMED) Log(kind + ": refused, the receipt does not verify");
                return Refuse(credited->refusal, "Purchase Failed");
            }
            const auto& result = credited->result;
            if (!result) return Refuse(TRY_AGAIN, "Purchase Failed");
            // Comes before the answer is used: the text made by makeAnswer holds a player's id and
            // balance and must not reach a different account.
            if (result->playerId != account.playerId)
                return Refuse("This order belongs to another account.", "Purchase Failed");
            // A repeated order still gets the success answer, so a client that missed the first
            // reply can report the purchase again without a second credit.
            if (!result->credited) Log(kind + ": repeated order, nothing credited");
            return Answer(result->answer);
        });
}

HttpAnswer ApiService::GetYoutubeUrl(const Payload&) {
    // An empty address in the configuration switches this off with a refusal.
    if (config_.liveVideoUrl.empty()) return Refuse("No live video right now.");
    json record = Head("success");
    record["response"] = {{"tbid", ""}, {"host", ""}, {"port", ""}, {"proto", ""},
                          {"type", ""}, {"tblBootedAmount", ""}, {"url", config_.liveVideoUrl}};
    return Answer(record.dump());
}

// The path stays in the endpoint table, so the client gets an encrypted refusal in the usual form
// and not a plain 404.
HttpAnswer ApiService::TapBonus(const Payload&) { return Refuse("This bonus is not offered."); }

}  // namespace tp::server
