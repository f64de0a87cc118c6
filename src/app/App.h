#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AppOptions.h"
#include "platform/engine/ComponentHandle.h"
#include "platform/engine/Engine.h"
#include "platform/ui/DrawList.h"
#include "scenes/ClientContext.h"

namespace tp {

class AddressDialog;
class AppConfig;
class Backend;
class DataFolder;
class DesktopDialogService;
class DesktopToastService;
class EchoingDialogService;
class EchoingToastService;
class InAppPurchaseService;
class PlayerScript;
class LocalPushService;
class SettingsStore;
struct AppNetServices;
struct AppServices;

// The client: one engine, one back end (SDL window, SDL off-screen for screenshots, or none when headless), the
// scene builders and the services. Later parts of the game register their scenes in RegisterScenes and their
// services in CreateServices.
class App {
public:
    explicit App(AppOptions options);
    ~App();

    // Returns the process exit code.
    int Run();

    Engine& GetEngine() { return engine_; }
    // The in-window stand-ins of the phone's toast and dialogs, drawn by the service overlay.
    DesktopToastService& Toasts() { return *toasts_; }
    DesktopDialogService& Dialogs() { return *dialogs_; }
    const AppOptions& Options() const { return options_; }
    // Extra drawing on top of the scene every frame (in-window toast and dialog stand-ins).
    void AddOverlay(std::function<void(DrawList&, Vec2 screen)> overlay) { overlays_.push_back(std::move(overlay)); }

    std::string StartScene();

private:
    void RegisterScenes();
    void CreateServices();
    bool OpenBackend(std::string* error);
    void Draw();
    // One frame of the app's own services after the engine's step.
    void TickServices();
    // The data folder of --data-dir, else ${XDG_DATA_HOME:-~/.local/share}/teenpatti/client.
    std::string DataDir() const;

    AppOptions options_;
    // Why the app cannot start (a missing or bad config); Run then exits with code 2.
    std::string setupError_;
    bool quitRequested_ = false;
    int exitCode_ = 0;  // what Run returns once the app quits by itself
    // Game time of the screenshot; unknown until the awaited table message came (--on).
    std::optional<double> screenshotDue_;
    static constexpr double SCREENSHOT_WAIT = 240.0;
    bool askedSceneOpened_ = false;
    // Declared before the engine so they outlive every node that points at them.
    std::unique_ptr<DesktopToastService> toasts_;
    std::unique_ptr<DesktopDialogService> dialogs_;
    // What the game shows through them, also written on standard output for tests.
    std::unique_ptr<EchoingToastService> toastEcho_;
    std::unique_ptr<EchoingDialogService> dialogEcho_;
    std::unique_ptr<AppConfig> config_;
    std::unique_ptr<DataFolder> dataFolder_;
    std::unique_ptr<SettingsStore> settings_;
    std::unique_ptr<AppServices> services_;
    std::unique_ptr<AddressDialog> addressDialog_;
    ClientContext context_;
    Engine engine_;
    // The services that run on the engine's queue end before it (no node calls them while it is torn down).
    std::unique_ptr<AppNetServices> net_;
    std::unique_ptr<InAppPurchaseService> purchases_;  // pays through net_'s HTTP client
    std::unique_ptr<Backend> backend_;
    std::vector<std::function<void(DrawList&, Vec2)>> overlays_;
    ComponentHandle<PlayerScript> script_;  // --script
};

}  // namespace tp
