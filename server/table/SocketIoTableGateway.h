#pragma once

#include "server/net/SocketIoHandler.h"
#include "server/table/PayloadCodec.h"
#include "server/table/TableManager.h"
#include "server/table/TableTransport.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace tp::server {

class OutgoingFrame;

// Socket.IO sessions as players at the tables. A session becomes a player with "play": its body must decrypt,
// name a known account and carry its current session token, and the table must be the one the lobby gave that player
// (or the one still holding the player's seat); a session that already plays for one account is never heard for
// another. Every later event goes to the sender's own table, which answers a refused one to the sender alone (a body
// that does not decrypt included); a closed connection counts as the player dropping. What the tables say is
// encrypted once per message and queued to each recipient's session. Logic thread only.
class SocketIoTableGateway : public SocketIoHandler, public TableTransport {
public:
    using SessionList = std::vector<std::pair<std::string, std::string>>;  // (player id, session token)
    struct Services {
        PayloadCodec::Cipher encrypt;
        PayloadCodec::Cipher decrypt;
        TableManager::AccountLookup accounts;  // known accounts that may play
        // Whether the lobby handed this table id to the player (and the hand-over is still good).
        std::function<bool(const std::string& playerId, const std::string& tbid)> assigned;
        // The player sat down (or returned) at `table` through "play".
        std::function<void(const std::string& playerId, const Table& table)> seated;
        // Whether `token` is the player's current session token (which counts as a use of it).
        std::function<bool(const std::string& playerId, const std::string& token)> signedIn;
        // The same question for many sessions at once, answered later (by a database on another thread): `done`
        // hears, on the tables' thread, the (player id, token) pairs that are no longer good, and nothing when the
        // check could not be made. Without it, the periodic check asks `signedIn` one by one.
        std::function<void(SessionList sessions, std::function<void(SessionList ended)> done)> checkSessions;
        // The title and body of a "play" refused for its token and of the leave_table that ends a session.
        std::string signedOutTitle;
        std::string signedOutBody;
    };

    static constexpr const char* EVENT = "tableResponse";

    explicit SocketIoTableGateway(Services services);
    // The tables take the gateway as their transport, so the manager comes second.
    void Attach(TableManager& manager) { this->manager = &manager; }

    void OnConnect(const std::shared_ptr<SocketIoSession>& session) override;
    void OnEvent(const std::shared_ptr<SocketIoSession>& session, const std::string& name,
                 const nlohmann::json& payload) override;
    void OnDisconnect(const std::shared_ptr<SocketIoSession>& session) override;

    void Send(const std::string& playerId, const nlohmann::json& message) override;
    void Broadcast(const std::vector<std::string>& playerIds, const nlohmann::json& message) override;

    // Ends the table session of every player whose token is no longer good (a newer login replaced it, it was
    // ended or it expired): the player hears leave_table with the signed-out text, the connection closes, and the
    // table takes it as a drop. Given a slice (below CHECK_SLICES), only the players in it (a player is always in
    // the same slice), so that the checks can be spread out. Each check is a database read, and slower while the
    // lobby writes (another connection's commit empties this one's page cache), so a slice stays small: at 10,000
    // tables a sixty-fourth took milliseconds under a saturated lobby, and the tables' turns waited behind it. With
    // `checkSessions` the reads leave this thread altogether (a remote database costs a round trip per read), and a
    // session ends only when the token found bad is still the one its connection showed.
    static constexpr int CHECK_SLICES = 512;
    void EndSignedOut(int slice = -1);
    void EndSession(const std::string& playerId);

    // The player a session plays for; empty when none.
    std::string PlayerOf(const SocketIoSession& session) const;
    size_t PlayerCount() const { return sessions.size(); }

private:
    void Play(const std::shared_ptr<SocketIoSession>& session, const nlohmann::json& payload);
    void Refuse(const std::shared_ptr<SocketIoSession>& session, const std::string& why, bool close,
                const std::string& title = "Oh Snap!");
    Table* TableOf(const std::string& playerId);
    // The leave_table of the player's seat with the signed-out text, to this connection.
    void NoticeSignedOut(SocketIoSession& session, const std::string& playerId);
    void Bind(const std::shared_ptr<SocketIoSession>& session, const std::string& playerId, const std::string& token);
    void Unbind(const std::string& sessionId);
    std::shared_ptr<const OutgoingFrame> Frame(const nlohmann::json& message) const;

    Services services;
    TableManager* manager = nullptr;
    std::unordered_map<std::string, std::weak_ptr<SocketIoSession>> sessions;  // by player id
    std::unordered_map<std::string, std::string> players;                      // by session id
    std::unordered_map<std::string, std::string> lastTable;                    // player id -> table id
    std::unordered_map<std::string, std::string> tokens;  // player id -> session token its connection showed
    std::array<std::unordered_set<std::string>, CHECK_SLICES> checkSlices;  // the players of `tokens` by slice
    std::shared_ptr<int> life = std::make_shared<int>(0);  // answers that come after the gateway went do nothing
};

}  // namespace tp::server
