#pragma once

#include "platform/net/SocketIoClient.h"
#include "table/TableSocket.h"

#include <memory>

namespace tp {

class MainThreadQueue;

// The table link over our Socket.IO client: it re-opens a dropped link by itself until Close.
class SocketIoTableSocket : public TableSocket {
public:
    SocketIoTableSocket(MainThreadQueue& queue, SocketIoClient::Settings settings);
    ~SocketIoTableSocket() override;

    bool Connect(const std::string& url) override;
    void OnTableResponse(ResponseHandler handler) override;
    void OnConnectionChange(StateHandler handler) override;
    bool IsConnected() const override;
    void Emit(const std::string& name) override;
    void Emit(const std::string& name, std::string_view body) override;
    void Close() override;

    // The "data" text of a "tableResponse" payload's JSON text: the value when it is text, the JSON of any other
    // value, empty when there is none. The usual {"data":"..."} is read without a general parse.
    static std::string DataOf(std::string_view payloadText);

private:
    std::unique_ptr<SocketIoClient> client_;
    StateHandler onState_;
    bool wasConnected_ = false;
    // After Close the link no longer counts as connected, though the client may still be closing.
    bool closed_ = false;
};

}  // namespace tp
