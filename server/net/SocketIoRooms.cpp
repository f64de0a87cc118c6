/*
 * Keeps membership on two sides, weak pointers by session id under each room and room names in
 * each session, and Join and Leave change both together. A broadcast encodes its event into one
 * shared frame before the members are walked. A room appears with its first Join and is erased
 * when Leave or a broadcast finds it empty.
 */
#include "server/net/SocketIoRooms.h"

#include "platform/net/SocketIoPacket.h"
#include "server/net/OutgoingFrame.h"
#include "server/net/SocketIoSession.h"

namespace tp::server {

void SocketIoRooms::Join(const std::shared_ptr<SocketIoSession>& session, const std::string& room) {
    if (!session) return;
    // Keyed by session id, so joining twice still brings one copy of each broadcast.
    rooms_[room][session->Id()] = session;
    session->rooms_.insert(room);
}

void SocketIoRooms::Leave(const std::shared_ptr<SocketIoSession>& session, const std::string& room) {
    if (!session) return;
    session->rooms_.erase(room);
    auto it = rooms_.find(room);
    if (it == rooms_.end()) return;
    it->second.erase(session->Id());
    if (it->second.empty()) rooms_.erase(it);
}

void SocketIoRooms::LeaveAll(const std::shared_ptr<SocketIoSession>& session) {
    if (!session) return;
    // A copy, because Leave erases from session->rooms_ and would invalidate the iterator of a
    // loop over it.
    auto joined = session->rooms_;
    for (const auto& room : joined) Leave(session, room);
}

void SocketIoRooms::Broadcast(const std::string& room, const std::string& name, const SocketIoSession* except) {
    BroadcastFrame(room, OutgoingFrame::Text(SocketIoPacket::EncodeEvent(name)), except);
}

void SocketIoRooms::Broadcast(const std::string& room, const std::string& name, const nlohmann::json& payload,
                              const SocketIoSession* except) {
    BroadcastFrame(room, OutgoingFrame::Text(SocketIoPacket::EncodeEvent(name, payload)), except);
}

void SocketIoRooms::BroadcastFrame(const std::string& room, const std::shared_ptr<const OutgoingFrame>& frame,
                                   const SocketIoSession* except) {
    auto it = rooms_.find(room);
    if (it == rooms_.end()) return;
    auto& members = it->second;
    for (auto member = members.begin(); member != members.end();) {
        auto session = member->second.lock();
        if (!session) {
            // erase returns the next member, so this path must skip the increment below.
            member = members.erase(member);
            continue;
        }
        if (session.get() != except) session->SendFrame(frame);
        ++member;
    }
    if (members.empty()) rooms_.erase(it);
}

std::size_t SocketIoRooms::Size(const std::string& room) const {
    auto it = rooms_.find(room);
    if (it == rooms_.end()) return 0;
    std::size_t live = 0;
    // Expired members are left out of the count but stay stored until a broadcast drops them.
    for (const auto& [id, member] : it->second) live += member.expired() ? 0 : 1;
    return live;
}

}  // namespace tp::server
