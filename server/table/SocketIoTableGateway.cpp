/*
 * Joins Socket.IO sessions to seats at the tables: an incoming event is decrypted and handed to
 * the table of the player the session speaks for, and what a table says is encrypted and queued to
 * the sessions of its players. A play event creates the binding between session and player, and a
 * disconnect, a newer connection or a bad token ends it. The maps sessions, players, tokens and
 * checkSlices describe that binding from different sides and have to change together. lastTable is
 * only a cache of where a player sits and is verified at each use. Until Attach has supplied the
 * manager, events are dropped.
 */
#include "server/table/SocketIoTableGateway.h"

#include "platform/net/SocketIoPacket.h"
#include "server/net/OutgoingFrame.h"
#include "server/net/SocketIoSession.h"
#include "server/table/TableRequests.h"

#include <nlohmann/json.hpp>

#include <functional>

namespace tp::server {

SocketIoTableGateway::SocketIoTableGateway(Services services) : services(std::move(services)) {}

void SocketIoTableGateway::OnConnect(const std::shared_ptr<SocketIoSession>&) {
    // Nothing to do until the session says who plays.
}

// play comes first because it is the one event a session without a player may send. For the others
// the player and the table are found before the body is decrypted, so a session that plays nowhere
// costs no decryption.
void SocketIoTableGateway::OnEvent(const std::shared_ptr<SocketIoSession>& session, const std::string& name,
                                   const nlohmann::json& payload) {
    if (manager == nullptr) return;
    if (name == "play") return Play(session, payload);
    const std::string playerId = PlayerOf(*session);
    if (playerId.empty()) return;  // not at a table yet
    Table* table = TableOf(playerId);
    if (table == nullptr) return;
    std::string body;
    // A null payload is an event without a body: nothing is decrypted and the table gets an empty
    // string.
    if (!payload.is_null()) {
        auto plain = PayloadCodec::Unwrap(payload, services.decrypt);
        // A body that does not decrypt changes nothing; the sender hears why.
        if (!plain) return table->RefuseUnreadable(playerId, name);
        body = std::move(*plain);
    }
    table->HandleEvent(playerId, name, body);
}

// The session is unbound before the table hears of the drop, so messages the table sends while it
// handles the drop no longer go to the closed connection. A session that Play or EndSession
// unbound before closing it has no player here and returns early, so its close is not taken for a
// second drop.
void SocketIoTableGateway::OnDisconnect(const std::shared_ptr<SocketIoSession>& session) {
    const std::string playerId = PlayerOf(*session);
    if (playerId.empty()) return;
    Unbind(session->Id());
    if (manager == nullptr) return;
    if (Table* table = TableOf(playerId)) table->Disconnect(playerId);
}

// The checks up to the assignment change nothing, and the first that fails names the reason.
// Passing current.empty() as the close flag means that a connection which never played is closed
// with the refusal, while one that already plays stays open.
void SocketIoTableGateway::Play(const std::shared_ptr<SocketIoSession>& session, const nlohmann::json& payload) {
    const std::string current = PlayerOf(*session);
    auto body = PayloadCodec::Unwrap(payload, services.decrypt);
    auto login = body ? TableRequests::ParsePlayerLogin(*body) : std::nullopt;
    if (!login) return Refuse(session, "The table could not read your request. Please try again.", current.empty());
    // A connection plays for one account only.
    if (!current.empty() && current != login->playerId) {
        return Refuse(session, "This connection already plays for another account.", false);
    }
    if (!services.accounts(login->playerId)) {
        return Refuse(session, "Your account could not be found. Please log in again.", current.empty());
    }
    // An unset signedIn service refuses everybody.
    if (!services.signedIn || !services.signedIn(login->playerId, login->sessionToken)) {
        return Refuse(session, services.signedOutBody, current.empty(), services.signedOutTitle);
    }
    // A player who still holds a seat comes back without a new assignment from the lobby.
    const Table* holding = TableOf(login->playerId);
    if (holding == nullptr && !services.assigned(login->playerId, login->tbid)) {
        return Refuse(session, "This table was not given to you. Please choose a table again.", current.empty());
    }
    // The newest connection of a player wins; the older one is closed without counting as a drop. When it joined
    // with a token a newer login replaced, it hears so first.
    if (auto it = sessions.find(login->playerId); it != sessions.end()) {
        auto old = it->second.lock();
        if (old && old.get() != session.get()) {
            // Compared before Unbind, which erases the stored token. Unbind in turn precedes
            // Close, so that the old session no longer stands for the player when its disconnect
            // arrives and the seat is kept.
            if (tokens[login->playerId] != login->sessionToken) NoticeSignedOut(*old, login->playerId);
            Unbind(old->Id());
            old->Close();
        }
    }
    Bind(session, login->playerId, login->sessionToken);  // before the join: the table answers at once
    Table* table = manager->HandlePlay(login->playerId, *body, services.accounts);
    // A failed join takes back the binding made just above. The connection stays open, so the
    // client can send another play on it.
    if (table == nullptr) {
        Unbind(session->Id());
        return Refuse(session, "There is no free seat at this table. Please choose a table again.", false);
    }
    lastTable[login->playerId] = table->Id();
    if (services.seated) services.seated(login->playerId, *table);
}

// Any slice outside 0 to CHECK_SLICES - 1, such as the default -1, checks every bound player.
void SocketIoTableGateway::EndSignedOut(int slice) {
    // A copy of the pairs, because ending a session erases from tokens and checkSlices, which must
    // not happen while they are being walked.
    SessionList shown;
    if (slice < 0 || slice >= CHECK_SLICES) {
        shown.assign(tokens.begin(), tokens.end());
    } else {
        // at() throws for a missing key, so this depends on each player in a slice also having an
        // entry in tokens.
        for (const auto& playerId : checkSlices[static_cast<size_t>(slice)])
            shown.emplace_back(playerId, tokens.at(playerId));
    }
    if (shown.empty()) return;
    if (services.checkSessions) {
        // The answer may come after the gateway is destroyed, so the callback looks at the weak
        // copy of life before it touches a member. Example: token A was sent for checking and the
        // player has since reconnected with token B; the pair with A no longer matches tokens and
        // the new session stays.
        services.checkSessions(std::move(shown), [this, alive = std::weak_ptr<int>(life)](SessionList ended) {
            if (!alive.lock()) return;
            for (const auto& [playerId, token] : ended) {
                // A newer connection may have shown a newer token meanwhile: only the one found bad ends.
                if (auto it = tokens.find(playerId); it != tokens.end() && it->second == token) EndSession(playerId);
            }
        });
        return;
    }
    std::vector<std::string> ended;
    for (const auto& [playerId, token] : shown) {
        if (!services.signedIn || !services.signedIn(playerId, token)) ended.push_back(playerId);
    }
    for (const auto& playerId : ended)
        EndSession(playerId);
}

namespace {
// Insert and erase must reach the same set, so the slice depends on the player id alone. With 512
// slices a hash of 1300 gives slice 1300 - 2 * 512 = 276.
size_t SliceOf(const std::string& playerId) {
    return std::hash<std::string>{}(playerId) % SocketIoTableGateway::CHECK_SLICES;
}
}  // namespace

// The notice is built from the seat, so it has to go out before Disconnect, which may empty that
// seat. Unbind precedes Close so that the disconnect that follows finds no player. Without an
// entry in sessions nothing happens.
void SocketIoTableGateway::EndSession(const std::string& playerId) {
    auto it = sessions.find(playerId);
    if (it == sessions.end()) return;
    auto session = it->second.lock();
    Table* table = manager != nullptr ? TableOf(playerId) : nullptr;
    if (session) {
        NoticeSignedOut(*session, playerId);
        Unbind(session->Id());
        session->Close();  // after the frames already queued
    } else {
        // The session object is gone and with it the id that Unbind needs, so the entries kept by
        // player id are erased directly.
        sessions.erase(it);
        tokens.erase(playerId);
        checkSlices[SliceOf(playerId)].erase(playerId);
    }
    if (table != nullptr) table->Disconnect(playerId);
}

// Sends to the session it is given and does not look one up by player. Without a table or a seat
// there is nothing to leave, and the session hears nothing.
void SocketIoTableGateway::NoticeSignedOut(SocketIoSession& session, const std::string& playerId) {
    Table* table = manager != nullptr ? TableOf(playerId) : nullptr;
    if (table == nullptr) return;
    if (auto notice = table->SignedOutNotice(playerId, services.signedOutTitle, services.signedOutBody))
        session.SendFrame(Frame(*notice));
}

// Writes to the session itself, since a refused session may have no player yet and Send reaches
// only bound ones. The message is queued before the close.
void SocketIoTableGateway::Refuse(const std::shared_ptr<SocketIoSession>& session, const std::string& why, bool close,
                                  const std::string& title) {
    nlohmann::json message = {{"status", "error"},
                              {"responseMessage", "play"},
                              {"popupMessageTitle", title},
                              {"popupMessageBody", why},
                              {"response", nlohmann::json::array()}};
    session->SendFrame(Frame(message));
    // A connection that never got to play has nothing more to do here.
    if (close) session->Close();
}

// The remembered table counts only if the manager still knows it and the player still sits there.
// The manager is used without a test, so callers must have checked that it is set.
Table* SocketIoTableGateway::TableOf(const std::string& playerId) {
    if (auto it = lastTable.find(playerId); it != lastTable.end()) {
        Table* table = manager->ById(it->second);
        if (table != nullptr && table->IsSeated(playerId)) return table;
    }
    // Moved (switch_table) or gone: look it up once and remember.
    Table* table = manager->TableOf(playerId);
    if (table != nullptr)
        lastTable[playerId] = table->Id();
    else
        lastTable.erase(playerId);
    return table;
}

// An older session of the same player has to be unbound first, or its entry in players would go on
// naming that player. Binding the same session again only replaces the token.
void SocketIoTableGateway::Bind(const std::shared_ptr<SocketIoSession>& session, const std::string& playerId,
                                const std::string& token) {
    sessions[playerId] = session;
    players[session->Id()] = playerId;
    tokens[playerId] = token;
    checkSlices[SliceOf(playerId)].insert(playerId);
}

void SocketIoTableGateway::Unbind(const std::string& sessionId) {
    auto it = players.find(sessionId);
    if (it == players.end()) return;
    auto bound = sessions.find(it->second);
    if (bound != sessions.end()) {
        auto session = bound->second.lock();
        // If a newer session has taken over the player, only the entry of the old session id goes
        // and the player's own entries stay.
        if (!session || session->Id() == sessionId) {
            // bound->first is the key inside the sessions entry, so that entry must be erased
            // last.
            checkSlices[SliceOf(bound->first)].erase(bound->first);
            tokens.erase(bound->first);
            sessions.erase(bound);
        }
    }
    players.erase(it);
}

std::string SocketIoTableGateway::PlayerOf(const SocketIoSession& session) const {
    auto it = players.find(session.Id());
    return it == players.end() ? std::string() : it->second;
}

// The frame is const and shared, which lets Broadcast queue the same bytes to many sessions.
std::shared_ptr<const OutgoingFrame> SocketIoTableGateway::Frame(const nlohmann::json& message) const {
    return OutgoingFrame::Text(SocketIoPacket::EncodeEvent(EVENT, PayloadCodec::Wrap(message, services.encrypt)));
}

// A player without a live session is skipped silently; Table::Join sends the whole table again on
// a return.
void SocketIoTableGateway::Send(const std::string& playerId, const nlohmann::json& message) {
    auto it = sessions.find(playerId);
    if (it == sessions.end()) return;
    auto session = it->second.lock();
    if (session) session->SendFrame(Frame(message));
}

void SocketIoTableGateway::Broadcast(const std::vector<std::string>& playerIds, const nlohmann::json& message) {
    // Encrypted and framed once, like a room broadcast; the table names exactly who may hear it.
    std::shared_ptr<const OutgoingFrame> frame;
    for (const auto& id : playerIds) {
        auto it = sessions.find(id);
        if (it == sessions.end()) continue;
        auto session = it->second.lock();
        if (!session) continue;
        // Built at the first live recipient, so a broadcast that reaches nobody is never
        // encrypted.
        if (!frame) frame = Frame(message);
        session->SendFrame(frame);
    }
}

}  // namespace tp::server
