/*
 * Runs the game's scenes inside a test process, with doubles in place of the network, dialogs and
 * toasts that the test answers or reads back. The constructor fills `context` with pointers to the
 * fixture's own members and then registers the scenes with it. A test calls Load, steps frames,
 * answers what landed in `transport.sent` or `web.sent`, and reads the outcome from labels,
 * toasts, log lines and counters. No request completes until the test answers it, so a test
 * decides the order of replies and can look at the state in between.
 */
#pragma once

#include "core/CoreTestSupport.h"

#include "core/AppConfig.h"
#include "core/SettingsKeys.h"
#include "platform/engine/Engine.h"
#include "platform/services/ScriptedReachabilityService.h"
#include "platform/storage/DataFolder.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTestDriver.h"
#include "scenes/ClientContext.h"
#include "scenes/GameScenes.h"
#include "startup/WebFetcher.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace tp::test {

constexpr double FRAME = 1.0 / 60.0;

// Records every GET; the test answers them and sets their progress.
class ScriptedWebFetcher : public WebFetcher {
public:
    // Shared between the caller that polls it and the `sent` list, so a test can move `progress`
    // while the request is still open.
    struct Operation : AsyncOperation {
        bool done = false;
        float progress = 0.0f;
        bool IsDone() const override { return done; }
        float Progress() const override { return done ? 1.0f : progress; }
    };
    struct Sent {
        std::string url;
        Completion completion;
        std::shared_ptr<Operation> operation;
    };

    std::shared_ptr<AsyncOperation> Get(std::string url, Completion completion) override {
        auto op = std::make_shared<Operation>();
        sent.push_back({std::move(url), std::move(completion), op});
        return op;
    }
    void Answer(std::size_t i, std::string body, long status = 200, std::string error = {}) {
        HttpResponse response;
        response.statusCode = status;
        response.body = std::move(body);
        response.error = std::move(error);
        // An error passed in wins over the status. Without one, 204 leaves the error empty and 404
        // turns it into "HTTP 404".
        if (response.error.empty() && (status < 200 || status >= 300)) response.error = "HTTP " + std::to_string(status);
        // Marked done before the completion runs, so code that polls the operation from inside the
        // completion already sees it finished.
        sent.at(i).operation->done = true;
        sent.at(i).completion(response);
    }
    std::size_t CountFor(const std::string& url) const {
        std::size_t n = 0;
        for (const auto& s : sent) n += s.url == url ? 1 : 0;
        return n;
    }

    std::vector<Sent> sent;
};

// The real game scenes on a headless engine, with scripted services, a temporary data folder, the shipped text
// files of the repository and a recording login scene.
class StartupFixture : public ::testing::Test {
protected:
    StartupFixture() : driver(engine) {
        // The process id keeps parallel test runs apart, and the counter separates fixtures within
        // one process.
        dataDir = std::filesystem::temp_directory_path() /
                  ("tp-startup-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(dataDir);
        folder = std::make_unique<DataFolder>(dataDir);
        settings = SettingsStore::Open(":memory:");
        // The key and IV are the ones Encrypt uses below, so the client can decrypt the answers a
        // test makes.
        auto loaded = AppConfig::Parse("base_url = \"https://game.test\"\naes_key = \"" + TEST_KEY +
                                       "\"\naes_iv = \"" + TEST_IV + "\"\nprobe_url = \"https://probe.test/\"\n");
        config = *loaded.config;
        context.config = &config;
        context.core.toast = &toasts;
        context.core.dialogs = &dialogs;
        context.core.settings = settings.get();
        context.core.dataFolder = folder.get();
        context.core.transport = &transport;
        context.core.log = [this](std::string_view line) { log.emplace_back(line); };
        context.web = &web;
        context.reachability = &reachability;
        context.shippedDataDir = std::string(TP_SOURCE_DIR) + "/assets/data";
        context.relogin = [this](bool facebook) { relogins.push_back(facebook); };
        context.quitApp = [this] { ++quits; };
        RegisterGameScenes(engine, context);
        // Loading this scene builds nothing; it just raises the count.
        engine.Scenes().RegisterScene("LoginScene", [this](Engine&) { ++loginScenes; });
        engine.Scenes().AddObserver([this](const std::string& name) { scenes.push_back(name); });
        engine.System<EventSystem>().SetScreenSize({1280, 720});
    }
    ~StartupFixture() override {
        std::error_code ec;
        // The error_code overload reports a failed removal without throwing, which matters in a
        // destructor.
        std::filesystem::remove_all(dataDir, ec);
    }

    // The scene is built at the end of one frame; its components start in the next.
    void Load(const std::string& scene) {
        engine.Scenes().LoadScene(scene);
        engine.Step(FRAME);
        engine.Step(FRAME);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Step(FRAME);
    }

    static std::string Encrypt(const nlohmann::json& answer) { return *EncDec(TEST_KEY, TEST_IV).Encrypt(answer.dump()); }
    // Answers the only open request to an endpoint.
    void AnswerApi(const std::string& api, const nlohmann::json& answer) {
        // Request picks the newest match, so an older request to the same endpoint has to be
        // answered through `transport.Answer` with its own index.
        transport.Answer(Request(api), Encrypt(answer));
    }
    // Status 0 with an error text stands for a lost connection, unlike a refusal, which arrives as
    // an encrypted answer.
    void FailApi(const std::string& api) { transport.Answer(Request(api), "", 0, "could not connect"); }
    // The index of the last request to an endpoint; fails the test when there is none.
    std::size_t Request(const std::string& api) const {
        // The test comes before the decrement, so three entries are visited as 2, 1, 0 and an
        // empty list is skipped.
        for (std::size_t i = transport.sent.size(); i-- > 0;) {
            // This is a substring match: an endpoint whose name begins with `api` matches too.
            if (transport.sent[i].url.find("/" + api) != std::string::npos) return i;
        }
        ADD_FAILURE() << "no request to " << api;
        return 0;
    }
    std::size_t RequestsTo(const std::string& api) const {
        std::size_t n = 0;
        for (const auto& s : transport.sent) n += s.url.find("/" + api) != std::string::npos ? 1 : 0;
        return n;
    }
    std::string TextOf(const std::string& node) const {
        Node* n = engine.Find(node);
        Text* t = n ? n->GetComponent<Text>() : nullptr;
        // A missing node and a node without a Text give the same marker, so a comparison fails
        // with a readable message instead of a crash.
        return t ? t->GetText() : "<no " + node + ">";
    }
    bool Shown(const std::string& node) const {
        Node* n = engine.Find(node);
        return n != nullptr && n->ActiveInHierarchy();
    }
    std::vector<std::string> ToastTexts() const {
        std::vector<std::string> out;
        for (const auto& t : toasts.ShownToasts()) out.push_back(t.text);
        return out;
    }
    bool Logged(const std::string& part) const {
        for (const auto& line : log)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

    static inline int counter = 0;
    // Declared before `driver` and `dialogs` because both are constructed from it, and members are
    // built in declaration order.
    Engine engine;
    UiTestDriver driver;
    std::filesystem::path dataDir;
    std::unique_ptr<DataFolder> folder;
    std::unique_ptr<SettingsStore> settings;
    AppConfig config;
    ScriptedToastService toasts;
    ScriptedDialogService dialogs{engine.Queue()};
    ScriptedTransport transport;
    ScriptedWebFetcher web;
    ScriptedReachabilityService reachability;
    ClientContext context;
    std::vector<std::string> log;
    std::vector<bool> relogins;
    std::vector<std::string> scenes;
    int quits = 0;
    int loginScenes = 0;
};

}  // namespace tp::test
