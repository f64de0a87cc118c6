#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "table/TableSocket.h"

namespace tp {

// The table link with a listener on the side: every server message is passed on unchanged, and its kind (the
// "responseMessage" of the decrypted body; empty when it does not read) is told to the listener first. The table
// scene prints the kinds and lets the autoplay count finished games with it.
class TableSceneMessageTap : public TableSocket {
public:
    using KindListener = std::function<void(const std::string& kind)>;

    TableSceneMessageTap(std::unique_ptr<TableSocket> link, KindListener listener)
        : link_(std::move(link)), listener_(std::move(listener)) {}

    bool Connect(const std::string& url) override { return link_->Connect(url); }
    void OnTableResponse(ResponseHandler handler) override;
    void OnConnectionChange(StateHandler handler) override { link_->OnConnectionChange(std::move(handler)); }
    bool IsConnected() const override { return link_->IsConnected(); }
    void Emit(const std::string& name) override { link_->Emit(name); }
    void Emit(const std::string& name, std::string_view body) override { link_->Emit(name, body); }
    void Close() override { link_->Close(); }

    // The kind of one message's "data" text, read with the session's cipher; empty when it does not read.
    static std::string KindOf(std::string_view data);

private:
    std::unique_ptr<TableSocket> link_;
    KindListener listener_;
};

}  // namespace tp
