/*
 * Decodes each table message a second time, beside the real handler, only to report its kind; the
 * handler still receives the text as it arrived.
 */
#include "scenes/TableSceneMessageTap.h"

#include "core/EncDec.h"
#include "core/GameManager.h"
#include "core/TableResponseData.h"
#include "table/TableEnvelope.h"
#include "table/TableMessageReader.h"

namespace tp {

void TableSceneMessageTap::OnTableResponse(ResponseHandler handler) {
    // The callback holds a bare this, so the tap has to outlive any call the link makes to it.
    link_->OnTableResponse([this, handler = std::move(handler)](std::string_view data) {
        if (listener_) listener_(KindOf(data));
        if (handler) handler(data);
    });
}

std::string TableSceneMessageTap::KindOf(std::string_view data) {
    GameManager* session = GameManager::Instance;
    if (session == nullptr || session->security == nullptr) return {};
    auto plain = TableEnvelope::Unwrap(session->security->Cipher(), data);
    if (!plain) return {};
    TableResponseData message;
    if (!TableMessageReader::Read(*plain, message)) return {};
    return message.responseMessage;
}

}  // namespace tp
