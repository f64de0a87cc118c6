/*
 * Creates the client's services, hands them to the scenes through a shared context and runs the
 * frame loop. The constructor settles the options, registers the scenes and wires the services; a
 * setup failure is kept as text, which Run prints before returning 2. Run opens a back end, loads
 * the first scene, then either steps virtual time up to one screenshot or follows the real clock.
 * Both loops step the engine before ticking the services. Scenes answer through context callbacks
 * that set the quit flag, the exit code and the screenshot time.
 */
#include "app/App.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <thread>

#include "app/AddressDialog.h"
#include "app/AdvertOverlay.h"
#include "app/EchoingDialogService.h"
#include "app/EchoingToastService.h"
#include "app/PlayerScript.h"
#include "app/ServiceOverlay.h"
#include "app/StatusLine.h"
#include "core/AppConfig.h"
#include "core/HttpApiTransport.h"
#include "platform/net/HttpClient.h"
#include "media/DesktopAssetBundleService.h"
#include "platform/services/AudioService.h"
#include "platform/services/BrowserWebViewService.h"
#include "platform/services/ClipboardShareService.h"
#include "platform/services/DesktopDialogService.h"
#include "platform/services/DesktopPermissionService.h"
#include "platform/services/DesktopReachabilityService.h"
#include "platform/services/DesktopToastService.h"
#include "platform/services/DesktopUrlOpenerService.h"
#include "platform/services/DesktopVibrationService.h"
#include "platform/services/JsonLinesAnalyticsService.h"
#include "platform/services/LocalAccountSignInService.h"
#include "platform/services/LocalPushService.h"
#include "platform/services/ProviderInAppPurchaseService.h"
#include "platform/services/SimulatedAdService.h"
#include "platform/services/StoredDeviceIdService.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/SettingsStore.h"
#include "presentation/AudioManager.h"
#include "scenes/GameScenes.h"
#include "scenes/LoginScene.h"
#include "scenes/MainMenuScene.h"
#include "scenes/TableScene.h"
#include "scenes/AndarBaharScene.h"
#include "scenes/SlotsScene.h"
#include "signin/LocalAccountForm.h"
#include "startup/HttpWebFetcher.h"
#include "platform/sdl/NullBackend.h"
#include "platform/sdl/SdlClipboard.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/SceneDrawer.h"
#include "scenes/WidgetGalleryScene.h"

#ifndef TP_DEFAULT_ASSET_DIR
// Fallbacks for a build that defines no folders itself. Both are relative paths, so they depend on
// the working directory.
#define TP_DEFAULT_ASSET_DIR "assets"
#endif
#ifndef TP_SHIPPED_DATA_DIR
#define TP_SHIPPED_DATA_DIR "assets/data"
#endif

namespace tp {

namespace {

// The sound clips through the back end's audio device once the screen is open; silent before and after.
class BackendAudioService : public AudioService {
public:
    // The back end is borrowed, not owned: Run sets it after opening the screen, and App's
    // destructor clears it.
    void SetBackend(Backend* backend) { backend_ = backend; }
    int Play(const std::string& clip, float volume, float pitch, bool loop) override {
        // Without a back end the answer is NO_CHANNEL, which Stop ignores, so a caller may hand
        // the result back without asking whether there is sound.
        return backend_ ? backend_->Audio().Play(clip, volume, pitch, loop) : NO_CHANNEL;
    }
    void Stop(int channel) override {
        if (backend_ && channel != NO_CHANNEL) backend_->Audio().Stop(channel);
    }
    bool IsPlaying(int channel) const override { return backend_ && backend_->Audio().IsPlaying(channel); }

private:
    Backend* backend_ = nullptr;
};

}  // namespace

// The services that nodes may reach until the engine is gone.
struct AppServices {
    // Members are built in declaration order, whatever the order here: urlOpener must stay above
    // webView, and clipboard above share, because the later ones receive the earlier ones.
    AppServices(DataFolder& folder, ToastService& toasts)
        : deviceId(folder), webView(urlOpener), share(clipboard, toasts) {}
    StoredDeviceIdService deviceId;
    DesktopReachabilityService reachability;
    DesktopUrlOpenerService urlOpener;
    BrowserWebViewService webView;
    BackendAudioService audio;
    SdlClipboard clipboard;
    ClipboardShareService share;
};

// The services that run on the engine's queue, clock or frames.
struct AppNetServices {
    // http must stay the first member, since web, transport and bundles are constructed with it.
    AppNetServices(Engine& engine, const AppConfig* config, DataFolder& folder, ToastService& toasts)
        : http(engine.Queue(), HttpOptions(config)),
          web(http),
          transport(http),
          permissions(engine.Queue()),
          push(folder, engine.Queue(), toasts, engine.GetClock(), static_cast<std::int64_t>(std::time(nullptr))),
          analytics(folder, engine.Queue()),
          vibration(engine.GetClock()),
          ads(engine),
          signIn(folder, engine.Queue()),
          bundles(http, folder) {}
    static HttpClient::Options HttpOptions(const AppConfig* config) {
        HttpClient::Options options;
        // The widget gallery may run without a configuration; the HTTP client then keeps its
        // default options.
        if (config != nullptr) options.caFile = config->caFile;
        return options;
    }
    HttpClient http;
    HttpWebFetcher web;
    HttpApiTransport transport;
    DesktopPermissionService permissions;
    LocalPushService push;
    JsonLinesAnalyticsService analytics;
    DesktopVibrationService vibration;
    SimulatedAdService ads;
    LocalAccountSignInService signIn;
    DesktopAssetBundleService bundles;
};

namespace {

// A game reached from the lobby.
bool IsLobbyGame(const std::string& scene) {
    // Used at both ends of one path: CreateServices asks for the guest sign-in for these scenes,
    // and the scene observer opens them once the lobby loads.
    return scene == SlotsScene::NAME || scene == AndarBaharScene::NAME;
}

}  // namespace

App::App(AppOptions options) : options_(std::move(options)) {
    if (options_.assetDir.empty()) options_.assetDir = TP_DEFAULT_ASSET_DIR;
    // Autoplay overrides the scene asked for. This must come before CreateServices, which decides
    // from the scene whether a configuration and a guest sign-in are needed.
    if (options_.autoplayAndarBahar > 0) options_.scene = AndarBaharScene::NAME;
    // Run divides by this value to get the frame length.
    if (options_.fps <= 0) options_.fps = 60.0;
    RegisterScenes();
    CreateServices();
    engine_.Scenes().AddObserver([this](const std::string& name) {
        PrintStatusLine("scene", name);
        // The slots or Andar Bahar asked for on the command line open from the lobby that the guest sign-in
        // reaches.
        if (name == MainMenuScene::NAME && IsLobbyGame(options_.scene) && !askedSceneOpened_) {
            // Set before loading the game, so a later return to the lobby stays there and does not
            // open the game again.
            askedSceneOpened_ = true;
            engine_.Scenes().LoadScene(options_.scene);
        }
    });
}

App::~App() {
    // Nodes torn down with the engine may still stop their sounds; the back end is gone by then.
    if (services_) services_->audio.SetBackend(nullptr);
}

void App::RegisterScenes() {
    engine_.Scenes().RegisterScene(WidgetGalleryScene::NAME, WidgetGalleryScene::Build);
    RegisterGameScenes(engine_, context_);
}

std::string App::DataDir() const {
    // A folder given in the options is used as it is, without the "teenpatti/client" suffix added
    // to the default below.
    if (!options_.dataDir.empty()) return options_.dataDir;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // An unset and an empty variable count the same. With XDG_DATA_HOME empty and HOME "/home/p"
    // the result is "/home/p/.local/share/teenpatti/client"; with neither, the path starts at the
    // working directory.
    std::filesystem::path base = xdg && *xdg ? std::filesystem::path(xdg)
                                             : std::filesystem::path(home && *home ? home : ".") / ".local/share";
    return (base / "teenpatti" / "client").string();
}

void App::CreateServices() {
    toasts_ = std::make_unique<DesktopToastService>(engine_.GetClock());
    dialogs_ = std::make_unique<DesktopDialogService>(engine_.Queue());
    ServiceOverlay::Create(engine_, toasts_.get(), dialogs_.get());
    // The overlay draws from the plain services, while the game is given these wrappers, which
    // also pass texts to the status line. A wrapper refers to its plain service, which therefore
    // has to outlive it.
    toastEcho_ = std::make_unique<EchoingToastService>(*toasts_, [](std::string_view text) { PrintStatusLine("toast", text); });
    dialogEcho_ =
        std::make_unique<EchoingDialogService>(*dialogs_, [](std::string_view text) { PrintStatusLine("dialog", text); });
    if (!options_.script.empty()) {
        script_ = ComponentHandle<PlayerScript>(PlayerScript::Create(engine_, options_.script, PrintStatusLine));
    }

    // Any scene but the gallery needs the configuration, and so does an empty scene name. For the
    // gallery a missing or unreadable file is no error, and config_ just stays null.
    bool needsConfig = options_.scene != WidgetGalleryScene::NAME;
    if (options_.configFile.empty()) {
        if (needsConfig) setupError_ = "no client configuration: pass --config FILE";
    } else {
        auto loaded = AppConfig::Load(options_.configFile);
        if (loaded) {
            config_ = std::make_unique<AppConfig>(std::move(*loaded.config));
        } else if (needsConfig) {
            setupError_ = loaded.error;
        }
    }
    // Leaves services_ and net_ null, which is why the destructor and TickServices test them. The
    // same holds for the return after a failed settings store below.
    if (!setupError_.empty()) return;

    std::error_code ec;
    std::string dataDir = DataDir();
    // This overload reports a failure through ec and not by a filesystem exception; setup goes on
    // to the settings store, whose failure does stop it.
    std::filesystem::create_directories(dataDir, ec);
    dataFolder_ = std::make_unique<DataFolder>(dataDir);
    std::string error;
    settings_ = SettingsStore::Open((std::filesystem::path(dataDir) / SettingsStore::FILE_NAME).string(), &error);
    if (!settings_) {
        setupError_ = "cannot open the settings in " + dataDir + ": " + error;
        return;
    }
    services_ = std::make_unique<AppServices>(*dataFolder_, *toasts_);
    net_ = std::make_unique<AppNetServices>(engine_, config_.get(), *dataFolder_, *toastEcho_);
    AdvertOverlay::Create(engine_, &net_->ads);
    addressDialog_ = std::make_unique<AddressDialog>(*dialogEcho_, services_->clipboard, *toastEcho_);
    // The opener keeps a bare pointer to the dialog, so addressDialog_ must not be replaced or
    // destroyed while the opener can still call it.
    services_->urlOpener.SetFallback([dialog = addressDialog_.get()](const std::string& url) { dialog->Show(url); });
    // Reachability learns from real traffic: the HTTP client reports whether a request got
    // through.
    net_->http.SetReachObserver([reachability = &services_->reachability](bool reached) {
        reachability->ReportRequest(reached);
    });

    context_.config = config_.get();
    context_.core.toast = toastEcho_.get();
    context_.core.dialogs = dialogEcho_.get();
    context_.core.deviceId = &services_->deviceId;
    context_.core.permissions = &net_->permissions;
    context_.core.push = &net_->push;
    context_.core.settings = settings_.get();
    context_.core.dataFolder = dataFolder_.get();
    context_.core.transport = &net_->transport;
    context_.core.playSound = [](const std::string& sound) {
        // Looked up at each call because no audio manager may exist at that moment; the sound is
        // then dropped.
        if (AudioManager::Instance != nullptr) AudioManager::Instance->PlaySound(sound);
    };
    context_.http = &net_->http;
    context_.web = &net_->web;
    context_.analytics = &net_->analytics;
    context_.reachability = &services_->reachability;
    context_.urlOpener = &services_->urlOpener;
    context_.webView = &services_->webView;
    context_.bundles = &net_->bundles;
    context_.share = &services_->share;
    context_.audio = &services_->audio;
    context_.vibration = &net_->vibration;
    context_.ads = &net_->ads;
    context_.signIn = &net_->signIn;
    // Without a payment URL no purchase service is made and context_.purchases is not set here, so
    // users of it must allow for that.
    if (config_ && !config_->paymentUrl.empty()) {
        purchases_ = std::make_unique<ProviderInAppPurchaseService>(net_->http, engine_.Queue(), *dialogEcho_,
                                                                     *settings_, config_->paymentUrl);
        context_.purchases = purchases_.get();
    }
    LocalAccountForm::Create(engine_, &net_->signIn);
    LoginScene::Install(context_);
    context_.shippedDataDir = TP_SHIPPED_DATA_DIR;
    // Only raises a flag, so it can be called from inside an engine step; the live loop ends after
    // that frame is drawn.
    context_.quitApp = [this] { quitRequested_ = true; };
    context_.failApp = [this](int code, const std::string& why) {
        std::fprintf(stderr, "teenpatti: %s\n", why.c_str());
        exitCode_ = code;
        quitRequested_ = true;
    };
    context_.statusLine = [this](std::string_view key, std::string_view value) {
        PrintStatusLine(key, value);
        // Only the first match sets the time, and screenshotAt then counts from that message: one
        // arriving at 12.0 s with screenshotAt 1.5 puts the picture at 13.5 s. Later matches do
        // not move it.
        if (!screenshotDue_ && (key == "message" || key == "andarBahar") && value == options_.screenshotOn) {
            screenshotDue_ = engine_.GetClock().Time() + options_.screenshotAt;
        }
    };
    context_.autoplayGames = options_.autoplayGames;
    // The lobby, the table and the slots show a signed-in player: the guest login comes first, and it opens the
    // lobby, where the table is found the lobby's own way and the slots open from it.
    const bool table = options_.scene == TableScene::NAME;
    context_.signInAsGuest = options_.scene == MainMenuScene::NAME || table || IsLobbyGame(options_.scene);
    context_.andarBaharRounds = options_.autoplayAndarBahar;
    context_.findTable = table;
}

void App::TickServices() {
    if (net_) net_->push.Tick();
    if (services_) services_->urlOpener.Tick();
}

std::string App::StartScene() {
    // The guest sign-in wins over the scene asked for, which is reached afterwards by way of the
    // lobby.
    if (context_.signInAsGuest) return LoginScene::NAME;
    if (!options_.scene.empty()) return options_.scene;
    return engine_.Scenes().HasScene("LoadingScene") ? "LoadingScene" : WidgetGalleryScene::NAME;
}

bool App::OpenBackend(std::string* error) {
    bool screenshot = !options_.screenshot.empty();
    // A headless run needs no real back end unless a picture is wanted; a screenshot takes the SDL
    // one, offscreen and without audio.
    if (options_.headless && !screenshot) {
        backend_ = std::make_unique<NullBackend>(Vec2{float(options_.width), float(options_.height)});
        return true;
    }
    BackendOptions b;
    b.width = options_.width;
    b.height = options_.height;
    b.offscreen = screenshot;
    b.assetDir = options_.assetDir;
    b.dataDir = DataDir();  // downloaded pictures are drawn as sprites
    b.audio = !screenshot;
    backend_ = SdlBackend::Create(b, error);
    return backend_ != nullptr;
}

void App::Draw() {
    Vec2 screen = backend_->ScreenSize();
    DrawList list = SceneDrawer::Build(engine_, screen, backend_.get());
    // Overlays run after the scene's list is built and receive that same list, in the order they
    // are stored.
    for (auto& overlay : overlays_) overlay(list, screen);
    backend_->Present(list);
}

int App::Run() {
    if (!setupError_.empty()) {
        std::fprintf(stderr, "teenpatti: %s\n", setupError_.c_str());
        return 2;
    }
    std::string error;
    if (!OpenBackend(&error)) {
        std::fprintf(stderr, "cannot open the screen: %s\n", error.c_str());
        return 1;
    }
    // Connected before the first scene is loaded, so sounds started by that scene find the device.
    if (services_) services_->audio.SetBackend(backend_.get());
    std::string start = StartScene();
    if (!engine_.Scenes().HasScene(start)) {
        std::fprintf(stderr, "unknown scene %s\n", start.c_str());
        return 2;
    }
    EventSystem& input = engine_.System<EventSystem>();
    input.SetScreenSize(backend_->ScreenSize());
    engine_.Scenes().LoadScene(start);
    const double frame = 1.0 / options_.fps;

    if (!options_.screenshot.empty()) {
        // Virtual time in fixed frames, so every animation is at the same point on every run; never ahead of the
        // real clock, so the server's answers have come by the time the picture is taken.
        auto begin = std::chrono::steady_clock::now();
        engine_.Step(0.0);
        if (options_.screenshotOn.empty()) screenshotDue_ = options_.screenshotAt;
        // The tolerance absorbs the error of adding up frames: sixty steps of 1/60 s may sum to
        // slightly under 1.0, which would otherwise cost one more frame.
        while (!screenshotDue_ || engine_.GetClock().Time() + 1e-9 < *screenshotDue_) {
            // The limit is in engine time and applies only while the awaited message has not come;
            // once the time is set, the loop runs up to it.
            if (!screenshotDue_ && engine_.GetClock().Time() > SCREENSHOT_WAIT) {
                std::fprintf(stderr, "no %s message within %.0f s\n", options_.screenshotOn.c_str(), SCREENSHOT_WAIT);
                return 1;
            }
            // When a step took longer than its frame the moment has already passed and the sleep
            // returns at once; engine time lags, but no frame is skipped or lengthened.
            std::this_thread::sleep_until(begin + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                      std::chrono::duration<double>(engine_.GetClock().Time())));
            engine_.Step(frame);
            TickServices();
        }
        Draw();
        if (!backend_->SaveFrame(options_.screenshot)) {
            std::fprintf(stderr, "cannot write %s\n", options_.screenshot.c_str());
            return 1;
        }
        // A code left by failApp during the run is still returned after the picture is saved.
        return exitCode_;
    }

    // The one place that reads the wall clock: each frame gets its real duration, at a steady rate.
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    auto next = last;
    double elapsed = 0.0;
    engine_.Step(0.0);
    while (true) {
        Backend::Events events = backend_->PumpEvents(input);
        // Closing the window ends the loop before another step, unlike quitRequested_ below, which
        // is tested after the frame is drawn.
        if (events.quitRequested) break;
        // Passed on only when the events carry a pause state, so other frames leave the engine's
        // state alone.
        if (events.paused) engine_.SetApplicationPaused(*events.paused);
        input.SetScreenSize(backend_->ScreenSize());
        auto now = Clock::now();
        double dt = std::chrono::duration<double>(now - last).count();
        last = now;
        elapsed += dt;
        engine_.Step(dt);
        TickServices();
        Draw();
        if (quitRequested_) break;
        // A finished script decides the exit code itself, but a quit request in the same frame
        // comes first and returns exitCode_. The handle gives null when there is no script or its
        // component is gone.
        if (PlayerScript* script = script_.Get(); script != nullptr && script->ExitCode()) return *script->ExitCode();
        // A negative quitAfter means no time limit; 0 ends the run after the first frame of this
        // loop.
        if (options_.quitAfter >= 0 && elapsed >= options_.quitAfter) break;
        next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(frame));
        // Drops lost time instead of catching up. At 60 fps a 100 ms frame would otherwise leave
        // the schedule about 83 ms behind, and some five frames would follow without a pause.
        if (next < Clock::now()) next = Clock::now();
        std::this_thread::sleep_until(next);
    }
    return exitCode_;
}

}  // namespace tp
