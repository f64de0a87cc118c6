#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tp {

// The table's Socket.IO link as the table uses it: one server event ("tableResponse"), client events with or
// without a JSON body, a connection state. Everything is called and answered on the main thread.
class TableSocket {
public:
    // The text of the message's "data" value as it came (possibly still wrapped in double quotes).
    using ResponseHandler = std::function<void(std::string_view data)>;
    // Called with true on every (re)connection and false when the link drops.
    using StateHandler = std::function<void(bool connected)>;

    virtual ~TableSocket() = default;

    // False, and nothing started, for an address the link cannot use.
    virtual bool Connect(const std::string& url) = 0;
    // The handler of "tableResponse", the one server event the table listens to.
    virtual void OnTableResponse(ResponseHandler handler) = 0;
    virtual void OnConnectionChange(StateHandler handler) = 0;
    // Open or closing: the link counts as connected.
    virtual bool IsConnected() const = 0;
    virtual void Emit(const std::string& name) = 0;
    // body: the JSON text of the payload object.
    virtual void Emit(const std::string& name, std::string_view body) = 0;
    // Closes on purpose: no reopen follows.
    virtual void Close() = 0;
};

}  // namespace tp
