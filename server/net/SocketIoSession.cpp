/*
 * Turns named events into text frames and hands them to the connection behind a weak pointer. Both
 * Emit overloads end in SendFrame, so the check for a vanished connection is made there once for
 * both.
 */
#include "server/net/SocketIoSession.h"

#include "platform/net/SocketIoPacket.h"
#include "server/net/OutgoingFrame.h"
#include "server/net/SocketIoTransport.h"

namespace tp::server {

SocketIoSession::SocketIoSession(std::string id, std::string remoteAddress, std::weak_ptr<SocketIoTransport> transport)
    : id_(std::move(id)), remoteAddress_(std::move(remoteAddress)), transport_(std::move(transport)) {}

void SocketIoSession::Emit(const std::string& name) {
    SendFrame(OutgoingFrame::Text(SocketIoPacket::EncodeEvent(name)));
}

void SocketIoSession::Emit(const std::string& name, const nlohmann::json& payload) {
    SendFrame(OutgoingFrame::Text(SocketIoPacket::EncodeEvent(name, payload)));
}

void SocketIoSession::SendFrame(std::shared_ptr<const OutgoingFrame> frame) {
    // The locked pointer owns the transport until the call returns, so it cannot be destroyed
    // midway through Send.
    if (auto transport = transport_.lock()) transport->Send(std::move(frame));
}

void SocketIoSession::Close() {
    if (auto transport = transport_.lock()) transport->Close();
}

}  // namespace tp::server
