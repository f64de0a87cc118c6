#pragma once

#include "table/TableSocket.h"

#include <optional>
#include <string>
#include <vector>

namespace tp {

// Test twin of the table link: the test opens and drops it, hands in server messages (the "data" text of each
// "tableResponse") and reads what the table emitted. Emits while not connected are dropped, as the real client
// drops them, and counted.
class ScriptedTableSocket : public TableSocket {
public:
    struct Emitted {
        std::string name;
        std::optional<std::string> body;  // the payload's JSON text; none for an event without payload
    };

    bool Connect(const std::string& url) override {
        urls_.push_back(url);
        closed_ = false;
        return true;
    }
    void OnTableResponse(ResponseHandler handler) override { onResponse_ = std::move(handler); }
    void OnConnectionChange(StateHandler handler) override { onState_ = std::move(handler); }
    bool IsConnected() const override { return connected_; }
    void Emit(const std::string& name) override { Record({name, std::nullopt}); }
    void Emit(const std::string& name, std::string_view body) override { Record({name, std::string(body)}); }
    void Close() override {
        ++closes_;
        closed_ = true;
        connected_ = false;
    }

    // The link comes up (again, after Drop, as the real client reopens it by itself).
    void Open() { SetConnected(true); }
    void Drop() { SetConnected(false); }
    // One server message, handed over as the client hands it to the main thread.
    void Send(std::string_view data) {
        if (onResponse_) onResponse_(data);
    }

    const std::vector<std::string>& Urls() const { return urls_; }
    const std::vector<Emitted>& Emits() const { return emits_; }
    std::vector<std::string> EmitNames() const {
        std::vector<std::string> out;
        for (const auto& e : emits_)
            out.push_back(e.name);
        return out;
    }
    void ClearEmits() { emits_.clear(); }
    int Dropped() const { return dropped_; }
    int Closes() const { return closes_; }
    bool ClosedOnPurpose() const { return closed_; }

private:
    void SetConnected(bool connected) {
        if (connected_ == connected) return;
        connected_ = connected;
        if (onState_) onState_(connected);
    }
    void Record(Emitted e) {
        if (!connected_) {
            ++dropped_;
            return;
        }
        emits_.push_back(std::move(e));
    }

    ResponseHandler onResponse_;
    StateHandler onState_;
    std::vector<std::string> urls_;
    std::vector<Emitted> emits_;
    bool connected_ = false;
    bool closed_ = false;
    int dropped_ = 0;
    int closes_ = 0;
};

}  // namespace tp
