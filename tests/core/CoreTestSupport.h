/*
 * Sets up an in-memory session for the core tests: a GameManager component on an Engine, with
 * scripted services standing in for toasts, dialogs, push, permissions and the network.
 * SessionFixture wires its own members into CoreServices, and Create then builds the session node
 * from them. Requests pile up in ScriptedTransport::sent until a test completes one by index. The
 * services hold pointers into the fixture, so the fixture has to stay in place while a session
 * uses them.
 */
#pragma once

#include "core/ApiTransport.h"
#include "core/CoreServices.h"
#include "core/EncDec.h"
#include "core/GameManager.h"
#include "core/NumberFormat.h"
#include "core/URL.h"
#include "platform/engine/Engine.h"
#include "platform/services/ScriptedDeviceIdService.h"
#include "platform/services/ScriptedDialogService.h"
#include "platform/services/ScriptedPermissionService.h"
#include "platform/services/ScriptedPushService.h"
#include "platform/services/ScriptedToastService.h"
#include "platform/storage/SettingsStore.h"

#include <memory>
#include <string>
#include <vector>

namespace tp::test {

// Test key material only: 32 and 16 ASCII characters.
inline const std::string TEST_KEY = "0123456789abcdefghijklmnopqrstuv";
inline const std::string TEST_IV = "ABCDEFGHIJKLMNOP";

// Records every request; the test answers them in any order.
class ScriptedTransport : public ApiTransport {
public:
    struct Sent {
        std::string url;
        Fields fields;
        bool isPost = false;
        Completion completion;
    };

    void Get(std::string url, Completion completion) override {
        sent.push_back({std::move(url), {}, false, std::move(completion)});
    }
    // The fields are copied because the caller's reference may end before the test looks at them.
    void PostForm(std::string url, const Fields& fields, Completion completion) override {
        sent.push_back({std::move(url), fields, true, std::move(completion)});
    }

    // Answers request i with a body (status 200) or a failure.
    void Answer(std::size_t i, std::string body, long status = 200, std::string error = {}) {
        HttpResponse response;
        response.statusCode = status;
        response.body = std::move(body);
        response.error = std::move(error);
        // An error given by the test wins; otherwise a status outside 200 to 299 makes its own, so
        // 503 becomes "HTTP 503".
        if (response.error.empty() && (status < 200 || status >= 300)) {
            response.error = "HTTP " + std::to_string(status);
        }
        // The completion runs before Answer returns. The entry stays in the list, so later indexes
        // don't shift; an index that was never sent throws.
        sent.at(i).completion(response);
    }

    std::vector<Sent> sent;
};

// One session object on an engine, with scripted services, as the first scene builds it.
class SessionFixture {
public:
    SessionFixture() {
        settings = SettingsStore::Open(":memory:");
        services.toast = &toasts;
        services.dialogs = &dialogs;
        services.deviceId = &deviceId;
        services.permissions = &permissions;
        services.push = &push;
        services.settings = settings.get();
        services.transport = &transport;
        // The view may not outlive the call, so the line is stored as a string of its own.
        services.log = [this](std::string_view line) { log.emplace_back(line); };
    }

    // The formatter, cipher and URL components go on the node before the GameManager, which is
    // expected to have its format and security set once created. A second call repoints session
    // and url to the new node's components.
    GameManager& Create(bool debug = false) {
        Node* node = engine.CreateNode("GameManager");
        node->AddComponent<NumberFormat>();
        node->AddComponent<EncDec>(TEST_KEY, TEST_IV);
        url = node->AddComponent<URL>("https://game.test", "8443");
        session = node->AddComponent<GameManager>(services);
        session->isDebuging = debug;
        return *session;
    }

    bool Logged(const std::string& part) const {
        for (const auto& line : log) {
            if (line.find(part) != std::string::npos) return true;
        }
        return false;
    }

    Engine engine;
    ScriptedToastService toasts;
    ScriptedDialogService dialogs{engine.Queue()};
    ScriptedDeviceIdService deviceId{"device-A"};
    ScriptedPermissionService permissions;
    ScriptedPushService push;
    std::unique_ptr<SettingsStore> settings;
    ScriptedTransport transport;
    CoreServices services;
    std::vector<std::string> log;
    GameManager* session = nullptr;
    URL* url = nullptr;
};

}  // namespace tp::test
